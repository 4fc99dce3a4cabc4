#pragma once
// The unattended folder statistics run: a listing of the offer rows of every project below a folder.

#include <functional>
#include <string>

// For every sub-folder of folder whose name has no extension, every "*.tovra" file in it whose full
// path holds no '_' is loaded and its offer rows are written to the log, one line per row:
// the project folder's name, a tab, the project's base name, a tab, then the row's columns each
// followed by a tab. Folders and files are visited in name order. Files that do not load or have
// no offer list write nothing. Returns the number of project files visited; each line written is
// also handed to eachLine when it is given (the unattended run prints the listing).
int RunFolderStatistics(const std::wstring& folder,
                        const std::function<void(const std::wstring& line)>& eachLine = nullptr);
