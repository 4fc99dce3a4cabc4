// One design, one answer after the user's edits, on the program as it ships with a user's clicks
// and keys only:
// - the flue sample's boiler priced by hand in the quote window ("Modifica riga"), then swapped for
//   an AUREA 35 B on its own page: the quote made again bills one boiler, the new one at its list
//   price, to the cent, and says the hand price went with the old boiler; "Annulla" on the question
//   whether to make it again shows no quote and leaves it out of date; the new boiler priced by hand
//   keeps its price when the design is made again for the quote; deleted, it is billed no more;
// - the project opened a second time (from the menu, from a second start of the program) is one
//   tab, brought to the front; a Save after an unattended calculation of the same file asks, and
//   each answer does what it says: nothing saved, the file read again, or saved over.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "TestSupport.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/panel/model/PanelModel.h"
#include "ui/quote/QuoteDialog.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace edited_design_quote_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The words the Italian program shows (the language workbook's).
const QuoteTexts kQuote{"Preventivo", "Quale progetto", "rigenerare il preventivo"};
const wxString kDrawingOutOfDate = wxString::FromUTF8("Il disegno non è aggiornato");
const wxString kMakeQuoteAgain = "rigenerare il preventivo";
const wxString kChangedOnDisk = "cambiato da un altro programma";

// The flue sample's parts but its boiler at the price list's prices (each its pack): the
// connecting pipe, 1.5 m in 1 m packs, 2 x 36.40 = 72.80; the chimney its design makes, base
// element 124, tee 40.04, two 1 m pieces 2 x 36.40 = 72.80, adjustable piece 32.76, terminal 75:
// 72.80 + 124 + 40.04 + 72.80 + 32.76 + 75 = 417.40. The boilers: AUREA 24 B 1850, AUREA 35 B 2300.
constexpr double kChimney = 417.40;

// What a quote window bills: each item row's code with its quantity and price, and the total.
struct Billed {
    std::map<std::string, std::pair<double, double>> rows; // code -> (quantity, price)
    double total = -1;
    std::string edits; // what the window says of the user's edits
};
double number(wxString text)
{
    text.Replace(",", ".");
    double value = -1;
    text.ToCDouble(&value);
    return value;
}
Billed billed(quoteui::QuoteDialog& dialog)
{
    Billed out;
    wxGrid* grid = dialog.Grid();
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        if (QuoteRowColumns(grid, r) == 1) {
            auto& row = out.rows[grid->GetCellValue(r, quoteui::kColCode).utf8_string()];
            row.first += number(grid->GetCellValue(r, quoteui::kColQty));
            row.second = number(grid->GetCellValue(r, quoteui::kColPrice));
        }
    if (auto* total = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075)))
        out.total = number(total->GetValue());
    if (dialog.EditsText()->IsShown())
        out.edits = dialog.EditsText()->GetLabel().utf8_string();
    return out;
}

// The grid row (0-based) of the item row whose code is code, its group opened first with a click
// on the group's row; -1 when the quote has none.
int openRowOf(quoteui::QuoteDialog& dialog, const wxString& code)
{
    wxGrid* grid = dialog.Grid();
    int group = -1;
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        if (QuoteRowColumns(grid, r) > 1)
            group = r;
        else if (grid->GetCellValue(r, quoteui::kColCode) == code) {
            if (!grid->IsRowShown(r) && group >= 0) {
                ClickGridCell(grid, group, quoteui::kColDesc);
                Pump([&] { return grid->IsRowShown(r); }, 3000);
                PumpFor(200);
            }
            return grid->IsRowShown(r) ? r : -1;
        }
    }
    return -1;
}

// In the quote window: the row of code opened with "Modifica riga" and given price, typed as an
// Italian user types it.
void priceByHand(quoteui::QuoteDialog& dialog, const wxString& code, const wxString& price)
{
    wxGrid* grid = dialog.Grid();
    const int row = openRowOf(dialog, code);
    ASSERT_GE(row, 0) << "no row " << code;
    ASSERT_TRUE(ClickGridCell(grid, row, quoteui::kColDesc));
    PumpFor(200);
    ASSERT_TRUE(Click(dialog.FindWindow(quoteui::ID_QUOTE_MODIFY)));
    PumpFor(300);
    Step("the row opened for modification");
    ASSERT_TRUE(EditGridCell(grid, row, quoteui::kColPrice, price));
    ASSERT_TRUE(Pump([&] { return !grid->IsCellEditControlShown(); }, 3000));
    PumpFor(300);
    Step("priced by hand");
}

} // namespace

