/*
 * Keeps a short list of absolute document paths, newest first, and derives from it the folder and
 * name that file dialogs propose. Add and Assign keep the same rules: no relative path, no repeat,
 * no more than kRecentFileCount entries. ProposeSaveAs falls back on DialogStartFolder, which
 * checks the disk at each call, so entries may outlive their folders.
 */
#include "ui/frame/model/RecentFiles.h"

#include "core/Strings.h"
#include "core/UserFolders.h"
#include "platform/Files.h"

#include <algorithm>

namespace
{

bool isFolder(const std::wstring& path)
{
    return platform::Stat(WideToUtf8(path)).isDirectory;
}

} // namespace

void RecentFiles::Add(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return;
    // Removing the path before inserting it is what prevents repeats. With a, b, c, d in the list,
    // adding c gives c, a, b, d, and adding e gives e, a, b, c.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kRecentFileCount)
        m_files.resize(kRecentFileCount);
}

void RecentFiles::Assign(const std::vector<std::wstring>& paths)
{
    m_files.clear();
    for (const std::wstring& path : paths)
        if (!path.empty() && path[0] == L'/' && std::find(m_files.begin(), m_files.end(), path) == m_files.end() &&
            m_files.size() < kRecentFileCount)
            m_files.push_back(path);
}

RecentFiles& TheRecentFiles()
{
    static RecentFiles list;
    return list;
}

std::wstring DialogStartFolder(const RecentFiles& recent, const std::wstring& documentsFolder)
{
    for (const std::wstring& file : recent.Files()) {
        const size_t slash = file.find_last_of(L'/');
        // The slash stays in the result, so a file in the root gives "/".
        const std::wstring folder = file.substr(0, slash + 1);
        if (isFolder(folder))
            return folder;
    }
    std::wstring folder = documentsFolder.empty() ? UserDocumentsFolder() : documentsFolder;
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

SaveAsProposal ProposeSaveAs(const std::wstring& filePath, const std::wstring& name, const RecentFiles& recent,
                             const std::wstring& documentsFolder)
{
    const size_t slash = filePath.find_last_of(L'/');
    // Needs a name after the last slash and a folder that still exists; otherwise the proposal is
    // name in the start folder.
    if (slash != std::wstring::npos && slash + 1 < filePath.size() && isFolder(filePath.substr(0, slash + 1)))
        return {filePath.substr(0, slash + 1), filePath.substr(slash + 1)};
    return {DialogStartFolder(recent, documentsFolder), name};
}
