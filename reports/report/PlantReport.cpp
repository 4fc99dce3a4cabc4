/*
 * Turns the raw results of a plant calculation or simulation into named variables that report
 * templates can print. Three independent entry points write into the caller's variables: the
 * yearly and monthly energy balance with an optional line chart, the plant fluid, and the
 * simulated curves with the period they cover. No state is kept between calls, and the small
 * helpers at the top give the entry points one reading of missing figures and one number form.
 * Within the balance, the chart takes its points from the variables just written, so the table has
 * to be filled before the chart is drawn.
 */
#include "reports/report/PlantReport.h"

#include "calc/drivers/CaseChecks.h"
#include "catalogue/FluidMixture.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/Boiler.h"
#include "core/texts/Demand_26043.h"
#include "core/texts/HeatPump.h"
#include "core/texts/Jan.h"
#include "core/texts/MonthlyEnergyBalanceKWh.h"
#include "core/texts/Renewable.h"
#include "core/texts/Solar.h"
#include "core/texts/Verified.h"
#include "reports/chart/ChartData.h"
#include "reports/chart/EmfChartPainter.h"
#include "reports/rtf/RtfPicture.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <string>

namespace
{

// Language texts: the month abbreviations (January first), the verdicts of a simulated result.
constexpr int kTextFirstMonth = txt::Jan;
constexpr int kTextVerified = txt::Verified;
constexpr int kTextChartTitle = txt::MonthlyEnergyBalanceKWh;
// Divides the nine energies of the balance only; the renewable share and the COP are stored as
// they are read.
constexpr double kWhPerKWh = 1000.0;

// A figure of the results as a number (0 when it is missing or not one).
double figure(const Vars& results, const std::wstring& name)
{
    const int at = results.IndexOf(name);
    return at < 0 ? 0.0 : ParseLeadingDouble(results.values[static_cast<size_t>(at)]);
}

// A missing name and an empty value both come back as an empty string, so callers that print a
// placeholder test only for empty.
std::wstring text(const Vars& results, const std::wstring& name)
{
    const int at = results.IndexOf(name);
    return at < 0 ? std::wstring() : results.values[static_cast<size_t>(at)];
}

// At most nine significant digits with '.' as the separator whatever the locale, because the chart
// code parses these texts back into numbers.
std::wstring number(double value)
{
    return fmt::format(L"{:.9g}", value);
}

// The length test comes first: the sizes are unsigned, so the subtraction would wrap for a name
// shorter than the tail.
bool endsWith(const std::wstring& s, const std::wstring& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// False, with out and pictures untouched, when the results hold no yearly total demand; that one
// figure decides whether a balance exists. Once it is there, other missing figures are written as
// 0 and the answer is true, even when the chart cannot be saved.
bool AddEquationReportVars(const Vars& results, Vars& out, Vars& pictures, const std::wstring& chartFolder)
{
    if (results.IndexOf(L"EnRichTotAA") < 0)
        return false;
    struct Energy {
        const wchar_t* key;
        const wchar_t* yearly;
        const wchar_t* monthly; // + "_<month from 0>"
    };
    // The keys DEMAND, SOLAR, HEATPUMP, BOILER and RENEWABLE are used again by the chart's line
    // table below. Renaming one here alone would not fail there: the chart would find no variable
    // and draw that line at 0.
    static const Energy energies[] = {
        {L"HEATING", L"EnRichRiscAA", L"EnRichRiscMM"}, {L"COOLING", L"EnRichRaffAA", L"EnRichRaffMM"},
        {L"HOTWATER", L"EnRichAcsAA", L"EnRichAcsMM"},  {L"DEMAND", L"EnRichTotAA", L"EnRichTotMM"},
        {L"SOLAR", L"EnSolarTotAA", L"EnSolarTotMM"},   {L"HEATPUMP", L"EnHPotAA", L"EnHPTotMM"},
        {L"BOILER", L"EnCaldTotAA", L"EnCaldTotMM"},    {L"RENEWABLE", L"EnRinnTotAA", L"EnRinnTotMM"},
        {L"ELECTRIC", L"EnElHPRiscAA", L"EnElHPTotMM"},
    };
    for (const Energy& e : energies) {
        const std::wstring key = std::wstring(L"EQ_") + e.key;
        out.Set(key, number(figure(results, e.yearly) / kWhPerKWh));
        // The results count months from 0 and the report from 1: m = 0 reads "EnRichRiscMM_0" and
        // writes "EQ_HEATING_1".
        for (int m = 0; m < 12; ++m)
            out.Set(key + L"_" + std::to_wstring(m + 1),
                    number(figure(results, e.monthly + (L"_" + std::to_wstring(m))) / kWhPerKWh));
    }
    out.Set(L"EQ_SHARE", number(figure(results, L"PercRinnTotAA")));
    out.Set(L"EQ_COP", number(figure(results, L"copHPRiscAA")));
    for (int m = 0; m < 12; ++m) {
        const std::wstring k = std::to_wstring(m + 1), month = std::to_wstring(m);
        // Adding m to the first month's text number relies on the twelve month abbreviations
        // having consecutive numbers.
        out.Set(L"EQ_MONTH_" + k, GetLanguageString(kTextFirstMonth + m));
        out.Set(L"EQ_SHARE_" + k, number(figure(results, L"PercRinnTot_" + month)));
        out.Set(L"EQ_COP_" + k, number(figure(results, L"copHPRiscMM_" + month)));
    }
    // An empty folder asks for the variables alone; they are complete at this point.
    if (chartFolder.empty())
        return true;

    // The monthly balance: what the plant asks and what each source gives, in kWh.
    chart::ChartData data;
    data.kind = chart::ChartKind::Line;
    data.text = GetLanguageString(kTextChartTitle);
    data.legend = true;
    for (int m = 0; m < 12; ++m)
        data.SetXLabel(static_cast<size_t>(m), GetLanguageString(kTextFirstMonth + m));
    struct Line {
        const wchar_t* key;
        int title;
        chart::Rgb colour;
        chart::Marker marker;
    };
    static const Line lines[] = {{L"DEMAND", txt::Demand_26043, {40, 40, 40}, chart::Marker::Dot},
                                 {L"SOLAR", txt::Solar, {230, 150, 0}, chart::Marker::Square},
                                 {L"HEATPUMP", txt::HeatPump, {40, 80, 200}, chart::Marker::Triangle},
                                 {L"BOILER", txt::Boiler, {200, 40, 30}, chart::Marker::Square},
                                 {L"RENEWABLE", txt::Renewable, {40, 150, 60}, chart::Marker::Dot}};
    for (size_t s = 0; s < std::size(lines); ++s) {
        data.SetSeriesName(s, GetLanguageString(lines[s].title));
        chart::Series& series = data.SeriesAt(s);
        series.hasStyle = true;
        series.style = {lines[s].colour, 2.0, false, lines[s].marker};
        // The points come from the texts in out, already divided and rounded, so the curve shows
        // the same figures as the printed table.
        for (int m = 0; m < 12; ++m)
            data.SetValue(static_cast<size_t>(m), s,
                          ParseLeadingDouble(out.Get(std::wstring(L"EQ_") + lines[s].key + L"_" + std::to_wstring(m + 1),
                                                     L"0")));
    }
    // The file name is appended directly, so chartFolder has to end with a separator.
    const std::wstring file = chartFolder + L"chart_equation.emf";
    // If the metafile cannot be saved, GRAPH_EQ is not set here and the report keeps its figures
    // without the picture.
    if (chart::SaveChartMetafile(data, 900, 480, file))
        pictures.Set(L"GRAPH_EQ", RtfPictureFromFile(file, 16.0));
    return true;
}

// Sets all four variables on each call; a temperature that is not known becomes "-" instead of a
// number.
void AddPlantFluidReportVars(const Vars& fluid, const Vars& building, Vars& out)
{
    out.Set(L"EQ_FLUID", fluid::FilledName(fluid));
    out.Set(L"EQ_GLYCOL", FormatFloatG(FluidGlycolPercent(fluid)));
    const double freezing = FluidFreezingK(fluid);
    out.Set(L"EQ_FREEZING", freezing > 0 ? CelsiusText(freezing) : std::wstring(L"-"));
    // A missing design temperature reads as 0, which in kelvin is no real temperature, so 0 or
    // less can stand for "not given".
    const double design = static_cast<float>(figure(building, keys::kProjTemp));
    out.Set(L"EQ_DESIGN_TEMP", design > 0 ? CelsiusText(design) : std::wstring(L"-"));
}

namespace
{

// The simulated period from the project's solver parameters ("PARAMETER", a table whose header
// names the columns "Name" and "Value"; rows StartTime, StopTime and Step in seconds), as the
// engine reads them: no StopTime above the start is the start alone, no Step is 1 s.
bool simulatedPeriod(const Vars& results, double& start, double& stop, double& step)
{
    StringArray rows;
    // A header alone describes no period, so at least one row must follow it.
    if (!SplitList(text(results, L"PARAMETER"), L";", true, rows) || rows.size() < 2)
        return false;
    // The columns are found by their titles, so their order is free: a header "Value,Name" gives
    // valueColumn 0 and nameColumn 1.
    int nameColumn = -1, valueColumn = -1;
    std::wstring startText, stopText, stepText;
    for (size_t r = 0; r < rows.size(); ++r) {
        StringArray cells;
        SplitList(L"(" + rows[r] + L")", L",", true, cells);
        for (std::wstring& cell : cells)
            cell = Trim(cell);
        if (r == 0) {
            for (size_t c = 0; c < cells.size(); ++c) {
                if (cells[c] == L"Name")
                    nameColumn = static_cast<int>(c);
                else if (cells[c] == L"Value")
                    valueColumn = static_cast<int>(c);
            }
            // Past this check both indexes are non-negative, which the casts to size_t in the
            // later rows depend on.
            if (nameColumn < 0 || valueColumn < 0)
                return false;
            continue;
        }
        // A row too short to reach both columns is passed over without giving up the table.
        if (static_cast<size_t>(std::max(nameColumn, valueColumn)) >= cells.size())
            continue;
        const std::wstring& name = cells[static_cast<size_t>(nameColumn)];
        const std::wstring& value = cells[static_cast<size_t>(valueColumn)];
        if (name == L"StartTime")
            startText = value;
        else if (name == L"StopTime")
            stopText = value;
        else if (name == L"Step")
            stepText = value;
    }
    // One of the two times is enough, a step alone is not; start, stop and step are left unchanged
    // on this return.
    if (stopText.empty() && startText.empty())
        return false;
    start = ParseLeadingDouble(startText);
    stop = stopText.empty() ? start : ParseLeadingDouble(stopText);
    // A start of 3600 with a stop of 0 becomes 3600 to 3600, so the reported duration is 0 hours,
    // not negative.
    if (stop < start)
        stop = start;
    step = stepText.empty() ? 1.0 : ParseLeadingDouble(stepText);
    return true;
}

// A figure of the results as the results window shows it: one decimal, '.' the separator.
std::wstring oneDecimal(const std::wstring& value)
{
    return FormatFixedFigure(ParseLeadingDouble(value), 1);
}

} // namespace

// Curves are numbered in the order of the results. The answer is true only when at least one was
// reported, but SIM_RESULTS and a readable period are written either way.
bool AddSimulationReportVars(const SolarDoc& sub, const Vars& results, Vars& out)
{
    static const std::wstring kLast = L"_graph_lastVal_um";
    int rows = 0;
    for (size_t i = 0; i < results.names.size(); ++i) {
        const std::wstring& name = results.names[i];
        if (!endsWith(name, kLast))
            continue;
        // What precedes the suffix names the curve and leads to its other entries:
        // "T1_graph_lastVal_um" gives "T1", whose unit is then looked up as "T1_um".
        const std::wstring base = name.substr(0, name.size() - kLast.size());
        // The time is the axis of every curve; "LISTERRWAR_" entries are the results window's own
        // copies of the curves beyond their limits, each curve is reported once.
        if (base.empty() || base == L"Time" || base.rfind(L"LISTERRWAR_", 0) == 0)
            continue;
        // Counted after the exclusions, so the numbers run from 1 without gaps and the last one
        // equals SIM_RESULTS.
        const std::wstring k = std::to_wstring(++rows);
        out.Set(L"SIM_NAME_" + k, EngineCurveCaption(sub, results, base));
        const std::wstring unit = text(results, base + L"_um");
        out.Set(L"SIM_UNIT_" + k, unit.empty() ? std::wstring(L"-") : unit);
        out.Set(L"SIM_VALUE_" + k, oneDecimal(results.values[i]));
        const std::wstring state = text(results, base + L"_graph_lastVal_st");
        std::wstring check = L"-";
        CaseSentence verdict;
        // A stored "OK" settles the check; otherwise the curve's verdict is asked for, and "-"
        // remains when there is none.
        if (state == L"OK")
            check = GetLanguageString(kTextVerified);
        else if (EngineCurveVerdict(sub, results, base, verdict))
            check = verdict.text;
        out.Set(L"SIM_CHECK_" + k, check);
    }
    out.Set(L"SIM_RESULTS", std::to_wstring(rows));
    double start = 0, stop = 0, step = 0;
    if (simulatedPeriod(results, start, stop, step)) {
        out.Set(L"SIM_PERIOD_START", fmt::format(L"{:g}", start));
        out.Set(L"SIM_PERIOD_STOP", fmt::format(L"{:g}", stop));
        out.Set(L"SIM_PERIOD_STEP", fmt::format(L"{:g}", step));
        // The times are in seconds: 0 to 7200 gives 2 hours.
        out.Set(L"SIM_PERIOD_HOURS", fmt::format(L"{:g}", (stop - start) / 3600.0));
    }
    return rows > 0;
}