class EditedDesignQuote : public ShippedProgram
{
  protected:
    panelui::ProjectButtonPanel* Panel() { return ShownProjectPanel(Frame()); }

    // The project's tab at the foot of the document's window clicked, then its button panel's tab.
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

    // "Preventivo" clicked: the question whether to make the quote's design again answered with
    // drawing (0: none expected; wxID_YES is followed by the question which design, answered with
    // the 3-D design), then the question whether to make the quote again answered with again (0:
    // none expected); the quote window's bill, the window closed with OK (and steps run in it
    // before). Without a window (again Cancel) the bill is empty.
    Billed Quote(int drawing, int again, const std::function<void(quoteui::QuoteDialog&)>& steps = {})
    {
        Billed shown;
        const SeenDialog drawingAsked =
            drawing != 0 ? WhenMessageBoxShows(kDrawingOutOfDate, drawing,
                                               [](const wxRect&) { Step("the quote's design is out of date"); })
                         : SeenDialog();
        const SeenDialog which = drawing == wxID_YES ? AnswerMessageBox(kQuote.whichDesign, wxID_NO) : SeenDialog();
        const SeenDialog againAsked =
            again != 0 ? WhenMessageBoxShows(kMakeQuoteAgain, again,
                                             [](const wxRect&) { Step("make the quote again?"); })
                       : SeenDialog();
        const SeenDialog window =
            again == wxID_CANCEL ? SeenDialog() : WhenDialogShows<quoteui::QuoteDialog>([&](quoteui::QuoteDialog& dialog) {
                PumpFor(300);
                Step("the quote");
                if (steps)
                    steps(dialog);
                shown = billed(dialog);
                Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
            });
        EXPECT_TRUE(ClickListItem(Panel()->List(), kQuote.entry));
        if (window) {
            EXPECT_TRUE(Pump([&] { return window->ended; }, 60000)) << "no quote window";
        } else {
            EXPECT_TRUE(Pump([&] { return againAsked->ended; }, 30000)) << "no question whether to make the quote again";
            PumpFor(500);
        }
        for (const SeenDialog& asked : {drawingAsked, which, againAsked})
            if (asked) {
                EXPECT_TRUE(asked->ended) << "a question did not come: " << asked->message;
            }
        return shown;
    }

    // The boiler double-clicked in the design view: its page, the model picked in its list, Fine.
    void SwapBoiler(SolarDoc& sub, const wxString& model)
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
        const SeenDialog page = WhenDialogShows<WizardDialog>([&](WizardDialog& wizard) {
            PumpFor(300);
            GridFormWindow* form = wizard.CurrentGrid();
            ASSERT_NE(form, nullptr);
            Step("the boiler's page");
            ASSERT_TRUE(ChooseInFormCell(form, L"NAME", model));
            PumpFor(300);
            Step("the model picked");
            while (wizard.NextButton()->IsShown() && wizard.NextButton()->IsEnabled()) {
                const int index = wizard.CurrentIndex();
                ASSERT_TRUE(Click(wizard.NextButton()));
                ASSERT_TRUE(Pump([&] { return wizard.CurrentIndex() != index; }, 3000));
            }
            ASSERT_TRUE(Click(wizard.FinishButton()));
        });
        ClickAt(view, at);
        PumpFor(200);
        DoubleClickAt(view, at);
        ASSERT_TRUE(Pump([&] { return page->ended; }, 20000)) << "the boiler's page did not open or end";
        EXPECT_EQ(boiler->varsDbObj.Get(L"NAME", L""), model.ToStdWstring());
        Step("the boiler swapped");
    }
};

