#pragma once
// The manufacturers' archive menu as data: one pop-up per manufacturer listing the sheets of its
// objects workbook and its three workbooks, built from the setting "workSheetsNames" that the
// catalogue import writes. The window layer implements ArchiveMenuBuilder on its menu; the entry
// list is what the main frame's command routing reads when an entry is chosen.

#include <string>
#include <vector>

// One entry of the archive menu.
struct ArchiveMenuEntry {
    int id = 0;                // command id; 0 for a manufacturer's pop-up, -1 for a separator
    std::wstring manufacturer; // the manufacturer's folder name
    std::wstring text;         // sheet name, "DbObjects", "DbCatalog" or "DbElements"; else empty
    std::wstring path;         // a workbook entry's full path; else empty

    bool operator==(const ArchiveMenuEntry&) const = default;
};

using ArchiveMenuEntries = std::vector<ArchiveMenuEntry>;

// Command ids of the archive entries: from kArchiveFirstId up; building stops when a sheet entry
// brings the next id to kArchiveIdLimit.
constexpr int kArchiveFirstId = 0x7000;
constexpr int kArchiveIdLimit = 0x70FF;

// The process-wide entry list, rebuilt by every BuildArchiveMenu; lives until exit.
ArchiveMenuEntries& AppArchiveMenuEntries();

// What BuildArchiveMenu does to the archive sub-menu (the fourth pop-up of the main menu). The
// window layer implements it on its menu bar; RecordingArchiveMenu records the calls.
class ArchiveMenuBuilder
{
  public:
    virtual ~ArchiveMenuBuilder() = default;
    // Removes the sub-menu's items from position 2 on (its first two items stay).
    virtual void ClearEntries() = 0;
    // Appends a pop-up with the text to the sub-menu; later items go into it.
    virtual void AppendPopup(const std::wstring& text) = 0;
    // Appends a string item with the command id to the current pop-up; iconPath (may be empty: no
    // icon) is the picture shown as the item's checked and unchecked mark.
    virtual void AppendItem(int id, const std::wstring& text, const std::wstring& iconPath) = 0;
    // Appends a separator to the current pop-up.
    virtual void AppendSeparator() = 0;
};

// Records the calls as lines: "clear", "popup <text>", "item <id> <text> [icon]", "separator".
class RecordingArchiveMenu : public ArchiveMenuBuilder
{
  public:
    void ClearEntries() override;
    void AppendPopup(const std::wstring& text) override;
    void AppendItem(int id, const std::wstring& text, const std::wstring& iconPath) override;
    void AppendSeparator() override;

    std::vector<std::wstring> calls;
};

// Rebuilds entries (emptied first) and, when menu is given, the archive sub-menu, from the setting
// "workSheetsNames" in ConfigVars (a table "(maker,sheet,...;maker2,...)"; a value that is empty or
// not in parentheses gives no entries). Per manufacturer m: a pop-up (id 0), one entry per sheet
// (')' removed from its name) with the next id, a separator (-1), then "DbObjects", "DbCatalog"
// and "DbElements" with the next three ids and the paths AppFolder + "Data/Manufacturers/" + m +
// "/DbObjects.xml" (...), whether or not the workbooks exist. Their icon is AppFolder +
// "Data/Icons/xml_logo.gif" when that file exists. When a sheet entry brings the next id to
// kArchiveIdLimit or beyond: the message "Il numero delle voci di archivio costruttori ha superato
// il massimo disponibile!" (caption "Errore!"), and false with the entries made so far kept.
bool BuildArchiveMenu(ArchiveMenuEntries& entries, ArchiveMenuBuilder* menu);
