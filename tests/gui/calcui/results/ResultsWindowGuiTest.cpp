// The results window on the calculated flue sample: the summary row of its case, the result grids
// with failed checks coloured, the chart, the pictures and reports beside the project, and OK
// applying the ticked case. A second test shows the refusal of two ticked cases.

#include "ProgramContext.h"
#include "calcui/chart/ChartControl.h"
#include "calcui/results/ResultsDialog.h"

#include "gui/calcui/ModalAnswer.h"

#include "document/ProjectTestSupport.h"
#include "gui/GuiTestSupport.h"
#include "gui/calcui/SampleCopyTest.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/iso/IsoCurveDialog.h"
#include "calcui/results/model/ResultPictures.h"
#include "calcui/results/model/ResultVars.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "gridforms/wx/GridFormWindow.h"
#include "solar/SolarDriver.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;
using results::ResultsDialog;

// The centre of a cell in the grid's window, the grid first scrolled to show it as a user does.
wxPoint CellCentre(GridFormWindow* grid, int row, int col)
{
    grid->MakeCellVisible(row, col);
    guitest::PumpFor(20);
    const wxRect r = grid->CellToRect(row, col);
    return grid->GetGridWindow()->GetPosition() + grid->CalcScrolledPosition(r.GetPosition()) +
           wxPoint(r.width / 2, r.height / 2);
}

class ResultsWindow : public calcuitest::SampleCopyTest
{
  protected:
    void SetUp() override
    {
        SampleCopyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenCopy("FlueSystemFull.tovra", "Flue.tovra"));
        // Every discipline, as the program registers them: the report sets the window offers are
        // those of the project's kind and of no registered kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    }

    SolarObject* itemOfGroup(const wchar_t* group)
    {
        for (SolarObject* item : sub->items)
            if (item->object && results::ReadText(&item->object->vars.Read(), L"GROUP") == group)
                return item;
        return nullptr;
    }
};

