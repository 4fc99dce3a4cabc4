#pragma once
// The main frame's commands, one record each: id, caption text, toolbar picture, shortcut, style,
// who runs it, the handler and the rule that enables and checks it. Each record is a constant of
// namespace cmd below, and the record stands for its id wherever an id is wanted
// (MainFrame::WxId(cmd::FileSave), RegisteredCommand{cmd::ExportDxf, ...}, a switch label), so the
// number is written once, in its record. The menu and the four default toolbars (FrameCommands.cpp)
// place the records; the frame's table of commands is what they place. Nothing here needs a window.
//
// A new command: its record below, its place in MainMenuLayout or DefaultToolbars, and its handler:
// run Frame names an action of FrameActions (the main frame does it), run SubProject an operation
// of the sub-project, run Bound is bound in the registry (CommandRegistry.h) by the folder that owns
// its window.

#include "core/texts/AboutTovra.h"
#include "core/texts/Accessories.h"
#include "core/texts/ActivityRegister.h"
#include "core/texts/AddDimension.h"
#include "core/texts/AddFromFile.h"
#include "core/texts/AddModel.h"
#include "core/texts/BackView.h"
#include "core/texts/BottomView.h"
#include "core/texts/CheckElementModels.h"
#include "core/texts/Close_870.h"
#include "core/texts/Collisions.h"
#include "core/texts/Connections.h"
#include "core/texts/ConversionOfDXFDrawings.h"
#include "core/texts/ConvertDesignTo3D.h"
#include "core/texts/ConvertDrawingTo2D.h"
#include "core/texts/CustomizeToolbars.h"
#include "core/texts/DXFExport.h"
#include "core/texts/Design3D.h"
#include "core/texts/Dimensions.h"
#include "core/texts/Drawing2D.h"
#include "core/texts/Edges.h"
#include "core/texts/EditPipe.h"
#include "core/texts/ElementDrawing.h"
#include "core/texts/Elements.h"
#include "core/texts/Exit.h"
#include "core/texts/FrontView.h"
#include "core/texts/GridStep.h"
#include "core/texts/GroundPlane.h"
#include "core/texts/Info.h"
#include "core/texts/LeftView.h"
#include "core/texts/Manual.h"
#include "core/texts/Materials.h"
#include "core/texts/MaximiseViewport.h"
#include "core/texts/Move.h"
#include "core/texts/New.h"
#include "core/texts/NextView.h"
#include "core/texts/ObjectsInTemplateOrder.h"
#include "core/texts/Open.h"
#include "core/texts/Orbit.h"
#include "core/texts/Pan.h"
#include "core/texts/PanAndZoom.h"
#include "core/texts/PersonsRegister_890.h"
#include "core/texts/PreviousView.h"
#include "core/texts/Print.h"
#include "core/texts/PrintPages.h"
#include "core/texts/ReImportLanguages.h"
#include "core/texts/ReImportManufacturers.h"
#include "core/texts/ReservedCommand.h"
#include "core/texts/RightView.h"
#include "core/texts/Rotate_20021.h"
#include "core/texts/Save.h"
#include "core/texts/SaveAs.h"
#include "core/texts/Settings.h"
#include "core/texts/Shadows.h"
#include "core/texts/ShowAllObjects.h"
#include "core/texts/StatusBar.h"
#include "core/texts/TopView_20009.h"
#include "core/texts/TownsAndClimaticData.h"
#include "core/texts/TrimetricView.h"
#include "core/texts/UnitSystems.h"
#include "core/texts/UnitsOfMeasure.h"
#include "core/texts/Zoom.h"
#include "core/texts/ZoomExtents.h"
#include "core/texts/ZoomIn.h"
#include "core/texts/ZoomOut.h"
#include "core/texts/ZoomWindow.h"
#include "document/project/TovraSubDoc.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class Vars;
struct FrameCommand;

// What the rules need to know about the moment of the request.
struct FrameState {
    bool hasDocument = false;
    bool hasSubProject = false;
    bool is2D = false;       // current sub-project's view is "2d"
    bool is3DDesign = false; // view "3d" and name "#1523"
    // The model files of 33024, 33025 and 33031 exist for the current sub-project's type.
    std::array<bool, 3> subModelExists{false, false, false};
    // A manual is installed (ChooseManual finds one).
    bool manualFound = false;
};

struct CommandUpdate {
    bool enabled = true;
    std::optional<bool> checked; // unset: the check mark is left alone
};

