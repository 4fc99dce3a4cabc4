#include "core/FileUtils.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <sys/stat.h>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const std::wstring& prefix, const std::wstring& suffix)
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec)
        return;
    const std::string tail = WideToUtf8(suffix);
    std::string pattern = (folder / (WideToUtf8(prefix) + "XXXXXX" + tail)).string();
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(tail.size()));
    if (fd < 0)
        return;
    ::close(fd);
    m_path = Utf8ToWide(pattern);
}

TemporaryFile::~TemporaryFile()
{
    std::error_code ec;
    if (!m_path.empty())
        fs::remove(WideToUtf8(m_path), ec);
}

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
    const bool folderExists = p.has_parent_path() && fs::is_directory(p.parent_path(), ec);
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
        if (!matching || (folderExists && !last) || fs::exists(candidate, ec)) {
            built = candidate;
            continue;
        }
        bool found = false;
        if (fs::is_directory(built, ec)) {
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
    struct stat here {
    }, shown {
    };
    if (::stat(".", &here) != 0)
        return std::wstring();
    const char* pwd = std::getenv("PWD");
    if (pwd && pwd[0] == '/' && ::stat(pwd, &shown) == 0 && shown.st_dev == here.st_dev && shown.st_ino == here.st_ino) {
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

namespace
{

// The whole file read into out (bytes of any one-byte element type); false, out empty, when it
// cannot be opened, is empty or reads short.
template <typename Bytes>
bool readWholeFile(Bytes& out, const std::wstring& path)
{
    out.clear();
    platform::File file;
    if (!OpenFileForRead(path, file))
        return false;
    const long long size = file.Size();
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    if (file.Read(out.data(), out.size()) != size) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace

bool ReadFileBytes(std::vector<unsigned char>& out, const std::wstring& path)
{
    return readWholeFile(out, path);
}

bool ReadTextFile(const std::wstring& path, std::wstring& out)
{
    std::string bytes;
    if (!ReadFileToStringA(bytes, path))
        return false;
    out = Utf8ToWide(bytes);
    return true;
}

bool ReadFileToStringA(std::string& out, const std::wstring& path)
{
    // Read straight into the text: a large project is not held twice.
    return readWholeFile(out, path);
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

bool OpenReplacingFile(const std::wstring& path, platform::ReplacingFile& file, std::wstring* error)
{
    if (file.Open(WriteTargetPath(path)))
        return true;
    if (error)
        *error = Utf8ToWide(file.Error());
    WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
    return false;
}

bool WriteFileBytes(const std::wstring& path, const void* bytes, size_t count, std::wstring* error,
                    WriteDurability durability)
{
    platform::ReplacingFile file;
    if (!OpenReplacingFile(path, file, error))
        return false;
    file.SetDurable(durability == WriteDurability::Durable);
    if (file.Write(bytes, count) && file.Commit())
        return true;
    if (error)
        *error = Utf8ToWide(file.Error());
    WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
    return false;
}

bool WriteStringToFile(const std::wstring& path, const std::string& text, std::wstring* error)
{
    return WriteFileBytes(path, text.data(), text.size(), error);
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

bool FolderIsWritable(const std::wstring& folder, std::wstring* why)
{
    std::string reason;
    if (platform::FolderIsWritable(ResolvePath(folder), reason))
        return true;
    if (why)
        *why = Utf8ToWide(reason);
    return false;
}

void RemoveAbandonedTemporaries(const std::wstring& projectFile)
{
    const std::string file = ResolvePath(projectFile);
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    const std::string base = WideToUtf8(GetFileBaseName(projectFile));
    if (base.empty())
        return;
    const int removed = platform::RemoveAbandonedTemporaries(folder, base);
    if (removed > 0)
        WriteLog(L"WARNING - %d temporary files that an interrupted run left beside %s were removed", removed,
                 projectFile.c_str());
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

std::string& QhullProgram()
{
    static std::string program = "qhull";
    return program;
}

bool RunQhull(const std::wstring& params, const std::wstring& workDir)
{
    // Triangulated facets ("Qt") listed as vertex indices ("i"), read from qhull.in ("TI") and
    // written to the hull file ("TO"): the same files the hull loader expects.
    const std::vector<std::string> args = {QhullProgram(), "Qt", "i", "TI", "qhull.in", "TO",
                                           ResolvePath(params)};
    platform::ProcessResult r = platform::RunProcess(QhullProgram(), args, ResolvePath(workDir), kQhullTimeoutMs);
    if (!r.started) {
        WriteLog(L"ERROR - ShellExecuteExWait : %s - %s", Utf8ToWide(QhullProgram()).c_str(), params.c_str());
        return false;
    }
    if (r.timedOut) {
        WriteLog(L"ERROR - RunQhull : %s did not end within %ld ms and was stopped",
                 Utf8ToWide(QhullProgram()).c_str(), kQhullTimeoutMs);
        return false;
    }
    if (r.exitCode != 0) {
        WriteLog(L"ERROR - RunQhull : %s - %s ended with status %d", Utf8ToWide(QhullProgram()).c_str(),
                 params.c_str(), r.exitCode);
        return false;
    }
    return true;
}
