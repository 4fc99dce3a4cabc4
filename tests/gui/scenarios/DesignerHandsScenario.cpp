// A designer's hands in a flue day on the program as it ships, with a user's clicks and keys only:
// a middle chimney module hung on the connecting pipe by its side inlet from the placement list,
// an item placed by mistake deleted with the Delete key, the project saved, the general data paged
// through without a change (the document stays unmodified), a pick in a list confirmed with Return
// (the general data and the calculation wizard stay open), Save As proposing the file's own name;
// in the quote window 12 typed digit by digit, at a person's pace, into the first quantity after
// opening a group; the report of a project never saved written without asking for a save; and a
// new flue project's refused calculation leaving its results button grey.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/registers/ProjectWizard.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace designer_hands_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The first free point of the item of group (its point index when index >= 0); null when none.
Connection* freePointOf(SolarDoc& sub, const std::wstring& group, int index = -1)
{
    for (SolarObject* item : sub.items) {
        if (!item->object || item->object->vars.Get(L"GROUP", L"") != group)
            continue;
        int k = 0;
        for (Connection& c : item->object->connections) {
            if (!c.joint && (index < 0 || k == index))
                return &c;
            ++k;
        }
    }
    return nullptr;
}

// The window point (from the top) of a world point in the viewport the view shows alone (the
// front one when it shows all four).
wxPoint pixelOf(SolarGlView* view, const Vec3& world)
{
    const int shown = view->controller.maximised >= 0 ? view->controller.maximised : 0;
    const Vec3 w = ProjectToViewport(view->controller.viewports[shown], world);
    return wxPoint(static_cast<int>(std::lround(w.x)), view->controller.height - 1 - static_cast<int>(std::lround(w.y)));
}

double number(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    return std::atof(t.utf8_string().c_str());
}

// The frame's toolbar "Camera".
constexpr int kCameraToolbar = 59399;

} // namespace

class DesignerHands : public ShippedProgram
{
  protected:
    // Opens the project panel's "Dati generali" and runs steps inside the project wizard.
    void GeneralData(const std::function<void(registersui::ProjectWizard&)>& steps)
    {
        panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
        ASSERT_NE(panel, nullptr);
        const SeenDialog general = WhenDialogShows<registersui::ProjectWizard>(
            [&steps](registersui::ProjectWizard& wizard) {
                PumpFor(300);
                steps(wizard);
            });
        ASSERT_TRUE(ClickListItem(panel->List(), "Dati generali"));
        ASSERT_TRUE(Pump([&] { return general->ended; }, 20000)) << "the general data stay open";
    }
    // In the project wizard: Next until the page of kind page shows.
    static void NextTo(registersui::ProjectWizard& wizard, int page)
    {
        for (int p = 1; p <= page; ++p) {
            ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
            ASSERT_TRUE(Pump([&] { return wizard.GetCurrentPage() == wizard.Page(p); }, 3000)) << "page " << p + 1;
            PumpFor(200);
        }
    }
    // Opens a named choice cell's list, clicks entry in it and leaves the list, as ChooseInFormCell
    // does, then presses Return as a user confirming the pick does.
    static void PickThenReturn(GridFormWindow* form, const std::wstring& id, const wxString& entry)
    {
        ASSERT_TRUE(ChooseInFormCell(form, id, entry));
        PumpFor(200);
        Step("picked " + entry.utf8_string());
        Key(WXK_RETURN);
        PumpFor(500);
        Step("Return after the pick");
    }
};

