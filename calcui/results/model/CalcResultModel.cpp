#include "calcui/results/model/CalcResultModel.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/ResultVars.h"
#include "catalogue/Language.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "core/maths/ColorNames.h"
#include "core/texts/CalculationFailed.h"
#include "core/texts/CalculationProducedNoResults.h"
#include "core/texts/CaseNotCalculated.h"
#include "core/texts/ChosenCaseHasNo.h"
#include "core/texts/January.h"
#include "core/texts/ProjectChangedAfterThis.h"
#include "core/texts/TickOneCaseTo.h"
#include "core/texts/Tovra3D.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/CalculationState.h"
#include "document/project/InputRanges.h"
#include "gridforms/model/RangeMessages.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteRegeneration.h"
#include "ui/frame/model/WindowContext.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace results
{

namespace
{

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

GridColour FromPacked(uint32_t packed)
{
    return GridColour{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint8_t((packed >> 16) & 0xFF)};
}

// A chart list "(a,b;c)": items separated by ',', ';' or ')', empty items kept ("(x,)" is "x" and
// ""). False for a text not in parentheses.
bool SplitChartList(const std::wstring& text, StringArray& items)
{
    items.clear();
    const std::wstring t = Trim(text);
    if (t.size() < 2 || t.front() != L'(' || t.back() != L')')
        return false;
    std::wstring item;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        const wchar_t ch = t[i];
        if (ch == L',' || ch == L';' || ch == L')') {
            items.push_back(item);
            item.clear();
        } else {
            item += ch;
        }
    }
    items.push_back(item);
    return true;
}

} // namespace

const std::vector<std::pair<std::wstring, int>>& SwitchNames()
{
    static const std::vector<std::pair<std::wstring, int>> names = [] {
        const wchar_t* const solar[] = {L"Facs",
                                        L"Qacs",
                                        L"QSacs",
                                        L"QSacsMx",
                                        L"Fris",
                                        L"Qris",
                                        L"QSris",
                                        L"QSrisMx",
                                        L"Fpsc",
                                        L"Qpsc",
                                        L"QSpsc",
                                        L"QSpscMx",
                                        L"F",
                                        L"Qp",
                                        L"Qs",
                                        L"QsMax",
                                        L"QsR",
                                        L"Qe",
                                        L"QHPacs",
                                        L"QGENacs",
                                        L"EEHPacs",
                                        L"QHPPrimRinnacs",
                                        L"QSolPrimRinnacs",
                                        L"QPrimRinnacs",
                                        L"QPrimNRinnacs",
                                        L"FPrimRinnacs",
                                        L"QHPris",
                                        L"QGENris",
                                        L"EEHPris",
                                        L"QHPPrimRinnris",
                                        L"QSolPrimRinnris",
                                        L"QPrimRinnris",
                                        L"QPrimNRinnris",
                                        L"FPrimRinnris",
                                        L"QHPpsc",
                                        L"QGENpsc",
                                        L"EEHPpsc",
                                        L"QHPPrimRinnpsc",
                                        L"QSolPrimRinnpsc",
                                        L"QPrimRinnpsc",
                                        L"QPrimNRinnpsc",
                                        L"FPrimRinnpsc",
                                        L"FQGENacs",
                                        L"FQHPHPacs",
                                        L"FQGENris",
                                        L"FQHPHPris",
                                        L"FQGENpsc",
                                        L"FQHPHPpsc",
                                        L"FGENtot",
                                        L"FHPtot",
                                        L"FPrimRinnTot",
                                        L"FPrimRinnACS_RIS",
                                        L"FPrimRinnACS_RIS_RAFF",
                                        L"CO2ProdPDC",
                                        L"CO2ProdGEN",
                                        L"QPrimRinnTot",
                                        L"EEHPtot",
                                        L"QCombGenTot"};
        const wchar_t* const flue[] = {L"PosizTr", L"PressSt", L"PressTo", L"VelocCa", L"TempTn",
                                       L"TempPe",  L"TempPi",  L"TempTri", L"TempTre", L"TempAi"};
        std::vector<std::pair<std::wstring, int>> out;
        for (size_t k = 0; k < std::size(solar); ++k)
            out.emplace_back(std::wstring(solar[k]) + L"_checkbox", int(k) + 1);
        for (size_t k = 0; k < std::size(flue); ++k)
            out.emplace_back(std::wstring(flue[k]) + L"_checkbox", int(k) + 1);
        return out;
    }();
    return names;
}

