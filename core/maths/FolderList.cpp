/*
 * Collects the names of a folder's direct sub-folders, passing over entries whose type cannot be
 * read.
 */
#include "core/maths/FolderList.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Strings.h"

#include <filesystem>
#include <system_error>

bool ListSubFolders(std::vector<std::wstring>& out, const std::wstring& folder)
{
    out.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(ResolvePath(AppFolder() + folder), ec);
    if (ec)
        return true;
    // directory_iterator never yields "." and "..", and it keeps the file system's own order.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec so that a failed type query costs just this entry. A failed increment
        // ends the loop, and the names found so far stay in out.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::wstring name = Utf8ToWide(it->path().filename().string());
        if (name == L"Disabled")
            continue;
        out.push_back(name);
    }
    return true;
}