TEST_F(ResultsWindow, CalculatedFlueSampleShowsItsCaseGridsChartAndAppliesTheTickedCase)
{
    ASSERT_FALSE(sub->projectVars.Contains(L"VER_INPRESSIONE")); // nothing applied yet
    auto* dialog = new ResultsDialog(nullptr, sub, ResultsDialog::Options{});
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    std::vector<std::wstring> opened;
    dialog->openDocument = [&](const std::wstring& path) { opened.push_back(path); };
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    results::CalcResultModel& model = dialog->Model();

    // One calculated case: its row is ticked and OK is enabled.
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars& P = *sub->resultMaps[0].Find(0);
    CGridWnd& summary = dialog->Summary()->Form();
    EXPECT_EQ(summary.Table().RowCount(), 1);
    EXPECT_EQ(summary.Table().Text(1, 1), L"1");
    EXPECT_TRUE(dialog->OkButton()->IsEnabled());
    // The summary row: pressure verdict, the chimney of the first floor, the verdict colour.
    EXPECT_EQ(summary.Table().Text(1, 3),
              P.Get(L"VER_INPRESSIONE", L"") == L"SI" ? GetLanguageString(125) : GetLanguageString(1372));
    SolarObject* chimney = itemOfGroup(L"PYRX_CHIMNEY");
    ASSERT_TRUE(chimney);
    EXPECT_EQ(summary.Table().Text(1, 4), results::ReadText(sub->resultMaps[0].Find(chimney->id), L"NAME"));
    // The sample passes every check, as its unattended calculation reports: the tick and the
    // colour of a passed case.
    EXPECT_EQ(P.Get(L"VER_GLOBALE", L""), L"SI");
    EXPECT_EQ(summary.Table().Text(1, 2), L"\u2714");
    EXPECT_EQ(summary.Table().Style(1, 3).background, model.colours.valid);
    // One report button per report model folder.
    EXPECT_EQ(summary.Table().ColCount(), 8 + int(model.reportModels.size()));

    // One result tab per calculation condition, then the notes.
    const int conditions = results::ReadInt(&P, L"NUM_CASI");
    ASSERT_GT(conditions, 0);
    ASSERT_EQ(dialog->ResultGrids().size(), size_t(conditions));
    EXPECT_EQ(dialog->Tabs()->GetPageCount(), size_t(conditions) + 1);

    // Every check value with a verdict colours its cell: a failed one red, and its tab is marked.
    int failed = 0;
    for (int n = 1; n <= conditions; ++n) {
        CGridWnd& grid = dialog->ResultGrids()[size_t(n - 1)]->Form();
        bool tabFailed = false;
        for (const wchar_t* check : {L"VERPRESS", L"VERVELOC", L"VERTEMP", L"VERPRESG", L"VERPRCDF"}) {
            const std::wstring id = std::wstring(check) + L"_C" + std::to_wstring(n) + L"_V1";
            if (!P.Contains(id + L"_VALID"))
                continue;
            const GridCell* cell = grid.FindCell(id);
            ASSERT_TRUE(cell) << WideToUtf8(id);
            const bool bad = P.Get(id + L"_VALID", L"") == L"0";
            EXPECT_EQ(grid.Table().Style(cell->top, cell->left).background,
                      bad ? model.colours.invalid : model.colours.valid)
                << WideToUtf8(id);
            EXPECT_EQ(grid.Table().Text(cell->top, cell->left), P.Get(id, L""));
            failed += bad;
            tabFailed |= bad;
        }
        EXPECT_EQ(model.tabIcons[size_t(n - 1)], tabFailed ? results::kTabIconInvalid : results::kTabIconPlain);
        // Rows of checks the condition did not make are hidden; so is the column of a second
        // appliance the sample does not have.
        EXPECT_EQ(grid.Table().IsRowHidden(2), P.Get(L"ACTIVE_VERPRESS_C" + std::to_wstring(n), L"") != L"1");
        EXPECT_TRUE(grid.Table().IsColHidden(4));
    }
    EXPECT_EQ(failed, 0) << "the sample passes every check";

    // The chart draws its frame inside its area.
    guitest::Pump([&] { return dialog->Chart()->LastLayout().plot.Width() > 0; });
    const chart::ChartLayout& layout = dialog->Chart()->LastLayout();
    const wxColour frame = guitest::PixelAt(dialog->Chart(), wxPoint(int(layout.plot.left), int(layout.plot.top + 20)));
    EXPECT_NE(frame, wxColour(255, 255, 255));
    guitest::TakeShot(dialog, "results-flue");

    // Every caption of the summary fits its column (the grid scrolls sideways when they do not
    // all fit the window), measured in the caption's own font.
    {
        GridFormWindow* grid = dialog->Summary();
        wxClientDC dc(grid);
        for (int c = 1; c <= summary.Table().ColCount(); ++c) {
            if (summary.Table().IsColHidden(c) || summary.Table().Text(0, c).empty())
                continue;
            dc.SetFont(grid->GetCellFont(0, c));
            const int text = dc.GetTextExtent(wxString(summary.Table().Text(0, c))).x;
            EXPECT_GT(grid->GetColSize(c), text) << "column " << c << ": " << WideToUtf8(summary.Table().Text(0, c));
        }
    }

    // The chart picture: a bitmap file the size of the window's client area.
    const fs::path picture = work() / "IMG_TEST";
    ASSERT_TRUE(dialog->SaveChartPicture(picture.wstring()));
    std::ifstream in(picture.string() + ".dib", std::ios::binary);
    std::string head(26, '\0');
    in.read(head.data(), 26);
    EXPECT_EQ(head.substr(0, 2), "BM");
    auto le32 = [&](size_t at) {
        return int(uint8_t(head[at]) | uint8_t(head[at + 1]) << 8 | uint8_t(head[at + 2]) << 16 |
                   uint8_t(head[at + 3]) << 24);
    };
    EXPECT_EQ(le32(18), dialog->GetClientSize().x);
    EXPECT_EQ(le32(22), dialog->GetClientSize().y);

    // A report button writes the report beside the project and hands it to the opener.
    ASSERT_FALSE(model.reportModels.empty());
    const int reportCol = 9;
    guitest::ClickAt(dialog->Summary(), CellCentre(dialog->Summary(), 1, reportCol));
    guitest::Pump([&] { return !opened.empty(); }, 10000);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).parent_path(), project.parent_path());
    EXPECT_TRUE(fs::exists(opened[0]));

    // OK applies the ticked case: the project and the placed items take its results.
    guitest::ClickAt(dialog, dialog->OkButton()->GetPosition() + wxPoint(10, 8) +
                                 dialog->OkButton()->GetParent()->GetPosition());
    guitest::Pump([&] { return !dialog->IsShown(); });
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(sub->projectVars.Get(L"VER_INPRESSIONE", L"?"), P.Get(L"VER_INPRESSIONE", L""));
    const Vars* chimneyResults = sub->resultMaps[0].Find(chimney->id);
    ASSERT_TRUE(chimneyResults && !chimneyResults->names.empty());
    const std::wstring someResult = chimneyResults->names.back();
    EXPECT_EQ(chimney->varsDbObj.Get(someResult, L"?"), chimneyResults->values.back());
    guitest::CloseWindow(dialog);
}

