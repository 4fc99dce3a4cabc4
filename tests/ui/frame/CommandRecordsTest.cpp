// The command records the frame's menu and toolbars are made from: checked against one another,
// against the menu and toolbar layouts, and against the language workbook whose captions show the
// shortcuts.

#include "catalogue/SpreadsheetReader.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/frame/model/CommandRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

void collectMenuIds(const std::vector<MenuEntry>& entries, std::multiset<int>& ids)
{
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Item)
            ids.insert(e.id);
        collectMenuIds(e.children, ids);
    }
}

// Moments the rules are asked about: no document, a 3-D view, a flat drawing, the 3-D design,
// everything available.
std::vector<FrameState> someStates()
{
    std::vector<FrameState> states(5);
    for (size_t i = 1; i < states.size(); ++i)
        states[i].hasDocument = states[i].hasSubProject = true;
    states[2].is2D = true;
    states[3].is3DDesign = true;
    states[4].manualFound = true;
    states[4].subModelExists = {true, true, true};
    return states;
}

} // namespace

TEST(CommandRecords, EachIdShortcutAndPictureBelongsToOneRecord)
{
    std::map<int, int> ids;
    std::map<std::wstring, int> shortcuts;
    std::map<int, int> icons;
    for (const FrameCommand& c : FrameCommandTable()) {
        EXPECT_EQ(ids[c.id]++, 0) << "two records of command " << c.id;
        EXPECT_NE(c.text, 0) << "command " << c.id << " has no caption";
        if (c.shortcut && *c.shortcut) {
            const auto [at, added] = shortcuts.emplace(c.shortcut, c.id);
            EXPECT_TRUE(added) << "commands " << at->second << " and " << c.id << " share a shortcut";
        }
        if (c.icon >= 0) {
            const auto [at, added] = icons.emplace(c.icon, c.id);
            EXPECT_TRUE(added) << "commands " << at->second << " and " << c.id << " share a picture";
        }
    }
    // The strip picture holds 34 pictures side by side, one per button.
    ASSERT_EQ(icons.size(), 34u);
    EXPECT_EQ(icons.begin()->first, 0);
    EXPECT_EQ(icons.rbegin()->first, 33);
}

TEST(CommandRecords, TheMenuAndToolbarsShowEveryRecordAndNothingElse)
{
    std::multiset<int> menu;
    collectMenuIds(MainMenuLayout(), menu);
    std::set<int> shown(menu.begin(), menu.end());
    for (int id : menu)
        EXPECT_EQ(menu.count(id), 1u) << "command " << id << " appears twice in the menu";
    for (const ToolbarLayout& bar : DefaultToolbars())
        for (int id : bar.buttons) {
            if (id == 0)
                continue;
            shown.insert(id);
            const FrameCommand* c = FindFrameCommand(id);
            ASSERT_NE(c, nullptr) << "button " << id << " of toolbar " << bar.id << " has no record";
            EXPECT_GE(c->icon, 0) << "button " << id << " has no picture";
        }
    for (int id : shown)
        EXPECT_NE(FindFrameCommand(id), nullptr) << "menu entry " << id << " has no record";
    for (const FrameCommand& c : FrameCommandTable())
        EXPECT_EQ(shown.count(c.id), 1u) << "command " << c.id << " is in no menu and on no toolbar";
    // The menu's captions are the records' texts.
    EXPECT_EQ(MainMenuLayout()[0].children[0].caption, std::to_wstring(FindFrameCommand(cmd::FileNew)->text));
}

TEST(CommandRecords, EveryCommandHasAWayToRunOrIsNeverEnabled)
{
    CommandRegistry registry;
    for (const FrameCommand& c : FrameCommandTable()) {
        EXPECT_EQ(c.operation != nullptr, c.run == CommandRun::SubProject) << c.id;
        // The frame's own commands name the action that runs them; a display switch names its
        // setting too, which its rule shows and its action toggles.
        EXPECT_EQ(c.action != nullptr, c.run == CommandRun::Frame) << "command " << c.id << " has no action";
        EXPECT_EQ(c.setting != nullptr, c.action == &FrameActions::ToggleDisplay) << c.id;
        if (c.run != CommandRun::None)
            continue;
        EXPECT_FALSE(IsCommandAvailable(c.id, registry)) << c.id;
        Vars config;
        for (const FrameState& state : someStates())
            EXPECT_FALSE(UpdateCommand(c.id, state, config).enabled) << "command " << c.id << " runs nothing";
    }
}

