#pragma once
// The program's options: one process-wide variable set, read at start-up from the delivered
// defaults "Data/config.xml" (under the program folder, only read) and the user's own settings
// "config.xml" in the user's configuration folder (core/UserFolders.h: ~/.config/tovra/), and
// written back to the user's file at the end of an interactive run. Each user of an installation
// keeps settings of his own; nothing is written into the program folder.
//
// Options are read with a default; a key that was never stored takes its default and is stored
// with it (Vars::Get), so the file written at exit lists every option the run has read. Keys are
// matched without regard to case on reading and exactly on setting. Vectors and colours are
// blank-separated numbers ("x y z", "r g b a" with components 0..1).

#include "core/Vars.h"
#include "core/maths/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings set; alive from first use to the end of the process. Not synchronised: threads
// other than the main one must not change it while it is in use.
Vars& ConfigVars();

// Logs "Inizializzazione opzioni di visualizzazione.", then sets into ConfigVars the children of
// the root of "Data/config.xml" and then of the user's file (UserSettingsPath; when the user has
// none yet, the program folder's "Data/Custom/config.xml" that earlier versions kept there), in
// document order (any root name; a later value of a key replaces an earlier one). A missing file
// is skipped; a file that is there but cannot be read or parsed is skipped too, with a line in
// SettingsProblems naming it and the cause, and the values read so far (the defaults) stay.
void LoadConfig();
// A settings file the last LoadConfig found but could not read.
struct SettingsProblem {
    std::wstring path;   // the file
    std::wstring cause;  // why it cannot be read (the system's reason, or where the XML breaks)
    bool userFile = false; // the user's settings (else the program's defaults, Data/config.xml)
    std::wstring keptAs; // where the user's unreadable file is moved when the settings are saved
};
// What the last LoadConfig could not read, one entry per file. The log is not open yet while the
// settings are read, so start-up reports these once it is (and the window program in a window).
const std::vector<SettingsProblem>& SettingsProblems();
// A problem in plain words, naming the file, the cause and what the program does instead.
std::wstring DescribeSettingsProblem(const SettingsProblem& problem);
// The user's settings file: "config.xml" in UserConfigFolder() ("" without a home folder).
std::wstring UserSettingsPath();
// Makes the user's configuration folder when it is missing; "" when the settings, the window
// layout and the persons register can be kept there, else why not (the system's reason).
std::wstring UserSettingsFolderProblem();
// The user's configuration folder as messages name it (UserConfigFolder(), or "~/.config/tovra/"
// for a user without a home folder).
std::wstring UserSettingsFolderText();
// Logs "Salvataggio opzioni di visualizzazione." and writes every entry of ConfigVars, in order,
// under a root "config" to the user's file (its folder is made when missing, readable by the user
// alone), except "language" when the user's file did not hold it at the last LoadConfig: the
// language is the program folder's, chosen in "Data/config.xml", and stays so after the first run
// (a "language" the user put into the user's file keeps winning). "Data/config.xml" is never
// written. False when the file cannot be built or written (the cause in the log).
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
