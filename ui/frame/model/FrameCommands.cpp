#include "ui/frame/model/FrameCommands.h"

#include "core/TextIds.h"
#include "core/Vars.h"
#include "document/project/TovraSubDoc.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

namespace
{

MenuEntry item(int id, int textId)
{
    return MenuEntry{MenuEntry::Kind::Item, id, std::to_wstring(textId), {}};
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

using SubOp = void (TovraSubDoc::*)();

const std::map<int, SubOp>& forwardTable()
{
    static const std::map<int, SubOp> table = {
        {cmd::ShowAllObjects, &TovraSubDoc::ShowAllObjects},
        {cmd::SelectElements, &TovraSubDoc::SelectElementsMode},
        {cmd::SelectConnections, &TovraSubDoc::SelectConnectionsMode},
        {cmd::SelectAccessories, &TovraSubDoc::SelectAccessoriesMode},
        {cmd::SelectDimensions, &TovraSubDoc::SelectDimensionsMode},
        {cmd::InfoMode, &TovraSubDoc::InfoMode},
        {cmd::CameraFront, &TovraSubDoc::CameraPreset0},
        {cmd::CameraBack, &TovraSubDoc::CameraPreset1},
        {cmd::CameraLeft, &TovraSubDoc::CameraPreset2},
        {cmd::CameraRight, &TovraSubDoc::CameraPreset3},
        {cmd::CameraTop, &TovraSubDoc::CameraPreset4},
        {cmd::CameraBottom, &TovraSubDoc::CameraPreset5},
        {cmd::Trimetric, &TovraSubDoc::TrimetricView},
        {cmd::PreviousView, &TovraSubDoc::PreviousView},
        {cmd::NextView, &TovraSubDoc::NextView},
        {cmd::ZoomWindow, &TovraSubDoc::ZoomWindowMode},
        {cmd::ZoomExtents, &TovraSubDoc::ZoomExtents},
        {cmd::ZoomIn, &TovraSubDoc::ZoomIn},
        {cmd::ZoomOut, &TovraSubDoc::ZoomOut},
        {cmd::ZoomMode, &TovraSubDoc::ZoomMode},
        {cmd::OrbitMode, &TovraSubDoc::OrbitMode},
        {cmd::PanMode, &TovraSubDoc::PanMode},
        {cmd::PanZoomMode, &TovraSubDoc::NavigateMode},
        {cmd::MaximizeViewport, &TovraSubDoc::ToggleMaximizedViewport},
        {cmd::Reserved27, &TovraSubDoc::ReservedCommand1},
        {cmd::MoveMode, &TovraSubDoc::MoveMode},
        {cmd::RotateMode, &TovraSubDoc::RotateMode},
        {cmd::EditPipeMode, &TovraSubDoc::MoveSnapMode},
        {cmd::FilePrint, &TovraSubDoc::Print},
        {cmd::AddDimension, &TovraSubDoc::AddDimensionMode},
    };
    return table;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

bool contains(const std::vector<int>& list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

const std::vector<MenuEntry>& MainMenuLayout()
{
    using namespace cmd;
    static const std::vector<MenuEntry> menu = {
        popup(L"&File",
              {item(FileNew, txt::New), item(FileOpen, txt::Open), item(FileClose, txt::Close_870), sep(),
               item(FileSave, txt::Save), item(FileSaveAs, txt::SaveAs), item(ExportDxf, txt::DXFExport), sep(),
               popup(txt::New_908, {item(AddDocModel, txt::AddModel), item(AddFromFile, txt::AddFromFile), sep(),
                                    item(AddSub2D, txt::Drawing2D), item(AddSub3D, txt::Design3D),
                                    item(AddSubConfElements, txt::ElementDrawing)}),
               sep(), item(Reserved27, txt::ReservedCommand), sep(), item(DeadFileItem, txt::PrintPages), sep(),
               item(AppExit, txt::Exit)}),
        popup(L"&Visualizza",
              {item(ViewStatusBar, txt::StatusBar), sep(), item(ToggleShadow, txt::Shadows),
               item(TogglePlane, txt::GroundPlane), item(ToggleEdges, txt::Edges),
               item(ToggleCollisions, txt::Collisions), sep(), item(ShowAllObjects, txt::ShowAllObjects)}),
        popup(L"&Strumenti",
              {item(Convert2D3D, txt::ConvertDrawingTo2D), item(Convert3D2D, txt::ConvertDesignTo3D),
               item(Customize, txt::CustomizeToolbars),
               popup(txt::FolderTools, {item(DxfFolderToCollada, txt::ConversionOfDXFDrawings),
                                        item(CheckElementModels, txt::CheckElementModels),
                                        item(TemplateOrderFolder, txt::ObjectsInTemplateOrder)}),
               sep(), item(SettingsDialog, txt::Settings), item(UnitsDialog, txt::UnitsOfMeasure),
               item(UnitSystemsDialog, txt::UnitSystems), item(MaterialsDialog, txt::Materials),
               item(PersonsDialog, txt::PersonsRegister_890), sep(), item(DeadToolsItem, txt::ActivityRegister), sep(),
               popup(txt::Views, {item(CameraFront, txt::FrontView)}),
               popup(txt::Camera, {item(ZoomOut, txt::ZoomOut), item(ZoomIn, txt::ZoomIn)})}),
        popup(L"&Archivi", {item(ImportArchive, txt::ReImportManufacturers),
                            popup(txt::ReImportLanguages, {item(ImportLanguages, txt::ReImportLanguages),
                                                           item(ImportTowns, txt::TownsAndClimaticData)})}),
        popup(L"?", {item(Manual, txt::Manual), sep(), item(AppAbout, txt::AboutTovra)}),
    };
    return menu;
}

const std::vector<ToolbarLayout>& DefaultToolbars()
{
    static const std::vector<ToolbarLayout> bars = {
        {59396, L"File", {57600, 57601, 57603, 57607, 0, 32795, 33050, 33049}},
        {59397, L"Selection", {32935, 32881, 32882, 32883, 32972, 0, 32971, 32970, 32999, 32993}},
        {59398, L"Views", {32884, 32886, 32885, 32889, 32887, 32888, 32890, 32897, 32898, 32899}},
        {59399, L"Camera", {32894, 32895, 32896, 32893, 32902, 32906, 32904, 32905}},
    };
    return bars;
}

const std::vector<int>& ToolbarStrip()
{
    static const std::vector<int> strip = {57600, 57601, 57603, 57607, 32795, 32935, 32881, 32882, 32883,
                                           32884, 32886, 32885, 32889, 32887, 32888, 32890, 32897, 32898,
                                           32893, 32894, 32895, 32896, 32899, 32902, 32906, 32904, 32905,
                                           32970, 32971, 32972, 32993, 32999, 33050, 33049};
    return strip;
}

bool IsTextButton(int id)
{
    static const std::vector<int> text = {32935, 32881, 32882, 32883, 32972, 32971, 32970};
    return contains(text, id);
}

int CommandTextId(int id)
{
    // Toolbar buttons without a menu item carry texts of their own.
    static const std::map<int, int> tips = {
        {cmd::FilePrint, txt::Print},
        {cmd::AddDimension, txt::AddDimension},
        {cmd::InfoMode, txt::Info},
        {cmd::SelectElements, txt::Elements},
        {cmd::SelectAccessories, txt::Accessories},
        {cmd::SelectDimensions, txt::Dimensions},
        {cmd::CameraBack, txt::BackView},
        {cmd::CameraLeft, txt::LeftView},
        {cmd::CameraRight, txt::RightView},
        {cmd::CameraTop, txt::TopView_20009},
        {cmd::CameraBottom, txt::BottomView},
        {cmd::Trimetric, txt::TrimetricView},
        {cmd::PreviousView, txt::PreviousView},
        {cmd::NextView, txt::NextView},
        {cmd::ZoomWindow, txt::ZoomWindow},
        {cmd::ZoomExtents, txt::ZoomExtents},
        {cmd::ZoomMode, txt::Zoom},
        {cmd::OrbitMode, txt::Orbit},
        {cmd::PanMode, txt::Pan},
        {cmd::PanZoomMode, txt::PanAndZoom},
        {cmd::MaximizeViewport, txt::MaximiseViewport},
        {cmd::RotateMode, txt::Rotate_20021},
        {cmd::MoveMode, txt::Move},
        {cmd::SelectConnections, txt::Connections},
        {cmd::GridSnap, txt::GridStep},
        {cmd::EditPipeMode, txt::EditPipe},
    };
    if (auto it = tips.find(id); it != tips.end())
        return it->second;
    std::vector<const MenuEntry*> stack;
    for (const MenuEntry& e : MainMenuLayout())
        stack.push_back(&e);
    while (!stack.empty()) {
        const MenuEntry* e = stack.back();
        stack.pop_back();
        if (e->kind == MenuEntry::Kind::Item && e->id == id)
            return std::wcstol(e->caption.c_str(), nullptr, 10);
        for (const MenuEntry& c : e->children)
            stack.push_back(&c);
    }
    return 0;
}

bool IsForwardedCommand(int id)
{
    return forwardTable().count(id) != 0;
}

bool ForwardCommand(int id, TovraSubDoc* sub)
{
    const auto it = forwardTable().find(id);
    if (it == forwardTable().end() || !sub)
        return false;
    (sub->*(it->second))();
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
        std::vector<int> ids = {57600, 57601, 57665, 33013, 33015, 33017, 33035, 33027, 33037,
                                57603, 57604, 32981, 32983, 32987, 32988, 32993, 33022, 33023,
                                33024, 33025, 33029, 33031, 33033, 33049, 33050};
        for (const auto& [id, op] : forwardTable())
            if (!contains(ids, id))
                ids.push_back(id);
        return ids;
    }();
    return list;
}

CommandUpdate UpdateCommand(int id, const FrameState& s, Vars& config)
{
    CommandUpdate u;
    // The two items without a handler, and the reserved command, whose operation does nothing in
    // any sub-project: an enabled item that does nothing would only puzzle the user.
    if (id == cmd::DeadFileItem || id == cmd::DeadToolsItem || id == cmd::Reserved27) {
        u.enabled = false;
        return u;
    }
    if (!contains(UpdateListCommands(), id))
        return u;
    // A program folder without a manual shows the entry disabled (the frame says why in its
    // caption) rather than an entry that only says the manual is missing.
    if (id == cmd::Manual) {
        u.enabled = s.manualFound;
        return u;
    }
    if (!s.hasDocument) {
        static const std::vector<int> enabledWithout = {57600, 57601, 57665, 33013, 33015, 33017, 33035, 33027, 33037};
        u.enabled = contains(enabledWithout, id);
        return u;
    }
    switch (id) {
    case cmd::ToggleShadow:
        u.enabled = !s.is2D;
        u.checked = !s.is2D && config.GetBool(L"bShowShadow", L"");
        return u;
    case cmd::CameraLeft:
    case cmd::CameraBack:
    case cmd::CameraTop:
    case cmd::CameraBottom:
    case cmd::CameraRight:
    case cmd::Trimetric:
    case cmd::MaximizeViewport:
    case cmd::PanZoomMode:
    case cmd::OrbitMode:
        u.enabled = !s.is2D;
        return u;
    case cmd::TogglePlane:
        u.checked = config.GetBool(L"bShowPlane", L"");
        return u;
    case cmd::ToggleEdges:
        u.checked = config.GetBool(L"bShowEdges", L"");
        return u;
    case cmd::ToggleCollisions:
        u.checked = config.GetBool(L"bShowCollisions", L"");
        return u;
    case cmd::AddSub2D:
        u.enabled = s.hasSubProject && s.subModelExists[0];
        return u;
    case cmd::AddSub3D:
        u.enabled = s.hasSubProject && s.subModelExists[1];
        return u;
    case cmd::AddSubConfElements:
        u.enabled = s.hasSubProject && s.subModelExists[2];
        return u;
    case cmd::CheckElementModels:
        u.enabled = s.is2D || s.is3DDesign;
        return u;
    case cmd::ExportDxf:
    case cmd::Convert2D3D:
        u.enabled = s.is2D;
        return u;
    case cmd::Convert3D2D:
        u.enabled = s.is3DDesign;
        return u;
    case cmd::ImportArchive:
    case cmd::ImportTowns:
    case cmd::ImportLanguages:
        u.enabled = false;
        return u;
    default:
        return u; // 57603, 57604, 57607, 32993, 33027, 33037 and the rest: enabled
    }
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
    return GridSnapValue(comboText) != GridSnapValue(config.Get(L"gridSnap", L"0"));
}
