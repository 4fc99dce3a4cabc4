#include "ui/frame/model/FrameCommands.h"
#include "core/SettingKeys.h"
#include "ui/frame/model/CommandRecords.h"

#include "core/TextIds.h"
#include "core/Vars.h"
#include "document/project/TovraSubDoc.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

namespace
{

// --- enable rules ---

CommandUpdate enabledIf(bool enabled)
{
    CommandUpdate u;
    u.enabled = enabled;
    return u;
}

// Enabled with or without a document: the commands that start work.
CommandUpdate anyTime(const FrameState&, Vars&)
{
    return enabledIf(true);
}
CommandUpdate withDocument(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument);
}
// The re-imports replace data every open document reads: only with none open.
CommandUpdate withoutDocument(const FrameState& s, Vars&)
{
    return enabledIf(!s.hasDocument);
}
// Entries with no handler, and the reserved command, whose operation does nothing in any
// sub-project: an enabled item that does nothing would only puzzle the user.
CommandUpdate never(const FrameState&, Vars&)
{
    return enabledIf(false);
}
// A program folder without a manual shows the entry disabled (the frame says why in its caption)
// rather than an entry that only says the manual is missing.
CommandUpdate manualInstalled(const FrameState& s, Vars&)
{
    return enabledIf(s.manualFound);
}
// The camera commands that make no sense on a flat drawing.
CommandUpdate threeDimensionalView(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && !s.is2D);
}
CommandUpdate drawing2D(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && s.is2D);
}
CommandUpdate design3D(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && s.is3DDesign);
}
CommandUpdate drawing2DOrDesign3D(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && (s.is2D || s.is3DDesign));
}
// An add-sub-project command needs its model file for the current sub-project's type.
template <int Model> CommandUpdate subProjectModel(const FrameState& s, Vars&)
{
    return enabledIf(s.hasDocument && s.hasSubProject && s.subModelExists[Model]);
}
// A display switch shows its setting while a document is open.
template <const wchar_t* Key> CommandUpdate displaySwitch(const FrameState& s, Vars& config)
{
    if (!s.hasDocument)
        return enabledIf(false);
    CommandUpdate u;
    u.checked = config.GetBool(Key, L"");
    return u;
}
// Shadows are not drawn on a flat drawing.
CommandUpdate shadowSwitch(const FrameState& s, Vars& config)
{
    if (!s.hasDocument)
        return enabledIf(false);
    CommandUpdate u;
    u.enabled = !s.is2D;
    u.checked = !s.is2D && config.GetBool(L"bShowShadow", L"");
    return u;
}

constexpr wchar_t kShowPlane[] = L"bShowPlane";
constexpr wchar_t kShowEdges[] = L"bShowEdges";
constexpr wchar_t kShowCollisions[] = L"bShowCollisions";

// --- the records ---

using Run = CommandRun;
constexpr unsigned kCheck = FrameCommand::CheckItem;
constexpr unsigned kText = FrameCommand::TextButton;