// A program folder with the flue result layout, a few texts, and a flue sub-project whose cases
// hold made-up results.
class MadeUpResults : public ::testing::Test
{
  protected:
    MadeUpResults()
    {
        fs::create_directories(folder.path() / "Data/Gui");
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Data/Gui/pyr-x_CalcResultGrid.xml",
                      folder.path() / "Data/Gui/pyr-x_CalcResultGrid.xml");
        m_strings = LanguageStrings();
        LanguageStrings().assign(24700, std::wstring());
        const std::pair<int, const wchar_t*> texts[] = {{9, L"Tovra"},
                                                        {231, L"Check"},
                                                        {922, L"Calculation results"},
                                                        {937, L"Choice"},
                                                        {963, L"Notes"},
                                                        {446, L"Cancel"},
                                                        {1231, L"Apply"},
                                                        {1699, L"No results."},
                                                        {20502, L"Condition %d"},
                                                        {20503, L"Check"},
                                                        {20504, L"Appliance 1"},
                                                        {20506, L"State"},
                                                        {1364, L"Pressure check"},
                                                        {20507, L"Other load"},
                                                        {24659, L"The calculation failed; the log gives the reason."}};
        for (const auto& [id, text] : texts)
            LanguageStrings()[size_t(id)] = text;
        SetUi(&ui);
        // Every discipline, as the program registers them: the window's layout and fills are the
        // flue discipline's.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
    ~MadeUpResults() override
    {
        SetUi(nullptr);
        LanguageStrings() = m_strings;
    }
    void cases(int count)
    {
        sub.resultMaps.resize(size_t(count));
        for (int c = 0; c < count; ++c) {
            Vars P;
            P.Set(L"NUM_CASI", L"1");
            P.Set(L"VER_GLOBALE", L"SI");
            P.Set(L"VERPRESS_C1_V1", c == 0 ? L"first" : L"second");
            P.Set(L"ACTIVE_VERPRESS_C1", L"1");
            sub.resultMaps[size_t(c)].Set(0, P);
        }
    }

    testsupport::TempAppFolder folder;
    HeadlessUi ui;
    TovraDoc owner;
    SolarDoc sub{&owner, L"pyr-x", L"3d", L"Flue", L"Test"};

  private:
    std::vector<std::wstring> m_strings;
};

