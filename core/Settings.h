#pragma once
// The program's options: one process-wide variable set, read at start-up from the delivered
// defaults "Data/config.xml" and the user's "Data/Custom/config.xml" (both under the program
// folder), and written back to the user's file at the end of an interactive run.
//
// Options are read with a default; a key that was never stored takes its default and is stored
// with it (Vars::Get), so the file written at exit lists every option the run has read. Keys are
// matched without regard to case on reading and exactly on setting. Vectors and colours are
// blank-separated numbers ("x y z", "r g b a" with components 0..1).

#include "core/Vars.h"
#include "core/maths/Geometry.h"

#include <cstdint>
#include <string>

// The settings set; alive from first use to the end of the process. Not synchronised: threads
// other than the main one must not change it while it is in use.
Vars& ConfigVars();

// Logs "Inizializzazione opzioni di visualizzazione.", then sets into ConfigVars the children of
// the root of "Data/config.xml" and then of "Data/Custom/config.xml", in document order (any root
// name; a later value of a key replaces an earlier one). A missing or broken file is skipped (a
// broken one is reported by the XML layer) and the values read so far stay.
void LoadConfig();
// Logs "Salvataggio opzioni di visualizzazione." and writes every entry of ConfigVars, in order,
// under a root "config" to "Data/Custom/config.xml" (the folder is created when missing), except
// "language" when the user's file did not hold it at the last LoadConfig: the language is the
// program folder's, chosen in "Data/config.xml", and stays so after the first run (a "language"
// the user put into the user's file keeps winning). "Data/config.xml" is never written. False
// when the file cannot be built or written.
bool SaveConfig();

// Get(key, default as "%i") on vars, read as its leading integer (0 when the value does not start
// with a number).
int GetVarInt(Vars& vars, const std::wstring& key, int defaultValue);
// The setting key as a point "x y z" (first point of a point list; (0,0,0) when it holds none).
// When the stored value is empty and defaultValue is given, the result is *defaultValue and, with
// store set, the default is stored as three "%g" numbers. Reading stores a missing key with an
// empty value.
Vec3 GetConfigVec3(const std::wstring& key, const Vec3* defaultValue = nullptr, bool store = false);
// The same with four numbers "x y z w" ((0,0,0,0) when none can be read).
Vec4 GetConfigVec4(const std::wstring& key, const Vec4* defaultValue = nullptr, bool store = false);
// GetConfigVec4 packed as red + green * 256 + blue * 65536, each component times 255 truncated
// toward zero; components are first clamped to 0..1. The fourth component is ignored.
uint32_t GetConfigColor(const std::wstring& key, const Vec4* defaultValue = nullptr, bool store = false);
