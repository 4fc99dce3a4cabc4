// The design windows inside the program's frame, started in-process under the virtual display: the
// sample flue project opens with its design view drawn, the catalogue tree and the placement list
// in the project panel; the conversion and DXF export commands follow the sub-project, the DXF
// export through a scripted file dialog writes a drawing that reads back, and the 2-D drawing
// converts to the 3-D design in its tab.

#include "ProgramContext.h"
#include "TestSupport.h"
#include "document/ProjectTestSupport.h"

#include "app/wire/DesignWiring.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/ExpectModal.h"
#include "gui/FrameFixture.h"
#include "gui/GuiTestSupport.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandRegistry.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// The first child window of parent (or below it) of type T.
template <typename T> T* FindChild(wxWindow* parent)
{
    if (!parent)
        return nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* hit = dynamic_cast<T*>(child))
            return hit;
        if (T* below = FindChild<T>(child))
            return below;
    }
    return nullptr;
}

bool IsWhite(const wxColour& c)
{
    return c.Red() > 245 && c.Green() > 245 && c.Blue() > 245;
}

struct EntitiesBack : DL_CreationAdapter {
    int layers = 0;
    void addLayer(const DL_LayerData&) override { ++layers; }
};

class DesignWindows : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ConfigVars().RemoveAll();
        ConfigVars().Set(L"fullscreenView", L"-1");
        TheCommonDb().LoadLanguage(L"eng");
        CurrentDoc() = nullptr;
        RegisterCalcDrivers(); // what the DXF export writes is the discipline's, as in the program
        WireDesignWindows();
    }
    void TearDown() override
    {
        guitest::CloseFrame(frame);
        ShippedCatalogueTest::TearDown();
    }

    void start() { guitest::StartFrame(frame, documentServices); }
    bool menuEnabled(int id) { return guitest::MenuEnabled(frame, id); }
    // What the frame's documents call above the document (set before start()).
    DocumentServices documentServices;

    // The frame started and a copy of the sample opened in it, the current document.
    void openSample(const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        const fs::path project = work() / name;
        fs::copy_file(sample(name), project);
        ASSERT_TRUE(frame->OpenDocumentFile(project.wstring()));
        doc = CurrentDoc();
        ASSERT_NE(doc, nullptr);
    }

    MainFrame* frame = nullptr;
    TovraDoc* doc = nullptr;
};