// Two cases: ticking both and pressing OK is refused with a message and nothing is applied; with
// one ticked, OK applies that one.
TEST_F(MadeUpResults, TwoTicksAreRefusedOneIsApplied)
{
    cases(2);
    ResultsDialog::Options options;
    options.runCalculation = false;
    auto* dialog = new ResultsDialog(nullptr, &sub, options);
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    GridFormWindow* summary = dialog->Summary();
    EXPECT_FALSE(dialog->OkButton()->IsEnabled()); // two cases, none ticked yet

    guitest::ClickAt(summary, CellCentre(summary, 1, 1));
    guitest::Pump([&] { return dialog->OkButton()->IsEnabled(); });
    EXPECT_EQ(summary->Form().Table().Text(1, 1), L"1");
    EXPECT_EQ(dialog->ResultGrids()[0]->Form().GetValue(L"VERPRESS_C1_V1"), L"first");
    guitest::ClickAt(summary, CellCentre(summary, 2, 1));
    guitest::Pump([&] { return !dialog->OkButton()->IsEnabled(); });
    EXPECT_EQ(dialog->ResultGrids()[0]->Form().GetValue(L"VERPRESS_C1_V1"), L" ");
    guitest::TakeShot(dialog, "results-two-ticked");

    dialog->ApplyAndClose(); // what OK does (the button itself is disabled)
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Al progetto puo' essere applicata una sola soluzione.");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(owner.IsModified());
    EXPECT_FALSE(sub.projectVars.Contains(L"VERPRESS_C1_V1"));

    guitest::ClickAt(summary, CellCentre(summary, 1, 1)); // untick the first: the second stays
    guitest::Pump([&] { return dialog->OkButton()->IsEnabled(); });
    EXPECT_EQ(dialog->ResultGrids()[0]->Form().GetValue(L"VERPRESS_C1_V1"), L"second");
    dialog->ApplyAndClose();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(owner.IsModified());
    EXPECT_EQ(sub.projectVars.Get(L"VERPRESS_C1_V1", L""), L"second");
    guitest::CloseWindow(dialog);
}

// The project changed while its results window is open (an item of the design deleted): the window
// says in one sentence of the program's language, above the results, that they are out of date and
// cannot be applied; "Apply" goes off, the results, the tick and the notes typed stay, and nothing
// reaches the project.
TEST_F(MadeUpResults, AProjectChangedWhileTheWindowIsOpenIsSaidAndNothingIsLost)
{
    LanguageStrings().resize(27700);
    LanguageStrings()[27670] = L"The project changed after this calculation: not applied.";
    cases(1);
    ResultsDialog::Options options;
    options.runCalculation = false;
    auto* dialog = new ResultsDialog(nullptr, &sub, options);
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    EXPECT_FALSE(dialog->DesignNote()->IsShown());
    GridFormWindow* summary = dialog->Summary();
    if (summary->Form().Table().Text(1, 1) != L"1")
        guitest::ClickAt(summary, CellCentre(summary, 1, 1));
    ASSERT_TRUE(guitest::Pump([&] { return dialog->OkButton()->IsEnabled(); }));
    dialog->Notes()->SetValue("read on site");

    sub.MarkDesignChanged(DesignEdit::ItemChanged);
    ASSERT_TRUE(guitest::Pump([&] { return dialog->DesignNote()->IsShownOnScreen(); }))
        << "the window does not say its results are out of date";
    guitest::TakeShot(dialog, "results-project-changed");
    EXPECT_EQ(dialog->DesignNote()->GetLabel().ToStdWstring(),
              L"The project changed after this calculation: not applied.");
    EXPECT_FALSE(dialog->OkButton()->IsEnabled());
    EXPECT_EQ(summary->Form().Table().Text(1, 1), L"1");
    EXPECT_EQ(dialog->ResultGrids()[0]->Form().GetValue(L"VERPRESS_C1_V1"), L"first");
    // Whatever is clicked, "Apply" stays off: the tick taken away and given again, a cell of the
    // results.
    guitest::ClickAt(summary, CellCentre(summary, 1, 1));
    guitest::Pump([&] { return summary->Form().Table().Text(1, 1) != L"1"; });
    guitest::PumpFor(700); // two clicks, not a double click
    guitest::ClickAt(summary, CellCentre(summary, 1, 1));
    guitest::Pump([&] { return summary->Form().Table().Text(1, 1) == L"1"; });
    EXPECT_EQ(summary->Form().Table().Text(1, 1), L"1");
    guitest::ClickAt(dialog->ResultGrids()[0], CellCentre(dialog->ResultGrids()[0], 1, 1));
    guitest::PumpFor(300);
    EXPECT_FALSE(dialog->OkButton()->IsEnabled()) << "a click lit \"Apply\" on results the project changed after";
    EXPECT_TRUE(dialog->DesignNote()->IsShownOnScreen());

    owner.SetModifiedFlag(false);
    dialog->ApplyAndClose(); // what OK would do
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(sub.projectVars.Contains(L"VERPRESS_C1_V1"));
    EXPECT_TRUE(ui.messages.empty());
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(sub.projectVars.Get(L"NOTE_CALC", L""), L"read on site");
    EXPECT_FALSE(sub.resultMaps.empty());
    guitest::CloseWindow(dialog);
}

