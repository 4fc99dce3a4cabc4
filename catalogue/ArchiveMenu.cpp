/*
 * Turns the configured table of manufacturers and their sheets into an archive menu and a parallel
 * list of entries. BuildArchiveMenu walks the table once, adding each entry to the list and, when
 * a builder is given, making the matching menu call, so both follow the same order. Selectable
 * items take rising ids from kArchiveFirstId, while pop-ups and separators are marked 0 and -1 in
 * the list. The recording builder writes the calls down as text instead of showing a menu.
 */
#include "catalogue/ArchiveMenu.h"

#include "core/LanguageText.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/Error_31813.h"
#include "core/texts/MakersArchiveHasMore.h"

#include <fmt/xchar.h>

ArchiveMenuEntries& AppArchiveMenuEntries()
{
    static ArchiveMenuEntries entries;
    return entries;
}

// Adds a line like the other calls and keeps the earlier ones, so the record of a second build
// follows the first.
void RecordingArchiveMenu::ClearEntries()
{
    calls.push_back(L"clear");
}

void RecordingArchiveMenu::AppendPopup(const std::wstring& text)
{
    calls.push_back(L"popup " + text);
}

// Id 256 with an icon is recorded as "item 0x100 Name [icon]"; the icon's path is left out.
void RecordingArchiveMenu::AppendItem(int id, const std::wstring& text, const std::wstring& iconPath)
{
    calls.push_back(fmt::format(L"item {:#x} {}{}", id, text, iconPath.empty() ? L"" : L" [icon]"));
}

void RecordingArchiveMenu::AppendSeparator()
{
    calls.push_back(L"separator");
}

namespace
{

std::wstring withoutParentheses(std::wstring text)
{
    ReplaceAll(text, L")", L"");
    return text;
}

// The native spelling of a file below the program folder (as written when it does not exist).
std::wstring programPath(const std::wstring& relative)
{
    return Utf8ToWide(ResolvePath(AppFolder() + relative));
}

} // namespace

bool BuildArchiveMenu(ArchiveMenuEntries& entries, ArchiveMenuBuilder* menu)
{
    entries.clear();
    int nextId = kArchiveFirstId;
    TableRows rows;
    ParseTable(ConfigVars().Get(keys::kWorkSheetsNames, L""), rows);
    if (menu)
        menu->ClearEntries();

    const std::wstring iconFile = programPath(L"Data/Icons/xml_logo.gif");
    // An empty path stands for no icon when the picture is missing.
    const std::wstring icon = FileExists(iconFile) ? iconFile : std::wstring();

    for (const StringArray& row : rows) {
        // Every row's last cell keeps the ')' of the table text, also when the row holds only the
        // manufacturer: the name is taken without it, so its pop-up and paths name the folder.
        const std::wstring maker = row.empty() ? std::wstring() : withoutParentheses(row[0]);
        if (maker.empty())
            continue;
        if (menu)
            menu->AppendPopup(maker);
        entries.push_back({0, maker, L"", L""});
        for (size_t s = 1; s < row.size(); ++s) {
            const std::wstring sheet = withoutParentheses(row[s]);
            if (menu)
                menu->AppendItem(nextId, sheet, L"");
            entries.push_back({nextId, maker, sheet, L""});
            ++nextId;
            // Checked after counting up, so the sheet with id kArchiveIdLimit - 1 is still added
            // before the build stops with a message. Entries and menu items made so far stay in
            // place.
            if (nextId >= kArchiveIdLimit) {
                Ui().MessageBox(GetLanguageString(txt::MakersArchiveHasMore), GetLanguageString(txt::Error_31813),
                                MB_OK);
                return false;
            }
        }
        if (menu)
            menu->AppendSeparator();
        entries.push_back({-1, maker, L"", L""});
        // These three follow the separator for each manufacturer, even one without sheets, and are
        // the only entries with a file path.
        for (const wchar_t* workbook : {L"DbObjects", L"DbCatalog", L"DbElements"}) {
            const std::wstring path = programPath(L"Data/Manufacturers/" + maker + L"/" + workbook + L".xml");
            if (menu)
                menu->AppendItem(nextId, workbook, icon);
            entries.push_back({nextId, maker, workbook, path});
            ++nextId;
        }
    }
    return true;
}
