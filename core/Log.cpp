// The run's log file (opened once, one CR LF line at a time), the capture of its lines, and the
// errors shown to the user, which the log keeps too.

#include "core/Log.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstdio>
#include <fmt/xchar.h>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    platform::File file;
};

LogState& logState()
{
    static LogState state;
    return state;
}

// Names of 256 or more characters count as unreadable.
std::wstring systemName(const std::string& name)
{
    std::wstring w = Utf8ToWide(name);
    return w.size() >= 256 ? std::wstring() : w;
}

bool openLog(const std::wstring& name)
{
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file.IsOpen())
        return true;
    return OpenFileForWrite(name, s.file);
}

LogLineCapture*& activeCapture()
{
    static LogLineCapture* capture = nullptr;
    return capture;
}

// A line as the file holds it: 8-bit characters, then CR LF.
void appendLine(std::string& bytes, const std::wstring& text)
{
    for (wchar_t c : text)
        bytes += (static_cast<unsigned>(c) <= 0xFF) ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
    bytes += "\r\n";
}

void writeLine(const std::wstring& text)
{
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LogLineCapture* capture = activeCapture())
        capture->lines.push_back(text);
    if (!s.file.IsOpen())
        return;
    std::string bytes;
    bytes.reserve(text.size() + 2);
    appendLine(bytes, text);
    s.file.Write(bytes.data(), bytes.size());
}

}  // namespace

int OpenLogFile()
{
    const std::wstring computer = systemName(platform::ComputerName());
    const std::wstring user = systemName(platform::UserName());
    // In the program folder, or the user's state folder when the program folder cannot be written.
    const std::wstring folder = WritableFolder();
    for (unsigned n = 0; n < 255; ++n) {
        if (openLog(folder + fmt::format(L"Log.{}.{}.{:X}.txt", computer, user, n)))
            break;
    }
    return 1;
}

bool OpenLogFileNamed(const std::wstring& name, bool* heldByAnother)
{
    errno = 0;
    const bool opened = openLog(name);
    if (heldByAnother)
        *heldByAnother = !opened && errno == EWOULDBLOCK;
    return opened;
}

LogLineCapture::LogLineCapture() : m_outer(activeCapture()) { activeCapture() = this; }

LogLineCapture::~LogLineCapture() { activeCapture() = m_outer; }

std::wstring LogLineCapture::LastProblem() const
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        for (const wchar_t* mark : {L"ERROR", L"Errore", L"WARNING"})
            if (line->find(mark) != std::wstring::npos)
                return Trim(*line);
    return {};
}

void CloseLogFile()
{
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.file.Close();
}

bool IsLogOpen()
{
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.file.IsOpen();
}

std::wstring GetLogFilePath()
{
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.file.IsOpen() ? Utf8ToWide(s.file.Path()) : std::wstring();
}

std::wstring GetLogFileName()
{
    const std::wstring path = GetLogFilePath();
    if (path.empty())
        return L"1";
    size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int LogFileDescriptor() { return logState().file.Descriptor(); }

bool LogWritable() { return LogMuted == 0 && IsLogOpen(); }

void WriteLogText(const std::wstring& text)
{
    if (LogMuted != 0)
        return;
    writeLine(text);
}

void WriteLogLines(const std::vector<std::wstring>& lines)
{
    if (LogMuted != 0 || lines.empty())
        return;
    LogState& s = logState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (LogLineCapture* capture = activeCapture())
        capture->lines.insert(capture->lines.end(), lines.begin(), lines.end());
    if (!s.file.IsOpen())
        return;
    size_t size = 0;
    for (const std::wstring& text : lines)
        size += text.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::wstring& text : lines)
        appendLine(bytes, text);
    s.file.Write(bytes.data(), bytes.size());
}

void ShowErrorByIdArgs(int id, const std::vector<LanguageArg>& args)
{
    const std::wstring text = FormatLanguageString(id, args);
    if (!text.empty())
        ShowError(text);
}

namespace
{
int& heldErrorScopes()
{
    static int scopes = 0;
    return scopes;
}
} // namespace

HeldErrorBoxes::HeldErrorBoxes()
{
    ++heldErrorScopes();
}

void HeldErrorBoxes::Release()
{
    if (m_holding) {
        m_holding = false;
        --heldErrorScopes();
    }
}

void ShowError(const std::wstring& text)
{
    ShowError(text, text);
}

void ShowError(const std::wstring& logged, const std::wstring& shown)
{
    if (!IsLogOpen()) {
        // Nothing may be lost: with no log the error goes to standard error.
        std::fprintf(stderr, "%s\n", WideToUtf8(logged).c_str());
        return;
    }
    // The error line is written even while the log is muted.
    writeLine(L": " + logged);
    if (!BatchMode && heldErrorScopes() == 0)
        Ui().MessageBox(shown, L"", MB_OK | MB_ICONERROR);
}

void SetStatusProgress(int mode, const std::wstring& text, float value)
{
    UiServices& ui = Ui();
    if (!ui.HasMainFrame())
        return;
    switch (mode) {
    case 0:
        ui.StatusProgress(0, text, 0);
        break;
    case 1:
        ui.StatusProgress(1, text, 0);
        break;
    case 2:
        ui.StatusProgress(2, L"Ready", 0);
        break;
    case 3: {
        float v = value < 0.0f ? 0.0f : (value > 100.0f ? 100.0f : value);
        ui.StatusProgress(3, text, static_cast<int>(v));
        break;
    }
    default:
        break;
    }
}
