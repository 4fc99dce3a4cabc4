#include "core/Log.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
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
    for (wchar_t c : text)
        bytes += (static_cast<unsigned>(c) <= 0xFF) ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
    bytes += "\r\n";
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
        if (openLog(folder + FormatText(L"Log.%s.%s.%X.txt", computer.c_str(), user.c_str(), n)))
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

void WriteLog(const wchar_t* format, ...)
{
    if (LogMuted != 0 || !IsLogOpen())
        return;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    writeLine(text);
}

void WriteLogText(const std::wstring& text)
{
    if (LogMuted != 0)
        return;
    writeLine(text);
}

std::wstring GetLanguageString(int id)
{
    const auto& strings = LanguageStrings();
    if (id >= 0 && static_cast<size_t>(id) < strings.size())
        return strings[static_cast<size_t>(id)];
    return FormatText(L"No language is available (String ID:%i).", id);
}

std::wstring LanguageStringOr(int id, const std::wstring& fallback)
{
    const auto& strings = LanguageStrings();
    if (id >= 0 && static_cast<size_t>(id) < strings.size() && !strings[static_cast<size_t>(id)].empty())
        return strings[static_cast<size_t>(id)];
    return fallback;
}

namespace
{

// One conversion of a language text at text[i] ('%'): its parts, checked, or false when what
// follows is not a conversion this formatter fills.
struct Conversion {
    std::wstring flags;
    std::wstring width;
    std::wstring precision; // with its '.'
    wchar_t type = 0;
    size_t end = 0; // index after the conversion
};

bool readConversion(const std::wstring& text, size_t i, Conversion& c)
{
    size_t k = i + 1;
    while (k < text.size() && std::wcschr(L"-+ #0", text[k]) && c.flags.size() < 5)
        c.flags += text[k++];
    while (k < text.size() && text[k] >= L'0' && text[k] <= L'9')
        c.width += text[k++];
    if (k < text.size() && text[k] == L'.') {
        c.precision = L".";
        ++k;
        while (k < text.size() && text[k] >= L'0' && text[k] <= L'9')
            c.precision += text[k++];
    }
    if (c.width.size() > 3 || c.precision.size() > 4)
        return false; // no text of thousands of blanks from a data file
    if (text.compare(k, 3, L"I64") == 0)
        k += 3;
    else
        while (k < text.size() && std::wcschr(L"hlLqjzt", text[k]))
            ++k;
    if (k >= text.size() || !std::wcschr(L"diouxXcCeEfFgGaAsSp", text[k]))
        return false; // "%n", '*', an unknown letter: printed as they stand
    c.type = text[k];
    c.end = k + 1;
    return true;
}

// The argument in the conversion's shape. The format given to FormatText is built here from the
// checked parts and the argument's own kind, never taken from the text.
std::wstring formatArgument(const Conversion& c, const LanguageArg& a)
{
    const std::wstring head = L"%" + c.flags + c.width + c.precision;
    const bool integerType = std::wcschr(L"diouxXcCp", c.type) != nullptr;
    const bool realType = std::wcschr(L"eEfFgGaA", c.type) != nullptr;
    switch (a.kind) {
    case LanguageArg::Kind::Integer:
        if (realType)
            return FormatText((head + c.type).c_str(), static_cast<double>(a.integer));
        if (integerType && c.type != L'c' && c.type != L'C' && c.type != L'p')
            return FormatText((head + L"ll" + c.type).c_str(), a.integer);
        return FormatText((L"%" + c.flags + c.width + L"lld").c_str(), a.integer);
    case LanguageArg::Kind::Real:
        if (realType)
            return FormatText((head + c.type).c_str(), a.real);
        return FormatText((L"%" + c.flags + c.width + L"g").c_str(), a.real);
    case LanguageArg::Kind::Text:
    default:
        return FormatText(
            (L"%" + c.flags + c.width + (c.type == L's' || c.type == L'S' ? c.precision : L"") + L"s").c_str(),
            a.text.c_str());
    }
}

} // namespace

std::wstring FormatLanguageText(const std::wstring& text, const std::vector<LanguageArg>& args)
{
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != L'%') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        Conversion c;
        if (next < args.size() && readConversion(text, i, c)) {
            out += formatArgument(c, args[next++]);
            i = c.end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void ShowErrorByIdArgs(int id, const std::vector<LanguageArg>& args)
{
    const std::wstring text = FormatLanguageText(GetLanguageString(id), args);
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
