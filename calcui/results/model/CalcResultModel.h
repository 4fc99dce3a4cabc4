#pragma once
// The results window without its window: the summary grid (one row per calculation case, the tick
// in column 1), the result grids in tab order, the chart data and the series switches, and
// everything the window does with them: the summary and result fills of each module, the grid
// events, the chart of a "GRAPHCALC_" button, the picture export and applying the ticked case.
// The wx window (calcui/results/ResultsDialog.h) owns the grid windows and lends their forms here.
//
// Every fill recomputes what it shows from the ticked case: texts, row colours and tab marks of an
// earlier case never stay behind, and reading a result never adds a variable to the case.

#include "calc/drivers/Discipline.h"
#include "calcui/results/model/CaseNotes.h"
#include "gridforms/model/GridForm.h"
#include "reports/chart/ChartData.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CSolverVeltar;
class SolarDoc;
struct RunContext;
class TovraDoc;

namespace results
{

// Tab icons: a plain result tab, a tab with a failed value, the notes tab.
enum TabIcon { kTabIconPlain = 265, kTabIconNotes = 266, kTabIconInvalid = 269 };

// The cell texts of the verdict pictures (green tick, red cross, and the warning sign of a case
// that passed with warnings: a result of the method used outside its range is never a plain pass).
inline const wchar_t* const kTickPicture = L"#BMP(267)";
inline const wchar_t* const kCrossPicture = L"#BMP(268)";
inline const wchar_t* const kWarningPicture = L"#BMP(270)";

struct ResultColours {
    GridColour valid{191, 255, 127};
    GridColour invalid{255, 107, 107};
    GridColour warning{255, 255, 107};
    // The settings "colorSolutionValid", "colorSolutionInvalid", "colorSolutionWarning".
    static ResultColours FromSettings();
};

// What OnOK did. NotCalculated: the one ticked case was not calculated; Outdated: the project
// changed after the calculation shown (ResultsOutdated); in both nothing was applied and the window
// stays, saying why.
enum class ApplyOutcome { NothingTicked, Applied, SeveralTicked, NotCalculated, Outdated };

// A grid event the window must act on after the model handled it.
struct GridAction {
    enum Kind { None, Report, IsoCurves, Chart } kind = None;
    int caseIndex = -1;
    std::wstring name; // the report model, or the button id
};

// A chart of a "GRAPHCALC_" button, ready to show.
struct GraphCalcChart {
    bool valid = false;
    chart::ChartData data;
};

// The duct case of an iso-curve map (the map window of a result button, or a report picture): the
// solver of the only ticked case, its duct made ready for the button's id. While this lives the
// solver reads the case's project results (entries with an empty name dropped); the result set it
// had before is given back at the end.
class IsoCurveCase
{
  public:
    IsoCurveCase(CSolverVeltar& solver, int caseIndex, const Vars& caseResults);
    ~IsoCurveCase();
    IsoCurveCase(const IsoCurveCase&) = delete;
    IsoCurveCase& operator=(const IsoCurveCase&) = delete;

    CSolverVeltar& solver;
    const int caseIndex;

  private:
    Vars m_results;
    Vars* m_saved = nullptr;
};

// The chart switches: check-box cell names with their key in seriesShown, in the order they are
// tested (the solar names, keys 1 to 58, then the flue names, keys 1 to 10).
const std::vector<std::pair<std::wstring, int>>& SwitchNames();

// The calculation the results window starts when it opens: the sub-project's earlier case maps are
// emptied, then the driver of its module runs. reason receives the driver's last problem line (a
// line it logged with "ERROR", "Errore" or "WARNING" in it; "" when it logged none), which says why
// a calculation produced nothing to show. Returns what the driver returned. The driver reads
// context's catalogue, folder and settings. A sub-project left without results (refused, or
// calculated to nothing) loses the project panel's results step: its button greys again.
bool RunCalculationForResults(SolarDoc& sub, const RunContext& context, std::wstring& reason);
// The reason the last RunCalculationForResults gave, when that call calculated sub ("" otherwise):
// a results window opened after the wizard's own calculation shows it.
std::wstring LastCalculationReason(const SolarDoc& sub);
// The refusal for the designer that the same run left (LastRefusal of the drivers), "" otherwise.
std::wstring LastCalculationRefusal(const SolarDoc& sub);
// The fault of the machine that the same run met (a side file it could not write, as
// ReportSideFileFault words it: "... cannot write <file>: No space left on device"), "" otherwise.
std::wstring LastCalculationMachineFault(const SolarDoc& sub);
// What the window tells the user when the calculation left no case with project results: text 1699,
// then, on a line of its own, the driver's reason when there is one.
std::wstring NoResultsMessage(const std::wstring& reason);

class CalcResultModel
{
  public:
    CalcResultModel(SolarDoc* doc, int moduleBit);