// Every command of the frame. Grouped by where it shows: the menus in their order, then the
// buttons that have no menu entry, by toolbar.
const std::vector<FrameCommand>& commandTable()
{
    static const std::vector<FrameCommand> table = {
        // File
        {.id = cmd::FileNew, .text = txt::New, .icon = 0, .shortcut = L"Ctrl+N", .enable = anyTime},
        {.id = cmd::FileOpen, .text = txt::Open, .icon = 1, .shortcut = L"Ctrl+O", .enable = anyTime},
        {.id = cmd::FileClose, .text = txt::Close_870, .enable = withDocument},
        {.id = cmd::FileSave, .text = txt::Save, .icon = 2, .shortcut = L"Ctrl+S", .enable = withDocument},
        {.id = cmd::FileSaveAs, .text = txt::SaveAs, .enable = withDocument},
        {.id = cmd::ExportDxf, .text = txt::DXFExport, .run = Run::Bound, .enable = drawing2D},
        {.id = cmd::AddDocModel, .text = txt::AddModel, .enable = withDocument},
        {.id = cmd::AddFromFile, .text = txt::AddFromFile, .enable = withDocument},
        {.id = cmd::AddSub2D, .text = txt::Drawing2D, .enable = subProjectModel<0>},
        {.id = cmd::AddSub3D, .text = txt::Design3D, .enable = subProjectModel<1>},
        {.id = cmd::AddSubConfElements, .text = txt::ElementDrawing, .enable = subProjectModel<2>},
        {.id = cmd::Reserved27,
         .text = txt::ReservedCommand,
         .run = Run::SubProject,
         .enable = never,
         .operation = &TovraSubDoc::ReservedCommand1},
        {.id = cmd::DeadFileItem, .text = txt::PrintPages, .run = Run::None, .enable = never},
        {.id = cmd::FilePrint,
         .text = txt::Print,
         .icon = 3,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::Print},
        {.id = cmd::AppExit, .text = txt::Exit, .enable = anyTime},
        // View
        {.id = cmd::ViewStatusBar, .text = txt::StatusBar, .style = kCheck},
        {.id = cmd::ToggleShadow, .text = txt::Shadows, .style = kCheck, .enable = shadowSwitch},
        {.id = cmd::TogglePlane, .text = txt::GroundPlane, .style = kCheck, .enable = displaySwitch<kShowPlane>},
        {.id = cmd::ToggleEdges, .text = txt::Edges, .style = kCheck, .enable = displaySwitch<kShowEdges>},
        {.id = cmd::ToggleCollisions,
         .text = txt::Collisions,
         .style = kCheck,
         .enable = displaySwitch<kShowCollisions>},
        {.id = cmd::ShowAllObjects,
         .text = txt::ShowAllObjects,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ShowAllObjects},
        // Tools
        {.id = cmd::Convert2D3D, .text = txt::ConvertDrawingTo2D, .icon = 33, .run = Run::Bound, .enable = drawing2D},
        {.id = cmd::Convert3D2D, .text = txt::ConvertDesignTo3D, .icon = 32, .run = Run::Bound, .enable = design3D},
        {.id = cmd::Customize, .text = txt::CustomizeToolbars},
        {.id = cmd::DxfFolderToCollada, .text = txt::ConversionOfDXFDrawings, .run = Run::Bound, .enable = anyTime},
        {.id = cmd::CheckElementModels,
         .text = txt::CheckElementModels,
         .run = Run::Bound,
         .enable = drawing2DOrDesign3D},
        {.id = cmd::TemplateOrderFolder, .text = txt::ObjectsInTemplateOrder, .run = Run::Bound, .enable = anyTime},
        {.id = cmd::SettingsDialog, .text = txt::Settings, .run = Run::Bound},
        {.id = cmd::UnitsDialog, .text = txt::UnitsOfMeasure, .run = Run::Bound},
        {.id = cmd::UnitSystemsDialog, .text = txt::UnitSystems, .run = Run::Bound},
        {.id = cmd::MaterialsDialog, .text = txt::Materials, .run = Run::Bound},
        {.id = cmd::PersonsDialog, .text = txt::PersonsRegister_890, .run = Run::Bound},
        {.id = cmd::DeadToolsItem, .text = txt::ActivityRegister, .run = Run::None, .enable = never},
        // Archives
        {.id = cmd::ImportArchive, .text = txt::ReImportManufacturers, .enable = withoutDocument},
        {.id = cmd::ImportLanguages, .text = txt::ReImportLanguages, .enable = withoutDocument},
        {.id = cmd::ImportTowns, .text = txt::TownsAndClimaticData, .enable = withoutDocument},
        // ?
        {.id = cmd::Manual, .text = txt::Manual, .enable = manualInstalled},
        {.id = cmd::AppAbout, .text = txt::AboutTovra},
        // Toolbar "File"
        {.id = cmd::AddDimension,
         .text = txt::AddDimension,
         .icon = 4,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::AddDimensionMode},
        // Toolbar "Selection"
        {.id = cmd::InfoMode,
         .text = txt::Info,
         .icon = 5,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::InfoMode},
        {.id = cmd::SelectElements,
         .text = txt::Elements,
         .icon = 6,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::SelectElementsMode},
        {.id = cmd::SelectAccessories,
         .text = txt::Accessories,
         .icon = 7,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::SelectAccessoriesMode},
        {.id = cmd::SelectDimensions,
         .text = txt::Dimensions,
         .icon = 8,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::SelectDimensionsMode},
        {.id = cmd::SelectConnections,
         .text = txt::Connections,
         .icon = 29,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::SelectConnectionsMode},
        {.id = cmd::MoveMode,
         .text = txt::Move,
         .icon = 28,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::MoveMode},
        {.id = cmd::RotateMode,
         .text = txt::Rotate_20021,
         .icon = 27,
         .style = kText,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::RotateMode},
        {.id = cmd::EditPipeMode,
         .text = txt::EditPipe,
         .icon = 31,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::MoveSnapMode},
        // The grid step is a choice on the toolbar; the frame stores what is chosen.
        {.id = cmd::GridSnap, .text = txt::GridStep, .icon = 30, .enable = withDocument},
        // Toolbar "Views"
        {.id = cmd::CameraFront,
         .text = txt::FrontView,
         .icon = 9,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::CameraPreset0},
        {.id = cmd::CameraBack,
         .text = txt::BackView,
         .icon = 10,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::CameraPreset1},
        {.id = cmd::CameraLeft,
         .text = txt::LeftView,
         .icon = 11,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::CameraPreset2},
        {.id = cmd::CameraRight,
         .text = txt::RightView,
         .icon = 12,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::CameraPreset3},
        {.id = cmd::CameraTop,
         .text = txt::TopView_20009,
         .icon = 13,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::CameraPreset4},
        {.id = cmd::CameraBottom,
         .text = txt::BottomView,
         .icon = 14,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::CameraPreset5},
        {.id = cmd::Trimetric,
         .text = txt::TrimetricView,
         .icon = 15,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::TrimetricView},
        {.id = cmd::PreviousView,
         .text = txt::PreviousView,
         .icon = 16,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::PreviousView},
        {.id = cmd::NextView,
         .text = txt::NextView,
         .icon = 17,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::NextView},
        {.id = cmd::MaximizeViewport,
         .text = txt::MaximiseViewport,
         .icon = 22,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::ToggleMaximizedViewport},
        // Toolbar "Camera"
        {.id = cmd::ZoomExtents,
         .text = txt::ZoomExtents,
         .icon = 19,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ZoomExtents},
        {.id = cmd::ZoomIn,
         .text = txt::ZoomIn,
         .icon = 20,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ZoomIn},
        {.id = cmd::ZoomOut,
         .text = txt::ZoomOut,
         .icon = 21,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ZoomOut},
        {.id = cmd::ZoomWindow,
         .text = txt::ZoomWindow,
         .icon = 18,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ZoomWindowMode},
        {.id = cmd::ZoomMode,
         .text = txt::Zoom,
         .icon = 23,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::ZoomMode},
        {.id = cmd::OrbitMode,
         .text = txt::Orbit,
         .icon = 24,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::OrbitMode},
        {.id = cmd::PanMode,
         .text = txt::Pan,
         .icon = 25,
         .run = Run::SubProject,
         .enable = withDocument,
         .operation = &TovraSubDoc::PanMode},
        {.id = cmd::PanZoomMode,
         .text = txt::PanAndZoom,
         .icon = 26,
         .run = Run::SubProject,
         .enable = threeDimensionalView,
         .operation = &TovraSubDoc::NavigateMode},
    };
    return table;
}

