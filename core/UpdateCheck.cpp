/*
 * Downloads a configured page at most about once a day, compares it with the copy saved before,
 * and offers to open a link when the two differ. StartUpdateCheck gathers the inputs and runs
 * CheckUpdateThread on a thread of its own. That function tests the age of the saved file, has
 * OpenURL replace it, and takes the address to open from a shortcut file. The saved file is the
 * only state kept between checks: its time decides when to download, its bytes whether to ask.
 */
#include "core/UpdateCheck.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "core/texts/CheckingForUpdates.h"
#include "core/texts/NewVersionOfProgram.h"
#include "core/texts/Tovra3D.h"
#include "platform/Platform.h"

#include <curl/curl.h>
#include <mutex>
#include <vector>

namespace {

// libcurl may call this many times for one transfer, with data that is not zero-terminated.
// Returning any count other than the one received makes it abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<std::string*>(userData);
    body->append(data, size * count);
    return size * count;
}

// The transfer library, loaded when a download is first made: the window program starts without
// it and the some twenty libraries it brings (TLS, Kerberos, LDAP ...), which most starts never use.
struct CurlLibrary {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    bool loaded = false;
};

// Loaded and set up once; nullptr when the library or one of its calls cannot be found.
const CurlLibrary* curlLibrary()
{
    static CurlLibrary library;
    static std::once_flag once;
    // Threads arriving together wait here until the first has finished. A failed load is final
    // too: loaded stays false and later calls get nullptr without another try.
    std::call_once(once, []() {
        void* handle = platform::LoadLibrary(TOVRA_CURL_LIBRARY);
        if (!handle)
            return;
        using platform::TakeFunction;
        CurlLibrary& l = library;
        l.loaded = TakeFunction(handle, "curl_global_init", l.globalInit) &&
                   TakeFunction(handle, "curl_easy_init", l.easyInit) &&
                   TakeFunction(handle, "curl_easy_setopt", l.easySetopt) &&
                   TakeFunction(handle, "curl_easy_perform", l.easyPerform) &&
                   TakeFunction(handle, "curl_easy_getinfo", l.easyGetinfo) &&
                   TakeFunction(handle, "curl_easy_cleanup", l.easyCleanup);
        // The global setup has to precede every other libcurl call; inside call_once it is done
        // before any caller receives the table.
        if (l.loaded)
            l.globalInit(CURL_GLOBAL_DEFAULT);
    });
    return library.loaded ? &library : nullptr;
}

}  // namespace

// A missing checkUpdate setting gives an empty url, which makes CheckUpdateThread stop without
// downloading.
UpdateCheckInputs GetUpdateCheckInputs()
{
    UpdateCheckInputs in;
    in.url = ConfigVars().Get(L"checkUpdate", L"");
    in.checkingText = GetLanguageString(txt::CheckingForUpdates);
    in.askText = GetLanguageString(txt::NewVersionOfProgram);
    in.caption = GetLanguageString(txt::Tovra3D);
    return in;
}

// The page is collected in memory and written to path only after the transfer and its status are
// accepted, so a failed download leaves the earlier file as it was.
bool OpenURL(const std::wstring& url, const std::wstring& path)
{
    const CurlLibrary* lib = curlLibrary();
    CURL* curl = lib ? lib->easyInit() : nullptr;
    if (!curl) {
        WriteLog(L"GetSourceHtml::OpenURL : ERROR code : {}", static_cast<int>(CURLE_FAILED_INIT));
        return false;
    }
    std::string body;
    const std::string narrowUrl = WideToUtf8(url);
    lib->easySetopt(curl, CURLOPT_URL, narrowUrl.c_str());
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &body);
    // easySetopt is variadic and reads numbers as long, hence the L suffixes. The 300 seconds
    // bound the whole transfer, connecting included.
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    lib->easySetopt(curl, CURLOPT_TIMEOUT, 300L);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // runs on a worker thread

    const CURLcode rc = lib->easyPerform(curl);
    long status = 0;
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The scheme text belongs to the curl handle, so it is compared before easyCleanup frees it.
    // Only HTTP has the 2xx status rule; another scheme, such as file, may report 0 on success.
    char* scheme = nullptr;
    lib->easyGetinfo(curl, CURLINFO_SCHEME, &scheme);
    const bool isHttp = scheme && (EqualsNoCase(Utf8ToWide(scheme), L"http") || EqualsNoCase(Utf8ToWide(scheme), L"https"));
    lib->easyCleanup(curl);

    if (rc != CURLE_OK) {
        WriteLog(L"GetSourceHtml::OpenURL : ERROR code : {}", static_cast<int>(rc));
        return false;
    }
    if (isHttp && (status < 200 || status >= 300)) {
        // An error page is not an update: keep the previous file.
        WriteLog(L"GetSourceHtml::OpenURL : ERROR code : {}", static_cast<int>(status));
        return false;
    }
    return WriteStringToFile(path, body);
}

