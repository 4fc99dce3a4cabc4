// A calculated and quoted flue design changed afterwards, on the program as it ships with a user's
// clicks only: the flue sample calculated (its case applied) and quoted with the boiler billed, the
// boiler deleted from the design view's menu. "Risultati del calcolo" is greyed and says the
// project changed after its last calculation instead of showing the old results; saved, closed
// and opened again it says the same; "Preventivo" asks to make the design again and quotes it
// without the boiler. A boiler dragged from the catalogue onto the pipe's free end and the design
// calculated again: the results open current, and the quote, made again from the design, bills
// the boiler and opens at the next click without a question.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/panel/model/PanelModel.h"
#include "ui/quote/QuoteDialog.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <set>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace changed_design_scenario
{

using namespace guitest;

namespace
{

// The words the Italian program shows (the language workbook's).
const wxString kResults = "Risultati del calcolo";
const wxString kChangedSinceCalculation =
    wxString::FromUTF8("Il progetto è cambiato dopo il calcolo dei suoi risultati");
const wxString kDrawingOutOfDate = wxString::FromUTF8("Il disegno non è aggiornato");
const QuoteTexts kQuote{"Preventivo", "Quale progetto", "rigenerare il preventivo"};
// The sample's boiler (its catalogue code, as the quote bills it).
const std::string kBoilerCode = "FN-AUREA24B";

// The item of group (the design object's GROUP); null when none.
// What a quote window bills: the codes of its rows and its total.
struct Billed {
    std::set<std::string> codes;
    double total = -1;
};
Billed billed(quoteui::QuoteDialog& dialog)
{
    Billed out;
    wxGrid* grid = dialog.Grid();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (QuoteRowColumns(grid, r) == 1)
            out.codes.insert(grid->GetCellValue(r, quoteui::kColCode).utf8_string());
    if (auto* total = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075))) {
        wxString text = total->GetValue();
        text.Replace(",", ".");
        text.ToCDouble(&out.total);
    }
    return out;
}

// The sample's parts at the price list's prices (each its pack): the boiler 1850; the connecting
// pipe, 1.5 m rounded up to its 1 m pack, 2 x 36.40 = 72.80; the chimney the design makes from its
// configuration, base element 124, tee 40.04, two 1 m pieces 2 x 36.40 = 72.80, adjustable piece
// 32.76, terminal 75. Without the boiler 72.80 + 124 + 40.04 + 72.80 + 32.76 + 75 = 417.40.
constexpr double kWithoutBoiler = 417.40;
constexpr double kWithBoiler = kWithoutBoiler + 1850;

class ChangedDesign : public ShippedProgram
{
  protected:
    panelui::ProjectButtonPanel* Panel() { return ShownProjectPanel(Frame()); }

    // The tab of the sub-project clicked at the foot of the document's window, as a user brings
    // the project back in front of the design its quote made; then its button panel's tab.
    void ShowProject(TovraDoc& doc, SolarDoc* sub)
    {
        DocumentWindow* window = Frame()->WindowOf(&doc);
        SubProjectPage* page = window ? window->PageOf(sub) : nullptr;
        auto* tabs = page ? dynamic_cast<wxNotebook*>(page->GetParent()) : nullptr;
        ASSERT_NE(tabs, nullptr) << "no tab of the project";
        if (!page->IsShownOnScreen()) {
            ASSERT_TRUE(ClickTab(tabs, tabs->GetPageText(static_cast<size_t>(tabs->FindPage(page)))));
            ASSERT_TRUE(Pump([&] { return page->IsShownOnScreen(); }, 5000)) << "the project's tab did not show it";
        }
        PumpFor(300);
        if (!Panel()) {
            ASSERT_TRUE(ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(page), 8, true));
        }
        ASSERT_NE(Panel(), nullptr);
    }

    // "Risultati del calcolo" clicked on results the project changed after: the sentence saying so,
    // answered with OK, and no results window.
    void ExpectResultsOutOfDate(const std::string& when)
    {
        EXPECT_TRUE(Pump([&] { return Panel()->ShowsGreyed(panelui::kButtonResults); }, 3000))
            << when << ": the results button stays lit";
        const SeenDialog said = WhenMessageBoxShows(kChangedSinceCalculation, wxID_OK, [when](const wxRect&) {
            Step("the results are out of date (" + when + ")");
        });
        ASSERT_TRUE(ClickListItem(Panel()->List(), kResults));
        EXPECT_TRUE(Pump([&] { return said->ended; }, 10000)) << when << ": nothing said the results are out of date";
    }

    // The design view of sub: the boiler clicked, then "Elimina" from its menu.
    void DeleteBoiler(SolarDoc& sub)
    {
        SolarObject* boiler = ItemOfGroup(sub, L"PYRX_BOILER");
        ASSERT_NE(boiler, nullptr);
        DesignViewEditor* editor = DesignEditorOf(&sub);
        ASSERT_NE(editor, nullptr);
        SolarGlView* view = &editor->view;
        view->ZoomAllNow(true);
        PumpFor(300);
        const std::optional<Vec3> middle = BoundsMiddle(boiler->object);
        ASSERT_TRUE(middle.has_value());
        const int shown = view->controller.maximised >= 0 ? view->controller.maximised : 0;
        const wxPoint at = WindowPointOf(view, shown, *middle);
        ClickAt(view, at);
        PumpFor(200);
        ASSERT_EQ(sub.selectedItems.empty() ? nullptr : sub.selectedItems.front(), boiler) << "the click missed the boiler";
        const size_t count = sub.items.size();
        ASSERT_TRUE(PickFromContextMenu(view, at, {"Elimina"}));
        ASSERT_TRUE(Pump([&] { return sub.items.size() == count - 1; }, 3000)) << "the boiler is still there";
        EXPECT_EQ(ItemOfGroup(sub, L"PYRX_BOILER"), nullptr);
        Step("the boiler deleted");
    }

    // "Preventivo" clicked: the question whether to make the design for the quote
    // again answered with drawingAnswer (0: no question expected), the question which design
    // answered with design (0: none expected), the quote shown; what it bills.
    Billed QuoteAfterAnswering(int drawingAnswer, int design)
    {
        Billed shown;
        const SeenDialog asked = drawingAnswer != 0 ? WhenMessageBoxShows(kDrawingOutOfDate, drawingAnswer,
                                                                          [](const wxRect&) {
                                                                              Step("the quote's design out of date");
                                                                          })
                                                    : SeenDialog();
        QuoteFromPanel(Frame(), kQuote, design, false, [&shown](quoteui::QuoteDialog& dialog) {
            shown = billed(dialog);
            Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
        });
        if (asked) {
            EXPECT_TRUE(asked->ended) << "the quote made before was shown without a question";
        }
        return shown;
    }
};

} // namespace