ResultColours ResultColours::FromSettings()
{
    ResultColours c;
    const Vec4 valid(0.75, 1, 0.5, 1), invalid(1, 0.423, 0.423, 1), warning(1, 1, 0.423, 1);
    c.valid = FromPacked(GetConfigColor(L"colorSolutionValid", &valid));
    c.invalid = FromPacked(GetConfigColor(L"colorSolutionInvalid", &invalid));
    c.warning = FromPacked(GetConfigColor(L"colorSolutionWarning", &warning));
    return c;
}

namespace
{
struct LastRun {
    const SolarDoc* sub = nullptr; // compared only, never followed
    std::wstring reason;
    std::wstring refusal;
    std::wstring machineFault;
};
LastRun& lastRun()
{
    static LastRun last;
    return last;
}

// A sub-project left without results after a calculation asked for them has none to show, and
// one left with the results of its design before an edit (a calculation refused for a value out of
// its range keeps them, and a calculation not applied yet leaves the project's own results as they
// were) none of its design: the project panel's results step, which the calculation's start
// offered (the wizard's Finish, with or without pages), is taken back and its button greyed, until
// a case is applied.
void withdrawResultsStepWithoutResults(SolarDoc& sub)
{
    constexpr size_t kResultsStep = 2;
    if ((!sub.resultMaps.empty() && !ResultsOutdated(sub) && !CalculationOutdated(sub)) ||
        sub.panelFlags.size() <= kResultsStep || !sub.panelFlags[kResultsStep])
        return;
    sub.panelFlags[kResultsStep] = false;
    if (sub.glView)
        sub.glView->UpdatePanelButtons(sub.panelFlags);
}
// The values of the sub-project as they stand before a calculation in the windows, put back when
// it ends: the calculation works on the project's own items (the values the wizard's pages gave
// them among them), and a driver that wrote into them as it read (a name read with a default is
// added with it: a solar plant's empty numColl1, its collectors' RIS_ENABLE) or set a flag of its
// own in the project's data would leave values that no one applied, saved with the project and
// read by its quote (an empty numColl1 billed as 0 collectors). What the calculation works out
// reaches the project only through the results window's "Applica", from the case maps.
class ProjectValuesKept
{
  public:
    explicit ProjectValuesKept(SolarDoc& sub) : m_sub(sub), m_project(sub.projectVars)
    {
        m_items.reserve(sub.items.size());
        for (SolarObject* item : sub.items)
            if (item)
                m_items.push_back({item, item->id, item->varsDbObj, item->object,
                                   item->object ? item->object->vars : Vars()});
    }
    ~ProjectValuesKept()
    {
        m_sub.projectVars.Assign(m_project);
        // Only the items that are still the sub-project's, with their design objects.
        std::unordered_map<const SolarObject*, const Kept*> kept;
        for (const Kept& k : m_items)
            kept[k.item] = &k;
        for (SolarObject* item : m_sub.items) {
            const auto found = item ? kept.find(item) : kept.end();
            if (found == kept.end() || found->second->id != item->id)
                continue;
            item->varsDbObj.Assign(found->second->values);
            if (item->object && item->object == found->second->object)
                item->object->vars.Assign(found->second->objectValues);
        }
    }
    ProjectValuesKept(const ProjectValuesKept&) = delete;
    ProjectValuesKept& operator=(const ProjectValuesKept&) = delete;

  private:
    struct Kept {
        const SolarObject* item;
        int id;
        Vars values;
        const Object* object;
        Vars objectValues;
    };
    SolarDoc& m_sub;
    Vars m_project;
    std::vector<Kept> m_items;
};

} // namespace