// A missing file is due at once. Otherwise fileTime, taken as 100-nanosecond ticks, is reduced to
// seconds and shifted to the scale of now. An age of 86399 seconds gives 23 hours and is not due,
// 86400 gives 24 and is. A file time in the future gives zero or negative hours, so not due.
bool IsUpdateDownloadDue(const std::wstring& datPath, std::time_t now)
{
    uint64_t fileTime = 0;
    if (!FileExists(datPath, &fileTime))
        return true;
    constexpr uint64_t kEpochDelta = 11644473600ULL;
    const long long written = static_cast<long long>(fileTime / 10000000ULL) - static_cast<long long>(kEpochDelta);
    const long long hours = (static_cast<long long>(now) - written) / 3600;  // truncated toward zero
    return hours >= 24;
}

// Returns the first non-empty URL= entry, whatever its section or letter case; empty when the file
// cannot be read or has none.
std::wstring ReadShortcutUrl(const std::wstring& shortcutPath)
{
    std::string bytes;
    if (!ReadFileToStringA(bytes, shortcutPath))
        return {};
    std::wstring text = Utf8ToWide(bytes);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = Trim(text.substr(pos, end - pos));
        // A bare "URL=" is four characters long and is passed over, so the search goes on. The
        // empty piece between \r and \n is skipped the same way.
        if (line.size() > 4 && EqualsNoCase(line.substr(0, 4), L"URL="))
            return Trim(line.substr(4));
        pos = end + 1;
    }
    return {};
}

// Returns 0 when no download was tried, -1 when it failed, 1 when there is nothing to compare or
// no change, 2 when the answer was not Yes, and 3 once the opener was called.
int CheckUpdateThread(const UpdateCheckInputs& inputs)
{
    const std::wstring shortcut = AppFolder() + L"vadeduvod.url";
    if (!FileExists(shortcut))
        return 0;
    if (inputs.url.empty())
        return 0;
    SetStatusProgress(0, inputs.checkingText + L" : " + inputs.url, 0);

    // The page as last downloaded: the program's own file, so never in an installation
    // (core/RunFolder.h).
    const std::wstring dat = WritableFolder() + L"exportUpdate.dat";
    if (!IsUpdateDownloadDue(dat, std::time(nullptr)))
        return 0;
    // The old bytes must be read before OpenURL, which writes to the same file.
    std::string oldBytes;
    const bool existed = FileExists(dat);
    if (existed)
        ReadFileToStringA(oldBytes, dat);

    const bool ok = OpenURL(inputs.url, dat);
    std::string newBytes;
    if (ok)
        ReadFileToStringA(newBytes, dat);
    // Set before the result is examined, so the checking text is replaced after a failure too.
    SetStatusProgress(0, L"Ready", 0);
    if (!ok)
        return -1;
    if (!existed || newBytes == oldBytes)
        return 1;

    const int answer = Ui().MessageBox(inputs.askText, inputs.caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES)
        return 2;
    // The shortcut names the page to open; hand it to the desktop's opener.
    std::wstring target = ReadShortcutUrl(shortcut);
    // Without an address in it, the shortcut file itself is handed to the opener.
    if (target.empty())
        target = shortcut;
    platform::StartDetached("xdg-open", {"xdg-open", WideToUtf8(target)});
    return 3;
}

// Settings and language texts are read on the calling thread, and the worker gets its own copy.
// The result code is dropped. The caller must join or detach the returned thread, since destroying
// a joinable std::thread ends the program.
std::thread StartUpdateCheck()
{
    UpdateCheckInputs inputs = GetUpdateCheckInputs();
    return std::thread([inputs]() { CheckUpdateThread(inputs); });
}