TEST_F(DesignWindows, TheSampleOpensWithItsDesignViewCatalogueTreeAndPlacementList)
{
    ASSERT_NO_FATAL_FAILURE(openSample("FlueSystemFull.tovra"));
    SolarDoc* sub = doc->subProjects.at(0).get();
    DocumentWindow* window = frame->WindowOf(doc);
    ASSERT_NE(window, nullptr);
    SubProjectPage* page = window->PageOf(sub);
    ASSERT_NE(page, nullptr);

    // The right pane is the design view of the sub-project, with its editor.
    DesignViewEditor* editor = DesignEditorOf(sub);
    ASSERT_NE(editor, nullptr);
    SolarGlView* view = &editor->view;
    EXPECT_EQ(sub->glView, static_cast<SubDocView*>(view));
    EXPECT_EQ(FindChild<SolarGlView>(page->DesignView()), view);
    ASSERT_TRUE(guitest::Pump([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }));
    view->ZoomAllNow(true);
    view->Refresh(false);
    guitest::PumpFor(200);

    // The white background at a corner of the front viewport and the grey flue pipe (190, 190, 195
    // in the catalogue) where a point of its rising run is projected: halfway between its second and
    // third control point, which stand one above the other.
    const wxPoint corner = guitest::ViewportCorner(view, 0);
    EXPECT_PRED1(IsWhite, view->ReadPixel(corner.x, corner.y));
    Flessibile* tube = nullptr;
    for (SolarObject* item : sub->items)
        if (!tube && item->object)
            tube = dynamic_cast<Flessibile*>(item->object);
    ASSERT_NE(tube, nullptr);
    ASSERT_GE(tube->points.size(), 3u);
    const wxPoint axis =
        guitest::WindowPointOf(view, 0, TransformPoint(tube->world, (tube->points[1] + tube->points[2]) * 0.5));
    const wxColour pipe = view->ReadPixel(axis.x, axis.y);
    EXPECT_FALSE(IsWhite(pipe));
    EXPECT_NEAR(pipe.Red(), pipe.Green(), 12);
    EXPECT_GT(pipe.Red(), 60);
    EXPECT_LT(pipe.Red(), 230);

    // An ordinary sub-project's panel: its object tab holds the catalogue tree, filled.
    ProjectPanel* panel = page->Panel();
    auto* tree = FindChild<CatalogTreePanel>(panel->TabWindow(PanelTab::ObjectTree));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->Filled());
    EXPECT_GT(tree->GetCount(), 1u);
    panel->Tabs()->SetSelection(panel->TabIndex(PanelTab::ObjectTree));
    guitest::PumpFor(100);
    guitest::TakeShot(frame, "design-sample-tree");

    // The placement list stands in for the tree while a placement is pending, and goes again.
    ASSERT_TRUE(editor->placement.showList);
    editor->placement.showList(true);
    EXPECT_TRUE(panel->ObjectListShown());
    const int treeTab = panel->TabIndex(PanelTab::ObjectTree);
    EXPECT_NE(FindChild<PlacementPanel>(panel->Tabs()->GetPage(treeTab)), nullptr);
    guitest::PumpFor(100);
    auto* placement = FindChild<PlacementPanel>(panel->Tabs()->GetPage(treeTab));
    ASSERT_NE(placement, nullptr);
    EXPECT_TRUE(placement->IsShownOnScreen());
    EXPECT_GT(placement->GetSize().y, 200);
    guitest::TakeShot(frame, "design-sample-placement-list");
    editor->placement.showList(false);
    EXPECT_FALSE(panel->ObjectListShown());
    EXPECT_EQ(FindChild<CatalogTreePanel>(panel->Tabs()->GetPage(treeTab)), tree);
    guitest::PumpFor(50);
    EXPECT_TRUE(tree->IsShownOnScreen());

    // The sample's sub-project is neither the 2-D drawing nor the 3-D design: no conversion and
    // no DXF export; the folder tools are there.
    EXPECT_FALSE(menuEnabled(33049));
    EXPECT_FALSE(menuEnabled(33050));
    EXPECT_FALSE(menuEnabled(33033));
    EXPECT_TRUE(menuEnabled(33027));
    EXPECT_TRUE(menuEnabled(33035));
}

TEST_F(DesignWindows, TheDrawingExportsToDxfAndConvertsToTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(openSample("FlueSystemFull.tovra"));
    DocumentWindow* window = frame->WindowOf(doc);

    // The 2-D drawing joins the group; it is the current sub-project.
    frame->RunCommand(33024);
    ASSERT_EQ(doc->subProjects.size(), 2u);
    SolarDoc* drawing = doc->subProjects[1].get();
    EXPECT_EQ(drawing->subName, L"#1524");
    ASSERT_TRUE(window->SelectSubProject(drawing));
    guitest::PumpFor(100);
    // Its panel holds the element tree; its design view has an editor.
    SubProjectPage* page = window->PageOf(drawing);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(FindChild<CatalogTreePanel>(page->Panel()->TabWindow(PanelTab::ElementTree)), nullptr);
    EXPECT_NE(DesignEditorOf(drawing), nullptr);
    EXPECT_TRUE(menuEnabled(33049));
    EXPECT_FALSE(menuEnabled(33050));
    EXPECT_TRUE(menuEnabled(33033));
    guitest::TakeShot(frame, "design-drawing-tab");

    // DXF export: the file dialog's choice is written, and says so.
    const fs::path dxf = work() / "plan.dxf";
    wxString said;
    wxTEST_DIALOG(frame->RunCommand(33033), wxExpectModal<wxFileDialog>(wxString(dxf.wstring())),
                  guitest::KeepMessage(&said));
    EXPECT_EQ(said, wxString(GetLanguageString(213))); // the "export done" information
    EXPECT_FALSE(said.empty());
    ASSERT_TRUE(fs::exists(dxf));
    EntitiesBack back;
    DL_Dxf reader;
    ASSERT_TRUE(reader.in(dxf.string(), &back));
    EXPECT_GT(back.layers, 0);
    // A cancelled file dialog writes nothing and says nothing.
    fs::remove(dxf);
    wxTEST_DIALOG(frame->RunCommand(33033), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(fs::exists(dxf));

    // 2-D to 3-D: the drawing's tab gives way to the design's, with its own view and editor.
    frame->RunCommand(33049);
    ASSERT_EQ(doc->subProjects.size(), 2u);
    SolarDoc* design = doc->subProjects[1].get();
    EXPECT_EQ(design->subName, L"#1523");
    EXPECT_EQ(window->PageOf(drawing), nullptr);
    EXPECT_EQ(DesignEditorOf(drawing), nullptr);
    ASSERT_NE(window->PageOf(design), nullptr);
    EXPECT_NE(DesignEditorOf(design), nullptr);
    EXPECT_EQ(window->PageCount(), 2);
    EXPECT_EQ(doc->currentSubDoc, design);
    guitest::PumpFor(100);
    EXPECT_FALSE(menuEnabled(33049));
    EXPECT_TRUE(menuEnabled(33050));
    EXPECT_FALSE(menuEnabled(33033));
    guitest::TakeShot(frame, "design-after-conversion");
}

} // namespace