bool RunCalculationForResults(SolarDoc& sub, const RunContext& context, std::wstring& reason)
{
    // A number outside its physical range is an input error, as in an unattended run: nothing is
    // calculated and the results the document holds stay (with the results step they give).
    // The log names the key as the file holds it; the designer reads the page and row that show it.
    const InputRangeFault fault = FindInputRangeFault(sub);
    if (fault.Found()) {
        WriteLogText(L"ERROR - " + InputRangeText(fault));
        reason = InputRangeMessage(fault);
        lastRun() = {&sub, reason, L"", L""};
        withdrawResultsStepWithoutResults(sub);
        return false;
    }
    sub.resultMaps.clear();
    sub.inputMaps.clear();
    LogLineCapture capture;
    // A file the machine could not write (a full disk) is this run's to say, not an earlier one's.
    ClearSideFileFault();
    bool ran = false;
    {
        const ProjectValuesKept kept(sub);
        ran = RunCalculation(&sub, context);
    }
    reason = capture.LastProblem();
    lastRun() = {&sub, reason, LastRefusal(), SideFileFault()};
    // Results of the design as it stands, to be applied; the project's own stay out of date until
    // they are, unless it holds one of these cases already.
    NoteCalculated(sub);
    withdrawResultsStepWithoutResults(sub);
    return ran;
}

std::wstring LastCalculationReason(const SolarDoc& sub)
{
    return lastRun().sub == &sub ? lastRun().reason : std::wstring();
}

std::wstring LastCalculationRefusal(const SolarDoc& sub)
{
    return lastRun().sub == &sub ? lastRun().refusal : std::wstring();
}

std::wstring LastCalculationMachineFault(const SolarDoc& sub)
{
    return lastRun().sub == &sub ? lastRun().machineFault : std::wstring();
}

std::wstring NoResultsMessage(const std::wstring& reason)
{
    std::wstring text = GetLanguageString(txt::CalculationProducedNoResults);
    if (!reason.empty())
        text += L"\n\n" + reason;
    return text;
}

CalcResultModel::CalcResultModel(SolarDoc* sub, int bit) : doc(sub), moduleBit(bit)
{
    if (const Discipline* discipline = DisciplineOfModuleBit(bit)) {
        view = discipline->resultsKind;
        chartShape = discipline->resultsChart;
        resultSetsPerObject = discipline->resultSetsPerObject;
    }
    colours = ResultColours::FromSettings();
    chart.legend = true;
}

void CalcResultModel::Attach(CGridWnd* summaryGrid, const std::vector<CGridWnd*>& resultGrids)
{
    summary = summaryGrid;
    grids = resultGrids;
    tabIcons.assign(grids.size(), kTabIconPlain);
    m_looks.clear();
    for (CGridWnd* grid : grids) {
        Looks looks;
        const GridTable& t = grid->Table();
        for (int r = 0; r <= t.RowCount(); ++r)
            looks.rowHidden.push_back(t.IsRowHidden(r));
        for (int c = 0; c <= t.ColCount(); ++c)
            looks.colHidden.push_back(t.IsColHidden(c));
        for (int r = 0; r <= t.RowCount(); ++r)
            for (int c = 0; c <= t.ColCount(); ++c)
                looks.background.push_back(t.Style(r, c).background);
        m_looks.push_back(std::move(looks));
    }
}

void CalcResultModel::resetLooks()
{
    // Hidden rows and columns and the cell colours go back to the layout's own before every fill,
    // so nothing of the case shown before stays.
    for (size_t g = 0; g < grids.size() && g < m_looks.size(); ++g) {
        GridTable& t = grids[g]->Table();
        const Looks& looks = m_looks[g];
        for (int r = 0; r <= t.RowCount() && size_t(r) < looks.rowHidden.size(); ++r)
            if (t.IsRowHidden(r) != looks.rowHidden[size_t(r)])
                t.HideRow(r, looks.rowHidden[size_t(r)]);
        for (int c = 0; c <= t.ColCount() && size_t(c) < looks.colHidden.size(); ++c)
            if (t.IsColHidden(c) != looks.colHidden[size_t(c)])
                t.HideCol(c, looks.colHidden[size_t(c)]);
        const size_t cols = looks.colHidden.size();
        for (int r = 0; r <= t.RowCount() && size_t(r) < looks.rowHidden.size(); ++r)
            for (int c = 0; c <= t.ColCount() && size_t(c) < cols; ++c) {
                const std::optional<GridColour>& want = looks.background[size_t(r) * cols + size_t(c)];
                if (t.Style(r, c).background == want)
                    continue;
                if (want) {
                    CellStyle style;
                    style.background = want;
                    t.ApplyStyle(GridRange{r, c, r, c}, style);
                } else {
                    t.ClearBackground(GridRange{r, c, r, c});
                }
            }
    }
    std::fill(tabIcons.begin(), tabIcons.end(), int(kTabIconPlain));
}

