#pragma once
// The documents the user opened or saved last, most recent first, kept with the window layout in
// the user's configuration folder: the open and save dialogs start in the folder of the most recent
// one, and the first time, with none, in the user's documents folder (or the home folder).

#include <string>
#include <vector>

// How many documents the list keeps.
constexpr size_t kRecentFileCount = 4;

class RecentFiles
{
  public:
    // Puts path first (a path already in the list moves there); the oldest beyond kRecentFileCount
    // drop out. Empty and relative paths are not kept.
    void Add(const std::wstring& path);
    // Replaces the list (as read back from the profile), keeping the first kRecentFileCount absolute
    // paths without repeats.
    void Assign(const std::vector<std::wstring>& paths);
    const std::vector<std::wstring>& Files() const { return m_files; }

  private:
    std::vector<std::wstring> m_files;
};

// The window program's list.
RecentFiles& TheRecentFiles();

// Where an open or save dialog starts: the folder of the most recent document whose folder still
// exists, else documentsFolder (UserDocumentsFolder() when empty). Ends with '/'.
std::wstring DialogStartFolder(const RecentFiles& recent, const std::wstring& documentsFolder = std::wstring());

// What the Save As dialog proposes for a document: a document read from or saved to a file
// proposes that file again, its own folder and name (a new name is typed over it); a document
// never saved proposes name in the folder the dialogs start in (DialogStartFolder). folder ends
// with '/'.
struct SaveAsProposal {
    std::wstring folder;
    std::wstring name;
};
SaveAsProposal ProposeSaveAs(const std::wstring& filePath, const std::wstring& name, const RecentFiles& recent,
                             const std::wstring& documentsFolder = std::wstring());