// An entry of the menu: the command's caption is its record's text.
MenuEntry item(int id)
{
    const FrameCommand* command = FindFrameCommand(id);
    return MenuEntry{MenuEntry::Kind::Item, id, std::to_wstring(command ? command->text : 0), {}};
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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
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
        for (const FrameCommand& c : commandTable())
            out.emplace(c.id, &c);
        return out;
    }();
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

const std::vector<MenuEntry>& MainMenuLayout()
{
    using namespace cmd;
    static const std::vector<MenuEntry> menu = {
        popup(L"&File", {item(FileNew), item(FileOpen), item(FileClose), sep(), item(FileSave), item(FileSaveAs),
                         item(ExportDxf), sep(),
                         popup(txt::New_908, {item(AddDocModel), item(AddFromFile), sep(), item(AddSub2D),
                                              item(AddSub3D), item(AddSubConfElements)}),
                         sep(), item(Reserved27), sep(), item(DeadFileItem), sep(), item(AppExit)}),
        popup(L"&Visualizza", {item(ViewStatusBar), sep(), item(ToggleShadow), item(TogglePlane), item(ToggleEdges),
                               item(ToggleCollisions), sep(), item(ShowAllObjects)}),
        popup(L"&Strumenti",
              {item(Convert2D3D), item(Convert3D2D), item(Customize),
               popup(txt::FolderTools, {item(DxfFolderToCollada), item(CheckElementModels), item(TemplateOrderFolder)}),
               sep(), item(SettingsDialog), item(UnitsDialog), item(UnitSystemsDialog), item(MaterialsDialog),
               item(PersonsDialog), sep(), item(DeadToolsItem), sep(), popup(txt::Views, {item(CameraFront)}),
               popup(txt::Camera, {item(ZoomOut), item(ZoomIn)})}),
        popup(L"&Archivi",
              {item(ImportArchive), popup(txt::ReImportLanguages, {item(ImportLanguages), item(ImportTowns)})}),
        popup(L"?", {item(Manual), sep(), item(AppAbout)}),
    };
    return menu;
}