int CalcResultModel::CaseCount() const
{
    return doc ? static_cast<int>(doc->resultMaps.size()) : 0;
}

std::vector<int> CalcResultModel::TickedCases() const
{
    std::vector<int> ticked;
    if (!summary)
        return ticked;
    for (int c = 0; c < CaseCount(); ++c)
        if (c + 1 <= summary->Table().RowCount() && summary->Table().Text(c + 1, 1) == L"1")
            ticked.push_back(c);
    return ticked;
}

Vars* CalcResultModel::ProjectResults(int c) const
{
    if (!doc || c < 0 || c >= CaseCount())
        return nullptr;
    return doc->resultMaps[size_t(c)].Find(0);
}

bool CalcResultModel::AnyCaseCalculated(std::wstring& reason) const
{
    bool any = false;
    for (int c = 0; c < CaseCount(); ++c) {
        Vars* p = ProjectResults(c);
        if (!p)
            continue;
        bool calculated = false;
        for (const std::wstring& name : p->names)
            calculated = calculated || (name != keys::kCalcDriverError && name != keys::kCalcDriverWarnings &&
                                        name != keys::kCalcDriverMessage);
        any = any || calculated;
        if (!calculated && reason.empty())
            reason = p->Get(keys::kCalcDriverError, L"");
    }
    return any;
}

bool CalcResultModel::CaseCalculated(int c) const
{
    const Vars* p = ProjectResults(c);
    return p && ReadText(p, keys::kCalcDriverError).empty();
}

bool CalcResultModel::ChartHasSeries() const
{
    if (view != ResultsKind::FlueSystem) // only the flue grids tick the rows the chart draws
        return true;
    bool ticks = false;
    for (const CGridWnd* grid : grids)
        for (const auto& cell : grid->cells)
            ticks = ticks || EndsWith(cell->attributes.texts[GA_ID], L"_checkbox");
    if (!ticks)
        return false;
    for (int c = 0; c < CaseCount(); ++c)
        if (const Vars* P = ProjectResults(c))
            for (size_t i = 0; i < P->names.size(); ++i)
                if (EndsWith(P->names[i], L"_graph") && !P->values[i].empty())
                    return true;
    return false;
}

void CalcResultModel::InitChart()
{
    chart.Clear();
    if (chartShape == ResultsChart::Monthly) {
        chart.kind = chart::ChartKind::Line;
        chart.valueAxisFromZero = true;
        for (int m = 0; m < 12; ++m)
            chart.SetXLabel(size_t(m), GetLanguageString(txt::January + m));
    } else if (chartShape == ResultsChart::XY) {
        chart.kind = chart::ChartKind::XY;
        chart.valueAxisFromZero = false;
    }
}

int CalcResultModel::FillSummary()
{
    switch (view) {
    case ResultsKind::SolarPlant:
        return FillSolarSummary();
    case ResultsKind::EnginePlant:
        return FillEngineSummary();
    case ResultsKind::AirDucts:
        return FillVeltarSummary();
    case ResultsKind::FlueSystem:
        return FillFlueSummary();
    case ResultsKind::None:
        break;
    }
    return 1;
}

void CalcResultModel::FillResults()
{
    switch (view) {
    case ResultsKind::SolarPlant:
        FillSolarGrids();
        break;
    case ResultsKind::EnginePlant:
        FillEngineGrids();
        break;
    case ResultsKind::AirDucts:
        FillVeltarGrids();
        break;
    case ResultsKind::FlueSystem:
        FillFlueGrids();
        break;
    case ResultsKind::None:
        break;
    }
}

void CalcResultModel::prepareSummaryRows(int columnCount)
{
    const int cases = CaseCount();
    summary->rowCount = cases;
    summary->colCount = columnCount;
    summary->Table().SetCounts(cases, columnCount);
    summary->Table().HideCol(0, true);
    if (cases > 0) {
        CellStyle check;
        check.control = CellControl::CheckBox;
        check.choiceList = L" ";
        summary->Table().ApplyStyle(GridRange{1, 1, cases, 1}, check);
        if (cases == 1)
            summary->SetCellFloat(1, 1, 1.0f);
        CellStyle middle;
        middle.alignV = CellAlignV::Center;
        summary->Table().ApplyStyle(GridRange{1, 1, cases, columnCount}, middle);
    }
    CellStyle centred;
    centred.alignH = CellAlignH::Center;
    summary->Table().ApplyStyle(GridRange{0, 0, cases, columnCount}, centred);
}

