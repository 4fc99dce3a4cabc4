#pragma once
// Listing the sub-folders of a program folder.

#include <string>
#include <vector>

// Replaces out with the names of the sub-folders of AppFolder() + folder, in the order the file system
// lists them, leaving out "." and ".." and a folder named exactly "Disabled" ("disabled" is kept).
// folder may use '\' separators and any letter case. A missing folder gives an empty list. Returns
// true.
bool ListSubFolders(std::vector<std::wstring>& out, const std::wstring& folder);