TEST_F(DesignerHands, ANewFlueIsPlacedByHandSavedAndPagedThroughWithoutAChange)
{
    TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
    ASSERT_NE(doc, nullptr);
    MainFrame* frame = Frame();
    SolarDoc& sub = *doc->subProjects.front();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(frame), 8));
    Step("the catalogue tree");
    ASSERT_NE(PlaceFromTree(frame, {"Generatori di calore", "Caldaie"}, sub, nullptr, "the boiler"), nullptr);
    ASSERT_NE(PlaceFromTree(frame, {"Canali da fumo", "Canali da fumo"}, sub, freePointOf(sub, L"PYRX_BOILER"),
                            "the connecting pipe"),
              nullptr);

    // A middle chimney module (not a top one) dropped on the pipe's end, its row "di lato" chosen
    // in the placement list: it hangs on the pipe by its side inlet (point 3) and stands upright,
    // as a top module does. The catalogue's module: the inlet 0.5 m above its foot and 80.5 mm off
    // its axis, pointing in (-X); so its foot stands 0.5 m below the pipe's end and 80.5 mm to the
    // end's -X side.
    Connection* end = freePointOf(sub, L"PYRX_CONN_PIPE", 1);
    ASSERT_NE(end, nullptr);
    const Vec3 endAt = FramePosition(end->world);
    SolarObject* module = PlaceFromTree(frame, {"Camini", "Moduli di camino"}, sub, end, "the middle module", 3);
    ASSERT_NE(module, nullptr);
    Object& m = *module->object;
    EXPECT_EQ(m.vars.Get(L"SOLAR_TYPE", L""), L"PYRX_CHIM_SEGM") << "a middle module";
    ASSERT_EQ(m.connections.size(), 3u);
    EXPECT_EQ(m.connections[2].GetPartner(), end) << "not hung on the pipe by its side inlet";
    EXPECT_EQ(m.connections[0].GetPartner(), nullptr) << "its foot is free";
    EXPECT_NEAR(m.world.m[1][1], 1.0, 1e-6) << "the module is turned";
    EXPECT_LT(Length(FramePosition(m.world) - (endAt - Vec3(0.0805, 0.5, 0))), 1e-3);
    EXPECT_LT(Length(FramePosition(m.connections[2].world) - endAt), 1e-4) << "the inlet is away from the pipe's end";

    // The base under the module's foot, then deleted again with the Delete key after a click on it,
    // as the menu's "Elimina" deletes it: the item is gone and the foot free again.
    SolarObject* base = PlaceFromTree(frame, {"Basi", "Basi di camino"}, sub, freePointOf(sub, L"PYRX_CHIMNEY", 0),
                                      "the base");
    ASSERT_NE(base, nullptr);
    const size_t placed = sub.items.size();
    ASSERT_TRUE(ClickTool(frame->Toolbar(kCameraToolbar), MainFrame::WxId(cmd::ZoomExtents)));
    PumpFor(300);
    SolarGlView* view = &DesignEditorOf(&sub)->view;
    Vec3 low(9999, 9999, 9999), high(-9999, -9999, -9999);
    Object::GrowBounds(base->object, low, high);
    ClickAt(view, pixelOf(view, (low + high) * 0.5));
    ASSERT_TRUE(Pump([&] { return !sub.selectedItems.empty() && sub.selectedItems.front() == base; }, 2000))
        << "the click missed the base";
    Step("the base selected");
    Key(WXK_DELETE);
    ASSERT_TRUE(Pump([&] { return sub.items.size() == placed - 1; }, 3000)) << "the Delete key deleted nothing";
    EXPECT_EQ(ItemOfGroup(sub, L"PYRX_BASE"), nullptr);
    EXPECT_EQ(m.connections[0].GetPartner(), nullptr) << "the foot still holds a joint";
    EXPECT_TRUE(sub.selectedItems.empty());
    view->Refresh(false);
    PumpFor(200);
    Step("the base deleted with the Delete key");

    // Saved under a name of the user's.
    const fs::path saved = Project("CaminoFerri.tovra");
    const SeenDialog where = AnswerFileDialog(saved.string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return fs::exists(saved) && !doc->IsModified(); }, 20000)) << "File > Save wrote nothing";
    Step("saved");

    // The general data paged through to their end without a change: nothing is modified, no " *"
    // on the tab, no question on closing.
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(frame), 8, true));
    GeneralData([](registersui::ProjectWizard& wizard) {
        NextTo(wizard, 2);
        Step("the general data's last page");
        ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
    });
    EXPECT_FALSE(doc->IsModified()) << "paging through the general data modified the document";

    // On the building's page a province picked from its list and confirmed with Return: the
    // wizard stays on its page (Return no longer presses "Fine"); Annulla leaves it, and the
    // document as it was.
    GeneralData([this](registersui::ProjectWizard& wizard) {
        NextTo(wizard, 2);
        GridFormWindow* form = wizard.Page(2)->Form();
        PickThenReturn(form, L"provEdificio", "MI");
        EXPECT_TRUE(wizard.IsShown()) << "Return after the pick ended the general data";
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.Page(2));
        ASSERT_TRUE(Click(FindById(&wizard, wxID_CANCEL)));
    });
    EXPECT_FALSE(doc->IsModified());

    // The calculation wizard: on the building's page a town picked and confirmed with Return; the
    // wizard stays on that page; Annulla leaves it.
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(frame);
    ASSERT_NE(panel, nullptr);
    bool picked = false;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&picked](WizardDialog& dialog) {
        NextToTheLastPage(dialog, [&picked](WizardDialog& w) {
            GridFormWindow* form = w.CurrentGrid();
            if (FormCell(form, L"town").GetRow() < 0 || FormCell(form, L"SEA_LEVEL").GetRow() < 0)
                return true;
            const int page = w.CurrentIndex();
            PickThenReturn(form, L"country", "MI");
            PickThenReturn(form, L"town", "Milano");
            picked = true;
            EXPECT_TRUE(w.IsShown()) << "Return after the pick ended the calculation wizard";
            EXPECT_EQ(w.CurrentIndex(), page) << "Return after the pick left the page";
            return false;
        });
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 30000)) << "the calculation wizard stays open";
    EXPECT_TRUE(picked) << "no building page with a town";

    // Save As proposes the file's own name in its own folder (a new name is typed over it).
    const fs::path copy = Project("CaminoFerri-bis.tovra");
    const SeenDialog saveAs = AnswerFileDialog(copy.string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSaveAs)));
    ASSERT_TRUE(Pump([&] { return fs::exists(copy); }, 20000)) << "Save As wrote nothing";
    EXPECT_EQ(saveAs->name, "CaminoFerri.tovra");
    EXPECT_TRUE(fs::equivalent(fs::path(saveAs->folder.utf8_string()), saved.parent_path())) << saveAs->folder.utf8_string();
    EXPECT_EQ(fs::path(WideToUtf8(doc->filePath)), copy);
    Step("saved as another file");
}