const std::vector<ToolbarLayout>& DefaultToolbars()
{
    using namespace cmd;
    static const std::vector<ToolbarLayout> bars = {
        {59396, L"File", {FileNew, FileOpen, FileSave, FilePrint, 0, AddDimension, Convert3D2D, Convert2D3D}},
        {59397,
         L"Selection",
         {InfoMode, SelectElements, SelectAccessories, SelectDimensions, SelectConnections, 0, MoveMode, RotateMode,
          EditPipeMode, GridSnap}},
        {59398,
         L"Views",
         {CameraFront, CameraBack, CameraLeft, CameraRight, CameraTop, CameraBottom, Trimetric, PreviousView, NextView,
          MaximizeViewport}},
        {59399, L"Camera", {ZoomExtents, ZoomIn, ZoomOut, ZoomWindow, ZoomMode, OrbitMode, PanMode, PanZoomMode}},
    };
    return bars;
}

const std::vector<int>& ToolbarStrip()
{
    static const std::vector<int> strip = [] {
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

CommandUpdate UpdateCommand(int id, const FrameState& s, Vars& config)
{
    const FrameCommand* c = FindFrameCommand(id);
    if (!c || !c->enable)
        return CommandUpdate{};
    return c->enable(s, config);
}

bool ToggleDisplaySwitch(int id, bool hasDocument, TovraSubDoc* sub, Vars& config)
{
    const wchar_t* key = id == cmd::ToggleShadow       ? L"bShowShadow"
                         : id == cmd::TogglePlane      ? L"bShowPlane"
                         : id == cmd::ToggleEdges      ? L"bShowEdges"
                         : id == cmd::ToggleCollisions ? L"bShowCollisions"
                                                       : nullptr;
    if (!key)
        return false;
    if (id != cmd::ToggleCollisions && !hasDocument)
        return true;
    config.SetBool(key, !config.GetBool(key, L""));
    if (sub) {
        if (id == cmd::ToggleCollisions)
            sub->ApplyCollisionSetting();
        else
            sub->Refresh();
    }
    return true;
}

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
    if (stored.empty())
        return 4;
    const double value = GridSnapValue(stored);
    for (size_t i = 0; i < texts.size(); ++i)
        if (GridSnapValue(texts[i]) == value)
            return static_cast<int>(i);
    return -1;
}

bool GridSnapNeedsStore(const std::wstring& comboText, Vars& config)
{
    if (comboText.empty())
        return false;
    return GridSnapValue(comboText) != GridSnapValue(config.Get(keys::kGridSnap, L"0"));
}