// Mode 1 applies the only case at the end of the set-up; the notes are kept on closing.
TEST_F(MadeUpResults, ModeOneAppliesTheOnlyCaseAndNotesAreKept)
{
    cases(1);
    ResultsDialog::Options options;
    options.runCalculation = false;
    options.mode = 1;
    {
        ResultsDialog dialog(nullptr, &sub, options);
        EXPECT_TRUE(dialog.EndedDuringSetUp());
        EXPECT_EQ(sub.projectVars.Get(L"VERPRESS_C1_V1", L""), L"first");
    }
    sub.projectVars.Set(L"NOTE_CALC", L"old");
    options.mode = 0;
    auto* dialog = new ResultsDialog(nullptr, &sub, options);
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    EXPECT_EQ(dialog->Notes()->GetValue(), "old");
    dialog->Notes()->SetValue("checked on site");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(sub.projectVars.Get(L"NOTE_CALC", L""), L"checked on site");
    guitest::CloseWindow(dialog);
}

// A module without a driver or fills ends with the no-results message and, with no driver's
// reason to give, the sentence that sends the designer to the log.
TEST_F(MadeUpResults, ModuleWithoutResultsEndsWithAMessage)
{
    SolarDoc other(&owner, L"tar-q", L"3d", L"Other", L"Test");
    ResultsDialog dialog(nullptr, &other, ResultsDialog::Options{});
    EXPECT_TRUE(dialog.Failed());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"No results.\n\nThe calculation failed; the log gives the reason.");
    EXPECT_EQ(ui.messages[0].caption, L"Tovra");
}

} // namespace