// Who runs a command when it is picked.
enum class CommandRun {
    Frame,      // the main frame: the record's action of FrameActions
    SubProject, // the record's operation on the current sub-project
    Bound,      // the handler the folder owning its window binds at start-up (CommandRegistry.h)
    Control,    // a control on a toolbar that handles its own events; the frame only enables it
    None,       // nothing: the entry is shown, always disabled
};

// What the main frame does for its own commands (records of run Frame); the frame implements it,
// each record names the action it runs. An action gets its record: the switches, the add commands
// and the re-imports share one action each and tell their commands apart by it.
class FrameActions
{
  public:
    virtual ~FrameActions() = default;
    virtual void NewDocumentDialog(const FrameCommand& command) = 0;
    virtual void AddModelDialog(const FrameCommand& command) = 0;
    virtual void OpenDocumentDialog(const FrameCommand& command) = 0;
    virtual void AddFromFileDialog(const FrameCommand& command) = 0;
    // Loads the sub-project type's model file of the command into the current document.
    virtual void AddSubProjectModel(const FrameCommand& command) = 0;
    virtual void CloseCurrentDocument(const FrameCommand& command) = 0;
    virtual void SaveCurrentDocument(const FrameCommand& command) = 0;
    virtual void SaveCurrentDocumentAs(const FrameCommand& command) = 0;
    virtual void ShowAbout(const FrameCommand& command) = 0;
    virtual void Exit(const FrameCommand& command) = 0;
    virtual void ToggleStatusBar(const FrameCommand& command) = 0;
    // Toggles the record's setting (ToggleDisplaySwitch).
    virtual void ToggleDisplay(const FrameCommand& command) = 0;
    // Reads the command's data again from the program's workbooks.
    virtual void Reimport(const FrameCommand& command) = 0;
    virtual void OpenManual(const FrameCommand& command) = 0;
    virtual void CustomizeToolbars(const FrameCommand& command) = 0;
};

// The enable and check rule of a command; the display switches read (and so store) their settings
// in config.
using EnableRule = CommandUpdate (*)(const FrameCommand& command, const FrameState& state, Vars& config);
using SubProjectOperation = void (TovraSubDoc::*)();
using FrameAction = void (FrameActions::*)(const FrameCommand& command);

struct FrameCommand {
    enum Style : unsigned {
        Plain = 0,
        CheckItem = 1,  // a menu entry with a check mark
        TextButton = 2, // a toolbar button showing its caption beside the picture
    };
    int id = 0;
    // Language text (txt::...) of the menu caption, or of the tip of a button with no menu entry.
    int text = 0;
    // The picture's place in the toolbar strip (Data/Images/Toolbar.png, 16 pixels each); -1: none.
    int icon = -1;
    // The key shown after a tab in the caption's language text ("Ctrl+N"); empty: none.
    const wchar_t* shortcut = L"";
    unsigned style = Plain;
    CommandRun run = CommandRun::Frame;
    // Null: always enabled, the check mark left alone.
    EnableRule enable = nullptr;
    // The operation of run SubProject.
    SubProjectOperation operation = nullptr;
    // The action of run Frame.
    FrameAction action = nullptr;
    // The setting in config a display switch shows and toggles; null for other commands.
    const wchar_t* setting = nullptr;

    // The record stands for its id.
    constexpr operator int() const { return id; }
};

