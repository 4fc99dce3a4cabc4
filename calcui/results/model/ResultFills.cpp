// The summary and result fills of the flue, simulation and plant, duct and solar results.

#include "calcui/results/model/CalcResultModel.h"
#include "core/ItemKeys.h"
#include "core/ResultKeys.h"
#include "core/TextConv.h"

#include "calcui/results/model/CaseNotes.h"
#include "calcui/results/model/ResultLayouts.h"
#include "calcui/results/model/ResultObjects.h"
#include "calcui/results/model/ResultVars.h"
#include "catalogue/Language.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "core/texts/AreaM2.h"
#include "core/texts/Check.h"
#include "core/texts/Chimney.h"
#include "core/texts/Choice.h"
#include "core/texts/ChosenCaseHasNo.h"
#include "core/texts/Collector.h"
#include "core/texts/CoolingVelocitiesMS.h"
#include "core/texts/Diameter.h"
#include "core/texts/EnewDHW.h"
#include "core/texts/EnewHeating.h"
#include "core/texts/EnewPool.h"
#include "core/texts/FlueCollector.h"
#include "core/texts/FluePipe.h"
#include "core/texts/HeatingVelocitiesMS.h"
#include "core/texts/InletVelocityMS.h"
#include "core/texts/NA.h"
#include "core/texts/NegativePressure.h"
#include "core/texts/Number.h"
#include "core/texts/Operation.h"
#include "core/texts/OutletTemperatureC.h"
#include "core/texts/PositivePressure.h"
#include "core/texts/PressureCheck.h"
#include "core/texts/PressurePa.h"
#include "core/texts/ReferenceVelocityMS.h"
#include "core/texts/Report.h"
#include "core/texts/Tank.h"
#include "core/texts/TextStatus.h"
#include "core/texts/TimeS.h"
#include "core/texts/VelocityMS_1370.h"
#include "core/texts/VolumeL.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "reports/report/FlueCaseSummary.h"
#include "reports/report/FlueReportTexts.h"
#include "solar/SolarBatchChecks.h"

#include <algorithm>
#include <cmath>