namespace
{

// The air-duct sample: both sides calculated, a tab each, curves of both in the chart and the
// pictures of a report written beside the project.
class DuctResultsWindow : public calcuitest::SampleCopyTest
{
  protected:
    void SetUp() override
    {
        SampleCopyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenCopy("AirDuct.tovra", "Duct.tovra"));
        // Every discipline, as the program registers them: the results window offers a report set only to
        // the kind of sub-project it belongs to, and a set of a discipline not registered to every kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
};

TEST_F(DuctResultsWindow, BothSidesTheirCurvesAndPictures)
{
    auto* dialog = new ResultsDialog(nullptr, sub, ResultsDialog::Options{});
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    results::CalcResultModel& model = dialog->Model();
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars& P = *sub->resultMaps[0].Find(0);
    // Heating and cooling: one tab each, then the notes.
    ASSERT_EQ(dialog->ResultGrids().size(), 2u);
    EXPECT_EQ(dialog->Tabs()->GetPageText(0), wxString(GetLanguageString(20521)));
    CGridWnd& heating = dialog->ResultGrids()[0]->Form();
    CGridWnd& cooling = dialog->ResultGrids()[1]->Form();
    // Values with one decimal; both sides in the summary.
    EXPECT_EQ(heating.GetValue(L"RISC_PressPs"), FormatFixedFigure(P.GetFloat(L"RISC_PressPs", 0), 1));
    EXPECT_EQ(dialog->Summary()->Form().Table().Text(1, 4), FormatFixedFigure(P.GetFloat(L"RISC_PressPs", 0), 1) +
                                                                L" - " +
                                                                FormatFixedFigure(P.GetFloat(L"RAFF_PressPs", 0), 1));

    // A curve of each side: the series appear in the chart and are drawn.
    heating.SetValue(L"RISC_PressSt_checkbox", L"1");
    model.OnGridEvent(heating, 1, heating.FindCell(L"RISC_PressSt_checkbox"));
    cooling.SetValue(L"RAFF_PressSt_checkbox", L"1");
    dialog->OnGridEvent(cooling, 1, cooling.FindCell(L"RAFF_PressSt_checkbox"));
    ASSERT_EQ(model.chart.series.size(), 2u);
    // Both curves are the static pressure: each is named with its side.
    EXPECT_EQ(model.chart.series[0].name, GetLanguageString(20511) + L" (" + GetLanguageString(20521) + L")");
    EXPECT_EQ(model.chart.series[1].name, GetLanguageString(20511) + L" (" + GetLanguageString(20522) + L")");
    EXPECT_FALSE(model.chart.series[1].y.empty());
    guitest::PumpFor(300);
    const chart::ChartLayout& layout = dialog->Chart()->LastLayout();
    const chart::Series& s = model.chart.series[0];
    const wxPoint onCurve(int(layout.XToPixel(s.x[1])), int(layout.YToPixel(s.y[1])));
    const chart::Rgb colour = chart::PaletteColour(0);
    int hits = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            hits +=
                guitest::PixelAt(dialog->Chart(), onCurve + wxPoint(dx, dy)) == wxColour(colour.r, colour.g, colour.b);
    EXPECT_GT(hits, 0);
    guitest::TakeShot(dialog, "results-duct");

    // The pictures of a report: both sides' pressure and temperature charts and the velocities.
    const std::wstring out = results::ResultOutputFolder(*sub);
    EXPECT_EQ(fs::path(out).parent_path(), project.parent_path());
    // Each side's mesh and iso-line maps are pictures of the map, drawn without a window.
    EXPECT_EQ(model.ExportResultImages(0, out, 600, 400), 10);
    // The window shows the curves the user had ticked again.
    EXPECT_EQ(model.chart.series.size(), 2u);
    EXPECT_EQ(heating.GetValue(L"RISC_PressSt_checkbox"), L"1");
    for (const char* name : {"IMG_RISC_PST_PTO", "IMG_RISC_TEMP_EXT", "IMG_RAFF_PST_PTO", "IMG_RAFF_TEMP_EXT",
                             "IMG_RISC_RAFF_VC", "IMG_RISC_RAFF_VF"})
        EXPECT_TRUE(fs::exists(project.parent_path() / (std::string(name) + ".dib"))) << name;
    for (const char* name : {"IMG_RISC_MESH", "IMG_RISC_ISOCURVE", "IMG_RAFF_MESH", "IMG_RAFF_ISOCURVE"})
        EXPECT_TRUE(fs::exists(project.parent_path() / (std::string(name) + ".jpeg"))) << name;
    guitest::CloseWindow(dialog);
}

// The map buttons of a side open the iso-curve map of the ticked case: iso-lines without the
// colour map, or the colour map without lines; with no case ticked nothing opens.
TEST_F(DuctResultsWindow, TheMapButtonsOpenTheIsoCurveMapOfTheTickedCase)
{
    auto* dialog = new ResultsDialog(nullptr, sub, ResultsDialog::Options{});
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    GridFormWindow* heating = dialog->ResultGrids()[0];
    const GridCell* lines = heating->Form().FindCell(L"RISC_IdIsocurveJ");
    const GridCell* mesh = heating->Form().FindCell(L"RISC_IdOnlymeshJ");
    ASSERT_TRUE(lines && mesh);
    EXPECT_EQ(heating->Form().Table().Style(lines->top, lines->left).choiceList.value_or(L""), GetLanguageString(1674));
    EXPECT_EQ(dialog->Summary()->Form().Table().Text(1, 1), L"1"); // the only case comes ticked

    // Row 13 lies below the tab's height: the grid is scrolled to the buttons first.
    auto at = [&](const GridCell* button) {
        heating->MakeCellVisible(button->top, button->left);
        guitest::PumpFor(100);
        const wxRect r = heating->CellToRect(button->top, button->left);
        const wxPoint centre = heating->CalcScrolledPosition(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        return heating->GetGridWindow()->GetPosition() + centre;
    };
    struct Seen {
        bool lines = false, map = false, plotted = false;
    };
    auto click = [&](const GridCell* button, Seen& seen, const char* shot) {
        return calcuitest::AnswerModal<IsoCurveDialog>([&] { guitest::ClickAt(heating, at(button)); },
                                                       [&](IsoCurveDialog& map) {
                                                           seen.lines = map.IsoLinesShown();
                                                           seen.map = map.ColourMapShown();
                                                           seen.plotted = map.Plot() && map.solver &&
                                                                          !map.solver->m_isoLines.empty();
                                                           guitest::PumpFor(200);
                                                           guitest::TakeShot(&map, shot);
                                                           map.EndModal(wxID_OK);
                                                       });
    };
    dialog->Tabs()->SetSelection(0);
    guitest::PumpFor(100);
    Seen first, second;
    ASSERT_TRUE(click(lines, first, "results-duct-isolines"));
    EXPECT_TRUE(first.lines);
    EXPECT_FALSE(first.map);
    EXPECT_TRUE(first.plotted);
    ASSERT_TRUE(click(mesh, second, "results-duct-map"));
    EXPECT_FALSE(second.lines);
    EXPECT_TRUE(second.map);
    // The grid of the map is freed with it, and the solver reads its own results again.
    EXPECT_TRUE(VeltarSolvers(*sub)[0]->m_gridSpeed.empty());
    EXPECT_EQ(VeltarSolvers(*sub)[0]->m_results, nullptr);

    // No case ticked: the button opens nothing.
    dialog->Summary()->Form().Table().SetText(1, 1, L"0");
    EXPECT_FALSE(calcuitest::AnswerModal<IsoCurveDialog>([&] { guitest::ClickAt(heating, at(lines)); },
                                                         [&](IsoCurveDialog& map) { map.EndModal(wxID_OK); }, 1000));
    guitest::CloseWindow(dialog);
}

} // namespace

#ifdef HELIQOR_PROGRAM
namespace
{

// The solar sample calculated by the solver program: its case, the monthly grid with the blocks
// the plant lacks hidden, and monthly curves of the ticked rows.
class SolarResultsWindow : public calcuitest::SampleCopyTest
{
  protected:
    void SetUp() override
    {
        SampleCopyTest::SetUp();
        m_savedBase = SolarBaseName();
        SolarBaseName() = (work() / "plant").wstring();
        const fs::path solver = fs::path(WideToUtf8(AppFolder())) / "heliqor";
        fs::remove(solver);
        fs::copy_file(fs::path(HELIQOR_PROGRAM), solver);
        fs::permissions(solver, fs::perms::owner_all, fs::perm_options::add);
        ASSERT_NO_FATAL_FAILURE(OpenCopy("SolarPlantFull.tovra", "Solar.tovra"));
        sub->PreparaDatiBatch(false, testsupport::ProgramContext());
        // Every discipline, as the program registers them: the results window offers a report set only to
        // the kind of sub-project it belongs to, and a set of a discipline not registered to every kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove(fs::path(WideToUtf8(AppFolder())) / "heliqor", ec);
        SolarBaseName() = m_savedBase;
        SampleCopyTest::TearDown();
    }