// The enable rules the records name (FrameCommands.cpp).
namespace rule
{
// Enabled with or without a document: the commands that start work.
CommandUpdate anyTime(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate withDocument(const FrameCommand&, const FrameState&, Vars&);
// The re-imports replace data every open document reads: only with none open.
CommandUpdate withoutDocument(const FrameCommand&, const FrameState&, Vars&);
// Entries with no handler, and the reserved command, whose operation does nothing in any
// sub-project: an enabled item that does nothing would only puzzle the user.
CommandUpdate never(const FrameCommand&, const FrameState&, Vars&);
// A program folder without a manual shows the entry disabled (the frame says why in its caption)
// rather than an entry that only says the manual is missing.
CommandUpdate manualInstalled(const FrameCommand&, const FrameState&, Vars&);
// The camera commands that make no sense on a flat drawing.
CommandUpdate threeDimensionalView(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate drawing2D(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate design3D(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate drawing2DOrDesign3D(const FrameCommand&, const FrameState&, Vars&);
// An add-sub-project command needs its model file for the current sub-project's type.
CommandUpdate subProjectModel2D(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate subProjectModel3D(const FrameCommand&, const FrameState&, Vars&);
CommandUpdate subProjectModelElements(const FrameCommand&, const FrameState&, Vars&);
// A display switch shows its record's setting while a document is open.
CommandUpdate displaySwitch(const FrameCommand&, const FrameState&, Vars&);
// Shadows are not drawn on a flat drawing.
CommandUpdate shadowSwitch(const FrameCommand&, const FrameState&, Vars&);
} // namespace rule

// The records, grouped by where they show: the menus in their order, then the buttons that have no
// menu entry, by toolbar.
namespace cmd
{

// File
inline constexpr FrameCommand FileNew{.id = 57600,
                                      .text = txt::New,
                                      .icon = 0,
                                      .shortcut = L"Ctrl+N",
                                      .enable = rule::anyTime,
                                      .action = &FrameActions::NewDocumentDialog};
inline constexpr FrameCommand FileOpen{.id = 57601,
                                       .text = txt::Open,
                                       .icon = 1,
                                       .shortcut = L"Ctrl+O",
                                       .enable = rule::anyTime,
                                       .action = &FrameActions::OpenDocumentDialog};
inline constexpr FrameCommand FileClose{
    .id = 57602, .text = txt::Close_870, .enable = rule::withDocument, .action = &FrameActions::CloseCurrentDocument};
inline constexpr FrameCommand FileSave{.id = 57603,
                                       .text = txt::Save,
                                       .icon = 2,
                                       .shortcut = L"Ctrl+S",
                                       .enable = rule::withDocument,
                                       .action = &FrameActions::SaveCurrentDocument};
inline constexpr FrameCommand FileSaveAs{
    .id = 57604, .text = txt::SaveAs, .enable = rule::withDocument, .action = &FrameActions::SaveCurrentDocumentAs};
inline constexpr FrameCommand ExportDxf{
    .id = 33033, .text = txt::DXFExport, .run = CommandRun::Bound, .enable = rule::drawing2D};
inline constexpr FrameCommand AddDocModel{
    .id = 33022, .text = txt::AddModel, .enable = rule::withDocument, .action = &FrameActions::AddModelDialog};
inline constexpr FrameCommand AddFromFile{
    .id = 33023, .text = txt::AddFromFile, .enable = rule::withDocument, .action = &FrameActions::AddFromFileDialog};
inline constexpr FrameCommand AddSub2D{.id = 33024,
                                       .text = txt::Drawing2D,
                                       .enable = rule::subProjectModel2D,
                                       .action = &FrameActions::AddSubProjectModel};
inline constexpr FrameCommand AddSub3D{
    .id = 33025, .text = txt::Design3D, .enable = rule::subProjectModel3D, .action = &FrameActions::AddSubProjectModel};
inline constexpr FrameCommand AddSubConfElements{.id = 33031,
                                                 .text = txt::ElementDrawing,
                                                 .enable = rule::subProjectModelElements,
                                                 .action = &FrameActions::AddSubProjectModel};
inline constexpr FrameCommand Reserved27{.id = 32968,
                                         .text = txt::ReservedCommand,
                                         .run = CommandRun::SubProject,
                                         .enable = rule::never,
                                         .operation = &TovraSubDoc::ReservedCommand1};
inline constexpr FrameCommand DeadFileItem{
    .id = 33042, .text = txt::PrintPages, .run = CommandRun::None, .enable = rule::never};
inline constexpr FrameCommand FilePrint{.id = 57607,
                                        .text = txt::Print,
                                        .icon = 3,
                                        .run = CommandRun::SubProject,
                                        .enable = rule::withDocument,
                                        .operation = &TovraSubDoc::Print};
inline constexpr FrameCommand AppExit{
    .id = 57665, .text = txt::Exit, .enable = rule::anyTime, .action = &FrameActions::Exit};
// View
inline constexpr FrameCommand ViewStatusBar{
    .id = 59393, .text = txt::StatusBar, .style = FrameCommand::CheckItem, .action = &FrameActions::ToggleStatusBar};
inline constexpr FrameCommand ToggleShadow{.id = 32981,
                                           .text = txt::Shadows,
                                           .style = FrameCommand::CheckItem,
                                           .enable = rule::shadowSwitch,
                                           .action = &FrameActions::ToggleDisplay,
                                           .setting = L"bShowShadow"};
inline constexpr FrameCommand TogglePlane{.id = 32983,
                                          .text = txt::GroundPlane,
                                          .style = FrameCommand::CheckItem,
                                          .enable = rule::displaySwitch,
                                          .action = &FrameActions::ToggleDisplay,
                                          .setting = L"bShowPlane"};
inline constexpr FrameCommand ToggleEdges{.id = 32987,
                                          .text = txt::Edges,
                                          .style = FrameCommand::CheckItem,
                                          .enable = rule::displaySwitch,
                                          .action = &FrameActions::ToggleDisplay,
                                          .setting = L"bShowEdges"};
// Works without a document too: the setting is applied to the sub-project rather than redrawn.
inline constexpr FrameCommand ToggleCollisions{.id = 32988,
                                               .text = txt::Collisions,
                                               .style = FrameCommand::CheckItem,
                                               .enable = rule::displaySwitch,
                                               .action = &FrameActions::ToggleDisplay,
                                               .setting = L"bShowCollisions"};
inline constexpr FrameCommand ShowAllObjects{.id = 32979,
                                             .text = txt::ShowAllObjects,
                                             .run = CommandRun::SubProject,
                                             .enable = rule::withDocument,
                                             .operation = &TovraSubDoc::ShowAllObjects};
// Tools
inline constexpr FrameCommand Convert2D3D{
    .id = 33049, .text = txt::ConvertDrawingTo2D, .icon = 33, .run = CommandRun::Bound, .enable = rule::drawing2D};
inline constexpr FrameCommand Convert3D2D{
    .id = 33050, .text = txt::ConvertDesignTo3D, .icon = 32, .run = CommandRun::Bound, .enable = rule::design3D};
inline constexpr FrameCommand Customize{
    .id = 32820, .text = txt::CustomizeToolbars, .action = &FrameActions::CustomizeToolbars};
inline constexpr FrameCommand DxfFolderToCollada{
    .id = 33027, .text = txt::ConversionOfDXFDrawings, .run = CommandRun::Bound, .enable = rule::anyTime};
inline constexpr FrameCommand CheckElementModels{
    .id = 33029, .text = txt::CheckElementModels, .run = CommandRun::Bound, .enable = rule::drawing2DOrDesign3D};
inline constexpr FrameCommand TemplateOrderFolder{
    .id = 33035, .text = txt::ObjectsInTemplateOrder, .run = CommandRun::Bound, .enable = rule::anyTime};
inline constexpr FrameCommand SettingsDialog{.id = 32963, .text = txt::Settings, .run = CommandRun::Bound};
inline constexpr FrameCommand UnitsDialog{.id = 32964, .text = txt::UnitsOfMeasure, .run = CommandRun::Bound};
inline constexpr FrameCommand UnitSystemsDialog{.id = 32965, .text = txt::UnitSystems, .run = CommandRun::Bound};
inline constexpr FrameCommand MaterialsDialog{.id = 32966, .text = txt::Materials, .run = CommandRun::Bound};
inline constexpr FrameCommand PersonsDialog{.id = 32998, .text = txt::PersonsRegister_890, .run = CommandRun::Bound};
inline constexpr FrameCommand DeadToolsItem{
    .id = 32976, .text = txt::ActivityRegister, .run = CommandRun::None, .enable = rule::never};
// Archives
inline constexpr FrameCommand ImportArchive{.id = 33013,
                                            .text = txt::ReImportManufacturers,
                                            .enable = rule::withoutDocument,
                                            .action = &FrameActions::Reimport};
inline constexpr FrameCommand ImportLanguages{
    .id = 33017, .text = txt::ReImportLanguages, .enable = rule::withoutDocument, .action = &FrameActions::Reimport};
inline constexpr FrameCommand ImportTowns{
    .id = 33015, .text = txt::TownsAndClimaticData, .enable = rule::withoutDocument, .action = &FrameActions::Reimport};
// ?
inline constexpr FrameCommand Manual{
    .id = 33037, .text = txt::Manual, .enable = rule::manualInstalled, .action = &FrameActions::OpenManual};
inline constexpr FrameCommand AppAbout{.id = 57664, .text = txt::AboutTovra, .action = &FrameActions::ShowAbout};
// Toolbar "File"
inline constexpr FrameCommand AddDimension{.id = 32795,
                                           .text = txt::AddDimension,
                                           .icon = 4,
                                           .run = CommandRun::SubProject,
                                           .enable = rule::withDocument,
                                           .operation = &TovraSubDoc::AddDimensionMode};
// Toolbar "Selection"
inline constexpr FrameCommand InfoMode{.id = 32935,
                                       .text = txt::Info,
                                       .icon = 5,
                                       .style = FrameCommand::TextButton,
                                       .run = CommandRun::SubProject,
                                       .enable = rule::withDocument,
                                       .operation = &TovraSubDoc::InfoMode};
inline constexpr FrameCommand SelectElements{.id = 32881,
                                             .text = txt::Elements,
                                             .icon = 6,
                                             .style = FrameCommand::TextButton,
                                             .run = CommandRun::SubProject,
                                             .enable = rule::withDocument,
                                             .operation = &TovraSubDoc::SelectElementsMode};
inline constexpr FrameCommand SelectAccessories{.id = 32882,
                                                .text = txt::Accessories,
                                                .icon = 7,
                                                .style = FrameCommand::TextButton,
                                                .run = CommandRun::SubProject,
                                                .enable = rule::withDocument,
                                                .operation = &TovraSubDoc::SelectAccessoriesMode};
inline constexpr FrameCommand SelectDimensions{.id = 32883,
                                               .text = txt::Dimensions,
                                               .icon = 8,
                                               .style = FrameCommand::TextButton,
                                               .run = CommandRun::SubProject,
                                               .enable = rule::withDocument,
                                               .operation = &TovraSubDoc::SelectDimensionsMode};
inline constexpr FrameCommand SelectConnections{.id = 32972,
                                                .text = txt::Connections,
                                                .icon = 29,
                                                .style = FrameCommand::TextButton,
                                                .run = CommandRun::SubProject,
                                                .enable = rule::withDocument,
                                                .operation = &TovraSubDoc::SelectConnectionsMode};
inline constexpr FrameCommand MoveMode{.id = 32971,
                                       .text = txt::Move,
                                       .icon = 28,
                                       .style = FrameCommand::TextButton,
                                       .run = CommandRun::SubProject,
                                       .enable = rule::withDocument,
                                       .operation = &TovraSubDoc::MoveMode};
inline constexpr FrameCommand RotateMode{.id = 32970,
                                         .text = txt::Rotate_20021,
                                         .icon = 27,
                                         .style = FrameCommand::TextButton,
                                         .run = CommandRun::SubProject,
                                         .enable = rule::withDocument,
                                         .operation = &TovraSubDoc::RotateMode};
inline constexpr FrameCommand EditPipeMode{.id = 32999,
                                           .text = txt::EditPipe,
                                           .icon = 31,
                                           .run = CommandRun::SubProject,
                                           .enable = rule::withDocument,
                                           .operation = &TovraSubDoc::MoveSnapMode};
// The grid step is a choice on the toolbar; the frame stores what is chosen.
inline constexpr FrameCommand GridSnap{
    .id = 32993, .text = txt::GridStep, .icon = 30, .run = CommandRun::Control, .enable = rule::withDocument};
// Toolbar "Views"
inline constexpr FrameCommand CameraFront{.id = 32884,
                                          .text = txt::FrontView,
                                          .icon = 9,
                                          .run = CommandRun::SubProject,
                                          .enable = rule::withDocument,
                                          .operation = &TovraSubDoc::CameraPreset0};
inline constexpr FrameCommand CameraBack{.id = 32886,
                                         .text = txt::BackView,
                                         .icon = 10,
                                         .run = CommandRun::SubProject,
                                         .enable = rule::threeDimensionalView,
                                         .operation = &TovraSubDoc::CameraPreset1};
inline constexpr FrameCommand CameraLeft{.id = 32885,
                                         .text = txt::LeftView,
                                         .icon = 11,
                                         .run = CommandRun::SubProject,
                                         .enable = rule::threeDimensionalView,
                                         .operation = &TovraSubDoc::CameraPreset2};
inline constexpr FrameCommand CameraRight{.id = 32889,
                                          .text = txt::RightView,
                                          .icon = 12,
                                          .run = CommandRun::SubProject,
                                          .enable = rule::threeDimensionalView,
                                          .operation = &TovraSubDoc::CameraPreset3};
inline constexpr FrameCommand CameraTop{.id = 32887,
                                        .text = txt::TopView_20009,
                                        .icon = 13,
                                        .run = CommandRun::SubProject,
                                        .enable = rule::threeDimensionalView,
                                        .operation = &TovraSubDoc::CameraPreset4};
inline constexpr FrameCommand CameraBottom{.id = 32888,
                                           .text = txt::BottomView,
                                           .icon = 14,
                                           .run = CommandRun::SubProject,
                                           .enable = rule::threeDimensionalView,
                                           .operation = &TovraSubDoc::CameraPreset5};
inline constexpr FrameCommand Trimetric{.id = 32890,
                                        .text = txt::TrimetricView,
                                        .icon = 15,
                                        .run = CommandRun::SubProject,
                                        .enable = rule::threeDimensionalView,
                                        .operation = &TovraSubDoc::TrimetricView};
inline constexpr FrameCommand PreviousView{.id = 32897,
                                           .text = txt::PreviousView,
                                           .icon = 16,
                                           .run = CommandRun::SubProject,
                                           .enable = rule::withDocument,
                                           .operation = &TovraSubDoc::PreviousView};
inline constexpr FrameCommand NextView{.id = 32898,
                                       .text = txt::NextView,
                                       .icon = 17,
                                       .run = CommandRun::SubProject,
                                       .enable = rule::withDocument,
                                       .operation = &TovraSubDoc::NextView};
inline constexpr FrameCommand MaximizeViewport{.id = 32899,
                                               .text = txt::MaximiseViewport,
                                               .icon = 22,
                                               .run = CommandRun::SubProject,
                                               .enable = rule::threeDimensionalView,
                                               .operation = &TovraSubDoc::ToggleMaximizedViewport};
// Toolbar "Camera"
inline constexpr FrameCommand ZoomExtents{.id = 32894,
                                          .text = txt::ZoomExtents,
                                          .icon = 19,
                                          .run = CommandRun::SubProject,
                                          .enable = rule::withDocument,
                                          .operation = &TovraSubDoc::ZoomExtents};
inline constexpr FrameCommand ZoomIn{.id = 32895,
                                     .text = txt::ZoomIn,
                                     .icon = 20,
                                     .run = CommandRun::SubProject,
                                     .enable = rule::withDocument,
                                     .operation = &TovraSubDoc::ZoomIn};
inline constexpr FrameCommand ZoomOut{.id = 32896,
                                      .text = txt::ZoomOut,
                                      .icon = 21,
                                      .run = CommandRun::SubProject,
                                      .enable = rule::withDocument,
                                      .operation = &TovraSubDoc::ZoomOut};
inline constexpr FrameCommand ZoomWindow{.id = 32893,
                                         .text = txt::ZoomWindow,
                                         .icon = 18,
                                         .run = CommandRun::SubProject,
                                         .enable = rule::withDocument,
                                         .operation = &TovraSubDoc::ZoomWindowMode};
inline constexpr FrameCommand ZoomMode{.id = 32902,
                                       .text = txt::Zoom,
                                       .icon = 23,
                                       .run = CommandRun::SubProject,
                                       .enable = rule::withDocument,
                                       .operation = &TovraSubDoc::ZoomMode};
inline constexpr FrameCommand OrbitMode{.id = 32906,
                                        .text = txt::Orbit,
                                        .icon = 24,
                                        .run = CommandRun::SubProject,
                                        .enable = rule::threeDimensionalView,
                                        .operation = &TovraSubDoc::OrbitMode};
inline constexpr FrameCommand PanMode{.id = 32904,
                                      .text = txt::Pan,
                                      .icon = 25,
                                      .run = CommandRun::SubProject,
                                      .enable = rule::withDocument,
                                      .operation = &TovraSubDoc::PanMode};
inline constexpr FrameCommand PanZoomMode{.id = 32905,
                                          .text = txt::PanAndZoom,
                                          .icon = 26,
                                          .run = CommandRun::SubProject,
                                          .enable = rule::threeDimensionalView,
                                          .operation = &TovraSubDoc::NavigateMode};
} // namespace cmd

// Every command of the frame: the records the menu and the toolbars place, in the menus' order,
// then the toolbar buttons that have no menu entry.
const std::vector<FrameCommand>& FrameCommandTable();
// The record of a command id; null for an id of no command (the archive entries are none).
const FrameCommand* FindFrameCommand(int id);
// A command's menu entry has a check mark (style CheckItem).
bool IsCheckItem(int id);
// Runs the action a record of run Frame names; false (nothing done) for any other command.
bool RunFrameAction(int id, FrameActions& actions);
