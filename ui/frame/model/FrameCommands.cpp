/*
 * Holds the menu and the default toolbars as static tables built on first use, and answers
 * questions about a command by its id. The layouts point at the command records; commandTable
 * walks the menu and then the toolbars to gather each placed record once, and FindFrameCommand
 * indexes that table by id. Running, forwarding, toggling and updating a command start from that
 * lookup, so a record placed in neither layout is unknown to them. The rule functions share one
 * signature so that a record can carry one as its enable pointer. The grid-snap functions stand
 * apart and share one number reader.
 */
#include "ui/frame/model/FrameCommands.h"
#include "core/SettingKeys.h"
#include "ui/frame/model/CommandRecords.h"

#include "core/Vars.h"
#include "core/texts/Archives.h"
#include "core/texts/Camera.h"
#include "core/texts/FolderTools.h"
#include "core/texts/New_908.h"
#include "core/texts/ReImportLanguages.h"
#include "core/texts/Tools.h"
#include "core/texts/View.h"
#include "core/texts/Views.h"
#include "document/project/TovraSubDoc.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <map>
#include <set>

namespace
{

CommandUpdate enabledIf(bool enabled)
{
    CommandUpdate u;
    u.enabled = enabled;
    return u;
}

// The index model selects the flag in subModelExists: the three rules below pass 0 for the 2-D
// model, 1 for the 3-D one and 2 for the elements. The flag counts only while both a document and
// a sub-project are there.
CommandUpdate subProjectModel(const FrameState& s, int model)
{
    return enabledIf(s.hasDocument && s.hasSubProject && s.subModelExists[model]);
}

} // namespace

// --- enable rules ---

namespace rule
{

CommandUpdate anyTime(const FrameCommand&, const FrameState&, Vars&)
{
    return enabledIf(true);
}
CommandUpdate withDocument(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument);
}
CommandUpdate withoutDocument(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(!s.hasDocument);
}
CommandUpdate never(const FrameCommand&, const FrameState&, Vars&)
{
    return enabledIf(false);
}
CommandUpdate manualInstalled(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.manualFound);
}
// Asks only that the view is not 2-D, so it is wider than design3D, which needs the is3DDesign
// flag.
CommandUpdate threeDimensionalView(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && !s.is2D);
}
CommandUpdate drawing2D(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && s.is2D);
}
CommandUpdate design3D(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && s.is3DDesign);
}
CommandUpdate drawing2DOrDesign3D(const FrameCommand&, const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && (s.is2D || s.is3DDesign));
}
CommandUpdate subProjectModel2D(const FrameCommand&, const FrameState& s, Vars&)
{
    return subProjectModel(s, 0);
}
CommandUpdate subProjectModel3D(const FrameCommand&, const FrameState& s, Vars&)
{
    return subProjectModel(s, 1);
}
CommandUpdate subProjectModelElements(const FrameCommand&, const FrameState& s, Vars&)
{
    return subProjectModel(s, 2);
}
// Sets just the check mark and leaves enabled at its default. The mark is read from the config at
// each call, so it follows ToggleDisplaySwitch without any state kept here. The record must name a
// setting, as that is the key looked up.
CommandUpdate displaySwitch(const FrameCommand& command, const FrameState& s, Vars& config)
{
    if (!s.hasDocument)
        return enabledIf(false);
    CommandUpdate u;
    u.checked = config.GetBool(command.setting, L"");
    return u;
}
CommandUpdate shadowSwitch(const FrameCommand& command, const FrameState& s, Vars& config)
{
    if (!s.hasDocument)
        return enabledIf(false);
    CommandUpdate u;
    u.enabled = !s.is2D;
    // In a 2-D view the item is greyed and unchecked whatever the setting says. The stored value
    // is not touched, so the mark comes back with a 3-D view.
    u.checked = !s.is2D && config.GetBool(command.setting, L"");
    return u;
}

} // namespace rule