    // Lends the grids (loaded from their layouts) and keeps their layouts' own hidden rows,
    // columns and colours, which every fill starts from again.
    void Attach(CGridWnd* summaryGrid, const std::vector<CGridWnd*>& resultGrids);

    SolarDoc* doc = nullptr;
    int moduleBit = 0;
    // What the record of the module bit's discipline says of its results (DisciplineOfModuleBit;
    // no view of its own for a bit no registered discipline has).
    ResultsKind view = ResultsKind::None;
    ResultsChart chartShape = ResultsChart::ByFills;
    bool resultSetsPerObject = false;
    CGridWnd* summary = nullptr;  // borrowed
    std::vector<CGridWnd*> grids; // borrowed, tab order
    std::vector<int> tabIcons;    // one per grid
    chart::ChartData chart;
    ResultColours colours;
    std::vector<std::wstring> reportModels;
    std::array<unsigned char, 100> seriesShown{};
    bool okEnabled = false;
    bool focusSummary = false;
    // A remark for the user about the last fill ("" when none), shown whole under the results: a
    // ticked case without results, else the first error or warning of the ticked case (see notes).
    std::wstring note;
    // The Note tab's list for the ticked case: every failed check with its value and limit and
    // every warning of the driver, solver or engine (CaseNotes); notesText is what the tab shows.
    std::vector<CaseNote> notes;
    std::wstring notesText;
    // The grid currently shown (index into grids; grids.size() for the notes tab).
    int activeTab = 0;

    int CaseCount() const;
    // Cases whose summary row reads exactly "1" in column 1, in order.
    std::vector<int> TickedCases() const;
    // The project result variables of case c (null when the case or its entry is missing).
    Vars* ProjectResults(int c) const;
    // Whether some case holds calculated results. A case whose project entry holds no more than
    // the driver's reason (CALC_DRIVER_ERROR, CALC_DRIVER_MESSAGE, CALC_DRIVER_WARNINGS) was not
    // calculated; the reason of the first such case goes to reason.
    bool AnyCaseCalculated(std::wstring& reason) const;
    // Whether case c holds results to show and apply: a case the driver refused or could not
    // calculate holds its reason (CALC_DRIVER_ERROR) beside its input, and with the input whatever
    // an earlier calculation applied to the project, which is no result of this one.
    bool CaseCalculated(int c) const;

    // The verdict of case c as the summary shows it: its discipline's judgement (JudgeShownCase).
    Verdict CaseVerdictShown(int c);

    // Whether the chart can show anything: a flue result has a chart only when its grids offer
    // series to tick ("_checkbox" cells) and a case carries a curve ("_graph" values); the other
    // modules always have theirs. The window hides a chart that cannot show anything.
    bool ChartHasSeries() const;

    // When the window opens with no series switched on, the chart starts with the curves a designer
    // reads first: the monthly solar fraction of every load the plant has (solar), every curve of
    // the first grid but the time axis (simulation, plant, equation), the static pressure along the
    // duct of each side (ducts). Flue results have none. True when it ticked any.
    bool TickDefaultSeries();

    // Summary and result fills of the module (nothing for a module without fills).
    int FillSummary();
    void FillResults();
    void InitChart();

    // A grid event of the summary grid or a result grid (codes 1 to 5).
    GridAction OnGridEvent(CGridWnd& grid, int code, GridCell* cell);

    // The designer's notes of the Note tab as they now read: kept in the sub-project (its project
    // variable NOTE_CALC, saved with the project and shown by the reports' first page) and, when
    // they changed, the document marked modified, so that closing it asks to save them. True when
    // they changed.
    bool KeepDesignersNotes(const std::wstring& notes);

    // OnOK: with exactly one ticked case its results are merged into the sub-project (object
    // results into the chosen items, the project entry into the project variables), the document
    // is marked modified and the project's results are current (NoteResultsApplied). Several
    // ticked: refused, nothing changes. Results the project changed after (an edit while the
    // window showed them) are not applied: nothing changes.
    ApplyOutcome ApplyTickedCase(TovraDoc* document);

