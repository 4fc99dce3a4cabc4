// The main frame's command tables and rules, without a window.

#include "ui/frame/model/FrameCommands.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Vars.h"
#include "core/texts/Archives.h"
#include "core/texts/Tools.h"
#include "core/texts/View.h"
#include "document/project/TovraSubDoc.h"
#include "ui/frame/model/CommandRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// A sub-project that writes down which operation was called.
class RecordingSubDoc : public TovraSubDoc
{
  public:
    std::vector<std::string> calls;
    bool LoadXml(const XmlNode*) override { return true; }
#define OP(name)                                                                                                       \
    void name() override                                                                                               \
    {                                                                                                                  \
        calls.push_back(#name);                                                                                        \
    }
    OP(Refresh)
    OP(ShowAllObjects) OP(Update) OP(SelectElementsMode) OP(SelectConnectionsMode) OP(SelectAccessoriesMode)
        OP(SelectDimensionsMode) OP(InfoMode) OP(CameraPreset0) OP(CameraPreset1) OP(CameraPreset2) OP(CameraPreset3)
            OP(CameraPreset4) OP(CameraPreset5) OP(TrimetricView) OP(PreviousView) OP(NextView) OP(ZoomWindowMode)
                OP(ZoomExtents) OP(ZoomIn) OP(ZoomOut) OP(ZoomMode) OP(OrbitMode) OP(PanMode) OP(NavigateMode)
                    OP(ToggleMaximizedViewport) OP(ReservedCommand1) OP(MoveMode) OP(RotateMode) OP(ReservedCommand2)
                        OP(ApplyCollisionSetting) OP(MoveSnapMode) OP(Print) OP(AddDimensionMode)
#undef OP
                            int GetMode() override
    {
        return 0;
    }
};

// A frame that writes down which of its actions ran, and for which command.
class RecordingActions : public FrameActions
{
  public:
    std::vector<std::pair<std::string, int>> calls;
#define ACTION(name)                                                                                                   \
    void name(const FrameCommand& command) override                                                                    \
    {                                                                                                                  \
        calls.emplace_back(#name, command.id);                                                                         \
    }
    ACTION(NewDocumentDialog)
    ACTION(AddModelDialog)
    ACTION(OpenDocumentDialog)
    ACTION(AddFromFileDialog)
    ACTION(AddSubProjectModel)
    ACTION(CloseCurrentDocument)
    ACTION(SaveCurrentDocument)
    ACTION(SaveCurrentDocumentAs)
    ACTION(ShowAbout)
    ACTION(Exit)
    ACTION(ToggleStatusBar)
    ACTION(ToggleDisplay)
    ACTION(Reimport)
    ACTION(OpenManual)
    ACTION(CustomizeToolbars)
#undef ACTION
};

FrameState withDocument(bool is2D, bool is3DDesign)
{
    FrameState s;
    s.hasDocument = true;
    s.hasSubProject = true;
    s.is2D = is2D;
    s.is3DDesign = is3DDesign;
    return s;
}

} // namespace

TEST(FrameCommands, EveryForwardedCommandReachesItsOperation)
{
    // The command table of the frame: id -> operation of the sub-project, as the menu promises.
    const std::vector<std::pair<int, std::string>> table = {
        {32979, "ShowAllObjects"},
        {32881, "SelectElementsMode"},
        {32972, "SelectConnectionsMode"},
        {32882, "SelectAccessoriesMode"},
        {32883, "SelectDimensionsMode"},
        {32935, "InfoMode"},
        {32884, "CameraPreset0"},
        {32886, "CameraPreset1"},
        {32885, "CameraPreset2"},
        {32889, "CameraPreset3"},
        {32887, "CameraPreset4"},
        {32888, "CameraPreset5"},
        {32890, "TrimetricView"},
        {32897, "PreviousView"},
        {32898, "NextView"},
        {32893, "ZoomWindowMode"},
        {32894, "ZoomExtents"},
        {32895, "ZoomIn"},
        {32896, "ZoomOut"},
        {32902, "ZoomMode"},
        {32906, "OrbitMode"},
        {32904, "PanMode"},
        {32905, "NavigateMode"},
        {32899, "ToggleMaximizedViewport"},
        {32968, "ReservedCommand1"},
        {32971, "MoveMode"},
        {32970, "RotateMode"},
        {32999, "MoveSnapMode"},
        {57607, "Print"},
        {32795, "AddDimensionMode"},
    };
    for (const auto& [id, op] : table) {
        RecordingSubDoc sub;
        EXPECT_TRUE(IsForwardedCommand(id)) << id;
        EXPECT_TRUE(ForwardCommand(id, &sub)) << id;
        EXPECT_EQ(sub.calls, std::vector<std::string>{op}) << id;
    }
    // Without a sub-project nothing happens; the frame's own commands are not forwarded.
    EXPECT_FALSE(ForwardCommand(32881, nullptr));
    RecordingSubDoc sub;
    EXPECT_FALSE(ForwardCommand(cmd::FileNew, &sub));
    EXPECT_TRUE(sub.calls.empty());
}

TEST(FrameCommands, EveryOwnCommandRunsItsFrameAction)
{
    // The frame's own commands, as the menu promises them: id -> what the frame does.
    const std::vector<std::pair<int, std::string>> table = {
        {57600, "NewDocumentDialog"},
        {57601, "OpenDocumentDialog"},
        {57602, "CloseCurrentDocument"},
        {57603, "SaveCurrentDocument"},
        {57604, "SaveCurrentDocumentAs"},
        {33022, "AddModelDialog"},
        {33023, "AddFromFileDialog"},
        {33024, "AddSubProjectModel"},
        {33025, "AddSubProjectModel"},
        {33031, "AddSubProjectModel"},
        {57665, "Exit"},
        {59393, "ToggleStatusBar"},
        {32981, "ToggleDisplay"},
        {32983, "ToggleDisplay"},
        {32987, "ToggleDisplay"},
        {32988, "ToggleDisplay"},
        {32820, "CustomizeToolbars"},
        {33013, "Reimport"},
        {33017, "Reimport"},
        {33015, "Reimport"},
        {33037, "OpenManual"},
        {57664, "ShowAbout"},
    };
    for (const auto& [id, action] : table) {
        RecordingActions frame;
        EXPECT_TRUE(RunFrameAction(id, frame)) << id;
        // The action learns which command it runs (the shared ones tell them apart by it).
        const std::vector<std::pair<std::string, int>> expected = {{action, id}};
        EXPECT_EQ(frame.calls, expected) << id;
    }
    // Forwarded, bound and never-enabled commands, the grid step's choice and ids of no command
    // run no action of the frame.
    for (int id : {32881, 57607, 32963, 33033, 33042, 32993, 0, 12345}) {
        RecordingActions frame;
        EXPECT_FALSE(RunFrameAction(id, frame)) << id;
        EXPECT_TRUE(frame.calls.empty()) << id;
    }
    // Every command the frame runs itself is in the table above.
    size_t own = 0;
    for (const FrameCommand& c : FrameCommandTable())
        own += c.run == CommandRun::Frame;
    EXPECT_EQ(own, table.size());
}

TEST(FrameCommands, WithoutDocumentOnlyTheStartCommandsAreEnabled)
{
    Vars config;
    const std::set<int> enabled = {57600, 57601, 57665, 33013, 33015, 33017, 33035, 33027, 33037};
    FrameState noDocument;
    noDocument.manualFound = true;
    for (int id : UpdateListCommands())
        EXPECT_EQ(UpdateCommand(id, noDocument, config).enabled, enabled.count(id) == 1) << id;
    // The manual only when one is installed, with or without a document.
    EXPECT_FALSE(UpdateCommand(cmd::Manual, FrameState{}, config).enabled);
    FrameState document = withDocument(false, false);
    EXPECT_FALSE(UpdateCommand(cmd::Manual, document, config).enabled);
    document.manualFound = true;
    EXPECT_TRUE(UpdateCommand(cmd::Manual, document, config).enabled);
    // The two items that have no handler anywhere, and "Comando riservato" (its operation does
    // nothing), are never enabled, with or without a document.
    for (int id : {33042, 32976, 32968}) {
        EXPECT_FALSE(UpdateCommand(id, withDocument(false, false), config).enabled) << id;
        EXPECT_FALSE(UpdateCommand(id, FrameState{}, config).enabled) << id;
    }
}

TEST(FrameCommands, TwoDimensionalSubProjectDisablesTheCameraAndUnchecksTheShadow)
{
    Vars config;
    config.Set(L"bShowShadow", L"1");
    const FrameState twoD = withDocument(true, false);
    const CommandUpdate shadow = UpdateCommand(cmd::ToggleShadow, twoD, config);
    EXPECT_FALSE(shadow.enabled);
    EXPECT_EQ(shadow.checked, false);
    for (int id : {32885, 32886, 32887, 32888, 32889, 32890, 32899, 32905, 32906})
        EXPECT_FALSE(UpdateCommand(id, twoD, config).enabled) << id;
    EXPECT_TRUE(UpdateCommand(cmd::ExportDxf, twoD, config).enabled);
    EXPECT_TRUE(UpdateCommand(cmd::Convert2D3D, twoD, config).enabled);
    EXPECT_FALSE(UpdateCommand(cmd::Convert3D2D, twoD, config).enabled);

    const FrameState threeD = withDocument(false, false);
    // The drawing's export and its conversion to 3-D need a 2-D drawing: neither in a 3-D project
    // nor in a 3-D design.
    for (const FrameState& notDrawing : {threeD, withDocument(false, true)}) {
        EXPECT_FALSE(UpdateCommand(cmd::ExportDxf, notDrawing, config).enabled);
        EXPECT_FALSE(UpdateCommand(cmd::Convert2D3D, notDrawing, config).enabled);
    }
    EXPECT_TRUE(UpdateCommand(cmd::ToggleShadow, threeD, config).enabled);
    EXPECT_EQ(UpdateCommand(cmd::ToggleShadow, threeD, config).checked, true);
    EXPECT_TRUE(UpdateCommand(cmd::CameraBack, threeD, config).enabled);
    EXPECT_FALSE(UpdateCommand(cmd::CheckElementModels, threeD, config).enabled);

    const FrameState design = withDocument(false, true);
    EXPECT_TRUE(UpdateCommand(cmd::Convert3D2D, design, config).enabled);
    EXPECT_TRUE(UpdateCommand(cmd::CheckElementModels, design, config).enabled);
    // Re-imports only without a document.
    for (int id : {33013, 33015, 33017})
        EXPECT_FALSE(UpdateCommand(id, design, config).enabled) << id;
}

TEST(FrameCommands, SwitchesShowTheirSettingsAndAddSubProjectNeedsItsModel)
{
    Vars config;
    config.Set(L"bShowPlane", L"1");
    config.Set(L"bShowEdges", L"0");
    FrameState s = withDocument(false, false);
    EXPECT_EQ(UpdateCommand(cmd::TogglePlane, s, config).checked, true);
    EXPECT_EQ(UpdateCommand(cmd::ToggleEdges, s, config).checked, false);
    // A missing setting reads false and is stored, empty, for the next run.
    EXPECT_EQ(UpdateCommand(cmd::ToggleCollisions, s, config).checked, false);
    EXPECT_TRUE(config.Contains(L"bShowCollisions"));

    s.subModelExists = {true, false, true};
    EXPECT_TRUE(UpdateCommand(cmd::AddSub2D, s, config).enabled);
    EXPECT_FALSE(UpdateCommand(cmd::AddSub3D, s, config).enabled);
    EXPECT_TRUE(UpdateCommand(cmd::AddSubConfElements, s, config).enabled);
    s.hasSubProject = false;
    EXPECT_FALSE(UpdateCommand(cmd::AddSub2D, s, config).enabled);
}

TEST(FrameCommands, DisplaySwitchesToggleAndRefresh)
{
    Vars config;
    RecordingSubDoc sub;
    // Without a document the view switches change nothing; the collision switch still toggles.
    EXPECT_TRUE(ToggleDisplaySwitch(cmd::ToggleShadow, false, nullptr, config));
    EXPECT_FALSE(config.Contains(L"bShowShadow"));
    EXPECT_TRUE(ToggleDisplaySwitch(cmd::ToggleCollisions, false, nullptr, config));
    EXPECT_EQ(config.Get(L"bShowCollisions", L""), L"1");

    EXPECT_TRUE(ToggleDisplaySwitch(cmd::ToggleEdges, true, &sub, config));
    EXPECT_EQ(config.Get(L"bShowEdges", L""), L"1");
    EXPECT_TRUE(ToggleDisplaySwitch(cmd::ToggleEdges, true, &sub, config));
    EXPECT_EQ(config.Get(L"bShowEdges", L""), L"0");
    EXPECT_TRUE(ToggleDisplaySwitch(cmd::ToggleCollisions, true, &sub, config));
    EXPECT_EQ(config.Get(L"bShowCollisions", L""), L"0");
    EXPECT_EQ(sub.calls, (std::vector<std::string>{"Refresh", "Refresh", "ApplyCollisionSetting"}));
    EXPECT_FALSE(ToggleDisplaySwitch(cmd::FileNew, true, &sub, config));
}

TEST(FrameCommands, GridSnapKeepsTheStoredChoice)
{
    const std::vector<std::wstring> expected = {L"0.01 m", L"0.05 m", L"0.1  m", L"0.25 m",
                                                L"0.5  m", L"1.0  m", L"5.0  m"};
    EXPECT_EQ(GridSnapTexts(), expected);
    const std::vector<double> values = {0.01, 0.05, 0.1, 0.25, 0.5, 1.0, 5.0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(GridSnapValue(expected[i]), values[i]);

    EXPECT_EQ(GridSnapInitialSelection(L""), 4);       // nothing stored: "0.5  m"
    EXPECT_EQ(GridSnapInitialSelection(L"0.1  m"), 2); // the stored choice is shown
    EXPECT_EQ(GridSnapInitialSelection(L"0.25"), 3);   // by its number
    EXPECT_EQ(GridSnapInitialSelection(L"0.3 m"), -1); // a value of its own: shown as it is

    Vars config;
    config.Set(L"gridSnap", L"0.1  m");
    EXPECT_FALSE(GridSnapNeedsStore(L"0.1  m", config));
    EXPECT_TRUE(GridSnapNeedsStore(L"0.5  m", config));
    EXPECT_FALSE(GridSnapNeedsStore(L"", config));
}

TEST(FrameCommands, ModelPathsAndManual)
{
    EXPECT_EQ(SubProjectModelPath(L"/p/", L"pyr-x", cmd::AddSub2D), L"/p/Data/SubPrjModels/pyr-x/2d.tovra");
    EXPECT_EQ(SubProjectModelPath(L"/p/", L"pyr-x", cmd::AddSub3D), L"/p/Data/SubPrjModels/pyr-x/3d.tovra");
    EXPECT_EQ(SubProjectModelPath(L"/p/", L"pyr-x", cmd::AddSubConfElements),
              L"/p/Data/SubPrjModels/pyr-x/Conf_Elements_2d.tovra");

    const std::wstring type = L"solar";
    std::set<std::wstring> files;
    auto exists = [&files](const std::wstring& p) { return files.count(p) == 1; };
    ManualChoice none = ChooseManual(L"/p/", &type, exists);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.firstPath, L"/p/Manual_solar.pdf");
    files.insert(L"/p/Manual.pdf");
    EXPECT_EQ(ChooseManual(L"/p/", &type, exists).path, L"/p/Manual.pdf");
    files.insert(L"/p/Manual_solar.pdf");
    EXPECT_EQ(ChooseManual(L"/p/", &type, exists).path, L"/p/Manual_solar.pdf");
    EXPECT_EQ(ChooseManual(L"/p/", nullptr, exists).path, L"/p/Manual.pdf");
}

TEST(FrameCommands, MenuAndToolbarsAsLaidOut)
{
    const auto& menu = MainMenuLayout();
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].caption, L"&File");
    // The titles other than "File" and "?" are language texts, shown in the program's language.
    EXPECT_EQ(menu[1].caption, std::to_wstring(txt::View));
    EXPECT_EQ(menu[2].caption, std::to_wstring(txt::Tools));
    EXPECT_EQ(menu[3].caption, std::to_wstring(txt::Archives));
    EXPECT_EQ(menu[3].children.size(), 2u); // the archive entries follow at run time
    EXPECT_EQ(menu[4].children.back().id, cmd::AppAbout);
    EXPECT_EQ(menu[4].children.back().caption, L"869");

    const auto& bars = DefaultToolbars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_STREQ(bars[1].title, L"Selection");
    // Every button of the toolbars is a picture of the strip, and the strip has 34.
    EXPECT_EQ(ToolbarStrip().size(), 34u);
    std::set<int> strip(ToolbarStrip().begin(), ToolbarStrip().end());
    for (const auto& bar : bars)
        for (int b : bar.buttons)
            if (b != 0) {
                EXPECT_EQ(strip.count(b), 1u) << b;
                EXPECT_NE(CommandTextId(b), 0) << b; // each has a caption or tip text
            }
    EXPECT_EQ(CommandTextId(cmd::FileNew), 859);
    EXPECT_EQ(CommandTextId(cmd::ZoomIn), 458);
}

TEST(FrameCommands, RegistryDecidesWhatIsAvailable)
{
    CommandRegistry registry;
    EXPECT_TRUE(IsCommandAvailable(cmd::FileOpen, registry));
    EXPECT_TRUE(IsCommandAvailable(cmd::ZoomIn, registry));
    EXPECT_FALSE(IsCommandAvailable(cmd::PersonsDialog, registry));
    int runs = 0;
    const std::wstring* folderSeen = nullptr;
    registry.Add({cmd::PersonsDialog,
                  [&](const RunContext& context) {
                      ++runs;
                      folderSeen = &context.appFolder;
                  },
                  {}});
    ASSERT_TRUE(IsCommandAvailable(cmd::PersonsDialog, registry));
    // The handler runs on the context it is handed, not on the process's values.
    CommonDb db;
    const std::wstring folder = L"/elsewhere/";
    Vars settings;
    registry.Find(cmd::PersonsDialog)->run(RunContext{db, folder, settings});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(folderSeen, &folder);
}