namespace
{

// An entry of the menu: the command's caption is its record's text.
MenuEntry item(const FrameCommand& command)
{
    // The entry keeps the record's address, not a copy, so the record must outlive the static
    // menu. The caption is the text id in digits, to be translated later.
    return MenuEntry{MenuEntry::Kind::Item, command.id, std::to_wstring(command.text), {}, &command};
}
MenuEntry sep()
{
    return MenuEntry{MenuEntry::Kind::Separator, 0, L"", {}};
}
MenuEntry popup(std::wstring caption, std::vector<MenuEntry> children)
{
    return MenuEntry{MenuEntry::Kind::Popup, 0, std::move(caption), std::move(children)};
}
// A sub-menu whose caption is a language text, shown in the program's language as an item's text.
MenuEntry popup(int textId, std::vector<MenuEntry> children)
{
    return popup(std::to_wstring(textId), std::move(children));
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b)
{
    // The sizes must be compared first: std::equal walks b for as many characters as a has and
    // would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

} // namespace

const std::vector<MenuEntry>& MainMenuLayout()
{
    using namespace cmd;
    // The order is part of the contract: the archives pop-up must stay at index 3, where entries
    // are appended at run time. The order also decides which record comes first in commandTable.
    static const std::vector<MenuEntry> menu = {
        popup(L"&File", {item(FileNew), item(FileOpen), item(FileClose), sep(), item(FileSave), item(FileSaveAs),
                         item(ExportDxf), sep(),
                         popup(txt::New_908, {item(AddDocModel), item(AddFromFile), sep(), item(AddSub2D),
                                              item(AddSub3D), item(AddSubConfElements)}),
                         sep(), item(Reserved27), sep(), item(DeadFileItem), sep(), item(AppExit)}),
        popup(txt::View, {item(ViewStatusBar), sep(), item(ToggleShadow), item(TogglePlane), item(ToggleEdges),
                          item(ToggleCollisions), sep(), item(ShowAllObjects)}),
        popup(txt::Tools,
              {item(Convert2D3D), item(Convert3D2D), item(Customize),
               popup(txt::FolderTools, {item(DxfFolderToCollada), item(CheckElementModels), item(TemplateOrderFolder)}),
               sep(), item(SettingsDialog), item(UnitsDialog), item(UnitSystemsDialog), item(MaterialsDialog),
               item(PersonsDialog), sep(), item(DeadToolsItem), sep(), popup(txt::Views, {item(CameraFront)}),
               popup(txt::Camera, {item(ZoomOut), item(ZoomIn)})}),
        popup(txt::Archives,
              {item(ImportArchive), popup(txt::ReImportLanguages, {item(ImportLanguages), item(ImportTowns)})}),
        popup(L"?", {item(Manual), sep(), item(AppAbout)}),
    };
    return menu;
}

namespace
{

// A separator between a toolbar's buttons (id 0).
constexpr FrameCommand gap{};

struct PlacedToolbar {
    int id = 0;
    const wchar_t* title = L"";
    // References rather than copies, so that commandTable can tell by address that a button and a
    // menu item are the same record.
    std::vector<std::reference_wrapper<const FrameCommand>> buttons;
};

// The default toolbars with their buttons' records.
const std::vector<PlacedToolbar>& placedToolbars()
{
    using namespace cmd;
    static const std::vector<PlacedToolbar> bars = {
        {59396, L"File", {FileNew, FileOpen, FileSave, FilePrint, gap, AddDimension, Convert3D2D, Convert2D3D}},
        {59397,
         L"Selection",
         {InfoMode, SelectElements, SelectAccessories, SelectDimensions, SelectConnections, gap, MoveMode, RotateMode,
          EditPipeMode, GridSnap}},
        {59398,
         L"Views",
         {CameraFront, CameraBack, CameraLeft, CameraRight, CameraTop, CameraBottom, Trimetric, PreviousView, NextView,
          MaximizeViewport}},
        {59399, L"Camera", {ZoomExtents, ZoomIn, ZoomOut, ZoomWindow, ZoomMode, OrbitMode, PanMode, PanZoomMode}},
    };
    return bars;
}

// Each record once, in the order it is first placed. Two records of one id both stay: the tests
// of the records find them.
void collectMenuRecords(const std::vector<MenuEntry>& entries, std::set<const FrameCommand*>& seen,
                        std::vector<FrameCommand>& out)
{
    for (const MenuEntry& e : entries) {
        // insert reports true only for an address not met before, so a record placed twice is
        // copied once. Separators and pop-ups carry no record and are passed over.
        if (e.kind == MenuEntry::Kind::Item && e.command && seen.insert(e.command).second)
            out.push_back(*e.command);
        // Goes down into a pop-up before its next sibling, which gives the order seen on screen.
        // An item has no children, so the recursion ends there.
        collectMenuRecords(e.children, seen, out);
    }
}

const std::vector<FrameCommand>& commandTable()
{
    // Built once and not changed afterwards, which lets FindFrameCommand hand out pointers into
    // it.
    static const std::vector<FrameCommand> table = [] {
        std::vector<FrameCommand> out;
        std::set<const FrameCommand*> seen;
        collectMenuRecords(MainMenuLayout(), seen, out);
        // The toolbars come after the menu and share its seen set. FileNew, for example, is
        // already there from the menu and is skipped, while FilePrint, which only a toolbar
        // places, is added now. The id test drops the gaps.
        for (const PlacedToolbar& bar : placedToolbars())
            for (const FrameCommand& button : bar.buttons)
                if (button.id != 0 && seen.insert(&button).second)
                    out.push_back(button);
        return out;
    }();
    return table;
}

} // namespace

const std::vector<FrameCommand>& FrameCommandTable()
{
    return commandTable();
}

const FrameCommand* FindFrameCommand(int id)
{
    static const std::map<int, const FrameCommand*> byId = [] {
        std::map<int, const FrameCommand*> out;
        // emplace keeps the entry that is already there, so when two records have one id the first
        // in table order answers, and a menu record wins over a toolbar one.
        for (const FrameCommand& c : commandTable())
            out.emplace(c.id, &c);
        return out;
    }();
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Reduces the placed records to their ids, in the same order. A gap has id 0 and so becomes the
// separator of ToolbarLayout.
const std::vector<ToolbarLayout>& DefaultToolbars()
{
    static const std::vector<ToolbarLayout> bars = [] {
        std::vector<ToolbarLayout> out;
        for (const PlacedToolbar& placed : placedToolbars()) {
            ToolbarLayout bar{placed.id, placed.title, {}};
            for (const FrameCommand& button : placed.buttons)
                bar.buttons.push_back(button.id);
            out.push_back(std::move(bar));
        }
        return out;
    }();
    return bars;
}

const std::vector<int>& ToolbarStrip()
{
    static const std::vector<int> strip = [] {
        // The map sorts by picture number, which yields the strip order. Records with a negative
        // icon have no place in the strip, and of two records with one icon the first in the table
        // is kept.
        std::map<int, int> byIcon;
        for (const FrameCommand& c : commandTable())
            if (c.icon >= 0)
                byIcon.emplace(c.icon, c.id);
        std::vector<int> out;
        for (const auto& [icon, id] : byIcon)
            out.push_back(id);
        return out;
    }();
    return strip;
}

bool IsTextButton(int id)
{
    const FrameCommand* c = FindFrameCommand(id);
    return c && (c->style & FrameCommand::TextButton);
}

bool IsCheckItem(int id)
{
    const FrameCommand* c = FindFrameCommand(id);
    return c && (c->style & FrameCommand::CheckItem);
}

int CommandTextId(int id)
{
    const FrameCommand* c = FindFrameCommand(id);
    return c ? c->text : 0;
}

// Calls the record's member function on actions and hands it the record itself, so one action can
// serve several commands. False means the id is unknown, is not run by the frame or has no action,
// and nothing was called.
bool RunFrameAction(int id, FrameActions& actions)
{
    const FrameCommand* c = FindFrameCommand(id);
    if (!c || c->run != CommandRun::Frame || !c->action)
        return false;
    (actions.*(c->action))(*c);
    return true;
}

// Tells what kind of command it is, not whether it can run now: it is true even with no
// sub-project, when ForwardCommand returns false.
bool IsForwardedCommand(int id)
{
    const FrameCommand* c = FindFrameCommand(id);
    return c && c->run == CommandRun::SubProject && c->operation;
}

bool ForwardCommand(int id, TovraSubDoc* sub)
{
    const FrameCommand* c = FindFrameCommand(id);
    if (!c || c->run != CommandRun::SubProject || !c->operation || !sub)
        return false;
    (sub->*(c->operation))();
    return true;
}

// Both flags are written on each call. View "3D" with name "#1523" gives is3DDesign alone; "3d"
// with another name, or another kind of view, leaves both false.
void SubProjectDesignFlags(const std::wstring& viewKind, const std::wstring& name, bool& is2D, bool& is3DDesign)
{
    is2D = equalsNoCase(viewKind, L"2d");
    is3DDesign = equalsNoCase(viewKind, L"3d") && equalsNoCase(name, L"#1523");
}

const std::vector<int>& UpdateListCommands()
{
    static const std::vector<int> list = [] {
        std::vector<int> ids;
        for (const FrameCommand& c : commandTable())
            if (c.enable)
                ids.push_back(c.id);
        return ids;
    }();
    return list;
}

// Without a record or a rule the default state is returned; otherwise the rule gets its own
// record, which is how displaySwitch learns its setting.
CommandUpdate UpdateCommand(int id, const FrameState& s, Vars& config)
{
    const FrameCommand* c = FindFrameCommand(id);
    if (!c || !c->enable)
        return CommandUpdate{};
    return c->enable(*c, s, config);
}

bool ToggleDisplaySwitch(int id, bool hasDocument, TovraSubDoc* sub, Vars& config)
{
    const FrameCommand* c = FindFrameCommand(id);
    if (!c || !c->setting)
        return false;
    const wchar_t* key = c->setting;
    // The command counts as handled although nothing changes, so the caller does not look for
    // another handler. The collision switch is exempt and can be set with no document open.
    if (id != cmd::ToggleCollisions && !hasDocument)
        return true;
    // The new value is stored before the sub-project is called, so a redraw that reads the setting
    // finds it. A null sub still leaves the setting toggled.
    config.SetBool(key, !config.GetBool(key, L""));
    if (sub) {
        if (id == cmd::ToggleCollisions)
            sub->ApplyCollisionSetting();
        else
            sub->Refresh();
    }
    return true;
}

// The parts are joined as they are, so appFolder must end with a slash and typeKey must not.
std::wstring SubProjectModelPath(const std::wstring& appFolder, const std::wstring& typeKey, int id)
{
    const wchar_t* file = id == cmd::AddSub2D             ? L"/2d.tovra"
                          : id == cmd::AddSub3D           ? L"/3d.tovra"
                          : id == cmd::AddSubConfElements ? L"/Conf_Elements_2d.tovra"
                                                          : nullptr;
    if (!file)
        return {};
    return appFolder + L"Data/SubPrjModels/" + typeKey + file;
}

const std::vector<std::wstring>& GridSnapTexts()
{
    static const std::vector<std::wstring> texts = {L"0.01 m", L"0.05 m", L"0.1  m", L"0.25 m",
                                                    L"0.5  m", L"1.0  m", L"5.0  m"};
    return texts;
}

// Leading spaces are skipped and reading stops at the first character that is no digit, point or
// sign, so the unit is ignored. A text with no number in front gives 0.
double GridSnapValue(const std::wstring& text)
{
    // The leading number, read with '.' whatever the locale.
    std::wstring number;
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    while (i < text.size() && (std::iswdigit(text[i]) || text[i] == L'.' || text[i] == L'-' || text[i] == L'+'))
        number += text[i++];
    double value = 0;
    double scale = 0;
    bool negative = false;
    for (wchar_t c : number) {
        if (c == L'-')
            negative = true;
        else if (c == L'.')
            scale = 1;
        else if (c != L'+') {
            if (scale > 0) {
                // Each digit after the point weighs a tenth of the one before. For "0.25 m", 2 is
                // added at 0.1 and 5 at 0.01, giving 0.25.
                scale /= 10;
                value += (c - L'0') * scale;
            } else {
                value = value * 10 + (c - L'0');
            }
        }
    }
    return negative ? -value : value;
}

int GridSnapInitialSelection(const std::wstring& stored)
{
    const auto& texts = GridSnapTexts();
    // Index 4 is "0.5  m", so this number must follow any change to the order of the texts.
    if (stored.empty())
        return 4;
    const double value = GridSnapValue(stored);
    // Comparing doubles for equality works because both sides come from the same reader: equal
    // digits take the same steps. A stored "0.25 m" gives 3, and "2 m" gives -1.
    for (size_t i = 0; i < texts.size(); ++i)
        if (GridSnapValue(texts[i]) == value)
            return static_cast<int>(i);
    return -1;
}

// Compares numbers, not texts, so "0.5" against a stored "0.5  m" asks for no store. An empty text
// never does, and a setting not yet stored counts as 0.
bool GridSnapNeedsStore(const std::wstring& comboText, Vars& config)
{
    if (comboText.empty())
        return false;
    return GridSnapValue(comboText) != GridSnapValue(config.Get(keys::kGridSnap, L"0"));
}
