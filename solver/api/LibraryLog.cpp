#include "solver/api/LibraryLog.h"

#include "core/Strings.h"
#include "platform/Platform.h"

namespace dravix
{

namespace
{

platform::File& logFile()
{
    static platform::File file;
    return file;
}

// Lines not yet written and the depth of the exported calls in progress.
struct Pending {
    std::string bytes;
    int depth = 0;
};

Pending& pending()
{
    static Pending p;
    return p;
}

void writePending()
{
    std::string& bytes = pending().bytes;
    if (bytes.empty())
        return;
    // A failed write must not disturb the calculation; no sync to disk.
    if (logFile().IsOpen())
        logFile().Write(bytes.data(), bytes.size());
    bytes.clear();
}

// Text mode of the original writer: every "\n" becomes CR LF; the line ends with CR LF.
void appendFileBytes(std::string& out, const std::wstring& line)
{
    // The plain run of the line (Latin-1 characters but line breaks) goes in one step.
    size_t plain = 0;
    while (plain < line.size()) {
        const wchar_t c = line[plain];
        if (c == L'\n' || !(c < 0x80 || (c >= 0xA0 && c <= 0xFF)))
            break;
        ++plain;
    }
    const size_t at = out.size();
    out.resize(at + plain);
    for (size_t i = 0; i < plain; ++i)
        out[at + i] = static_cast<char>(static_cast<unsigned char>(line[i]));
    for (size_t i = plain; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c == L'\n') {
            out += "\r\n";
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(static_cast<unsigned char>(c));
        } else {
            out += WideToAnsi(std::wstring(1, c));
        }
    }
    out += "\r\n";
}

} // namespace

bool OpenLibraryLog(const std::wstring& hostFolder, const std::wstring& prefix)
{
    CloseLibraryLog();
    const std::wstring name = prefix + L"_Export_Dravix_100.txt";
    const bool fullPath = !name.empty() && name.front() == L'/';
    if (!hostFolder.empty() && !fullPath && logFile().OpenWriteExclusive(PathToNative(hostFolder + name)))
        return true;
    return logFile().OpenWriteExclusive(PathToNative(name));
}

void CloseLibraryLog()
{
    writePending();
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
    appendFileBytes(pending().bytes, text);
    if (pending().depth == 0 || text.find(L"ERROR") != std::wstring::npos)
        writePending();
}

void LogBytes(std::string_view bytes)
{
    if (!logFile().IsOpen())
        return;
    std::string& out = pending().bytes;
    out.append(bytes);
    out += "\r\n";
    if (pending().depth == 0 || bytes.find("ERROR") != std::string_view::npos)
        writePending();
}

LogCallScope::LogCallScope()
{
    ++pending().depth;
}

LogCallScope::~LogCallScope()
{
    if (--pending().depth == 0)
        writePending();
}

} // namespace dravix
