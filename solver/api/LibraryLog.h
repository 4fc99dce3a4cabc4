#pragma once
// The calculation library's own log: one text file per loaded library, opened by InitSolver and
// kept open until the library is unloaded. Lines are written as single bytes (Windows-1252; every
// text of the library lies in U+0000..U+00FF) with CR LF. During an exported call (a
// LogCallScope) the lines are gathered and written together when the call ends, with one write; a
// line holding "ERROR" is written at once with those before it. Outside a call each line is
// written at once.

#include "core/Strings.h"

#include <fmt/xchar.h>

#include <string>
#include <string_view>

namespace dravix
{

// Opens the log "<prefix>_Export_Dravix_100.txt": first in hostFolder, then the bare name
// (relative to the current folder, or as given when the prefix is a full path). Both attempts
// create the file anew. Closes any log opened before. False when both fail: the library then runs
// without a log.
bool OpenLibraryLog(const std::wstring& hostFolder, const std::wstring& prefix);
void CloseLibraryLog();
bool IsLibraryLogOpen();
// Path of the open log; empty when closed.
std::wstring LibraryLogPath();

// One line written literally.
void LogText(const std::wstring& text);
// One line already in the file's bytes (single bytes, no line break in it): what LogText writes for
// the same text.
void LogBytes(std::string_view bytes);
// One line from an fmt format, checked when it compiles; the arguments print as printf printed
// them (see PrintfArg). Nothing (nothing is formatted) while the log is closed.
template <typename... Args> void LogLine(fmt::wformat_string<PrintfArg<Args>...> format, Args&&... args)
{
    if (IsLibraryLogOpen())
        LogText(fmt::format(format, static_cast<PrintfArg<Args>>(args)...));
}

// Gathers the lines of one exported call; the outermost scope writes them when it ends.
class LogCallScope
{
  public:
    LogCallScope();
    ~LogCallScope();
    LogCallScope(const LogCallScope&) = delete;
    LogCallScope& operator=(const LogCallScope&) = delete;
};

} // namespace dravix
