/*
 * Visits the folders directly below a given folder and passes each project file in them to
 * LogOfferList, with a prefix that tells which project the rows belong to. Each file gets its own
 * tree and line buffer, and its lines reach the callback only after the tree is freed.
 */
#include "core/FolderStatistics.h"

#include "core/FilePaths.h"
#include "core/Strings.h"
#include "core/Xml.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> sortedEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    // The error code makes a folder that cannot be opened give an empty list instead of an
    // exception. The iterator's order is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The name of the folder holding file, or "ERROR" when its folder path has no separator.
std::wstring folderLabel(const std::wstring& file)
{
    std::wstring folder = NormalizePath(file);
    size_t slash = folder.find_last_of(L'/');
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    // "/data/north/x.tovra" becomes "data/north" and gives "north"; "/north/x.tovra" becomes
    // "north", has no separator left and gives "ERROR".
    folder = Trim(folder, L"/");
    slash = folder.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return L"ERROR";
    return folder.substr(slash + 1);
}

}  // namespace

int RunFolderStatistics(const std::wstring& folder, const std::function<void(const std::wstring& line)>& eachLine)
{
    int visited = 0;
    std::error_code ec;
    for (const fs::path& projectFolder : sortedEntries(ResolvePath(folder))) {
        const std::wstring name = Utf8ToWide(projectFolder.filename().string());
        // only names without an extension, as the pattern "*." selects them
        if (name.find(L'.') != std::wstring::npos || !fs::is_directory(projectFolder, ec))
            continue;
        for (const fs::path& file : sortedEntries(projectFolder)) {
            const std::wstring path = Utf8ToWide(file.string());
            if (fs::is_directory(file, ec) || GetFileExtUpper(path) != L"TOVRA" ||
                path.find(L'_') != std::wstring::npos)
                continue;
            ++visited;
            const std::wstring prefix = folderLabel(path) + L"\t" + GetFileBaseName(path);
            XmlTree tree;
            std::vector<std::wstring> lines;
            // Without a callback no buffer is passed, so lines stays empty and the loop below
            // never calls an empty function, which would throw.
            LogOfferList(tree, path, prefix, eachLine ? &lines : nullptr);
            tree.Free();
            for (const std::wstring& line : lines)
                eachLine(line);
        }
    }
    return visited;
}