// 12 typed into the first quantity of the first group just opened, one digit after the other at a
// person's pace: the window keeps 12 (the first digit opened the cell's editor, and nothing may
// take the keyboard from it before the second comes), in Italian and in English.
struct QuoteLanguage {
    const char* name;
    const char* language; // Data/config.xml's "language"
    const char *calculation, *quote;
};

void PrintTo(const QuoteLanguage& language, std::ostream* os)
{
    *os << language.name;
}

class QuoteTyping : public DesignerHands, public ::testing::WithParamInterface<QuoteLanguage>
{
};

TEST_P(QuoteTyping, TwelveTypedIntoTheFirstQuantityAfterOpeningAGroupIsTwelve)
{
    const QuoteLanguage& lang = GetParam();
    const fs::path config = Folder() / "Data/config.xml";
    std::string text = ReadFileText(config);
    ASSERT_NE(text.find("<language>ita</language>"), std::string::npos);
    text = std::regex_replace(text, std::regex("<language>ita</language>"),
                              std::string("<language>") + lang.language + "</language>");
    std::ofstream(config) << text;
    ASSERT_NE(OpenFromStartDialog("EquationPlant.tovra"), nullptr);
    CalculateFromPanel(Frame(), lang.calculation, [](WizardDialog& dialog) { NextToFinish(dialog); },
                       [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
    QuoteFromPanel(Frame(), {lang.quote, "", ""}, 0, false, [](quoteui::QuoteDialog& dialog) {
        wxGrid* grid = dialog.Grid();
        int item = -1;
        for (int r = 1; r < grid->GetNumberRows() && item < 0; ++r)
            if (QuoteRowColumns(grid, r) == 1 && QuoteRowColumns(grid, r - 1) > 1)
                item = r;
        ASSERT_GT(item, 0) << "no group with a row";
        ASSERT_FALSE(grid->IsRowShown(item)) << "the groups open closed";
        ASSERT_TRUE(ClickGridCell(grid, item - 1, quoteui::kColDesc));
        ASSERT_TRUE(Pump([&] { return grid->IsRowShown(item); }, 3000)) << "the group did not open";
        PumpFor(200);
        Step("the first group opened");
        const double price = number(grid->GetCellValue(item, quoteui::kColPrice));
        ASSERT_TRUE(ClickGridCell(grid, item, quoteui::kColQty));
        PumpFor(200);
        Type("1");
        PumpFor(300);
        Type("2");
        PumpFor(300);
        Step("12 typed");
        Key(WXK_RETURN);
        ASSERT_TRUE(Pump([&] { return !grid->IsCellEditControlShown(); }, 3000));
        PumpFor(300);
        Step("12 confirmed");
        EXPECT_EQ(grid->GetCellValue(item, quoteui::kColQty), "12");
        Vars* row = dialog.Model().FindRowVars(item + 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Get(L"QTY", L""), L"12");
        EXPECT_NEAR(number(grid->GetCellValue(item, quoteui::kColListAmount)), 12 * price, 0.005);
        Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
    });
}

const QuoteLanguage kQuoteLanguages[] = {
    {"Italian", "ita", "Calcolo", "Preventivo"},
    {"English", "eng", "Calculation", "Quote"},
};

INSTANTIATE_TEST_SUITE_P(Languages, QuoteTyping, ::testing::ValuesIn(kQuoteLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

// A new air duct from the shipped model, never saved, calculated, and its report written from
// the results window's button: written to the user's documents folder, named after the project,
// with no question to save first.
TEST_F(DesignerHands, AProjectNeverSavedWritesItsReportWithoutASave)
{
    const fs::path documents = Folder() / "Documenti";
    fs::create_directories(documents);
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string kept = before ? before : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    struct Restore {
        const char* before;
        std::string kept;
        ~Restore()
        {
            if (before)
                ::setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
            else
                ::unsetenv("XDG_DOCUMENTS_DIR");
        }
    } restore{before, kept};

    TovraDoc* doc = NewFromStartDialog("Diffusione aria", "Canale microforato");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->filePath.empty());
    SolarDoc& sub = *doc->subProjects.front();
    // The room and its units are in the model: the duct is the designer's.
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    ASSERT_NE(PlaceFromTree(Frame(), {"Canali microforati", "Canali microforati"}, sub, nullptr, "the duct"), nullptr);
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true));
    Step("the new air duct, never saved");
    std::wstring opened;
    CalculateFromPanel(Frame(), "Calcolo", {},
                       [&opened](results::ResultsDialog& dialog) {
                           CGridWnd& summary = dialog.Summary()->Form();
                           const GridCell* report = nullptr;
                           for (const auto& cell : summary.cells)
                               if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                                   report = cell.get();
                           ASSERT_NE(report, nullptr) << "no report button";
                           dialog.openDocument = [&opened](const std::wstring& path) { opened = path; };
                           ASSERT_TRUE(ClickGridCell(dialog.Summary(), report->top, report->left));
                           ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
                           Step("the report written");
                           Click(FindById(&dialog, wxID_CANCEL));
                       });
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(fs::path(WideToUtf8(opened)).parent_path(), documents);
    EXPECT_TRUE(fs::exists(fs::path(WideToUtf8(opened))));
    EXPECT_TRUE(doc->filePath.empty()) << "the project was saved on the way";
}

// A new flue project from the shipped model holds only its building and fuel: its calculation,
// gone through to Finish, is refused, and the results button stays grey (its click says there are
// no results) instead of offering results that do not exist.
TEST_F(DesignerHands, ARefusedCalculationOfANewFlueLeavesTheResultsButtonGrey)
{
    TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
    ASSERT_NE(doc, nullptr);
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ShowsGreyed(panelui::kButtonResults));
    const SeenDialog refused = WhenMessageBoxShows("", wxID_OK, [](const wxRect&) { Step("the refusal"); });
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) { NextToFinish(dialog); });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended && refused->ended; }, 60000)) << "no refusal of the calculation";
    PumpFor(300);
    Step("after the refusal");
    EXPECT_TRUE(doc->subProjects.front()->resultMaps.empty());
    EXPECT_TRUE(panel->ShowsGreyed(panelui::kButtonResults)) << "the results button offers results that are not there";
}

} // namespace designer_hands_scenario
