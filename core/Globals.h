#pragma once
// Process-wide values shared by the whole program. Objects with constructors are function-local
// statics, built on first use, so no static object depends on another's construction order.

#include <array>
#include <string>
#include <vector>

// An unattended run: no message boxes, a read-only catalogue, a quiet XML parser.
extern bool BatchMode;
// While not 0, WriteLog writes nothing.
extern int LogMuted;
// Float value of OsVersion.
extern float OsVersionNumber;

// Program folder, ending with '/'. Set by InitAppFolder (from the running executable) or by tests.
std::wstring& AppFolder();
// Sets AppFolder to the folder of the running executable.
void InitAppFolder();
// Where the single-instance lock of a program folder lives: a file in the system's temporary
// folder named after the program folder. It stays there after the program ends.
std::string InstanceLockPath(const std::wstring& appFolder);
// Upper-cased language code (setting "language").
std::wstring& LanguageCode();
// Base name of the solar and engine exchange files.
std::wstring& SolarBaseName();
// Separators of the user's locale, read at start-up by InitLocaleSeparators.
std::wstring& DecimalSeparator();
std::wstring& ThousandSeparator();
void InitLocaleSeparators();
// The catalogue-filter operators.
std::vector<std::wstring>& FilterOperators();
// Language texts by id.
std::vector<std::wstring>& LanguageStrings();
// "major.minor" of the operating system.
std::wstring& OsVersion();
// Message text of the document being read.
std::wstring& DocumentMessageText();

const std::array<std::wstring, 12>& MonthNames();       // "gennaio" ...
const std::array<std::wstring, 7>& WeekdayNames();      // "lunedi" ... (Monday first)
const std::array<std::wstring, 12>& ShortMonthNames();  // "Gen" ...

// Module bit of a sub-project type key (exact, case-sensitive); 0 for unknown keys.
int GetModuleBit(const std::wstring& key);

// Module bits.
enum ModuleBit : int {
    MODULE_SIM = 0x80,
    MODULE_VELTAR = 0x100,
    MODULE_SOLAR = 0x200,
    MODULE_SOLAR_V = 0x400,
    MODULE_PYRX = 0x800,
    MODULE_TARQ = 0x1000,
    MODULE_ZINDO = 0x2000,
};