void CalcResultModel::addReportButtons(int row, int firstCol)
{
    for (size_t m = 0; m < reportModels.size(); ++m) {
        const int col = firstCol + int(m);
        summary->AddCell(row, col, L"idRELAZ_" + reportModels[m], L"button");
        CellStyle button;
        button.control = CellControl::Button;
        button.choiceList = reportModels[m]; // the caption
        summary->Table().ApplyStyle(GridRange{row, col, row, col}, button);
        summary->Table().SetText(row, col, reportModels[m]);
    }
}

void CalcResultModel::paintRow(CGridWnd& grid, int row, int firstCol, const GridColour& colour)
{
    CellStyle style;
    style.background = colour;
    grid.Table().ApplyStyle(GridRange{row, firstCol, row, grid.Table().ColCount()}, style);
}

bool CalcResultModel::beginGridFill()
{
    okEnabled = false;
    note.clear();
    if (CaseCount() == 0)
        return false;
    InitChart();
    resetLooks();
    return true;
}

void CalcResultModel::endGridFill(size_t tickedCount)
{
    notes.clear();
    if (tickedCount == 1) {
        const std::vector<int> ticked = TickedCases();
        // A case that was not calculated has nothing to apply.
        okEnabled = ticked.size() == 1 && CaseCalculated(ticked[0]);
        focusSummary = true;
        // The ticked case says why it failed or was warned: the Note tab lists every reason, the
        // status line shows the first one whole.
        if (doc && ticked.size() == 1 && ProjectResults(ticked[0])) {
            notes = CaseNotes(*doc, moduleBit, ticked[0]);
            notesText = CaseNotesText(notes);
            if (note.empty())
                note = CaseNotesStatus(notes);
            return;
        }
    }
    notesText = tickedCount == 1 ? note : GetLanguageString(txt::TickOneCaseTo);
}

void CalcResultModel::blankForTicks(size_t tickedCount)
{
    blankGrids();
    // A ticked case that was not calculated says why through its notes (endGridFill).
    const std::vector<int> ticked = TickedCases();
    if (tickedCount == 1 && !(ticked.size() == 1 && ProjectResults(ticked[0])))
        note = GetLanguageString(txt::ChosenCaseHasNo);
}

void CalcResultModel::markVerdict(int row, Verdict verdict)
{
    CellStyle picture;
    picture.control = CellControl::Static;
    summary->Table().ApplyStyle(GridRange{row, 2, row, 2}, picture);
    summary->SetCellValue(row, 2,
                          verdict == Verdict::Failed               ? kCrossPicture
                          : verdict == Verdict::PassedWithWarnings ? kWarningPicture
                                                                   : kTickPicture);
    paintRow(*summary, row, 1,
             verdict == Verdict::Failed               ? colours.invalid
             : verdict == Verdict::PassedWithWarnings ? colours.warning
                                                      : colours.valid);
}

Verdict CalcResultModel::CaseVerdictShown(int c)
{
    return JudgeShownCase(*doc, moduleBit, c).verdict;
}

void CalcResultModel::markNotCalculated(int row)
{
    markVerdict(row, Verdict::Failed);
    // A case that a full disk (or another fault of the machine) left uncalculated says so first.
    const std::wstring cause = doc ? CaseMachineFault(*doc, row - 1).cause : std::wstring();
    summary->SetCellValue(row, 3,
                          cause.empty() ? GetLanguageString(txt::CalculationFailed)
                                        : FormatLanguageString(txt::CaseNotCalculated, {UpperFirst(cause)}));
}

void CalcResultModel::blankGrids()
{
    for (CGridWnd* grid : grids) {
        QuietFill quiet(*grid);
        for (int r = 1; r <= grid->Table().RowCount(); ++r)
            for (int c = 3; c <= grid->Table().ColCount(); ++c)
                grid->SetCellValue(r, c, L" ");
    }
}

