// The paths of the program's files: separators, letter case, the program folder and the current
// folder, the names of files beside a project, and files opened by those rules.

#include "core/FilePaths.h"

#include "core/Globals.h"
#include "core/Strings.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

std::wstring NormalizePath(const std::wstring& path)
{
    std::wstring out = path;
    for (auto& c : out)
        if (c == L'\\')
            c = L'/';
    return out;
}

bool IsAbsolutePath(const std::wstring& path)
{
    if (path.empty())
        return false;
    if (path[0] == L'/' || path[0] == L'\\')
        return true;
    return path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]);
}

std::string ResolvePath(const std::wstring& path)
{
    const std::string native = PathToNative(NormalizePath(path));
    std::error_code ec;
    if (native.empty() || fs::exists(native, ec))
        return native;

    // Walk the components, fixing the letter case of those that do not exist as written.
    fs::path p(native);
    // Where the folder exists as written, every folder on the way to it does too: only the last
    // component is looked for (a file about to be made, as a rule).
    const size_t parts = static_cast<size_t>(std::distance(p.begin(), p.end()));
    const fs::path parent = p.parent_path();
    const bool folderExists = p.has_parent_path() && fs::is_directory(parent, ec);
    fs::path built;
    bool matching = true;
    size_t index = 0;
    for (const auto& part : p) {
        const bool last = ++index == parts;
        if (built.empty()) {
            built = part;
            continue;
        }
        fs::path candidate = built / part;
        // The path as written was just found missing, and its folder looked at: neither is asked
        // of the system again (a missing file about to be made is the common case).
        const bool knownMissing = candidate.native() == native;
        if (!matching || (folderExists && !last) || (!knownMissing && fs::exists(candidate, ec))) {
            built = candidate;
            continue;
        }
        bool found = false;
        if ((folderExists && built.native() == parent.native()) || fs::is_directory(built, ec)) {
            const std::wstring want = ToLower(Utf8ToWide(part.string()));
            for (const auto& entry : fs::directory_iterator(built, ec)) {
                if (ToLower(Utf8ToWide(entry.path().filename().string())) == want) {
                    built = entry.path();
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            built = candidate;
            matching = false;
        }
    }
    return built.string();
}

std::wstring CurrentFolderPath()
{
    std::error_code same;
    if (!fs::exists(".", same))
        return std::wstring();
    const char* pwd = std::getenv("PWD");
    if (pwd && pwd[0] == '/' && fs::equivalent(pwd, ".", same)) {
        std::string folder = pwd;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return Utf8ToWide(folder);
    }
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? std::wstring() : Utf8ToWide(current.string());
}

std::wstring PathUnderFolder(const std::wstring& path, const std::wstring& folder)
{
    if (path.empty() || path[0] == L'/' || folder.empty())
        return path;
    std::wstring rest = path;
    // "./x" is "x"; ".." and links are left to the system, which resolves them as the shell does.
    while (rest.size() > 2 && rest.compare(0, 2, L"./") == 0)
        rest.erase(0, 2);
    return (folder.back() == L'/' ? folder : folder + L"/") + rest;
}

std::wstring AbsolutePathFromCurrentFolder(const std::wstring& path)
{
    return PathUnderFolder(path, CurrentFolderPath());
}

std::wstring AppFolderPath(const std::wstring& path)
{
    if (IsAbsolutePath(path))
        return {};
    return AppFolder() + path;
}

bool FileExists(const std::wstring& path, uint64_t* lastWriteTime)
{
    for (const std::wstring& candidate : {path, AppFolderPath(path)}) {
        if (candidate.empty())
            continue;
        platform::FileInfo info = platform::Stat(ResolvePath(candidate));
        if (info.exists && !info.isDirectory) {
            if (lastWriteTime)
                *lastWriteTime = info.lastWriteTime;
            return true;
        }
    }
    return false;
}

bool PathExists(const std::wstring& path) { return !path.empty() && platform::Stat(ResolvePath(path)).exists; }

bool OpenFileForRead(const std::wstring& path, platform::File& file)
{
    if (path.find(L':') == std::wstring::npos) {
        const std::wstring inApp = AppFolderPath(path);
        if (!inApp.empty() && file.OpenRead(ResolvePath(inApp)))
            return true;
    }
    return file.OpenRead(ResolvePath(path));
}

bool OpenFileForWrite(const std::wstring& path, platform::File& file)
{
    const std::wstring inApp = AppFolderPath(path);
    if (!inApp.empty()) {
        if (file.OpenWriteExclusive(ResolvePath(inApp)))
            return true;
        // Held by another writer: that is the file, and no second one is made elsewhere.
        if (errno == EWOULDBLOCK)
            return false;
    }
    return file.OpenWriteExclusive(ResolvePath(path));
}

std::string WriteTargetPath(const std::wstring& path)
{
    const std::wstring inApp = AppFolderPath(path);
    if (!inApp.empty()) {
        const std::string native = ResolvePath(inApp);
        const fs::path folder = fs::path(native).parent_path();
        std::error_code ec;
        if (fs::is_directory(folder, ec))
            return native;
    }
    return ResolvePath(path);
}

namespace {
size_t fileNameStart(const std::wstring& path)
{
    size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? 0 : sep + 1;
}
}  // namespace

std::wstring ProjectOutputPath(const std::wstring& projectPath, const std::wstring& replacement)
{
    static const std::wstring extension = L".tovra";
    const size_t start = fileNameStart(projectPath);
    if (projectPath.size() >= start + extension.size() &&
        projectPath.compare(projectPath.size() - extension.size(), extension.size(), extension) == 0)
        return projectPath.substr(0, projectPath.size() - extension.size()) + replacement;
    return projectPath + replacement;
}

std::wstring GetFileBaseName(const std::wstring& path)
{
    const size_t start = fileNameStart(path);
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || dot < start)
        return path.substr(start);
    return path.substr(start, dot - start);
}

std::wstring GetFileExtUpper(const std::wstring& path)
{
    const size_t start = fileNameStart(path);
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || dot < start)
        return L"";
    return ToUpper(path.substr(dot + 1));
}
