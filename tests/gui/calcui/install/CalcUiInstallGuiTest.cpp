// The calculation windows as the program joins them at interactive start: Finish of the flue
// sample's calculation wizard opens the real results window of the calculated case, and a curve
// cell of a wizard page opens the curve editor, whose table goes back into the page.

// First: the curve editor brings the fit's headers, which must come before wx's.
#include "calcui/curves/CurveEditorDialog.h"

#include "calcui/install/CalcUiInstall.h"

#include "calcui/wizard/WizardTestSupport.h"
#include "gui/GuiTestSupport.h"
#include "gui/PressButton.h"
#include "gui/calcui/FlueSampleWizard.h"
#include "gui/calcui/ModalAnswer.h"

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "document/project/Hooks.h"
#include "gridforms/wx/GridFormWindow.h"
#include "ui/workbook/model/WorkbookEditor.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/notebook.h>

namespace
{

using namespace guitest;

// Every hook InstallCalcUi sets is emptied again after a test.
void ClearCalcUiHooks()
{
    OpenResultsHook() = nullptr;
    WizardCurveEditor() = nullptr;
    WorkbookCurveEditor() = nullptr;
}

TEST(CalcUiInstall, SetsEveryHookOfTheCalculationWindows)
{
    ClearCalcUiHooks();
    InstallCalcUi();
    EXPECT_TRUE(OpenResultsHook());
    EXPECT_TRUE(WizardCurveEditor());
    EXPECT_TRUE(WorkbookCurveEditor());
    ClearCalcUiHooks();
}

// The flue sample's wizard as the program joins it: Finish opens the real results window.
class WizardToResults : public calcuitest::FlueSampleWizard
{
  protected:
    void InstallHooks() override { InstallCalcUi(); }
    void ClearHooks() override { ClearCalcUiHooks(); }
};

TEST_F(WizardToResults, FinishOpensTheResultsOfTheCalculatedCaseAndOkAppliesIt)
{
    for (int i = 0; i < 10 && dialog->NextButton()->IsEnabled(); ++i) {
        dialog->GoNext();
        PumpFor(50);
    }
    ASSERT_TRUE(dialog->FinishButton()->IsShown());
    struct Seen {
        size_t cases = 0;
        std::wstring tick;
        bool okEnabled = false;
        size_t tabs = 0;
    } seen;
    const bool answered = calcuitest::AnswerModal<results::ResultsDialog>(
        [&] {
            wxButton* finish = dialog->FinishButton();
            ClickAt(finish, wxPoint(finish->GetSize().x / 2, finish->GetSize().y / 2));
        },
        [&](results::ResultsDialog& results) {
            seen.cases = sub->resultMaps.size();
            seen.tick = results.Summary()->Form().Table().Text(1, 1);
            seen.okEnabled = results.OkButton()->IsEnabled();
            seen.tabs = results.Tabs()->GetPageCount();
            PumpFor(200);
            TakeShot(&results, "install-wizard-results");
            PressButton(&results, wxID_OK); // apply the only case
        });
    ASSERT_TRUE(answered) << "Finish opened no results window";
    ASSERT_TRUE(Pump([&] { return endCode != 0; }));
    EXPECT_EQ(endCode, kWizardFinish);
    // The wizard calculated one case; the window showed it ticked with its four conditions.
    EXPECT_EQ(seen.cases, 1u);
    EXPECT_EQ(seen.tick, L"1");
    EXPECT_TRUE(seen.okEnabled);
    EXPECT_EQ(seen.tabs, 4u + 1u);
    // OK applied it: the sample passes every check.
    EXPECT_EQ(sub->projectVars.Get(L"VER_GLOBALE", L""), L"SI");
    EXPECT_TRUE(doc.IsModified());
}

// A wizard page with a curve cell (map_B_MAX edits B_MAX) shown in the wizard's window.
class CurveCell : public wiztest::WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        WriteForm(L"Terminal", {{"map_B_MAX", "type=\"static\" text=\"Curva\" map_row=\"Minimo&#9;Massimo\" "
                                              "map_col=\"A\\tB\\tC\" map_legend=\"Punti della curva\""},
                                {"B_MAX", ""}});
        Place(L"Terminale", L"PYRX_TERMINAL", L"Terminal", {{L"B_MAX", L"(1,2,3;4,5,6)"}});
        InstallCalcUi();
        sheet = std::make_unique<WizardSheet>(kModePlain, sub, nullptr, nullptr, L"", L"");
        ASSERT_TRUE(sheet->HasPages());
        window = new WizardDialog(nullptr, "Wizard", *sheet);
        ASSERT_TRUE(ShowAtOrigin(window));
        ASSERT_TRUE(window->StartPages());
        PumpFor(100);
    }
    void TearDown() override
    {
        if (window)
            CloseWindow(window);
        ClearCalcUiHooks();
        WizardTest::TearDown();
    }
    WizardDialog* window = nullptr;
};

TEST_F(CurveCell, ADoubleClickOpensTheCurveEditorAndOkWritesTheTableBack)
{
    GridFormWindow* grid = window->CurrentGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Form().GetValue(L"B_MAX"), L"(1,2,3;4,5,6)");
    const GridCell* curve = grid->Form().FindCell(L"map_B_MAX");
    ASSERT_NE(curve, nullptr);
    const wxRect r = grid->CellToRect(curve->top, curve->left);
    const wxPoint at = grid->GetGridWindow()->GetPosition() +
                       grid->CalcScrolledPosition(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));

    struct Seen {
        std::vector<std::wstring> rows, cols;
        std::wstring last, title;
    } seen;
    const bool answered = calcuitest::AnswerModal<CurveEditorDialog>(
        [&] { DoubleClickAt(grid, at); },
        [&](CurveEditorDialog& editor) {
            seen.rows = editor.Table().rowLabels;
            seen.cols = editor.Table().colLabels;
            seen.last = editor.Table().Cell(2, 3);
            seen.title = editor.GetTitle().ToStdWstring();
            PumpFor(200);
            TakeShot(&editor, "install-curve-editor");
            editor.Table().SetCell(1, 1, L"9"); // as typed into the first cell
            PressButton(&editor, wxID_OK);
        });
    ASSERT_TRUE(answered) << "the curve cell opened no editor";
    EXPECT_EQ(seen.rows, (std::vector<std::wstring>{L"Minimo", L"Massimo"}));
    EXPECT_EQ(seen.cols, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(seen.last, L"6");
    EXPECT_EQ(seen.title, L"Curva");
    PumpFor(50);
    EXPECT_EQ(grid->Form().GetValue(L"B_MAX"), L"(9,2,3;4,5,6)");
}

} // namespace