TEST(CommandRecords, EachRecordKeepsTheProgramsId)
{
    // The program's command numbers (the window tests and the start page's "cmd:" links name them):
    // each record by its name and by its number.
    const std::vector<std::pair<FrameCommand, int>> ids = {
        {cmd::FileNew, 57600},
        {cmd::FileOpen, 57601},
        {cmd::FileClose, 57602},
        {cmd::FileSave, 57603},
        {cmd::FileSaveAs, 57604},
        {cmd::FilePrint, 57607},
        {cmd::AppAbout, 57664},
        {cmd::AppExit, 57665},
        {cmd::ViewStatusBar, 59393},
        {cmd::AddDocModel, 33022},
        {cmd::AddFromFile, 33023},
        {cmd::AddSub2D, 33024},
        {cmd::AddSub3D, 33025},
        {cmd::AddSubConfElements, 33031},
        {cmd::Customize, 32820},
        {cmd::SettingsDialog, 32963},
        {cmd::PersonsDialog, 32998},
        {cmd::UnitsDialog, 32964},
        {cmd::UnitSystemsDialog, 32965},
        {cmd::MaterialsDialog, 32966},
        {cmd::ToggleShadow, 32981},
        {cmd::TogglePlane, 32983},
        {cmd::ToggleEdges, 32987},
        {cmd::ToggleCollisions, 32988},
        {cmd::ImportArchive, 33013},
        {cmd::ImportLanguages, 33017},
        {cmd::ImportTowns, 33015},
        {cmd::DxfFolderToCollada, 33027},
        {cmd::CheckElementModels, 33029},
        {cmd::TemplateOrderFolder, 33035},
        {cmd::ExportDxf, 33033},
        {cmd::Manual, 33037},
        {cmd::Convert2D3D, 33049},
        {cmd::Convert3D2D, 33050},
        {cmd::GridSnap, 32993},
        {cmd::DeadFileItem, 33042},
        {cmd::DeadToolsItem, 32976},
        {cmd::ShowAllObjects, 32979},
        {cmd::SelectElements, 32881},
        {cmd::SelectConnections, 32972},
        {cmd::SelectAccessories, 32882},
        {cmd::SelectDimensions, 32883},
        {cmd::InfoMode, 32935},
        {cmd::CameraFront, 32884},
        {cmd::CameraBack, 32886},
        {cmd::CameraLeft, 32885},
        {cmd::CameraRight, 32889},
        {cmd::CameraTop, 32887},
        {cmd::CameraBottom, 32888},
        {cmd::Trimetric, 32890},
        {cmd::PreviousView, 32897},
        {cmd::NextView, 32898},
        {cmd::ZoomWindow, 32893},
        {cmd::ZoomExtents, 32894},
        {cmd::ZoomIn, 32895},
        {cmd::ZoomOut, 32896},
        {cmd::ZoomMode, 32902},
        {cmd::OrbitMode, 32906},
        {cmd::PanMode, 32904},
        {cmd::PanZoomMode, 32905},
        {cmd::MaximizeViewport, 32899},
        {cmd::Reserved27, 32968},
        {cmd::MoveMode, 32971},
        {cmd::RotateMode, 32970},
        {cmd::EditPipeMode, 32999},
        {cmd::AddDimension, 32795},
    };
    EXPECT_EQ(ids.size(), FrameCommandTable().size()) << "a record of the table is missing here";
    for (const auto& [record, number] : ids) {
        EXPECT_EQ(record.id, number) << "record of text " << record.text;
        const FrameCommand* found = FindFrameCommand(number);
        ASSERT_NE(found, nullptr) << "no command " << number << " in the frame's table";
        EXPECT_EQ(found->text, record.text) << number;
    }
}

TEST(CommandRecords, UnboundCommandsAreTheBoundOnesWithoutAHandler)
{
    CommandRegistry registry;
    const std::vector<int> unbound = UnboundCommands(registry);
    // The dialogs of the tools menu are bound by the folders owning them, never by the frame.
    for (int id : {cmd::SettingsDialog, cmd::PersonsDialog, cmd::ExportDxf})
        EXPECT_NE(std::find(unbound.begin(), unbound.end(), id), unbound.end()) << id;
    for (int id : {cmd::FileOpen, cmd::ZoomIn, cmd::DeadFileItem})
        EXPECT_EQ(std::find(unbound.begin(), unbound.end(), id), unbound.end()) << id;

    for (int id : unbound)
        if (id != cmd::ExportDxf)
            registry.Bind(id, [](const RunContext&) {});
    EXPECT_EQ(UnboundCommands(registry), std::vector<int>{cmd::ExportDxf});
    // A handler that is empty is no handler.
    registry.Bind(cmd::ExportDxf, nullptr);
    EXPECT_EQ(UnboundCommands(registry), std::vector<int>{cmd::ExportDxf});
    registry.Bind(cmd::ExportDxf, [](const RunContext&) {});
    EXPECT_TRUE(UnboundCommands(registry).empty());
}

TEST(CommandRecords, CaptionsInTheLanguageWorkbookShowTheRecordsShortcuts)
{
    Worksheets sheets;
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(TOVRA_SOURCE_DIR "/Data/DbLanguages.xml")));
    const XmlWorksheet& sheet = *sheets[0];
    std::map<int, int> rowOf;
    for (int r = 0; r < sheet.rowCount; ++r)
        rowOf[std::stoi(sheet.Cell(r, 0))] = r;
    for (const FrameCommand& c : FrameCommandTable()) {
        ASSERT_EQ(rowOf.count(c.text), 1u) << "command " << c.id << ": no language text " << c.text;
        for (int column : {1, 2}) { // Italian, English
            const std::wstring caption = sheet.Cell(rowOf[c.text], column);
            // The workbook writes the tab as "\t"; the shortcut follows it.
            size_t tab = caption.find(L"\\t");
            size_t after = tab + 2;
            if (tab == std::wstring::npos) {
                tab = caption.find(L'\t');
                after = tab + 1;
            }
            const std::wstring shown = tab == std::wstring::npos ? L"" : caption.substr(after);
            EXPECT_EQ(shown, c.shortcut) << "command " << c.id << ", text " << c.text << " column " << column;
        }
    }
    FreeWorksheets(sheets);
}