TEST_F(ChangedDesign, TheBoilerDeletedAfterTheQuoteLeavesResultsAndQuoteOutOfDateUntilCalculatedAgain)
{
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc* home = doc->subProjects.front().get();
    Step("the flue sample open");

    // Calculated through the wizard, the case applied: the results button lit, the results current.
    CalculateFromPanel(Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
                       [](results::ResultsDialog& dialog) {
                           EXPECT_FALSE(dialog.DesignNote()->IsShown()) << "fresh results said they were out of date";
                           Click(dialog.OkButton());
                       });
    ASSERT_NE(Panel(), nullptr);
    EXPECT_FALSE(Panel()->ShowsGreyed(panelui::kButtonResults));
    // The quote: the 3-D design made first, the boiler billed.
    Billed quote = QuoteAfterAnswering(0, wxID_NO);
    EXPECT_EQ(quote.codes.count(kBoilerCode), 1u) << "the quote does not bill the boiler";
    EXPECT_NEAR(quote.total, kWithBoiler, 0.005);
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    Step("calculated and quoted");

    // The boiler deleted: the results are no longer the design's.
    ASSERT_NO_FATAL_FAILURE(DeleteBoiler(*home));
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    ExpectResultsOutOfDate("after the deletion");

    // Saved, closed and opened again: the same, not results read as current.
    const std::filesystem::path path = Project("FlueSystemFull.tovra");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); }, 10000));
    const SeenDialog chooser = AnswerFileDialog(path.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return !Frame()->Documents().Documents().empty(); }, 30000)) << "the project did not open";
    doc = Frame()->Documents().Documents().front().get();
    home = nullptr;
    for (const auto& sub : doc->subProjects)
        if (sub->subName == L"Home")
            home = sub.get();
    ASSERT_NE(home, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    Step("opened again");
    ExpectResultsOutOfDate("opened again");

    // The quote made before is not shown as it was: asked, the design made again, the boiler gone.
    quote = QuoteAfterAnswering(wxID_YES, wxID_NO);
    EXPECT_EQ(quote.codes.count(kBoilerCode), 0u) << "the quote still bills the deleted boiler";
    EXPECT_NEAR(quote.total, kWithoutBoiler, 0.005);

    // A boiler from the catalogue onto the pipe's free end, then the calculation again.
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    SolarObject* pipe = ItemOfGroup(*home, L"PYRX_CONN_PIPE");
    ASSERT_NE(pipe, nullptr);
    Connection* freeEnd = nullptr;
    for (Connection& c : pipe->object->connections)
        if (!c.joint && !freeEnd)
            freeEnd = &c;
    ASSERT_NE(freeEnd, nullptr) << "the pipe has no free end";
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    ASSERT_NE(PlaceFromTree(Frame(), {"Generatori di calore", "Caldaie"}, *home, freeEnd, "the boiler"), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    ExpectResultsOutOfDate("a boiler placed again");
    CalculateFromPanel(Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
                       [](results::ResultsDialog& dialog) {
                           EXPECT_FALSE(dialog.DesignNote()->IsShown()) << "new results said they were out of date";
                           EXPECT_TRUE(dialog.OkButton()->IsEnabled());
                           Click(dialog.OkButton());
                       });
    EXPECT_TRUE(Pump([&] { return !Panel()->ShowsGreyed(panelui::kButtonResults); }, 3000))
        << "the results button stays greyed after the calculation";
    Step("calculated again");
    // The results open from the panel as current ones.
    CalculateFromPanel(Frame(), kResults, nullptr, [](results::ResultsDialog& dialog) {
        EXPECT_FALSE(dialog.DesignNote()->IsShown());
        Click(FindById(&dialog, wxID_CANCEL));
    });

    // The case applied changed the chimney's data: the design is made again for the quote, which
    // bills the boiler; asked again, the quote opens as it is.
    quote = QuoteAfterAnswering(wxID_YES, wxID_NO);
    EXPECT_EQ(quote.codes.count(kBoilerCode), 1u) << "the quote made again does not bill the new boiler";
    EXPECT_NEAR(quote.total, kWithBoiler, 0.005);
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    const Billed again = QuoteAfterAnswering(0, 0);
    EXPECT_EQ(again.codes, quote.codes);
    EXPECT_NEAR(again.total, kWithBoiler, 0.005);
    Step("the quote current");
}

} // namespace changed_design_scenario