std::vector<CalcResultModel::Stem> CalcResultModel::tickedStems() const
{
    std::vector<Stem> stems;
    for (CGridWnd* grid : grids) {
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (!EndsWith(id, L"_checkbox") || grid->GetValue(id) != L"1")
                continue;
            Stem s;
            s.stem = id.substr(0, id.size() - 9);
            const GridCell* caption = grid->FindCell(s.stem + L"_text");
            // The caption as the row shows it (a fill may have written the curve's own name over
            // the layout's text), else the layout's text.
            s.text = caption ? grid->GetValue(s.stem + L"_text") : std::wstring();
            if (caption && s.text.empty())
                s.text = caption->attributes.texts[GA_TEXT];
            if (s.text.empty())
                s.text = L"ID_text not found";
            s.tab = TranslateText(grid->attributes.texts[GA_TEXT]);
            stems.push_back(std::move(s));
        }
    }
    // Two curves of the same caption from different tabs (the heating and the cooling side of a
    // duct) are told apart by their tab.
    for (Stem& s : stems) {
        const bool twice = std::count_if(stems.begin(), stems.end(), [&](const Stem& o) { return o.text == s.text; }) > 1;
        if (twice && !s.tab.empty())
            s.label = s.text + L" (" + s.tab + L")";
    }
    for (Stem& s : stems)
        if (s.label.empty())
            s.label = s.text;
    return stems;
}

void CalcResultModel::setSeries(size_t index, const std::wstring& name, const std::wstring& listText)
{
    chart.SetSeriesName(index, name);
    if (!listText.empty())
        chart.SetSeriesValues(index, listText);
}

GridAction CalcResultModel::OnGridEvent(CGridWnd& grid, int code, GridCell* cell)
{
    GridAction action;
    if (!cell || code < 1 || code > 5)
        return action;
    const std::wstring id = cell->attributes.texts[GA_ID];
    if (EndsWith(id, L"_checkbox")) {
        if (!grids.empty())
            for (const auto& [name, key] : SwitchNames())
                if (grids[0]->FindCell(name) == cell) {
                    seriesShown[size_t(key)] = grids[0]->GetValue(name) == L"1";
                    break;
                }
        FillResults();
        return action;
    }
    if (&grid == summary) {
        if (code == 2 && cell->left == 1) {
            FillResults();
        } else if (StartsWith(id, L"idRELAZ_")) {
            action.kind = GridAction::Report;
            action.caseIndex = cell->top - 1;
            action.name = id.substr(8);
        }
        return action;
    }
    if (cell->Type() == L"button" &&
        (id.find(L"_IdIsocurve") != std::wstring::npos || id.find(L"_IdOnlymesh") != std::wstring::npos)) {
        action.kind = GridAction::IsoCurves;
        action.name = id;
        const std::vector<int> ticked = TickedCases();
        action.caseIndex = ticked.size() == 1 ? ticked[0] : -1;
    } else if (cell->Type() == L"button" && StartsWith(id, L"GRAPHCALC_")) {
        action.kind = GridAction::Chart;
        action.name = id;
    }
    return action;
}

std::wstring CalcResultModel::OutdatedNote() const
{
    return doc && CalculationOutdated(*doc) ? GetLanguageString(txt::ProjectChangedAfterThis) : std::wstring();
}

bool CalcResultModel::CanApply() const
{
    return okEnabled && doc && !CalculationOutdated(*doc);
}

bool CalcResultModel::KeepDesignersNotes(const std::wstring& notes)
{
    if (!doc || ReadText(&doc->projectVars, keys::kNoteCalc) == notes)
        return false;
    doc->projectVars.Set(keys::kNoteCalc, notes);
    if (doc->owner)
        doc->owner->SetModifiedFlag(true);
    return true;
}

