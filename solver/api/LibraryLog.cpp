#include "solver/api/LibraryLog.h"

#include "core/Strings.h"
#include "platform/Platform.h"

#include <cstdarg>

namespace dravix
{

namespace
{

platform::File& logFile()
{
    static platform::File file;
    return file;
}

// Text mode of the original writer: every "\n" becomes CR LF.
std::string toFileBytes(const std::wstring& line)
{
    std::string bytes = WideToAnsi(line);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    out += "\r\n";
    return out;
}

} // namespace

bool OpenLibraryLog(const std::wstring& hostFolder, const std::wstring& prefix)
{
    CloseLibraryLog();
    const std::wstring name = prefix + L"_Export_Dravix_100.txt";
    if (!hostFolder.empty() && logFile().OpenWriteExclusive(PathToNative(hostFolder + name)))
        return true;
    return logFile().OpenWriteExclusive(PathToNative(name));
}

void CloseLibraryLog()
{
    logFile().Close();
}

bool IsLibraryLogOpen()
{
    return logFile().IsOpen();
}

std::wstring LibraryLogPath()
{
    return logFile().IsOpen() ? Utf8ToWide(logFile().Path()) : std::wstring();
}

void LogText(const std::wstring& text)
{
    if (!logFile().IsOpen())
        return;
    const std::string bytes = toFileBytes(text);
    // Unbuffered descriptor writes: each line reaches the system at once, as a flushed line does;
    // no sync to disk per line. A failed write must not disturb the calculation.
    logFile().Write(bytes.data(), bytes.size());
}

void LogLine(const wchar_t* format, ...)
{
    if (!logFile().IsOpen())
        return;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    LogText(text);
}

} // namespace dravix
