// A manufacturer's model that the COLLADA library cannot take: the boiler's line model holds a
// float_array inside the numbers of another (well-formed XML, 2 KB). A designer with unsaved work
// in one project opens a second project that uses the boiler, then drags the boiler from the
// catalogue tree into the first: each time the program names the model it could not load, draws
// the boiler as its box and goes on, and the unsaved work is still there. Before, the library dereferenced null while placing the
// inner element and the program ended within seconds, every open document's work with it.

#include "core/LanguageText.h"
#include "core/texts/ErrorsWhileLoadingDocument.h"
#include "core/texts/ModelNotLoaded.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "TestSupport.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/frame/Dialogs.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/notebook.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace guitest;
namespace fs = std::filesystem;

class DamagedModel : public ShippedProgram
{
  protected:
    // The boiler's model of the shipped catalogue replaced by the damaged one (its hull cache too,
    // so nothing of the good model is left to show).
    void DamageTheBoilersModel()
    {
        const fs::path model = Folder() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
        ASSERT_TRUE(fs::exists(model));
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "tests/fuzz/crashes/collada/float_array_inside_a_float_array.dae",
                      model, fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove(fs::path(model).replace_extension(".hull"), ec);
    }
    // The boiler's line model with the first segment of its outline written as outline (the
    // float_array's first six numbers, millimetres), its hull cache removed.
    void RewriteTheBoilersOutline(const std::string& outline)
    {
        const fs::path model = Folder() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
        std::string text = testsupport::TempAppFolder::read(model);
        const std::string shipped = "count=\"24\">-210 0 0 210 ";
        ASSERT_NE(text.find(shipped), std::string::npos) << "the boiler's outline is not where the test looks";
        text.replace(text.find(shipped), shipped.size(), "count=\"24\">" + outline + " ");
        std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
        std::error_code ec;
        fs::remove(fs::path(model).replace_extension(".hull"), ec);
    }
    // Opens the flue sample from the start dialog, its boiler's model refused with the message that
    // names it, and finds the design drawn: the boiler as its box, the view's scene the flue
    // system's few metres (not the model's width), the project's items all there.
    void OpenTheSampleAndSeeTheBoilerDrawnAsItsBox(const std::string& refusedStep)
    {
        // Said before the program has read its language texts: the sentence as the Italian program
        // shows it.
        const wxString saying = wxString::FromUTF8("Modello non caricato: Fumaria Nord/Dae/aurea.dae");
        const SeenDialog refused =
            WhenMessageBoxShows(saying, wxID_OK, [refusedStep](const wxRect&) { Step(refusedStep); });
        WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, WelcomeDialog::kOpenButton)); });
        AnswerFileDialog(Project("FlueSystemFull.tovra").string());
        StartProgram();
        ASSERT_FALSE(Frame()->Documents().Documents().empty()) << "the sample did not open";
        EXPECT_TRUE(refused->shown) << "the model was taken without a word";
        SolarDoc* sub = Frame()->Documents().Documents().front()->subProjects.front().get();
        DesignViewEditor* editor = DesignEditorOf(sub);
        ASSERT_NE(editor, nullptr);
        SolarGlView& view = editor->view;
        ASSERT_TRUE(Pump([&] { return view.IsShownOnScreen() && view.GetClientSize().x > 100; }));
        PumpFor(500);

        SolarObject* boiler = nullptr;
        for (SolarObject* item : sub->items)
            if (item && item->object && item->object->vars.GetText(L"SOLAR_M3D") == L"Fumaria Nord/Dae/aurea.dae")
                boiler = item;
        ASSERT_NE(boiler, nullptr) << "the sample has no item of the boiler's model";
        EXPECT_TRUE(IsBoundingBoxModel(boiler->object->model)) << "the boiler is not drawn as its box";
        Vec3 mn, mx;
        view.SceneBounds(mn, mx);
        for (double extent : {mx.x - mn.x, mx.y - mn.y, mx.z - mn.z})
            EXPECT_LT(extent, 100.0) << "the view is zoomed to a scene " << extent << " m wide";
        EXPECT_GT(sub->items.size(), 3u);
        Step("the flue sample drawn, the boiler as its box");
    }
};

