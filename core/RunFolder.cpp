#include "core/RunFolder.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "core/texts/FileCouldNotBe.h"
#include "platform/Platform.h"

#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fmt/xchar.h>

namespace
{

struct RunFolderState {
    platform::File lock;
    std::wstring relative; // "Runs/<name>/" while taken
    std::string native;    // the folder taken, as a native path
    bool madeHere = false; // the folder taken was made by this process, which created its lock in it
};

// The writable folder decided for one program folder.
struct Writable {
    std::wstring appFolder; // the program folder it was decided for
    std::wstring folder;
    std::wstring note;
};

Writable& writable()
{
    static Writable w;
    return w;
}

RunFolderState& state()
{
    static RunFolderState s;
    return s;
}

// FNV-1a over the bytes of the path: stable between runs and builds.
uint64_t pathHash(const std::string& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A real folder at path: made now, or there already and not a link.
// made (when given): set when this call made the folder.
bool ensureFolder(const std::string& path, bool* made = nullptr)
{
    switch (platform::MakeFolder(path, 0755)) {
    case platform::FolderMade::Made:
        if (made)
            *made = true;
        return true;
    case platform::FolderMade::AlreadyThere:
        return platform::IsFolderNotLink(path);
    case platform::FolderMade::Failed:
        break;
    }
    return false;
}

// Makes every missing folder of path (a native path); true when path is a folder at the end.
bool makeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

// The user's state folder for this program (core/UserFolders.h), without its trailing '/'; "" when
// there is no home to use.
std::string stateFolder()
{
    std::string folder = WideToUtf8(UserStateFolder());
    if (!folder.empty())
        folder.pop_back();
    return folder;
}

void decideWritable(Writable& w)
{
    w.appFolder = AppFolder();
    w.folder = AppFolder();
    w.note.clear();
    const std::string program = ResolvePath(AppFolder());
    // An installed program folder is never written, also where the user could (root, the owner).
    const bool installed = ProgramFolderIsInstalled();
    if (program.empty() || (!installed && platform::MayWriteInFolder(program)))
        return;
    const std::wstring why = installed ? L" is an installation, which the program does not write to"
                                       : L" cannot be written";
    const std::string state = stateFolder();
    if (state.empty() || !makeFolders(state) || !platform::MayWriteInFolder(state)) {
        w.note = L"WARNING - the program folder " + AppFolder() + why + L" and there is no state folder to write in instead";
        return;
    }
    w.folder = Utf8ToWide(state) + L"/";
    w.note = L"The program folder " + AppFolder() + why + L": logs, side files and drawings go to " +
             w.folder;
}

Writable& currentWritable()
{
    Writable& w = writable();
    if (w.appFolder != AppFolder() || w.folder.empty())
        decideWritable(w);
    return w;
}

// Removes what the folder holds but its lock file, then the lock file and the folder. Another run
// of the project that opens the folder meanwhile keeps it (the folder is then not empty).
void removeRunFolder(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != ".lock")
            std::filesystem::remove_all(it->path(), ec);
    std::filesystem::remove(folder + "/.lock", ec);
    std::filesystem::remove(folder, ec);
}

} // namespace

bool ProgramFolderIsInstalled()
{
    const std::string program = ResolvePath(AppFolder());
    return !program.empty() && platform::Stat(program + "/" + kInstallationMark).exists;
}

void TakeTestWriteFaultsFromEnvironment()
{
    const char* failing = std::getenv("TOVRA_TEST_FAIL_WRITES");
    if (!failing || !*failing)
        return;
    if (AppFolder().empty()) // called before the start-up has found the program folder
        InitAppFolder();
    if (ProgramFolderIsTestCopy())
        platform::FailWritesOfFilesEndingWith(failing);
}

bool ProgramFolderIsTestCopy()
{
    const std::string program = ResolvePath(AppFolder());
    return !program.empty() && platform::Stat(program + "/" + kTestCopyMark).exists && !ProgramFolderIsInstalled();
}

std::wstring WritableFolder()
{
    return currentWritable().folder;
}

std::wstring WritableFolderNote()
{
    return currentWritable().note;
}