TEST_F(EditedDesignQuote, AHandPricedBoilerSwappedForAnotherModelIsBilledOnceToTheCent)
{
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc* home = doc->subProjects.front().get();
    Step("the flue sample open");

    // Calculated, the case applied, quoted with the 3-D design: the boiler billed at 1850, its
    // price set to 1.850,50 by hand: 1850.50 + 417.40.
    CalculateFromPanel(Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
                       [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
    ASSERT_NE(Panel(), nullptr);
    Billed quote;
    QuoteFromPanel(Frame(), kQuote, wxID_NO, false, [&quote](quoteui::QuoteDialog& dialog) {
        ASSERT_NO_FATAL_FAILURE(priceByHand(dialog, "FN-AUREA24B", "1850,50"));
        quote = billed(dialog);
        Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
    });
    EXPECT_EQ(quote.rows["FN-AUREA24B"], std::make_pair(1.0, 1850.50));
    EXPECT_NEAR(quote.total, 1850.50 + kChimney, 0.005);
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));

    // The boiler swapped for an AUREA 35 B on its page.
    ASSERT_NO_FATAL_FAILURE(SwapBoiler(*home, "AUREA 35 B"));
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));

    // The quote: the design kept as it is, then Annulla on making the quote again: no quote shown,
    // and the quote stays out of date.
    quote = Quote(wxID_NO, wxID_CANCEL);
    // (A quote window shown now would be a dialog nobody expects, which fails the test.)
    EXPECT_EQ(home->quoteOutdated, 1) << "Annulla took the quote as current";

    // Asked again and made again: one boiler, the new one at its list price: 2300 + 417.40 =
    // 2717.40 (with the old hand-priced one as well it would be 4567.90); the window says the hand
    // price went with the old boiler.
    quote = Quote(wxID_NO, wxID_YES);
    EXPECT_EQ(quote.rows.count("FN-AUREA24B"), 0u) << "the boiler that left the design is billed";
    EXPECT_EQ(quote.rows["FN-AUREA35B"], std::make_pair(1.0, 2300.0));
    EXPECT_NEAR(quote.total, 2300 + kChimney, 0.005);
    EXPECT_NE(quote.edits.find("AUREA 24 B"), std::string::npos) << quote.edits;
    EXPECT_NE(quote.edits.find("non è più nel progetto"), std::string::npos) << quote.edits;

    // The new boiler priced by hand, 2.250,00; the design made again for the quote keeps the
    // price on the boiler it still holds, and says so: 2250 + 417.40.
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    quote = Quote(wxID_NO, 0, [](quoteui::QuoteDialog& dialog) { priceByHand(dialog, "FN-AUREA35B", "2250"); });
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    quote = Quote(wxID_YES, 0);
    EXPECT_EQ(quote.rows["FN-AUREA35B"], std::make_pair(1.0, 2250.0));
    EXPECT_NEAR(quote.total, 2250 + kChimney, 0.005);
    EXPECT_NE(quote.edits.find("riportate"), std::string::npos) << quote.edits;

    // The hand-priced boiler deleted: the design made again bills the chimney only, 417.40.
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    {
        SolarObject* boiler = ItemOfGroup(*home, L"PYRX_BOILER");
        ASSERT_NE(boiler, nullptr);
        SolarGlView* view = &DesignEditorOf(home)->view;
        view->ZoomAllNow(true);
        PumpFor(300);
        const int shown = view->controller.maximised >= 0 ? view->controller.maximised : 0;
        const wxPoint at = WindowPointOf(view, shown, *BoundsMiddle(boiler->object));
        ClickAt(view, at);
        PumpFor(200);
        const size_t count = home->items.size();
        ASSERT_TRUE(PickFromContextMenu(view, at, {"Elimina"}));
        ASSERT_TRUE(Pump([&] { return home->items.size() == count - 1; }, 3000)) << "the boiler is still there";
        Step("the boiler deleted");
    }
    ASSERT_NO_FATAL_FAILURE(ShowProject(*doc, home));
    quote = Quote(wxID_YES, 0);
    EXPECT_EQ(quote.rows.count("FN-AUREA35B"), 0u) << "the deleted boiler is billed";
    EXPECT_NEAR(quote.total, kChimney, 0.005);
    EXPECT_NE(quote.edits.find("AUREA 35 B"), std::string::npos) << quote.edits;
}