namespace results
{

namespace
{

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The sizes are compared first because the subtraction is unsigned: an end longer than the
    // text would wrap to a huge position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring Text(int id)
{
    return GetLanguageString(id);
}

// "Tempo [s]": the time axis of a simulation's chart.
constexpr int kTextTimeAxis = txt::TimeS;
// The heading over the engine's status of each case ("Stato" in Italian).
constexpr int kTextStatusHeading = txt::TextStatus;

// The decimals a result cell asks for with its "nDec" attribute; fallback when it gives none.
int CellDecimals(const CGridWnd& grid, const std::wstring& name, int fallback)
{
    const GridCell* cell = grid.FindCell(name);
    if (!cell)
        return fallback;
    const std::wstring& nDec = cell->attributes.texts[GA_NDEC];
    // Only a single digit counts, so a cell can ask for 0 to 9 decimals. An empty attribute, "12"
    // or "x" gives the fallback.
    if (nDec.empty() || !IsDigits(nDec) || nDec.size() > 1)
        return fallback;
    return nDec[0] - L'0';
}

// A list text "(a,b;c)" read as numbers; false when it holds none or an item is no number.
bool ParseDoubleList(const std::wstring& text, std::vector<double>& values)
{
    values.clear();
    std::wstring item;
    // Closes the item gathered so far. An empty item is skipped and not refused, because brackets
    // and separators can follow one another: "(0,5;1,7)" gives 0, 5, 1, 7, and the closing bracket
    // leaves nothing behind. An item with anything after its number, such as "3x", makes the whole
    // list false.
    auto flush = [&]() {
        const std::wstring t = Trim(item);
        item.clear();
        if (t.empty())
            return true;
        size_t end = 0;
        const double v = ReadLeadingDouble(t, 0, &end);
        if (end != t.size())
            return false;
        values.push_back(v);
        return true;
    };
    for (wchar_t ch : text) {
        if (ch == L'(' || ch == L')' || ch == L',' || ch == L';') {
            if (!flush())
                return false;
        } else {
            item += ch;
        }
    }
    // The last item has no separator after it when the text lacks its closing bracket, so it is
    // closed here.
    return flush() && !values.empty();
}

chart::Rgb ChartColour(const wchar_t* key, const Vec4& fallback)
{
    const uint32_t packed = GetConfigColor(key, &fallback);
    // The first component sits in the lowest byte and the top byte is dropped: 0x00C08040 becomes
    // Rgb{0x40, 0x80, 0xC0}.
    return chart::Rgb{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint8_t((packed >> 16) & 0xFF)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Flue

int CalcResultModel::FillFlueSummary()
{
    if (!summary)
        return 1;
    const int collectors = CountWhere(doc, keys::kGroup, L"PYRX_COLLECTOR");
    // C is 0 or 1 and moves every column after the fourth. With collectors and two report models
    // there are 8 + 1 + 2 = 11 columns, the reports in 10 and 11. The headings, the cells and the
    // report buttons below all rely on this same shift, so a new column must be added to each of
    // them.
    const int C = collectors > 0 ? 1 : 0;
    const int M = static_cast<int>(reportModels.size());
    prepareSummaryRows(8 + C + M);
    std::vector<int> headers = {txt::Choice, txt::Check, txt::Operation, txt::Chimney};
    if (C)
        headers.push_back(txt::FlueCollector);
    for (int id : {txt::FluePipe, txt::PressureCheck, txt::VelocityMS_1370, txt::OutletTemperatureC})
        headers.push_back(id);
    for (size_t i = 0; i < headers.size(); ++i)
        summary->SetCellValue(0, int(i) + 1, Text(headers[i]));
    for (int m = 0; m < M; ++m)
        summary->SetCellValue(0, 9 + C + m, Text(txt::Report));
    // Without cases the range would run from row 1 to row 0, so the style is applied only when
    // there is a row to hold it.
    if (CaseCount() > 0) {
        // Names read from their start: one wider than its column loses its end only.
        CellStyle left;
        left.alignH = CellAlignH::Left;
        summary->Table().ApplyStyle(GridRange{1, 4, CaseCount(), 5 + C}, left);
    }

    const std::vector<SolarObject*> collectorItems = ObjectsWhere(doc, keys::kGroup, L"PYRX_COLLECTOR");
    for (int r = 0; r < CaseCount(); ++r) {
        const Vars* P = ProjectResults(r);
        if (!P)
            continue;
        const int row = r + 1;
        if (!CaseCalculated(r)) {
            markNotCalculated(row);
            continue;
        }
        // The same figures under the same headings as the unattended solution table.
        const FlueCaseSummary figures = SummariseFlueCase(*doc, r);
        const Vars* collector = collectorItems.empty() ? nullptr : ResultOf(doc, r, collectorItems.front());
        markVerdict(row, CaseVerdictShown(r));
        // Must follow markVerdict: the word takes the place of the picture in column 2 while the
        // row keeps the colour of its verdict. A case without this variable counts as "SI" and
        // keeps the picture.
        if (ReadText(P, keys::kVerCavedio, L"SI") != L"SI")
            summary->SetCellValue(row, 2, L"Cavedio");
        summary->SetCellValue(row, 3, figures.pressurised ? Text(txt::PositivePressure) : Text(txt::NegativePressure));
        summary->SetCellValue(row, 4,
                              figures.firstFloorChimney ? FlueElementName(figures.firstFloorChimney) : Text(txt::NA));
        if (C)
            summary->SetCellValue(row, 5, ReadText(collector, keys::kName));
        summary->SetCellValue(row, 5 + C, figures.pipe ? FlueElementName(figures.pipe) : Text(txt::NA));
        summary->SetCellValue(row, 6 + C, figures.pressureCheck.empty() ? Text(txt::NA) : figures.pressureCheck);
        summary->SetCellValue(row, 7 + C, FormatFixedFigure(figures.velocity, 2));
        summary->SetCellValue(row, 8 + C, FormatFixedFigure(figures.outletTemperature, 0));
        addReportButtons(row, 9 + C);
    }
    return 1;
}

void CalcResultModel::FillFlueGrids()
{
    if (!beginGridFill())
        return;
    const int boilers = CountWhere(doc, keys::kGroup, L"PYRX_BOILER");
    // The first case decides which checks and titles the grids show, whichever case is ticked, so
    // the shape of the tables stays the same when the tick moves.
    const Vars* first = ProjectResults(0);
    static const wchar_t* const kChecks[] = {L"ACTIVE_VERPRESS_C", L"ACTIVE_VERVELOC_C", L"ACTIVE_VERTEMP_C",
                                             L"ACTIVE_VERPRESG_C", L"ACTIVE_VERPRCDF_C"};
    // The appliance check of a method that checks a flow (not a pressure) is titled as that
    // method titles it, with its unit; its values are shown in that unit.
    const std::wstring method = ReadText(first, keys::kMethodIdcalc);
    const FlueCheckShown applianceCheck = FlueCheckShownFor(L"VERPRESG", method);
    const bool applianceFlow = applianceCheck.unit != L"Pa";
    const std::wstring applianceTitle = TranslateText(ReadText(first, L"STATIC_TXT_VERPRESG")) + L" [" +
                                        applianceCheck.unit + L"]";
    for (size_t e = 0; e < grids.size(); ++e) {
        GridTable& t = grids[e]->Table();
        const std::wstring n = std::to_wstring(e + 1);
        // The variables are numbered from 1 by grid, so the first grid reads "ACTIVE_VERPRESS_C1".
        // Check k sits in row 2 + k: the order of kChecks must follow the rows of the layout.
        // VERPRESG has k = 3 and so row 5, the row given the appliance title just below.
        for (int k = 0; k < 5; ++k)
            if (ReadText(first, kChecks[k] + n) != L"1")
                t.HideRow(2 + k, true);
        if (applianceFlow)
            t.SetText(5, 1, applianceTitle);
        // Columns 1 and 2 come before the boilers, which take one column each from 3 on. With two
        // boilers, columns 3 and 4 stay and everything from 5 is hidden.
        for (int c = 3 + boilers; c <= t.ColCount(); ++c)
            t.HideCol(c, true);
    }
    const std::vector<int> ticked = TickedCases();
    if (ticked.size() == 1 && CaseCalculated(ticked[0])) {
        const Vars* P = ProjectResults(ticked[0]);
        std::vector<bool> marked(grids.size(), false);
        for (size_t i = 0; i < P->names.size(); ++i) {
            const std::wstring& name = P->names[i];
            const std::wstring& value = P->values[i];
            for (size_t g = 0; g < grids.size(); ++g) {
                CGridWnd& grid = *grids[g];
                QuietFill quiet(grid);
                // This ending is tested before the VERPRESG_ prefix, because a verdict such as
                // "VERPRESG_1_VALID" has both and would otherwise be written as a figure. The
                // verdict is not shown as text: it colours the cell named by the rest, the name
                // without its last 6 characters.
                if (EndsWith(name, L"_VALID")) {
                    const GridCell* cell = grid.FindCell(name.substr(0, name.size() - 6));
                    if (!cell)
                        continue;
                    // Only "0" is a failure; a verdict with another value gets the colour of a
                    // valid one.
                    const bool failed = value == L"0";
                    CellStyle style;
                    style.background = failed ? colours.invalid : colours.valid;
                    grid.Table().ApplyStyle(GridRange{cell->top, cell->left, cell->top, cell->left}, style);
                    if (failed)
                        marked[g] = true;
                } else if (applianceFlow && name.rfind(L"VERPRESG_", 0) == 0) {
                    grid.SetValue(name, FlueCheckTextShown(value, applianceCheck));
                } else {
                    grid.SetValue(name, TranslateText(value));
                }
            }
        }
        // The icons are set after the whole pass, since a failed value may turn up at any point
        // among the variables. One failed cell is enough to mark its grid's tab.
        for (size_t g = 0; g < grids.size(); ++g)
            tabIcons[g] = marked[g] ? kTabIconInvalid : kTabIconPlain;
    } else {
        // No single case, or one without results: empty cells (and a note for the latter).
        blankForTicks(ticked.size());
    }
    const std::vector<Stem> stems = tickedStems();
    // Runs on across the ticked cases, so their curves stand side by side: two calculated cases
    // with three ticked curves fill series 0 to 5. FillEngineGrids and FillVeltarGrids start again
    // at 0 for each case instead.
    size_t s = 0;
    for (int r : ticked) {
        const Vars* P = ProjectResults(r);
        if (!P || !CaseCalculated(r))
            continue;
        // Column 3 holds the operation text FillFlueSummary wrote for this case, so the summary
        // has to be filled before the grids for the legend to name the curves.
        const std::wstring label = summary ? summary->Table().Text(r + 1, 3) : std::wstring();
        for (const Stem& stem : stems) {
            setSeries(s, label + L"(" + stem.text + L")", ReadText(P, stem.stem + L"_graph"));
            ++s;
        }
    }
    chart.gridColour = chart::Rgb{192, 192, 192};
    endGridFill(ticked.size());
}

// ---------------------------------------------------------------------------------------------
// Simulation, plant and equation

int CalcResultModel::FillEngineSummary()
{
    if (!summary)
        return 1;
    const int M = static_cast<int>(reportModels.size());
    // Three fixed columns and then the reports: the headings at 4 + m and the buttons from column
    // 4 must agree with this count.
    prepareSummaryRows(3 + M);
    summary->SetCellValue(0, 1, Text(txt::Choice));
    summary->SetCellValue(0, 2, Text(txt::Check));
    summary->SetCellValue(0, 3, LanguageStringOr(kTextStatusHeading, L"Status"));
    for (int m = 0; m < M; ++m)
        summary->SetCellValue(0, 4 + m, Text(txt::Report));
    for (int r = 0; r < CaseCount(); ++r) {
        const Vars* P = ProjectResults(r);
        if (!P)
            continue;
        const int row = r + 1;
        if (!CaseCalculated(r)) {
            markNotCalculated(row);
            continue;
        }
        // A case whose engine finished is still failed when one of its values ended beyond an
        // error limit, and passed with warnings when one ended beyond a warning limit: the Note
        // tab names them. The status column says the verdict in words, never the engine's code.
        const Verdict verdict = CaseVerdictShown(r);
        markVerdict(row, verdict);
        summary->SetCellValue(row, 3, VerdictWords(verdict));
        addReportButtons(row, 4);
    }
    return 1;
}

void CalcResultModel::FillEngineGrids()
{
    if (!beginGridFill())
        return;
    const std::vector<int> ticked = TickedCases();
    if (ticked.size() == 1 && CaseCalculated(ticked[0])) {
        const Vars* P = ProjectResults(ticked[0]);
        for (size_t i = 0; i < P->names.size(); ++i) {
            const std::wstring& name = P->names[i];
            const std::wstring& value = P->values[i];
            for (CGridWnd* grid : grids) {
                QuietFill quiet(*grid);
                // A figure with the decimals its cell asks for ("nDec"), as the result table
                // prints it, else one; a value the case does not hold stays empty (never "0.0").
                if (value.empty()) {
                    if (grid->FindCell(name))
                        grid->SetValue(name, L"");
                } else if (IsNumber(value)) {
                    // A number goes out with the cell's own decimals, one when it asks for none.
                    // The same variable can therefore read differently in two grids.
                    grid->SetValue(name, FormatFixedFigure(ReadLeadingDouble(value), CellDecimals(*grid, name, 1)));
                } else {
                    grid->SetValue(name, value);
                }
                // The ending is 17 characters long, so "T1_graph_lastVal_st" leads to the caption
                // cell "T1_text", whose whole row is painted from column 0. "ERR" gives the
                // failure colour and "WAR" the warning colour; any other status leaves the row as
                // the layout has it.
                if (EndsWith(name, L"_graph_lastVal_st")) {
                    const GridCell* caption = grid->FindCell(name.substr(0, name.size() - 17) + L"_text");
                    if (caption && value == L"ERR")
                        paintRow(*grid, caption->top, 0, colours.invalid);
                    else if (caption && value == L"WAR")
                        paintRow(*grid, caption->top, 0, colours.warning);
                }
            }
        }
    } else {
        blankForTicks(ticked.size());
    }
    const std::vector<Stem> stems = tickedStems();
    // The equation plant's curves are its months, drawn over the months' names; a simulation's
    // over its time axis. Each curve in the unit its row shows.
    const bool months = doc && doc->typeKey == subtype::kEquation;
    if (months) {
        chart.kind = chart::ChartKind::Line;
        chart.valueAxisFromZero = true;
        // The twelve names have consecutive text numbers, 925 to 936, and go to positions 0 to 11,
        // the same positions the values take below.
        for (int m = 0; m < 12; ++m)
            chart.SetXLabel(size_t(m), Text(925 + m));
    }
    std::wstring commonUnit;
    // Turns false for good at the first curve whose unit differs from the first curve of its case.
    // The value axis then gets no unit, since one title could not be right for all the curves.
    bool oneUnit = true;
    for (int r : ticked) {
        const Vars* P = ProjectResults(r);
        if (!P || !CaseCalculated(r))
            continue;
        // Each ticked case takes the same series positions: the chart shows the last one.
        chart.series.clear();
        for (size_t m = 0; m < stems.size(); ++m) {
            const std::wstring unitName = ReadText(P, stems[m].stem + L"_um");
            if (m == 0)
                commonUnit = unitName;
            oneUnit = oneUnit && unitName == commonUnit;
            std::vector<double> values;
            // The name is set before the list is read, so a curve whose list cannot be read still
            // keeps its number m and the curves after it keep theirs.
            chart.SetSeriesName(m, stems[m].label);
            if (!ParseDoubleList(ReadText(P, stems[m].stem + L"_graph"), values))
                continue;
            const Unit* unit = unitName.empty() ? nullptr : FindUnit(unitName);
            // The list holds pairs, x and then y: 0, 20, 60, 21 gives the points (0, 20) and (60,
            // 21). A last value without a partner is left out.
            for (size_t k = 0; k + 1 < values.size(); k += 2) {
                // Only y is converted to the unit; x is taken as stored. Without a unit name, or
                // with one FindUnit does not know, the stored y is drawn.
                const double y = unit ? unit->FromInternal(values[k + 1]) : values[k + 1];
                // Months are numbered from 1 in the list and from 0 in the chart, so month 12 goes
                // to position 11. The lower limit of 0 keeps a negative number from being
                // converted to size_t.
                if (months)
                    chart.SetValue(size_t(std::max(0.0, values[k] - 1.0)), m, y);
                else
                    chart.AddPoint(m, values[k], y);
            }
        }
    }
    if (!months && !stems.empty()) {
        // The time axis in seconds; the value axis in the curves' unit when they share one.
        chart.SetAxisTitles(Text(kTextTimeAxis), oneUnit && !commonUnit.empty() ? L"[" + commonUnit + L"]" : L"");
    }
    chart.gridColour = chart::Rgb{192, 192, 192};
    endGridFill(ticked.size());
}

// ---------------------------------------------------------------------------------------------
// Air-diffusion ducts

int CalcResultModel::FillVeltarSummary()
{
    if (!summary)
        return 1;
    // The type of the first case stands for all of them: it decides which velocity columns are
    // shown and which pressures can hide a row.
    const std::wstring calcType = VeltarCaseCalcType(*doc, 0);
    const bool heating = VeltarHeating(calcType);
    const bool cooling = VeltarCooling(calcType);
    const int M = static_cast<int>(reportModels.size());
    prepareSummaryRows(8 + M);
    const int headers[] = {txt::Choice,
                           txt::Check,
                           txt::Diameter,
                           txt::PressurePa,
                           txt::InletVelocityMS,
                           txt::ReferenceVelocityMS,
                           txt::HeatingVelocitiesMS,
                           txt::CoolingVelocitiesMS};
    for (int i = 0; i < 8; ++i)
        summary->SetCellValue(0, i + 1, Text(headers[i]) + (headers[i] == 230 ? L" [mm]" : L""));
    for (int m = 0; m < M; ++m)
        summary->SetCellValue(0, 9 + m, Text(txt::Report));
    // The second argument is set both ways, so a column hidden for an earlier calculation comes
    // back when its side is calculated again.
    summary->Table().HideCol(7, !heating);
    summary->Table().HideCol(8, !cooling);
    // In columns 4 to 6 the first figure is heating and the second cooling. In columns 7 and 8,
    // which have one side each, the two figures are the lowest and the highest velocity.
    auto pair = [](float a, float b, int decimals) { return FormatFixedFigure(a, decimals) + L" - " + FormatFixedFigure(b, decimals); };
    for (int r = 0; r < CaseCount(); ++r) {
        const Vars* P = ProjectResults(r);
        if (!P)
            continue;
        const int row = r + 1;
        if (!CaseCalculated(r)) {
            markNotCalculated(row);
            continue;
        }
        const Vars* duct = FirstResultOfGroup(doc, r, L"TUBAZIONE");
        const float pHeat = ReadFloat(P, L"RISC_PressPs"), pCool = ReadFloat(P, L"RAFF_PressPs");
        const float vHeat = ReadFloat(P, L"RISC_VelocIn"), vCool = ReadFloat(P, L"RAFF_VelocIn");
        const float refHeat = ReadFloat(P, L"RISC_VelocMaxRef"), refCool = ReadFloat(P, L"RAFF_VelocMaxRef");
        // Only a side that is calculated can hide the row: with heating alone, a negative cooling
        // pressure changes nothing. The row is hidden and not removed, so row r + 1 still belongs
        // to case r, and its cells are filled as usual.
        if ((heating && pHeat < 0) || (cooling && pCool < 0))
            summary->Table().HideRow(row, true);
        // The checks the Note tab lists with their figures.
        markVerdict(row, CaseVerdictShown(r));
        summary->SetCellValue(row, 3, ReadText(duct, keys::kName));
        summary->SetCellValue(row, 4, pair(pHeat, pCool, 1));
        summary->SetCellValue(row, 5, pair(vHeat, vCool, 1));
        summary->SetCellValue(row, 6, pair(refHeat, refCool, 2));
        summary->SetCellValue(row, 7, pair(ReadFloat(P, L"RISC_VelocMin"), ReadFloat(P, L"RISC_VelocMax"), 1));
        summary->SetCellValue(row, 8, pair(ReadFloat(P, L"RAFF_VelocMin"), ReadFloat(P, L"RAFF_VelocMax"), 1));
        addReportButtons(row, 9);
    }
    return 1;
}

void CalcResultModel::FillVeltarGrids()
{
    if (!beginGridFill())
        return;
    const std::vector<int> ticked = TickedCases();
    if (ticked.size() == 1 && CaseCalculated(ticked[0])) {
        const Vars* P = ProjectResults(ticked[0]);
        // Each variable of the case is offered to every grid as a number with one decimal; unlike
        // FillEngineGrids, this fill does not ask the cell for its decimals.
        for (size_t i = 0; i < P->names.size(); ++i)
            for (CGridWnd* grid : grids) {
                QuietFill quiet(*grid);
                grid->SetValue(P->names[i], FormatFixedFigure(ReadLeadingDouble(P->values[i]), 1));
            }
    } else {
        blankForTicks(ticked.size());
    }
    const std::vector<Stem> stems = tickedStems();
    for (int r : ticked) {
        const Vars* P = ProjectResults(r);
        if (!P || !CaseCalculated(r))
            continue;
        // Each case starts the series again, so with several cases ticked the curves and ranges of
        // the last calculated one remain.
        chart.series.clear();
        double largestY = 1.0;
        // The length of the duct is the highest value of its position curve. It is read from the
        // heating side, and from the cooling side when heating has none above zero. The test is
        // written as a negation so that a value that is not a number also falls through to
        // cooling.
        double largestX = ReadFloat(P, L"RISC_PosizTr_graph_maxY");
        if (!(largestX > 0))
            largestX = ReadFloat(P, L"RAFF_PosizTr_graph_maxY");
        for (size_t j = 0; j < stems.size(); ++j) {
            const double maxY = ReadFloat(P, stems[j].stem + L"_graph_maxY");
            if (maxY > largestY)
                largestY = maxY;
            setSeries(j, stems[j].label, ReadText(P, stems[j].stem + L"_graph"));
        }
        // Leaves a margin past the largest values: a length of 20 and a maximum of 150 give axes
        // of 0 to 20.2 and 0 to 165. Because largestY starts at 1, flat or empty curves still get
        // a height of 1.1.
        chart.xRange = chart::ValueRange{0, 1.01 * largestX};
        chart.yRange = chart::ValueRange{0, 1.1 * largestY};
    }
    chart.gridColour = chart::Rgb{192, 192, 192};
    endGridFill(ticked.size());
}

// ---------------------------------------------------------------------------------------------
// Solar

namespace
{

// Rows of the first solar result grid: row i + 1 shows stem kSolarRows[i], its chart switch key.
struct SolarRow {
    // The start of the variable names of a row: "Y" is added for the yearly figure and "A" to "L"
    // for the twelve months, as in "FacsY" and "FacsA".
    const wchar_t* stem;
    // The index in seriesShown, which is not the row: QHPacs stands in row 5 but has key 19.
    int key;
};
// The order is the order of the grid's rows, and FillSolarGrids hides rows by number: 1 to 14 for
// the names in "acs", 15 to 28 for "ris", 29 to 42 for "psc", and from 43 on the figures of the
// whole plant. Inserting or moving an entry means changing those numbers and the layout too.
const SolarRow kSolarRows[58] = {
    {L"Facs", 1},
    {L"Qacs", 2},
    {L"QSacs", 3},
    {L"QSacsMx", 4},
    {L"QHPacs", 19},
    {L"QGENacs", 20},
    {L"EEHPacs", 21},
    {L"QHPPrimRinnacs", 22},
    {L"QSolPrimRinnacs", 23},
    {L"QPrimRinnacs", 24},
    {L"QPrimNRinnacs", 25},
    {L"FPrimRinnacs", 26},
    {L"FQGENacs", 43},
    {L"FQHPHPacs", 44},
    {L"Fris", 5},
    {L"Qris", 6},
    {L"QSris", 7},
    {L"QSrisMx", 8},
    {L"QHPris", 27},
    {L"QGENris", 28},
    {L"EEHPris", 29},
    {L"QHPPrimRinnris", 30},
    {L"QSolPrimRinnris", 31},
    {L"QPrimRinnris", 32},
    {L"QPrimNRinnris", 33},
    {L"FPrimRinnris", 34},
    {L"FQGENris", 45},
    {L"FQHPHPris", 46},
    {L"Fpsc", 9},
    {L"Qpsc", 10},
    {L"QSpsc", 11},
    {L"QSpscMx", 12},
    {L"QHPpsc", 35},
    {L"QGENpsc", 36},
    {L"EEHPpsc", 37},
    {L"QHPPrimRinnpsc", 38},
    {L"QSolPrimRinnpsc", 39},
    {L"QPrimRinnpsc", 40},
    {L"QPrimNRinnpsc", 41},
    {L"FPrimRinnpsc", 42},
    {L"FQGENpsc", 47},
    {L"FQHPHPpsc", 48},
    {L"F", 13},
    {L"Qp", 14},
    {L"Qs", 15},
    {L"QsMax", 16},
    {L"QsR", 17},
    {L"Qe", 18},
    {L"FGENtot", 49},
    {L"FHPtot", 50},
    {L"FPrimRinnTot", 51},
    {L"FPrimRinnACS_RIS", 52},
    {L"FPrimRinnACS_RIS_RAFF", 53},
    {L"CO2ProdPDC", 54},
    {L"CO2ProdGEN", 55},
    {L"QPrimRinnTot", 56},
    {L"EEHPtot", 57},
    {L"QCombGenTot", 58},
};

// The display rule of solar values by the first letter of the name.
double SolarDisplay(const std::wstring& name, double value)
{
    if (name.empty())
        return value;
    // 3,600,000 J make one kWh, so a stored 7,200,000 is shown as 2. A share is stored as a
    // fraction, so 0.65 is shown as 65. Names with another first letter, such as CO2ProdGEN, pass
    // unchanged.
    if (name[0] == L'Q' || name[0] == L'E')
        return value / 3600000.0;
    if (name[0] == L'F')
        return value * 100.0;
    return value;
}

} // namespace

int CalcResultModel::FillSolarSummary()
{
    if (!summary)
        return 1;
    const SolarCounts n = CountSolar(doc);
    const bool heating = SolarHeatingComputed(*doc);
    const int M = static_cast<int>(reportModels.size());
    // Must give exactly the number of headings written below. One collector, one tank, hot water
    // and one report make 2 + 3 + 2 + 1 + 1 = 9 columns.
    const int columns = 2 + 3 * n.collectors + 4 * n.collectorsWithTank + 2 * n.tanks + (n.dhw ? 1 : 0) +
                        (n.pools ? 1 : 0) + (heating ? 2 : 0) + M;
    prepareSummaryRows(columns);
    int col = 1;
    // Each call moves on by one column, so the headings are placed by the order of the calls
    // alone. The cells of each case are written in that same order with their own counter; a
    // column added here has to be added there at the same place.
    auto header = [&](const std::wstring& text) { summary->SetCellValue(0, col++, text); };
    header(Text(txt::Choice));
    header(L"Verif.");
    for (int j = 0; j < n.collectors; ++j)
        for (int id : {txt::Collector, txt::Number, txt::AreaM2})
            header(Text(id));
    for (int j = 0; j < n.collectorsWithTank; ++j)
        for (int id : {txt::Collector, txt::Number, txt::AreaM2, txt::VolumeL})
            header(Text(id));
    for (int j = 0; j < n.tanks; ++j)
        for (int id : {txt::Tank, txt::VolumeL})
            header(Text(id));
    if (n.dhw)
        header(Text(txt::EnewDHW));
    if (n.pools)
        header(Text(txt::EnewPool));
    if (heating) {
        header(Text(txt::EnewHeating));
        header(L"% Rinn.");
    }
    for (int m = 0; m < M; ++m)
        header(Text(txt::Report));

    for (int r = 0; r < CaseCount(); ++r) {
        const Vars* P = ProjectResults(r);
        if (!P)
            continue;
        const int row = r + 1;
        if (!CaseCalculated(r)) {
            markNotCalculated(row);
            continue;
        }
        const float fDhw = ReadFloat(P, keys::kFPrimRinnacsY), fPool = ReadFloat(P, keys::kFPrimRinnpscY);
        const float fHeat = ReadFloat(P, keys::kFPrimRinnrisY), fTotal = ReadFloat(P, L"FPrimRinnTotY");
        // The verdict the unattended run's table gives the case: a share below its target or an
        // error of the plant's checks fails it; a warning (the method used outside its range, a
        // design outside what is advised) leaves it passed with the warning sign, never a plain
        // pass.
        markVerdict(row, CaseVerdictShown(r));
        // Columns 1 and 2 hold the tick and the verdict. The counter is shared by every block
        // below and ends on the first report column, which is where addReportButtons starts.
        int c = 3;
        auto collectorCells = [&](int j, bool withTank) {
            const Vars v = doc->GetResultObjectVars(r, L"SOLARCOLL", j);
            // A collector item holds three separate counts; their sum is the number shown and also
            // multiplies the tank volume.
            const int count =
                ReadInt(&v, keys::kNumColl1) + ReadInt(&v, keys::kNumColl2) + ReadInt(&v, keys::kNumColl3);
            summary->SetCellValue(row, c++, ReadText(&v, keys::kName));
            summary->SetCellFloat(row, c++, float(count));
            summary->SetCellValue(row, c++, ReadText(&v, keys::kPlAc));
            // Stored in cubic metres for one collector and shown in litres for all of them: 0.2
            // with three collectors gives 600.
            if (withTank)
                summary->SetCellFloat(row, c++, ReadFloat(&v, keys::kVolTank) * 1000.0f * float(count));
        };
        for (int j = 0; j < n.collectors; ++j)
            collectorCells(j, false);
        for (int j = 0; j < n.collectorsWithTank; ++j)
            collectorCells(j, true);
        for (int j = 0; j < n.tanks; ++j) {
            const Vars v = doc->GetResultObjectVars(r, L"TANK", j);
            summary->SetCellValue(row, c++, ReadText(&v, keys::kName));
            const float tank = ReadFloat(&v, keys::kVolTank), tit = ReadFloat(&v, keys::kVolTit);
            // A tank with a second volume shows both in one cell, in litres: 0.3 and 0.15 give
            // "300/150". Without one the cell holds a plain number.
            if (tit > 0)
                summary->SetCellValue(row, c++, FormatFixedFigure(tank * 1000.0, 0) + L"/" + FormatFixedFigure(tit * 1000.0, 0));
            else
                summary->SetCellFloat(row, c++, tank * 1000.0f);
        }
        if (n.dhw)
            summary->SetCellValue(row, c++, FormatFixedFigure(fDhw * 100.0, 2));
        if (n.pools)
            summary->SetCellValue(row, c++, FormatFixedFigure(fPool * 100.0, 2));
        if (heating) {
            summary->SetCellValue(row, c++, FormatFixedFigure(fHeat * 100.0, 2));
            summary->SetCellValue(row, c++, FormatFixedFigure(fTotal * 100.0, 2));
        }
        addReportButtons(row, c);
    }
    return 1;
}

void CalcResultModel::FillSolarGrids()
{
    if (!beginGridFill())
        return;
    if (grids.empty())
        return;
    CGridWnd& grid = *grids[0];
    GridTable& t = grid.Table();
    const SolarCounts n = CountSolar(doc);
    // Both ends are included. From here on rows are only hidden, never shown: a row hidden for an
    // earlier case comes back because beginGridFill restored the layout's own look first.
    auto hide = [&](int from, int to) {
        for (int r = from; r <= to; ++r)
            t.HideRow(r, true);
    };
    auto hideRows = [&](std::initializer_list<int> rows) {
        for (int r : rows)
            t.HideRow(r, true);
    };
    if (!n.pools)
        hide(29, 42);
    if (!n.heating || !n.heatedBuildings)
        hide(15, 28);
    if (!n.dhw)
        hide(1, 14);
    // Heating counts as a load only with a heated building, hence the product. When the sum is 1
    // there is a single load, and rows F, Qp, Qs, QsMax, FGENtot and FHPtot are hidden, while QsR
    // and Qe (47 and 48) stay.
    if (n.heatedBuildings * n.heating + n.pools + n.dhw == 1)
        hideRows({43, 44, 45, 46, 49, 50});
    if (!n.dhw || !n.heating)
        hideRows({52, 53});
    // The numbers are positions in kSolarRows counted from 1: 7 is EEHPacs, 50 is FHPtot and 54 is
    // CO2ProdPDC. They have to be kept in step with that table.
    if (!n.heatPumps)
        hideRows({7, 8, 14, 19, 21, 28, 33, 35, 36, 42, 50, 54});
    if (!n.boilers)
        hideRows({13, 20, 27, 34, 41, 49, 55});

    const std::vector<int> ticked = TickedCases();
    if (ticked.size() == 1 && CaseCalculated(ticked[0])) {
        const Vars* P = ProjectResults(ticked[0]);
        QuietFill quiet(grid);
        if (ReadFloat(P, keys::kQeY) == 0)
            t.HideRow(48, true);
        // A row the case holds no yearly figure for has nothing to show.
        for (int i = 0; i < 58 && i + 1 <= t.RowCount(); ++i)
            if (!FindValue(P, std::wstring(kSolarRows[i].stem) + L"Y"))
                t.HideRow(i + 1, true);
        for (size_t i = 0; i < P->names.size(); ++i) {
            const std::wstring& name = P->names[i];
            const std::wstring& value = P->values[i];
            // The stored text goes in first and stays for names outside the three letters tested
            // next, such as the CO2 rows. For names in Q, E and F the converted figure then
            // replaces it, so the order of the two steps matters.
            if (!value.empty() && grid.FindCell(name))
                grid.SetValue(name, value);
            // Energies in kWh without decimals, shares in per cent with one, as the result
            // table prints them (a cell's "nDec" asks for other decimals).
            if (!name.empty() && (name[0] == L'Q' || name[0] == L'E' || name[0] == L'F') && grid.FindCell(name))
                grid.SetValue(name, FormatFixedFigure(SolarDisplay(name, ReadLeadingDouble(value)),
                                              CellDecimals(grid, name, name[0] == L'F' ? 1 : 0)));
        }
    } else {
        QuietFill quiet(grid);
        // Columns 1 and 2 are left alone because they hold the captions; the chart's legend reads
        // column 2 further down.
        for (int r = 1; r <= t.RowCount(); ++r)
            for (int c = 3; c <= t.ColCount(); ++c)
                grid.SetCellValue(r, c, L" ");
        if (ticked.size() == 1 && !ProjectResults(ticked[0]))
            note = Text(txt::ChosenCaseHasNo);
    }

    size_t s = 0;
    // Goes through the switches by key and not by row, so the curves come in key order. Key 0 is
    // not used, and the second limit keeps k inside the 100 places of seriesShown.
    for (int k = 1; k <= t.RowCount() && k < int(seriesShown.size()); ++k) {
        if (!seriesShown[size_t(k)])
            continue;
        int row = 0;
        // Finds the row that owns the key: key 19 matches entry 4, so row 5, QHPacs. A key that no
        // row has is skipped.
        for (int i = 0; i < 58; ++i)
            if (kSolarRows[i].key == k)
                row = i + 1;
        if (row == 0)
            continue;
        const std::wstring stem = kSolarRows[row - 1].stem;
        // Every ticked case gets a series of its own for each switch. Two switches and two cases
        // fill series 0 to 3, both cases of the first switch before those of the second.
        for (int c : ticked) {
            // A case that was not calculated gets no points but still takes a series number and a
            // name, so s moves on for it as well.
            const Vars* P = CaseCalculated(c) ? ProjectResults(c) : nullptr;
            if (P)
                for (int m = 0; m < 12; ++m) {
                    // The month is one letter after the stem, "A" for position 0 to "L" for
                    // position 11. The full name goes to SolarDisplay, which looks only at its
                    // first letter, so the curve has the same unit as the row.
                    const std::wstring name = stem + wchar_t(L'A' + m);
                    chart.SetValue(size_t(m), s, SolarDisplay(name, ReadLeadingDouble(ReadText(P, name))));
                }
            const Vars collector = doc->GetResultObjectVars(c, L"SOLARCOLL", 0);
            // The name of the case's first collector tells apart the curves of several cases that
            // share the row's caption.
            chart.SetSeriesName(s, ReadText(&collector, keys::kName) + L"(" + t.Text(row, 2) + L")");
            ++s;
        }
    }
    // Only the solar chart takes its colours from the settings; these two are the defaults handed
    // over with the keys. The other fills set a fixed grey for the grid lines.
    const Vec4 gridDefault(0.75, 0.75, 0.75, 1), backDefault(1, 1, 0.75, 1);
    chart.gridColour = ChartColour(L"calcGraphGridColor", gridDefault);
    chart.background = ChartColour(L"calcGraphBkColor", backDefault);
    endGridFill(ticked.size());
}

// Does nothing once a single check box in any grid reads "1", so a choice already made is not
// added to. Otherwise it collects the check-box names for the kind of results, ticks each one in
// every grid that has it, and brings the switches in step at the end. It changes only cells and
// switches: the result fill has to run afterwards for the curves to be drawn.
bool CalcResultModel::TickDefaultSeries()
{
    if (grids.empty())
        return false;
    for (CGridWnd* grid : grids)
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (EndsWith(id, L"_checkbox") && grid->GetValue(id) == L"1")
                return false;
        }
    std::vector<std::wstring> names;
    if (view == ResultsKind::SolarPlant) {
        const SolarCounts n = CountSolar(doc);
        if (n.dhw)
            names.push_back(L"Facs_checkbox");
        // The same condition that keeps rows 15 to 28 visible in FillSolarGrids, so no curve is
        // ticked whose row is hidden.
        if (n.heating && n.heatedBuildings)
            names.push_back(L"Fris_checkbox");
        if (n.pools)
            names.push_back(L"Fpsc_checkbox");
    } else if (view == ResultsKind::EnginePlant) {
        for (const auto& cell : grids[0]->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (EndsWith(id, L"_checkbox") && id != L"Time_checkbox")
                names.push_back(id);
        }
    } else if (view == ResultsKind::AirDucts) {
        for (const wchar_t* side : {L"RISC", L"RAFF"})
            names.push_back(std::wstring(side) + L"_PressSt_checkbox");
    }
    bool ticked = false;
    // The names are only candidates. One that no grid has, such as the side of a duct the layout
    // leaves out, is passed over, and the result is true only if some cell was really ticked.
    for (const std::wstring& name : names)
        for (CGridWnd* grid : grids)
            if (grid->FindCell(name)) {
                QuietFill quiet(*grid);
                grid->SetValue(name, L"1");
                ticked = true;
            }
    // Comes after the last write because FillSolarGrids decides from seriesShown, not from the
    // cells, which curves to draw.
    syncSwitches();
    return ticked;
}

} // namespace results