TEST_F(DamagedModel, OpeningAndDroppingAnItemWhoseModelTheLibraryCannotTakeKeepsTheWork)
{
    DamageTheBoilersModel();
    // Unsaved work: a new flue project, never saved, with a connecting pipe dragged into it.
    TovraDoc* first = NewFromStartDialog("Camini", "Impianto fumario");
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->subProjects.empty());
    SolarDoc* sub = first->subProjects.front().get();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame())));
    SolarObject* pipe = PlaceFromTree(Frame(), {"Canali da fumo", "Canali da fumo"}, *sub, nullptr, "a connecting pipe");
    ASSERT_NE(pipe, nullptr);
    ASSERT_TRUE(first->IsModified());
    const size_t itemsBefore = sub->items.size();
    Step("unsaved work: a new project with a pipe");

    // File > Open of the flue sample, whose boiler uses the damaged model.
    // The model is named as the catalogue names it, in the program's language.
    const wxString saying = GetLanguageString(txt::ModelNotLoaded) + L"Fumaria Nord/Dae/aurea.dae";
    const SeenDialog refusedOnOpen = WhenMessageBoxShows(saying, wxID_OK, [](const wxRect&) {
        Step("the model is refused while the project opens");
    });
    const SeenDialog chooser = AnswerFileDialog(Project("FlueSystemFull.tovra").string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().size() == 2; }, 20000))
        << "the second project did not open";
    PumpFor(500);
    EXPECT_TRUE(chooser->shown);
    EXPECT_TRUE(refusedOnOpen->shown) << "no message said the boiler's model cannot be loaded";
    EXPECT_TRUE(refusedOnOpen->message.StartsWith(GetLanguageString(txt::ErrorsWhileLoadingDocument)))
        << refusedOnOpen->message;
    Step("both projects open");

    // The first project again: its tab, its unsaved pipe.
    wxWindow* firstWindow = Frame()->WindowOf(first);
    ASSERT_NE(firstWindow, nullptr);
    auto* tabs = dynamic_cast<wxNotebook*>(firstWindow->GetParent());
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(ClickTab(tabs, tabs->GetPageText(static_cast<size_t>(tabs->FindPage(firstWindow)))));
    PumpFor(300);
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(sub->items.size(), itemsBefore);

    // The boiler dragged from the catalogue tree into it: the same model, refused again.
    const SeenDialog refusedOnDrop = WhenMessageBoxShows(saying, wxID_OK, [](const wxRect&) {
        Step("the model is refused at the drop");
    });
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame())));
    SolarObject* boiler = PlaceFromTree(Frame(), {"Generatori di calore", "Caldaie"}, *sub, nullptr, "the boiler");
    Pump([&] { return refusedOnDrop->ended; }, 5000);
    ASSERT_NE(boiler, nullptr);
    EXPECT_TRUE(IsBoundingBoxModel(boiler->object->model)) << "the boiler is not drawn as its box";
    EXPECT_TRUE(refusedOnDrop->shown) << "the drop loaded the damaged model without a word";
    PumpFor(300);
    Step("after the drop");

    // Both documents are still open, the first with its unsaved work.
    ASSERT_EQ(Frame()->Documents().Documents().size(), 2u);
    EXPECT_TRUE(first->IsModified());
    EXPECT_NE(std::find(sub->items.begin(), sub->items.end(), pipe), sub->items.end());
}

// The boiler's line model reaches beyond single precision: its outline runs to 1e308 mm (a DXF
// line the converter wrote without a word). The whole 3-D view went blank without a message, the
// view zoomed to a scene 1e305 m wide. Now the model is refused as a damaged one is: the user
// opening the flue sample is told which model could not be loaded, the boiler is drawn as its box
// and the project's items are drawn as before.
TEST_F(DamagedModel, AModelBeyondSinglePrecisionIsRefusedAndTheProjectIsDrawn)
{
    RewriteTheBoilersOutline("-210 0 0 1e308"); // millimetres
    OpenTheSampleAndSeeTheBoilerDrawnAsItsBox("the model beyond single precision is refused");
}

// The boiler's outline runs from x = -3.3e38 m to 3.3e38 m: each end within single precision, the
// two further apart than it holds. The whole 3-D view went blank without a message. Now the model
// is refused as one beyond single precision is: the user opening the flue sample is told which
// model could not be loaded, the boiler is drawn as its box and the project's items as before.
TEST_F(DamagedModel, AModelWiderThanADesignIsRefusedAndTheProjectIsDrawn)
{
    RewriteTheBoilersOutline("-3.3e41 0 0 3.3e41"); // millimetres
    OpenTheSampleAndSeeTheBoilerDrawnAsItsBox("the model 6.6e38 m wide is refused");
}
