// The simulation and plant fills and the air-duct fills, table by table.

#include "ResultsTestSupport.h"

#include "core/texts/CalculationFailed.h"

using namespace resultstest;
using results::CalcResultModel;

namespace
{

class EngineFills : public ResultsFixture
{
  protected:
    EngineFills() : ResultsFixture(L"plant") {}
};

// The summary's verdict of each case: the engine's status 0 (or none) fails it, a curve ended
// beyond a warning limit leaves it passed with warnings, the warning sign and the warning colour,
// never the plain tick; the status column says the verdict in words, never the engine's code.
TEST_F(EngineFills, SummaryVerdictFromStatus)
{
    if (LanguageStrings().size() <= 32201)
        LanguageStrings().resize(32202);
    for (int id : {1373, 1374, 32201})
        LanguageStrings()[size_t(id)] = T(id);
    result(0, 0, {{L"Status", L"1"}});
    result(1, 0, {{L"Status", L"0"}});
    result(2, 0, {{L"Other", L"x"}}); // no Status: reads as 0
    result(3, 0, {{L"Status", L"1"}, {L"T1_graph_lastVal_st", L"WAR"}, {L"T1_graph_lastVal_um", L"17"}});
    CalcResultModel& m = model(128);
    m.reportModels = {L"Sim"};
    m.FillSummary();
    ASSERT_EQ(summary.Table().ColCount(), 4);
    EXPECT_EQ(summary.Table().Text(0, 3), L"Status");
    EXPECT_EQ(summary.Table().Text(1, 2), results::kTickPicture);
    EXPECT_EQ(summary.Table().Text(1, 3), T(1373));
    EXPECT_EQ(summary.Table().Text(2, 2), results::kCrossPicture);
    EXPECT_EQ(summary.Table().Text(2, 3), T(1374));
    EXPECT_EQ(summary.Table().Style(2, 1).background, m.colours.invalid);
    EXPECT_EQ(summary.Table().Text(3, 3), T(1374));
    EXPECT_EQ(summary.Table().Text(4, 2), results::kWarningPicture);
    EXPECT_EQ(summary.Table().Text(4, 3), T(32201));
    EXPECT_EQ(summary.Table().Style(4, 1).background, m.colours.warning);
    EXPECT_EQ(summary.FindCellAt(1, 4)->attributes.texts[GA_ID], L"idRELAZ_Sim");
    // The status heading in the program's language where the language table has it ("Stato").
    if (LanguageStrings().size() <= 24607)
        LanguageStrings().resize(24608);
    LanguageStrings()[24607] = L"Stato";
    m.FillSummary();
    EXPECT_EQ(summary.Table().Text(0, 3), L"Stato");
}

TEST_F(EngineFills, ValuesStatusColoursAndSeries)
{
    CGridWnd& g1 = grid(3, 4,
                        Cell("A", 1, 3) + Cell("B", 1, 4) + Cell("C", 2, 3) + Cell("D", 2, 4) +
                            Cell("T1_text", 3, 1, "static", "Curve one") + Cell("T1_checkbox", 3, 2, "checkbox"));
    CGridWnd& g2 = grid(2, 3, Cell("T1_text", 1, 1, "static", "Again") + Cell("T2_checkbox", 2, 2, "checkbox"));
    result(0, 0,
           {{L"A", L"12.345"},
            {L"B", L"1e3"},
            {L"C", L""},
            {L"D", L"ERR"},
            {L"T1_graph_lastVal_st", L"WAR"},
            {L"T1_graph", L"(0,1,1,4)"},
            {L"T2_graph", L"(0,2)"},
            {L"Status", L"1"}});
    CalcResultModel& m = model(128);
    m.FillSummary(); // one case: ticked
    g1.SetValue(L"T1_checkbox", L"1");
    g2.SetValue(L"T2_checkbox", L"1");
    m.FillResults();
    // Number texts with one decimal, other texts as they are; a value the case does not hold stays
    // empty (never "0.0" beside a unit).
    EXPECT_EQ(g1.GetValue(L"A"), L"12.3");
    EXPECT_EQ(g1.GetValue(L"B"), L"1000.0");
    EXPECT_EQ(g1.GetValue(L"C"), L"");
    EXPECT_EQ(g1.GetValue(L"D"), L"ERR");
    // WAR colours the whole row of T1_text, from column 0, in every grid that has that cell.
    for (int c = 0; c <= 4; ++c)
        EXPECT_EQ(g1.Table().Style(3, c).background, m.colours.warning) << c;
    EXPECT_EQ(g2.Table().Style(1, 0).background, m.colours.warning);
    // Two ticked check boxes in two tabs: two series in tab order; the second has no caption cell.
    ASSERT_EQ(m.chart.series.size(), 2u);
    EXPECT_EQ(m.chart.series[0].name, L"Curve one");
    EXPECT_EQ(m.chart.series[1].name, L"ID_text not found");
    EXPECT_EQ(m.chart.series[0].x, (std::vector<double>{0, 1})); // XY pairs
    EXPECT_EQ(m.chart.series[0].y, (std::vector<double>{1, 4}));
    EXPECT_EQ(m.chart.kind, chart::ChartKind::XY);
    EXPECT_TRUE(m.okEnabled);
}

// A curve that ended beyond its error limit paints its row in the error colour, one beyond its
// warning limit in the warning colour (never the one for the other), whole, from column 0, in
// every grid with its caption cell; a curve that ended within its limits leaves its row as it was.
TEST_F(EngineFills, ARowBeyondItsErrorLimitTakesTheErrorColourAndOneBeyondItsWarningLimitTheWarningColour)
{
    CGridWnd& g1 = grid(3, 4,
                        Cell("T1_text", 1, 1, "static", "Room 1") + Cell("T2_text", 2, 1, "static", "Room 2") +
                            Cell("T3_text", 3, 1, "static", "Room 3"));
    CGridWnd& g2 = grid(1, 3, Cell("T2_text", 1, 2, "static", "Room 2 again"));
    result(0, 0,
           {{L"T1_graph_lastVal_st", L"ERR"},
            {L"T2_graph_lastVal_st", L"WAR"},
            {L"T3_graph_lastVal_st", L"OK"},
            {L"Status", L"1"}});
    CalcResultModel& m = model(128);
    ASSERT_NE(m.colours.invalid, m.colours.warning);
    ASSERT_NE(m.colours.invalid, m.colours.valid);
    m.FillSummary(); // one case: ticked
    m.FillResults();
    for (int c = 0; c <= 4; ++c) {
        EXPECT_EQ(g1.Table().Style(1, c).background, m.colours.invalid) << c;
        EXPECT_EQ(g1.Table().Style(2, c).background, m.colours.warning) << c;
        EXPECT_FALSE(g1.Table().Style(3, c).background.has_value()) << c;
    }
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(g2.Table().Style(1, c).background, m.colours.warning) << c;
}

class EquationFills : public ResultsFixture
{
  protected:
    EquationFills() : ResultsFixture(L"equation") {}
};

// The equation plant's chart draws a ticked row's months over the months' names: the value at
// each month's label is that month's figure of the row, as its cell in the table shows it (here
// the hot water's kWh of a house, a different figure every month).
TEST_F(EquationFills, EachMonthIsDrawnAtItsOwnLabelAsTheTableShowsIt)
{
    const double kWh[12] = {216, 195, 210, 198, 190, 170, 160, 158, 175, 190, 200, 214};
    std::string cells = Cell("EnRichAcs_checkbox", 1, 1, "checkbox") + Cell("EnRichAcs_text", 1, 2, "static", "ACS") +
                        Cell("EnRichAcsY", 1, 3);
    std::wstring curve = L"(";
    Fields figures = {{L"Status", L"1"}};
    for (int m = 0; m < 12; ++m) {
        const std::string letter(1, char('A' + m));
        cells += Cell("EnRichAcs" + letter, 1, 4 + m);
        const std::wstring figure = std::to_wstring(static_cast<int>(kWh[m]));
        figures.push_back({L"EnRichAcs" + std::wstring(1, wchar_t(L'A' + m)), figure});
        curve += std::to_wstring(m + 1) + L"," + figure + (m < 11 ? L"," : L")");
    }
    figures.push_back({L"EnRichAcsY", L"2276"});
    figures.push_back({L"EnRichAcs_graph", curve});
    CGridWnd& g = grid(1, 15, cells);
    result(0, 0, figures);
    CalcResultModel& m = model(128);
    m.FillSummary();
    g.SetValue(L"EnRichAcs_checkbox", L"1");
    m.FillResults();
    EXPECT_EQ(m.chart.kind, chart::ChartKind::Line);
    ASSERT_EQ(m.chart.categories.size(), 12u);
    ASSERT_EQ(m.chart.series.size(), 1u);
    EXPECT_EQ(m.chart.series[0].name, L"ACS");
    ASSERT_EQ(m.chart.series[0].y.size(), 12u);
    for (int month = 0; month < 12; ++month) {
        const std::wstring letter(1, wchar_t(L'A' + month));
        EXPECT_EQ(m.chart.categories[size_t(month)], L"M" + std::to_wstring(month + 1)) << month;
        EXPECT_EQ(m.chart.series[0].y[size_t(month)], kWh[month]) << "month " << month + 1;
        EXPECT_EQ(std::wcstod(g.GetValue(L"EnRichAcs" + letter).c_str(), nullptr), m.chart.series[0].y[size_t(month)])
            << "month " << month + 1 << ": the table shows " << WideToUtf8(g.GetValue(L"EnRichAcs" + letter));
    }
}

class VeltarFills : public ResultsFixture
{
  protected:
    VeltarFills() : ResultsFixture(L"veltar") {}
    void SetUp() override
    {
        room = place({{L"GROUP", L"AMBIENTE"}});
        unit = place({{L"GROUP", L"UTA"}});
        duct = place({{L"GROUP", L"TUBAZIONE"}});
    }
    void calcType(const std::wstring& text, int cases = 1)
    {
        for (int c = 0; c < cases; ++c)
            result(c, room->id, {{L"tipo_calcolo", text}});
    }
    SolarObject* room = nullptr;
    SolarObject* unit = nullptr;
    SolarObject* duct = nullptr;
};

TEST_F(VeltarFills, HeatingOnlyHidesTheCoolingColumnAndKeepsANegativeCoolingRow)
{
    calcType(L"10035");
    result(0, 0, {{L"RISC_PressPs", L"120.04"}, {L"RAFF_PressPs", L"-80"}});
    result(0, duct->id, {{L"NAME", L"D200"}});
    CalcResultModel& m = model(256);
    m.FillSummary();
    EXPECT_FALSE(summary.Table().IsColHidden(7));
    EXPECT_TRUE(summary.Table().IsColHidden(8));
    EXPECT_FALSE(summary.Table().IsRowHidden(1));
    EXPECT_EQ(summary.Table().Text(0, 3), T(230) + L" [mm]");
    EXPECT_EQ(summary.Table().Text(1, 3), L"D200");
    EXPECT_EQ(summary.Table().Text(1, 4), L"120.0 - -80.0");
    EXPECT_EQ(summary.Table().Text(1, 2), results::kTickPicture);
}

TEST_F(VeltarFills, VerdictTestsAndHiddenRows)
{
    struct Case {
        const char* what;
        std::wstring type;
        Fields project;
        Fields unitVars, ductVars, roomVars;
        bool passes;
        bool hidden;
    };
    const Case cases[] = {
        {"inlet above the duct's maximum",
         L"10035",
         {{L"RISC_VelocIn", L"5.0"}},
         {},
         {{L"vel_Max_canale", L"4.0"}},
         {},
         false,
         false},
        {"maximum 0 switches the test off",
         L"10035",
         {{L"RISC_VelocIn", L"5.0"}},
         {},
         {{L"vel_Max_canale", L"0"}},
         {},
         true,
         false},
        {"cooling pressure above its limit",
         L"10034",
         {{L"RAFF_PressPs", L"90"}},
         {{L"DP_RAFF", L"80"}},
         {},
         {},
         false,
         false},
        {"cooling off: its pressure is not tested",
         L"10035",
         {{L"RAFF_PressPs", L"90"}},
         {{L"DP_RAFF", L"80"}},
         {},
         {},
         true,
         false},
        {"inlet below the duct's minimum",
         L"10036",
         {{L"RAFF_VelocIn", L"1.0"}},
         {},
         {{L"vel_Min_canale", L"2"}},
         {},
         false,
         false},
        {"reference above comfort",
         L"10035",
         {{L"RISC_VelocMaxRef", L"0.3"}},
         {},
         {},
         {{L"VEL_COMFORT_RISC", L"0.2"}},
         false,
         false},
        {"negative heating pressure hides the row", L"10035", {{L"RISC_PressPs", L"-1"}}, {}, {}, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sub.resultMaps.clear();
        Fields roomVars = c.roomVars;
        roomVars.push_back({L"tipo_calcolo", c.type});
        result(0, room->id, roomVars);
        result(0, unit->id, c.unitVars);
        result(0, duct->id, c.ductVars);
        result(0, 0, c.project);
        summary.Clear();
        CalcResultModel& m = model(256);
        m.FillSummary();
        EXPECT_EQ(summary.Table().Text(1, 2), c.passes ? results::kTickPicture : results::kCrossPicture);
        EXPECT_EQ(summary.Table().Style(1, 1).background, c.passes ? m.colours.valid : m.colours.invalid);
        EXPECT_EQ(summary.Table().IsRowHidden(1), c.hidden);
    }
}

TEST_F(VeltarFills, GridValuesAndChartRanges)
{
    CGridWnd& g = grid(2, 4,
                       Cell("RISC_PressSt", 1, 3) + Cell("LABEL", 1, 4) +
                           Cell("RISC_PressSt_text", 2, 1, "static", "Static pressure") +
                           Cell("RISC_PressSt_checkbox", 2, 2, "checkbox"));
    calcType(L"10034", 2);
    result(0, 0,
           {{L"RISC_PressSt", L"12.34"},
            {L"LABEL", L"abc"},
            {L"RISC_PressSt_graph", L"(0,1,6,0.5)"},
            {L"RISC_PressSt_graph_maxY", L"0.8"},
            {L"RISC_PosizTr_graph_maxY", L"0"},
            {L"RAFF_PosizTr_graph_maxY", L"12"}});
    result(
        1, 0,
        {{L"RISC_PressSt_graph", L"(0,2)"}, {L"RISC_PosizTr_graph_maxY", L"10"}, {L"RISC_PressSt_graph_maxY", L"3"}});
    CalcResultModel& m = model(256);
    m.FillSummary();
    g.SetValue(L"RISC_PressSt_checkbox", L"1");
    tick(0, true);
    m.FillResults();
    EXPECT_EQ(g.GetValue(L"RISC_PressSt"), L"12.3");
    EXPECT_EQ(g.GetValue(L"LABEL"), L"0.0"); // a text that is no number reads as 0
    ASSERT_EQ(m.chart.series.size(), 1u);
    EXPECT_EQ(m.chart.series[0].name, L"Static pressure");
    // x to 1.01 x 12 (the heating length is 0), y to 1.1 x 1 (every maximum below 1).
    ASSERT_TRUE(m.chart.xRange && m.chart.yRange);
    EXPECT_NEAR(m.chart.xRange->max, 12.12, 1e-6);
    EXPECT_NEAR(m.chart.yRange->max, 1.1, 1e-9);
    // Two ticked cases: blank grids, the curves of the later case only.
    tick(1, true);
    m.FillResults();
    EXPECT_EQ(g.GetValue(L"RISC_PressSt"), L" ");
    EXPECT_FALSE(m.okEnabled);
    ASSERT_EQ(m.chart.series.size(), 1u);
    EXPECT_EQ(m.chart.series[0].y, (std::vector<double>{2}));
    EXPECT_NEAR(m.chart.xRange->max, 10.1, 1e-6);
    EXPECT_NEAR(m.chart.yRange->max, 3.3, 1e-6);
}

} // namespace

namespace
{

// A case the driver could not calculate, in every discipline the windows calculate: its entry
// holds the driver's reason beside what an earlier run applied to the project (a status, a
// pressure, a fraction that would read as passed). Its summary row says the calculation failed
// with the cross and no figure or report, its grid cell stays empty, the status line gives the
// reason and the case cannot be applied; the calculated case beside it keeps its tick and applies.
struct FailedCaseRow {
    const char* name;
    const wchar_t* type;
    int moduleBit;
    Fields stale;        // what the earlier run left, and the calculated case holds as its own
    const wchar_t* cell; // a value cell of the result grid that shows one of them
};

class FailedCase : public ::testing::WithParamInterface<FailedCaseRow>, public ResultsFixture
{
  protected:
    FailedCase() : ResultsFixture(GetParam().type) {}
};

TEST_P(FailedCase, ShowsWhyAndCannotBeApplied)
{
    const FailedCaseRow& row = GetParam();
    if (LanguageStrings().size() <= size_t(txt::CalculationFailed))
        LanguageStrings().resize(size_t(txt::CalculationFailed) + 1);
    LanguageStrings()[size_t(txt::CalculationFailed)] = T(txt::CalculationFailed);
    CGridWnd& g = grid(1, 3, Cell(WideToUtf8(row.cell), 1, 3));
    Fields failed = row.stale;
    failed.push_back({L"CALC_DRIVER_ERROR", L"the engine stopped: no licence"});
    result(0, 0, row.stale);
    result(1, 0, failed);
    CalcResultModel& m = model(row.moduleBit);
    m.reportModels = {L"Report"};
    m.FillSummary();
    EXPECT_EQ(summary.Table().Text(2, 2), results::kCrossPicture);
    EXPECT_EQ(summary.Table().Text(2, 3), T(txt::CalculationFailed));
    for (int c = 4; c <= summary.Table().ColCount(); ++c)
        EXPECT_EQ(Trim(summary.Table().Text(2, c)), L"") << "column " << c;
    EXPECT_EQ(summary.FindCellAt(2, summary.Table().ColCount()), nullptr) << "a report button on the failed case";
    EXPECT_EQ(summary.Table().Style(2, 1).background, m.colours.invalid);

    tick(1, true);
    m.FillResults();
    EXPECT_EQ(Trim(g.GetValue(row.cell)), L"");
    EXPECT_FALSE(m.okEnabled);
    EXPECT_EQ(m.note, L"the engine stopped: no licence");
    EXPECT_EQ(m.ApplyTickedCase(&owner), results::ApplyOutcome::NotCalculated);

    tick(1, false);
    tick(0, true);
    m.FillResults();
    EXPECT_TRUE(m.okEnabled);
    EXPECT_EQ(m.ApplyTickedCase(&owner), results::ApplyOutcome::Applied);
}

const FailedCaseRow kFailedCases[] = {
    {"Simulation", L"sim", 128, {{L"Status", L"1"}, {L"T1", L"21.5"}}, L"T1"},
    // The equation plant's engine shares the simulations' window under its own type.
    {"EquationPlant", L"equation", 128, {{L"Status", L"1"}, {L"QsolY", L"1250"}}, L"QsolY"},
    {"AirDuct", L"veltar", 256, {{L"RISC_PressPs", L"12"}, {L"RISC_VelocIn", L"3.5"}}, L"RISC_VelocIn"},
    {"Solar", L"solar", 512, {{L"FPrimRinnacsY", L"0.7"}, {L"QpY", L"3600000"}}, L"QpY"},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, FailedCase, ::testing::ValuesIn(kFailedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