TEST_F(EditedDesignQuote, AProjectOpenedTwiceIsOneTabAndASaveAfterAnUnattendedRunAsks)
{
    TovraDoc* flue = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(flue, nullptr);
    const fs::path project = Project("FlueSystemFull.tovra");
    MainFrame* frame = Frame();
    const auto documents = [frame] { return frame->Documents().Documents().size(); };
    const auto front = [frame]() -> TovraDoc* {
        auto* book = dynamic_cast<wxNotebook*>(frame->WindowOf(CurrentDoc()) ? frame->WindowOf(CurrentDoc())->GetParent()
                                                                             : nullptr);
        const int page = book ? book->GetSelection() : -1;
        return page >= 0 ? static_cast<DocumentWindow*>(book->GetPage(static_cast<size_t>(page)))->Document() : nullptr;
    };
    Step("the flue sample open");

    // Another project opened, then the flue sample again from File > Open: its tab comes to the
    // front, no second one opens.
    SeenDialog chooser = AnswerFileDialog(Project("SolarPlant.tovra").string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return documents() == 2; }, 30000)) << "the solar sample did not open";
    TovraDoc* solar = CurrentDoc();
    ASSERT_NE(solar, flue);
    EXPECT_EQ(front(), solar);
    chooser = AnswerFileDialog(project.string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return front() == flue; }, 10000)) << "the flue sample's tab did not come to the front";
    PumpFor(500);
    EXPECT_EQ(documents(), 2u) << "the flue sample opened twice";
    EXPECT_EQ(CurrentDoc(), flue);
    Step("opened again from the menu: its tab in front");

    // The solar sample's tab clicked, then the flue sample double-clicked in the file manager, which
    // starts the program again with it: the running program brings its tab to the front.
    auto* book = dynamic_cast<wxNotebook*>(frame->WindowOf(solar)->GetParent());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(ClickTab(book, book->GetPageText(static_cast<size_t>(book->FindPage(frame->WindowOf(solar))))));
    ASSERT_TRUE(Pump([&] { return front() == solar; }, 5000));
    testsupport::CopyProgram(TOVRA3D_WINDOWS_EXE, Folder());
    const std::string program = (Folder() / fs::path(TOVRA3D_WINDOWS_EXE).filename()).string();
    const std::string errors = (Folder() / "second-start.txt").string();
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' --open '" + project.string() +
                                "' > /dev/null 2> '" + errors + "'";
    int status = -1;
    std::thread second([&] { status = std::system(command.c_str()); });
    const bool cameForward = Pump([&] { return front() == flue; }, 30000);
    second.join();
    ASSERT_TRUE(cameForward) << "the second start did not bring the flue sample's tab to the front";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::TempAppFolder::read(errors);
    PumpFor(500);
    EXPECT_EQ(documents(), 2u) << "the second start opened the flue sample twice";
    Step("opened by a second start: its tab in front");

    // The flue sample calculated unattended while it is open ("/cc" in a terminal): the run stores
    // its results in the file.
    const auto unattended = [&project](const char* when) {
        const std::string tovra = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const fs::path stderrPath = project.parent_path() / "cc-stderr.txt";
        const platform::ProcessResult run = platform::RunProcess(tovra, {tovra, "/cc", project.string()},
                                                                 project.parent_path().string(), 600000,
                                                                 stderrPath.string());
        EXPECT_EQ(run.exitCode, 0) << when << ": " << ReadFileText(stderrPath);
        return ReadFileText(project);
    };
    const std::string opened = ReadFileText(project);
    std::string stored = unattended("the first run");
    ASSERT_NE(stored, opened) << "the unattended run wrote nothing into the file";

    // File > Save in the window: asked first. Annulla: the file keeps what the run stored.
    SeenDialog asked = WhenMessageBoxShows(kChangedOnDisk, wxID_CANCEL, [](const wxRect&) {
        Step("the file changed since it was opened: save over it?");
    });
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return asked->ended; }, 10000)) << "the save over the run's file asked nothing";
    EXPECT_NE(asked->message.Find(wxString(project.filename().string())), wxNOT_FOUND) << asked->message;
    PumpFor(300);
    EXPECT_EQ(ReadFileText(project), stored) << "Annulla saved over the run's file";

    // Again, "Ricarica dal disco": the file read again in the same tab, as the run left it; a save
    // now asks nothing and keeps what the run stored.
    const int place = book->FindPage(frame->WindowOf(flue));
    asked = AnswerMessageBox(kChangedOnDisk, wxID_NO);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return asked->ended && CurrentDoc() != flue && CurrentDoc() != solar; }, 30000))
        << "the file was not read again";
    flue = CurrentDoc();
    EXPECT_EQ(documents(), 2u);
    EXPECT_EQ(book->FindPage(frame->WindowOf(flue)), place) << "the file read again moved to another tab";
    EXPECT_FALSE(flue->IsModified());
    EXPECT_EQ(ReadFileText(project), stored) << "reading the file again wrote it";
    Step("read again from the disk");
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    PumpFor(1000);
    const std::string savedAfterReload = ReadFileText(project);
    EXPECT_FALSE(flue->ChangedOnDisk());

    // Another run, then "Salva sopra": the window's project is the file's.
    stored = unattended("the second run");
    asked = AnswerMessageBox(kChangedOnDisk, wxID_YES);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return asked->ended && !flue->ChangedOnDisk(); }, 20000)) << "not saved over";
    EXPECT_EQ(ReadFileText(project), savedAfterReload);
    Step("saved over the run's file");
}

} // namespace edited_design_quote_scenario