ApplyOutcome CalcResultModel::ApplyTickedCase(TovraDoc* document)
{
    const std::vector<int> ticked = TickedCases();
    if (ticked.empty())
        return ApplyOutcome::NothingTicked;
    if (ticked.size() > 1) {
        Ui().MessageBox(L"Al progetto puo' essere applicata una sola soluzione.", GetLanguageString(txt::Tovra3D),
                        MB_OK);
        return ApplyOutcome::SeveralTicked;
    }
    // A case that was not calculated holds no result: nothing of it reaches the project.
    if (!CaseCalculated(ticked[0]))
        return ApplyOutcome::NotCalculated;
    // Results of the design before an edit would overwrite what the designer has changed since.
    if (CalculationOutdated(*doc))
        return ApplyOutcome::Outdated;
    // A quote made before is out of date when the case changes what it bills (an item, a count, a
    // length), and only then: a case that bills what the quote bills asks nothing at the next quote.
    const std::optional<quote::DesignBill> billed = quote::BillBeforeChange(*doc, WindowContext());
    // Only now, with one case to apply, is the document changed.
    if (document)
        document->SetModifiedFlag(true);
    const int c = ticked[0];
    // The applied case changes the calculation data; the results stay current (they are the case's
    // own). The design made for the quote is made again from the data at the next quote, unless the
    // case changed none of them and that design is there already (a case applied again).
    doc->dataChanged = 1;
    auto designValues = [this] {
        std::vector<std::map<std::wstring, std::wstring>> all;
        auto add = [&all](const Vars& vars) {
            auto& values = all.emplace_back();
            for (size_t i = 0; i < vars.names.size(); ++i)
                values[vars.names[i]] = vars.values[i];
        };
        add(doc->projectVars);
        for (const SolarObject* item : doc->items)
            if (item && item->id != 0)
                add(item->varsDbObj);
        return all;
    };
    const auto before = designValues();
    CaseMap& chosen = doc->resultMaps[size_t(c)];
    // Values another case of this calculation computed but the chosen one did not are dropped
    // first: a merge alone would leave them in the design as if this case had computed them.
    auto replace = [&](Vars& target, int key) {
        const Vars* entry = chosen.Find(key);
        if (!entry)
            return false;
        std::set<std::wstring> own(entry->names.begin(), entry->names.end());
        for (size_t other = 0; other < doc->resultMaps.size(); ++other) {
            if (int(other) == c)
                continue;
            if (const Vars* stale = doc->resultMaps[other].Find(key))
                for (const std::wstring& name : stale->names)
                    if (!own.count(name))
                        target.Remove(name);
        }
        target.Merge(*entry);
        return true;
    };
    for (SolarObject* item : doc->items)
        if (item && item->id != 0)
            replace(item->varsDbObj, item->id);
    replace(doc->projectVars, 0);
    if (designValues() != before || DesignsForQuote(*doc).empty())
        doc->drawingOutdated = 1;
    if (doc->panelFlags.size() < 4)
        doc->panelFlags.resize(4, false);
    doc->panelFlags[3] = true;
    quote::NoteChangedBill(*doc, WindowContext(), billed);
    // The project's results are these, of the design as it stands.
    NoteResultsApplied(*doc);
    return ApplyOutcome::Applied;
}

float CalcResultModel::GraphValue(const Vars& entry, const std::wstring& reference, int objectId, int c)
{
    const std::wstring ref = Trim(reference);
    if (FindValue(&entry, ref))
        return ReadFloat(&entry, ref);
    if (objectId != 0) {
        WriteLogText(L"ERROR, DoModalGraphCalc : var not found " + ref);
        return 0;
    }
    const size_t bar = ref.find(L'_');
    if (bar == std::wstring::npos || bar == 0 || ref.size() <= 2) {
        WriteLogText(L"ERROR, DoModalGraphCalc : '_' not found " + ref);
        return 0;
    }
    const std::wstring idText = ref.substr(0, bar);
    if (!IsDigits(idText)) {
        WriteLogText(L"ERROR, DoModalGraphCalc : isNaturalSin " + ref);
        return 0;
    }
    const Vars* other = nullptr;
    if (doc && c >= 0 && c < CaseCount() && idText.size() < 10)
        other = doc->resultMaps[size_t(c)].Find(std::stoi(idText));
    if (!other) {
        WriteLogText(L"ERROR, DoModalGraphCalc : pGetObjGroup NULL " + ref);
        return 0;
    }
    return ReadFloat(other, ref.substr(bar + 1));
}