  private:
    std::wstring m_savedBase;
};

TEST_F(SolarResultsWindow, MonthlyResultsAndCurves)
{
    auto* dialog = new ResultsDialog(nullptr, sub, ResultsDialog::Options{});
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    results::CalcResultModel& model = dialog->Model();
    ASSERT_GE(sub->resultMaps.size(), 1u);
    Vars& P = *sub->resultMaps[0].Find(0);
    ASSERT_EQ(dialog->ResultGrids().size(), 1u);
    CGridWnd& grid = dialog->ResultGrids()[0]->Form();
    // The hot-water fraction in percent with one decimal, as the run's table prints it, one row per
    // result; the pool block is hidden (no pool).
    if (sub->resultMaps.size() == 1) {
        EXPECT_EQ(grid.GetValue(L"FacsY"), FormatFixedFigure(P.GetFloat(L"FacsY", 0) * 100.0, 1));
        EXPECT_TRUE(grid.Table().IsRowHidden(29));
    }
    // The window opens with the monthly hot-water fraction in the chart (percent).
    ASSERT_EQ(model.chart.series.size(), 1u);
    ASSERT_EQ(model.chart.series[0].y.size(), 12u);
    EXPECT_NEAR(model.chart.series[0].y[0], P.GetFloat(L"FacsA", 0) * 100.0, 1e-3);
    // Tick the hot-water demand and its solar share: a monthly curve each in the chart, after the
    // fraction (the series follow the rows' keys).
    dialog->Summary()->Form().Table().SetText(1, 1, L"1");
    for (const wchar_t* id : {L"Qacs_checkbox", L"QSacs_checkbox"}) {
        grid.SetValue(id, L"1");
        dialog->OnGridEvent(grid, 1, grid.FindCell(id));
    }
    ASSERT_GE(model.chart.series.size(), 3u);
    ASSERT_EQ(model.chart.series[1].y.size(), 12u);
    EXPECT_NEAR(model.chart.series[1].y[0], P.GetFloat(L"QacsA", 0) / 3600000.0, 1e-3);
    guitest::PumpFor(300);
    guitest::TakeShot(dialog, "results-solar");
    guitest::CloseWindow(dialog);
}

} // namespace
#endif

#ifdef TOVRAENG_EXE
namespace
{

// The simulation sample calculated by the simulation engine: a tab for the project's results and
// one per object with curves; a ticked row's curve in the chart.
class SimulationResultsWindow : public calcuitest::SampleCopyTest
{
  protected:
    void SetUp() override
    {
        SampleCopyTest::SetUp();
        InitUnits();
        ASSERT_NO_FATAL_FAILURE(OpenCopy("SimulationRooms.tovra", "Rooms.tovra"));
        fs::copy_file(TOVRAENG_EXE, folder() / "TovraEng", fs::copy_options::overwrite_existing);
        // Every discipline, as the program registers them: the results window offers a report set only to
        // the kind of sub-project it belongs to, and a set of a discipline not registered to every kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove(folder() / "TovraEng", ec);
        fs::remove(folder() / "ExportPrj_Sim-0.xml", ec);
        SampleCopyTest::TearDown();
    }
    static fs::path folder() { return fs::path(WideToUtf8(AppFolder())); }
};

TEST_F(SimulationResultsWindow, ProjectAndObjectTabsAndCurves)
{
    auto* dialog = new ResultsDialog(nullptr, sub, ResultsDialog::Options{});
    // Closed also when a failed assertion ends the test early.
    const guitest::ClosedAtEnd closeDialog(dialog);
    ASSERT_FALSE(dialog->Failed());
    ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
    results::CalcResultModel& model = dialog->Model();
    ASSERT_FALSE(dialog->ResultGrids().empty());
    // Every curve of the project's results has its row with a chart switch in the first tab.
    CGridWnd& first = dialog->ResultGrids()[0]->Form();
    const Vars& P = *sub->resultMaps[0].Find(0);
    // The window opens with the curves of the first tab but the time axis switched on; switching
    // on one more adds its series.
    const size_t shown = model.chart.series.size();
    EXPECT_GE(shown, 1u);
    std::wstring stem;
    for (const std::wstring& name : P.names)
        if (name.size() > 6 && name.compare(name.size() - 6, 6, L"_graph") == 0 &&
            first.GetValue(name.substr(0, name.size() - 6) + L"_checkbox") == L"0") {
            stem = name.substr(0, name.size() - 6);
            break;
        }
    ASSERT_FALSE(stem.empty()) << "the simulation left no curve that is switched off";
    ASSERT_TRUE(first.FindCell(stem + L"_checkbox")) << WideToUtf8(stem);
    first.SetValue(stem + L"_checkbox", L"1");
    dialog->OnGridEvent(first, 1, first.FindCell(stem + L"_checkbox"));
    ASSERT_EQ(model.chart.series.size(), shown + 1);
    for (const chart::Series& series : model.chart.series)
        EXPECT_FALSE(series.y.empty()) << WideToUtf8(series.name);
    guitest::PumpFor(300);
    guitest::TakeShot(dialog, "results-simulation");
    guitest::CloseWindow(dialog);
}

} // namespace
#endif