namespace
{

TEST_F(DesignWindows, TheDxfFolderToolOffersItsLastFolderAndEndsReady)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const fs::path folder = work() / "drawings";
    fs::create_directories(folder);
    ConfigVars().Set(L"lastPathDxfToDae", folder.wstring());
    // The stored folder is offered and taken; a folder without drawings: "0 files processed.", once
    // the conversion (on a thread of its own) has ended.
    wxString asked, said;
    auto runUntilSaid = [&] {
        frame->RunCommand(33027);
        guitest::Pump([&] { return !said.empty(); }, 30000);
    };
    wxTEST_DIALOG(runUntilSaid(), guitest::KeepMessage(&asked, wxID_YES), guitest::KeepMessage(&said));
    EXPECT_NE(asked.Find(wxString(folder.wstring())), wxNOT_FOUND);
    EXPECT_EQ(said, "0 files processed.");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");

    // No to the stored folder and a cancelled folder dialog: the tool ends without a word.
    wxTEST_DIALOG(frame->RunCommand(33027), wxExpectModal<wxMessageDialog>(wxID_NO),
                  wxExpectDismissableModal<wxDirDialog>(wxID_CANCEL));
}

} // namespace

// A model load that asks for the flue assembly (the project panel's rebuild of an outdated design)
// fills the loaded design from the project's flue configuration; the same load without the request
// leaves the design empty.
TEST_F(DesignWindows, AModelLoadAskingForTheAssemblyGeneratesTheDesign)
{
    documentServices.flueAssembly = &GenerateFlueAssembly;
    documentServices.flueDesignElements = &PlaceFlueDesignElements;
    ASSERT_NO_FATAL_FAILURE(openSample("FlueAssembly.tovra"));
    const std::wstring model = AppFolder() + L"Data/SubPrjModels/pyr-x/2d.tovra";
    // The items carry their catalogue data, as after the calculation wizard.
    doc->subProjects[0]->PreparaDatiBatch(false, testsupport::ProgramContext());

    struct Case {
        int flags;
        bool generated;
    };
    for (const Case& c :
         {Case{LOAD_INTO_CURRENT_GROUP, false}, Case{LOAD_INTO_CURRENT_GROUP | LOAD_GENERATE_FLUE_ASSEMBLY, true}}) {
        SCOPED_TRACE(c.flags);
        const size_t before = doc->subProjects.size();
        ASSERT_TRUE(frame->OpenModelFile(c.flags, model));
        ASSERT_EQ(doc->subProjects.size(), before + 1);
        SolarDoc* design = doc->currentSubDoc;
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->subName, L"#1524");
        if (c.generated)
            EXPECT_GE(design->items.size(), 10u) // base, pieces, tee, pipe chain, terminal, bracket
                << testsupport::TempAppFolder::read(work() / "test.log");
        else
            EXPECT_TRUE(design->items.empty());
    }
    guitest::TakeShot(frame, "design-generated-on-load");
}