std::wstring TakeRunFolder(const std::wstring& projectPath)
{
    ReleaseRunFolder();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(ResolvePath(projectPath), ec).lexically_normal();
    if (ec)
        return std::wstring();
    const std::wstring base = GetFileBaseName(Utf8ToWide(full.filename().string())).substr(0, 80);
    const std::wstring name =
        base + L"-" + fmt::format(L"{:016X}", static_cast<unsigned long long>(pathHash(full.string())));
    const std::string runs = ResolvePath(WritableFolder() + L"Runs");
    if (!ensureFolder(runs))
        return std::wstring();
    for (int n = 1; n <= 64; ++n) {
        const std::wstring folder = n == 1 ? name : name + L"-" + std::to_wstring(n);
        const std::string native = runs + "/" + WideToUtf8(folder);
        bool made = false;
        if (!ensureFolder(native, &made))
            continue;
        // The lock file's lock is the folder's owner: released by the system when the run ends,
        // however it ends.
        if (state().lock.OpenWriteExclusive(native + "/.lock")) {
            state().relative = L"Runs/" + folder + L"/";
            state().native = native;
            state().madeHere = made;
            return state().relative;
        }
    }
    return std::wstring();
}

void ReleaseRunFolder(RunFolderEnd end)
{
    // Removed while still locked, so no other run takes the folder half removed.
    if (end == RunFolderEnd::Remove && state().lock.IsOpen() && !state().native.empty())
        removeRunFolder(state().native);
    state().lock.Close();
    state().relative.clear();
    state().native.clear();
    state().madeHere = false;
}

bool RunFolderMadeByThisRun()
{
    return state().madeHere && state().lock.IsOpen();
}

std::wstring RunFolderName()
{
    return state().relative;
}

std::wstring SideFilesFolder()
{
    return WritableFolder() + state().relative;
}

std::wstring WindowExchangeFolder()
{
    const std::wstring state = UserStateFolder();
    if (state.empty())
        return std::wstring();
    // Named from the program folder's full path: window programs of two program folders (an
    // installation and a build) never share their files.
    std::error_code ec;
    const std::filesystem::path program =
        std::filesystem::absolute(ResolvePath(AppFolder()), ec).lexically_normal();
    return state + fmt::format(L"Calc-{:016X}/", static_cast<unsigned long long>(pathHash(program.string())));
}

std::wstring ExchangeBase()
{
    std::wstring base = NormalizePath(SolarBaseName());
    if (base.empty())
        base = L"solarCalc";
    return IsAbsolutePath(base) ? base : WindowExchangeFolder() + base;
}

std::wstring ExchangeFolder()
{
    return RunFolderName().empty() ? WindowExchangeFolder() : SideFilesFolder();
}

bool MakeExchangeFolder(const std::wstring& path, std::wstring& fault)
{
    fault.clear();
    const std::filesystem::path native(ResolvePath(path));
    const std::wstring folder = Utf8ToWide(native.parent_path().string());
    std::wstring why;
    if (!IsAbsolutePath(path)) {
        why = L"the user has no home folder to keep the files in (neither HOME nor XDG_STATE_HOME names one)";
    } else if (MakeUserFolder(folder + L"/", &why)) {
        return true;
    }
    // The file and the system's reason, as the file writers word them; the caller logs it with what
    // the file was for.
    const size_t colon = why.rfind(L": ");
    fault = L"cannot write " + path + L": " + (colon == std::wstring::npos ? why : why.substr(colon + 2));
    return false;
}

std::wstring ExchangeFileFault(const std::wstring& what, const std::wstring& path, const std::wstring& writerError)
{
    ReportSideFileFault(what + L" could not be written: " + writerError);
    std::wstring cause = WriteFailureCause(writerError);
    if (!cause.empty())
        cause[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(cause[0])));
    return FormatLanguageString(txt::FileCouldNotBe, {cause, path});
}

namespace
{
std::wstring& sideFileFault()
{
    static std::wstring fault;
    return fault;
}
} // namespace

void ReportSideFileFault(const std::wstring& text)
{
    if (sideFileFault().empty())
        sideFileFault() = text;
}

const std::wstring& SideFileFault()
{
    return sideFileFault();
}

void ClearSideFileFault()
{
    sideFileFault().clear();
}