GraphCalcChart CalcResultModel::BuildGraphCalc(const std::wstring& buttonId)
{
    GraphCalcChart out;
    const std::vector<int> ticked = TickedCases();
    if (ticked.size() != 1)
        return out;
    const int c = ticked[0];
    const size_t at = buttonId.rfind(L"_TITLE_");
    if (at == std::wstring::npos)
        return out;
    const std::wstring digits = buttonId.substr(at + 7);
    if (!IsDigits(digits) || digits.size() > 9)
        return out;
    const int n = digits.empty() ? 0 : std::stoi(digits);
    const Vars* entry = doc->resultMaps[size_t(c)].Find(n);
    if (!entry)
        return out;
    std::wstring base = buttonId;
    const std::wstring marker = L"_TITLE_" + digits;
    for (size_t p; (p = base.find(marker)) != std::wstring::npos;)
        base.erase(p, marker.size());
    const bool bars = base.find(L"GRAPHCALC_HBAR") != std::wstring::npos;
    const bool xy = !bars && base.find(L"GRAPHCALC_XY") != std::wstring::npos;
    if (!bars && !xy)
        return out;
    auto list = [&](const wchar_t* suffix, StringArray& items) {
        const std::wstring text = ReadText(entry, base + suffix);
        return !text.empty() && SplitChartList(text, items);
    };
    StringArray data, units, axis;
    if (!list(L"_DATA", data))
        return out;
    list(L"_UM", units);
    list(L"_AXIS", axis);
    chart::ChartData& d = out.data;
    d.gridColour = chart::Rgb{192, 192, 192};
    if (bars) {
        StringArray rows, names;
        if (!list(L"_ROW", rows) || !list(L"_VALUE", names))
            return out;
        d.kind = chart::ChartKind::HorizontalBar;
        d.legend = true;
        for (size_t j = 0; j < names.size(); ++j)
            d.SetSeriesName(j, TranslateText(names[j]));
        for (size_t i = 0; i < rows.size(); ++i)
            d.SetXLabel(i, TranslateText(rows[i]));
        const Unit* unit = units.empty() ? nullptr : FindUnit(Trim(units[0]));
        std::vector<double> values;
        for (const std::wstring& item : data) {
            const double v = GraphValue(*entry, item, n, c);
            values.push_back(unit ? unit->FromInternal(v) : v);
        }
        SetRunningTotals(d, rows.size(), names.size(), values);
        if (axis.size() == 2)
            d.SetAxisTitles(TranslateText(axis[0]), TranslateText(axis[1]));
    } else {
        StringArray colours, styles, marks;
        if (!list(L"_COLOR", colours) || !list(L"_STYLE", styles) || !list(L"_OBJ", marks))
            return out;
        d.kind = chart::ChartKind::XY;
        d.valueAxisFromZero = false;
        const size_t count = colours.size();
        const Unit* unitX = units.size() == 2 ? FindUnit(Trim(units[0])) : nullptr;
        const Unit* unitY = units.size() == 2 ? FindUnit(Trim(units[1])) : nullptr;
        auto value = [&](size_t k) {
            const double v = GraphValue(*entry, data[k], n, c);
            const Unit* u = k % 2 == 0 ? unitX : unitY;
            return u ? u->FromInternal(v) : v;
        };
        if (data.size() == 4 * count) {
            for (size_t j = 0; j < count; ++j) {
                const uint32_t rgb = ColorFromName(Trim(colours[j]));
                chart::Series& s = d.SeriesAt(j);
                s.name = std::to_wstring(rgb);
                for (int p = 0; p < 2; ++p)
                    d.AddPoint(j, value(4 * j + 2 * p), value(4 * j + 2 * p + 1));
                s.hasStyle = true;
                s.style.colour =
                    chart::Rgb{uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF)};
                s.style.width = 2;
                if (styles.size() == count)
                    s.style.dotted = Trim(styles[j]) == L"DOT";
                if (marks.size() == count) {
                    const std::wstring m = Trim(marks[j]);
                    s.style.marker = m == L"TRIANGLE"  ? chart::Marker::Triangle
                                     : m == L"SQUARE"  ? chart::Marker::Square
                                     : m == L"DIAMOND" ? chart::Marker::Diamond
                                     : m == L"DOT"     ? chart::Marker::Dot
                                                       : chart::Marker::None;
                }
            }
        }
        if (axis.size() == 2 && !Trim(axis[0]).empty() && !Trim(axis[1]).empty())
            d.SetAxisTitles(TranslateText(Trim(axis[0])), TranslateText(Trim(axis[1])));
    }
    out.valid = true;
    return out;
}

} // namespace results