    // The sentence the window shows while the results it shows are no longer the project's (the
    // project changed after their calculation), in the program's language; "" while they are.
    std::wstring OutdatedNote() const;
    // Whether "Apply" is offered: exactly one ticked case with results (okEnabled), of the design
    // as it stands. Results the project changed after are never offered, whatever is ticked.
    bool CanApply() const;

    // The chart of a "GRAPHCALC_" button of the ticked case; invalid (nothing to show) when no
    // single case is ticked or the chart's variables are missing or malformed.
    GraphCalcChart BuildGraphCalc(const std::wstring& buttonId);

    // The value a chart reference names (see the chart variables), 0 (and a log line) when missing.
    float GraphValue(const Vars& entry, const std::wstring& reference, int objectId, int c);

    // The iso-curve map of a duct button or picture cell id, such as "RISC_IdIsocurveJ": the duct of
    // the id's first four characters with the hole point of its last character, in the only ticked
    // case. Null when no single case is ticked, the case has no duct solver or the duct cannot be
    // set up for the map (logged).
    std::unique_ptr<IsoCurveCase> PrepareIsoCurves(const std::wstring& id);

    // The chart pictures of case c for a report (solar and duct results only): case c alone is
    // ticked, then for each picture its series are ticked, the results refilled and the chart
    // written to folder + name + ".dib" at width x height; a map picture of a duct side (cell
    // "_IdIsocurve" or "_IdOnlymesh") is written as folder + name + ".jpeg" without a window.
    // Returns the number of pictures written.
    int ExportResultImages(int c, const std::wstring& folder, int width, int height);
    // The charts of every "GRAPHCALC_" button of case c (simulation and plant results), each written
    // to folder + the button id without its "_TITLE_<n>" + ".dib" at width x height; case c is left
    // the only ticked case. Returns the number of pictures written.
    int RenderCaseCharts(int c, const std::wstring& folder, int width, int height);
    // Writes the calculation report of case c with a report model beside the project (or, for a
    // project never saved, where the quote puts its outputs), with the pictures of pictureFolder
    // (none when it is empty); false with error, in the program's language, when it could not.
    bool MakeReport(const std::wstring& reportModel, int c, std::wstring& reportPath, std::wstring& error,
                    const std::wstring& pictureFolder = std::wstring());
    // What a report button does: the pictures of case c (ExportResultImages at width x height, and
    // the charts of RenderCaseCharts for results set per object) made in a temporary folder of
    // their own, the report written with them embedded (MakeReport), and the folder removed, so
    // that nothing but the report is left beside the project. False with error as MakeReport.
    bool WriteCaseReport(const std::wstring& reportModel, int c, int width, int height, std::wstring& reportPath,
                         std::wstring& error);

    // --- fills by module (public for tests) ---
    int FillFlueSummary();
    void FillFlueGrids();
    int FillEngineSummary();
    void FillEngineGrids();
    int FillVeltarSummary();
    void FillVeltarGrids();
    int FillSolarSummary();
    void FillSolarGrids();

  private:
    struct Looks {
        std::vector<bool> rowHidden;
        std::vector<bool> colHidden;
        std::vector<std::optional<GridColour>> background;
    };
    std::vector<Looks> m_looks;

    void syncSwitches();
    void untickSeries();
    void prepareSummaryRows(int columnCount);
    void addReportButtons(int row, int firstCol);
    void paintRow(CGridWnd& grid, int row, int firstCol, const GridColour& colour);
    void blankGrids();
    // The start of every result fill: OK off, no note; false when there is no case (nothing more
    // to fill), else the chart and the layouts' own looks are back at their start.
    bool beginGridFill();
    // The end of every result fill: with exactly one ticked case OK is on and the summary has the
    // focus.
    void endGridFill(size_t tickedCount);
    // No single ticked case with results: every value cell blank, and a note when the one ticked
    // case has no results.
    void blankForTicks(size_t tickedCount);
    // The verdict of a summary row: column 2's picture (the tick, the warning sign of a case that
    // passed with warnings, the cross) and the row's colour from column 1 on.
    void markVerdict(int row, Verdict verdict);
    // The summary row of a case that was not calculated: the cross, the failure colour and "Calculation
    // failed" in column 3, no figure and no report button.
    void markNotCalculated(int row);
    void resetLooks();
    void setSeries(size_t index, const std::wstring& name, const std::wstring& listText);
    struct Stem {
        std::wstring stem;
        std::wstring text;  // the caption of its row
        std::wstring tab;   // the title of its grid
        std::wstring label; // what the chart's legend calls it: the caption, with the tab when
                            // another ticked curve has the same caption
    };
    std::vector<Stem> tickedStems() const;
};

} // namespace results
