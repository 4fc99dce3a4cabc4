// The flue summary and result grids, table by table, on made-up case results.

#include "ResultsTestSupport.h"

#include "calcui/results/model/ResultVars.h"

using namespace resultstest;
using results::CalcResultModel;

namespace
{

class FlueFills : public ResultsFixture
{
  protected:
    void SetUp() override
    {
        pipe = place({{L"GROUP", L"PYRX_CONN_PIPE"}, {L"SOLAR_TYPE", L"PYRX_CONN_PIPE"}});
        floor1 = place({{L"GROUP", L"PYRX_CHIMNEY"}});
        floor2 = place({{L"GROUP", L"PYRX_CHIMNEY"}});
        place({{L"GROUP", L"PYRX_BOILER"}});
    }
    SolarObject* pipe = nullptr;
    SolarObject* floor1 = nullptr;
    SolarObject* floor2 = nullptr;
};

TEST_F(FlueFills, SummaryRowPerCase)
{
    // The pressure check of condition 1 as its tab shows it; the air pressure at the chimney and
    // the outer wall's temperature are no figures of the summary.
    result(0, 0,
           {{L"NUM_PIANI", L"2"},
            {L"VER_GLOBALE", L"SI"},
            {L"VER_INPRESSIONE", L"SI"},
            {L"ACTIVE_VERPRESS_C1", L"1"},
            {L"VERPRESS_C1_V1", L"5.2<(108.0)"}});
    result(0, pipe->id, {{L"NAME", L"Canale 80"}});
    result(0, floor1->id, {{L"NAME", L"Camino A"}, {L"CALC_iPiano", L"1"}, {L"CALC_PRI_C1", L"95610.3"}});
    result(0, floor2->id,
           {{L"NAME", L"Top"},
            {L"CALC_iPiano", L"2"},
            {L"CALC_VMED_C1", L"3.456"},
            {L"CALC_TFOUT_C1", L"317.367"},
            {L"CALC_TPUEST_C1", L"307.54"}});
    // Case 1 failed: no chimney results; its second verdict names the shaft; its pressure check of
    // condition 1 was not made (the value left from another condition is not shown).
    result(1, 0,
           {{L"NUM_PIANI", L"3"},
            {L"VER_GLOBALE", L"NO"},
            {L"VER_CAVEDIO", L"NO"},
            {L"ACTIVE_VERPRESS_C1", L"0"},
            {L"VERPRESS_C1_V1", L"1.0<(3.0)"}});
    // Case 2 has results for an object only.
    result(2, pipe->id, {{L"NAME", L"x"}});
    const std::vector<int> before = entrySizes();

    CalcResultModel& m = model(2048);
    m.reportModels = {L"Fumi", L"Breve"};
    EXPECT_EQ(m.FillSummary(), 1);
    CGridWnd& s = summary;
    ASSERT_EQ(s.Table().RowCount(), 3);
    ASSERT_EQ(s.Table().ColCount(), 8 + 0 + 2); // no collector: C = 0
    EXPECT_TRUE(s.Table().IsColHidden(0));
    const std::vector<std::wstring> headers = {T(937),  T(231),  T(1369), T(440),  T(437),
                                               T(1364), T(1370), T(1371), T(1220), T(1220)};
    for (size_t c = 0; c < headers.size(); ++c)
        EXPECT_EQ(s.Table().Text(0, int(c) + 1), headers[c]) << c;

    // Case 0: the check "5.2<(108.0)"; 3.456 -> "3.46"; gases out at 317.367 K - 273.15 = 44.2 -> "44".
    const std::vector<std::wstring> row1 = {L"0",         results::kTickPicture, T(125),  L"Camino A",
                                            L"Canale 80", L"5.2<(108.0)",        L"3.46", L"44"};
    // Case 1: no floor-1 or top chimney, no pipe result, no check: text 107 and zeros; its shaft
    // verdict.
    const std::vector<std::wstring> row2 = {L"0", L"Cavedio", T(1372), T(107), T(107), T(107), L"0.00", L"0"};
    for (size_t c = 1; c < row1.size(); ++c) {
        EXPECT_EQ(s.Table().Text(1, int(c) + 1), row1[c]) << c;
        EXPECT_EQ(s.Table().Text(2, int(c) + 1), row2[c]) << c;
    }
    // Names start at the cell's left edge.
    for (int c = 4; c <= 5; ++c)
        EXPECT_EQ(s.Table().Style(1, c).alignH, std::optional(CellAlignH::Left)) << c;
    // Case 2 has no project results: an empty row.
    for (int c = 2; c <= 8; ++c)
        EXPECT_EQ(s.Table().Text(3, c), L"") << c;
    // Verdict colours over the whole row; several cases: none ticked.
    EXPECT_EQ(s.Table().Style(1, 1).background, m.colours.valid);
    EXPECT_EQ(s.Table().Style(2, 8).background, m.colours.invalid);
    EXPECT_FALSE(s.Table().Style(3, 2).background.has_value());
    EXPECT_EQ(s.Table().Text(1, 1), L"");
    // Report buttons named after the models.
    ASSERT_TRUE(s.FindCellAt(1, 9));
    EXPECT_EQ(s.FindCellAt(1, 9)->attributes.texts[GA_ID], L"idRELAZ_Fumi");
    EXPECT_EQ(s.FindCellAt(2, 10)->attributes.texts[GA_ID], L"idRELAZ_Breve");
    EXPECT_EQ(s.FindCellAt(1, 9)->Type(), L"button");
    // Reading the results added nothing to the cases.
    EXPECT_EQ(entrySizes(), before);
}

TEST_F(FlueFills, NoChartWithoutSeriesToTick)
{
    result(0, 0, {{L"VER_GLOBALE", L"SI"}, {L"T1_graph", L"(1,2)"}});
    // The summary alone offers no series: the chart would stay an empty frame.
    EXPECT_FALSE(model(2048).ChartHasSeries());
}

TEST_F(FlueFills, CollectorColumnAndASingleCaseTicked)
{
    SolarObject* collector = place({{L"GROUP", L"PYRX_COLLECTOR"}});
    result(0, 0, {{L"VER_GLOBALE", L"SI"}});
    result(0, collector->id, {{L"NAME", L"Collettore 1"}});
    CalcResultModel& m = model(8192);
    m.FillSummary();
    EXPECT_EQ(summary.Table().ColCount(), 9);
    EXPECT_EQ(summary.Table().Text(0, 5), T(1145));
    EXPECT_EQ(summary.Table().Text(1, 5), L"Collettore 1");
    EXPECT_EQ(summary.Table().Text(1, 1), L"1"); // the only case is ticked
}

// Two conditions: the layout repeats per condition; row 2 is the pressure check, row 3 velocity.
class FlueGrids : public FlueFills
{
  protected:
    void SetUp() override
    {
        FlueFills::SetUp();
        for (int n = 1; n <= 2; ++n) {
            const std::string c = "_C" + std::to_string(n) + "_";
            grid(6, 4,
                 Cell("T1_text", 1, 1, "static", "Draft") + Cell("T1_checkbox", 1, 2, "checkbox") +
                     Cell("VERPRESS" + c + "V1", 2, 3) + Cell("VERVELOC" + c + "V1", 3, 3) +
                     Cell("NOTE" + c + "V1", 4, 3) + Cell("X", 6, 4));
        }
        // Case 0: the pressure check of condition 1 failed; case 1 all passed.
        result(0, 0,
               {{L"NUM_CASI", L"2"},
                {L"VER_GLOBALE", L"NO"},
                {L"VER_INPRESSIONE", L"SI"},
                {L"ACTIVE_VERPRESS_C1", L"1"},
                {L"ACTIVE_VERVELOC_C2", L"1"},
                {L"VERPRESS_C1_V1", L"5.2<(3.0)"},
                {L"VERPRESS_C1_V1_VALID", L"0"},
                {L"VERVELOC_C2_V1", L"1.0"},
                {L"VERVELOC_C2_V1_VALID", L"1"},
                {L"NOTE_C1_V1", L"#125"},
                {L"T1_graph", L"(1,2,3)"}});
        result(1, 0,
               {{L"VER_GLOBALE", L"SI"},
                {L"VER_INPRESSIONE", L"NO"},
                {L"VERPRESS_C1_V1", L"1.0<(3.0)"},
                {L"VERPRESS_C1_V1_VALID", L"1"},
                {L"T1_graph", L"(4,5)"}});
        // Case 2 ran without results.
        result(2, pipe->id, {{L"NAME", L"x"}});
    }
};

TEST_F(FlueGrids, OneTickedCaseFillsEveryGridAndColoursItsChecks)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    const std::vector<int> before = entrySizes();
    m.FillResults();
    CGridWnd& g1 = *gridForms[0];
    CGridWnd& g2 = *gridForms[1];
    EXPECT_EQ(g1.GetValue(L"VERPRESS_C1_V1"), L"5.2<(3.0)");
    EXPECT_EQ(g1.GetValue(L"NOTE_C1_V1"), T(125)); // "#125" translated
    EXPECT_EQ(g2.GetValue(L"VERVELOC_C2_V1"), L"1.0");
    EXPECT_EQ(g1.Table().Style(2, 3).background, m.colours.invalid);
    EXPECT_EQ(g2.Table().Style(3, 3).background, m.colours.valid);
    EXPECT_EQ(m.tabIcons, (std::vector<int>{results::kTabIconInvalid, results::kTabIconPlain}));
    // Rows of checks that were not made are hidden: grid 1 keeps row 2 (pressure), grid 2 row 3.
    EXPECT_FALSE(g1.Table().IsRowHidden(2));
    EXPECT_TRUE(g1.Table().IsRowHidden(3));
    EXPECT_TRUE(g2.Table().IsRowHidden(2));
    EXPECT_FALSE(g2.Table().IsRowHidden(3));
    for (int r = 4; r <= 6; ++r)
        EXPECT_TRUE(g1.Table().IsRowHidden(r)) << r;
    // One boiler: columns from 4 on are hidden.
    EXPECT_FALSE(g1.Table().IsColHidden(3));
    EXPECT_TRUE(g1.Table().IsColHidden(4));
    EXPECT_TRUE(m.okEnabled);
    // The failed pressure check is named under the results (its value and limit: CaseNotesTest).
    EXPECT_EQ(m.notes.size(), 1u);
    EXPECT_FALSE(m.note.empty());
    EXPECT_EQ(entrySizes(), before);
}

TEST_F(FlueGrids, AnotherCaseStartsFromTheLayoutsOwnLooks)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    m.FillResults();
    CGridWnd& g1 = *gridForms[0];
    ASSERT_EQ(g1.Table().Style(2, 3).background, m.colours.invalid);
    // Case 2 has no verdict for the cell: the colour of case 0 does not stay.
    tick(0, false);
    tick(1, true);
    m.FillResults();
    EXPECT_EQ(g1.Table().Style(2, 3).background, m.colours.valid);
    EXPECT_EQ(g1.GetValue(L"VERPRESS_C1_V1"), L"1.0<(3.0)");
    EXPECT_EQ(m.tabIcons[0], results::kTabIconPlain);
}

TEST_F(FlueGrids, TickedCaseWithoutResultsShowsEmptyCellsAndANote)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    m.FillResults();
    tick(0, false);
    tick(2, true);
    m.FillResults();
    EXPECT_EQ(gridForms[0]->GetValue(L"VERPRESS_C1_V1"), L" ");
    EXPECT_FALSE(gridForms[0]->Table().Style(2, 3).background.has_value());
    EXPECT_EQ(m.note, T(20500));
    EXPECT_FALSE(m.okEnabled); // one case is ticked, but it holds nothing to apply
}

TEST_F(FlueGrids, SeveralTickedCasesBlankTheGridsAndChartEachCasesSeries)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    gridForms[0]->SetValue(L"T1_checkbox", L"1");
    tick(0, true);
    tick(1, true);
    m.FillResults();
    EXPECT_FALSE(m.okEnabled);
    for (int r = 1; r <= 6; ++r)
        for (int c = 3; c <= 4; ++c)
            EXPECT_EQ(gridForms[0]->Table().Text(r, c), L" ") << r << "," << c;
    EXPECT_EQ(gridForms[0]->Table().Text(1, 1), L"Draft"); // columns 1 and 2 stay
    // One series per ticked case and ticked check box, named by the case's pressure verdict.
    ASSERT_EQ(m.chart.series.size(), 2u);
    EXPECT_EQ(m.chart.series[0].name, T(125) + L"(Draft)");
    EXPECT_EQ(m.chart.series[1].name, T(1372) + L"(Draft)");
    EXPECT_EQ(m.chart.series[0].y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(m.chart.series[1].y, (std::vector<double>{4, 5}));
    // A grid that offers the series and cases that carry curves: the chart is shown.
    EXPECT_TRUE(m.ChartHasSeries());
}

TEST_F(FlueFills, SwitchEventsComeFromTheFirstGridOnly)
{
    result(0, 0, {{L"VER_GLOBALE", L"SI"}});
    CGridWnd& first = grid(1, 2, Cell("PressSt_checkbox", 1, 2, "checkbox"));
    CGridWnd& second = grid(1, 2, Cell("PressSt_checkbox", 1, 2, "checkbox"));
    CalcResultModel& m = model(2048);
    // A switch cell in another grid than the first: no switch changes.
    second.SetValue(L"PressSt_checkbox", L"1");
    m.OnGridEvent(second, 1, second.FindCell(L"PressSt_checkbox"));
    EXPECT_EQ(m.seriesShown[2], 0);
    // In the first grid it sets the switch of its key: PressSt is the second flue name.
    first.SetValue(L"PressSt_checkbox", L"1");
    m.OnGridEvent(first, 1, first.FindCell(L"PressSt_checkbox"));
    EXPECT_EQ(m.seriesShown[2], 1);
    first.SetValue(L"PressSt_checkbox", L"0");
    m.OnGridEvent(first, 1, first.FindCell(L"PressSt_checkbox"));
    EXPECT_EQ(m.seriesShown[2], 0);
}

// The appliance check's row (row 5 of a condition's grid) under EN 13384-2 holds the flue-gas mass
// flow the appliance reaches against the one its state needs: titled with the method's title and
// g/s, its values in g/s (kg/s x 1000: 0.0117 kg/s = 11.7 g/s). Under EN 13384-1 it is a pressure
// and the row stays as the layout has it, values as the calculation wrote them.
struct ApplianceRowCase {
    const char* name;
    const wchar_t* method;
    const wchar_t* written;
    const wchar_t* title;
    const wchar_t* shown;
};
class FlueApplianceRow : public FlueFills, public ::testing::WithParamInterface<ApplianceRowCase>
{
};

TEST_P(FlueApplianceRow, ShowsTheFigureInTheUnitOfItsMethod)
{
    const ApplianceRowCase& c = GetParam();
    grid(7, 4,
         Cell("", 5, 1, "static", "Pressione al generatore") + Cell("VERPRESG_C1_V1", 5, 3) +
             Cell("VERPRESS_C1_V1", 2, 3));
    result(0, 0,
           {{L"NUM_CASI", L"1"},
            {L"METHOD_IDCALC", c.method},
            {L"STATIC_TXT_VERPRESG", L"Portata dei fumi"},
            {L"VER_GLOBALE", L"SI"},
            {L"ACTIVE_VERPRESS_C1", L"1"},
            {L"ACTIVE_VERPRESG_C1", L"1"},
            {L"VERPRESS_C1_V1", L"5.2<(108.0)"},
            {L"VERPRESG_C1_V1", c.written},
            {L"VERPRESG_C1_V1_VALID", L"1"}});
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    m.FillResults();
    CGridWnd& g = *gridForms[0];
    EXPECT_EQ(g.Table().Text(5, 1), c.title);
    EXPECT_EQ(g.GetValue(L"VERPRESG_C1_V1"), c.shown);
    EXPECT_EQ(g.GetValue(L"VERPRESS_C1_V1"), L"5.2<(108.0)");
    EXPECT_FALSE(g.Table().IsRowHidden(5));
    EXPECT_EQ(g.Table().Style(5, 3).background, m.colours.valid);
}

const ApplianceRowCase kApplianceRows[] = {
    {"FlowByEN13384_2", L"EN_13384-2p", L"0.0117>(0.0115)", L"Portata dei fumi [g/s]", L"11.7>(11.5)"},
    {"PressureByEN13384_1", L"EN_13384-1p", L"12.3<(15.0)", L"Pressione al generatore", L"12.3<(15.0)"},
};
INSTANTIATE_TEST_SUITE_P(Flue, FlueApplianceRow, ::testing::ValuesIn(kApplianceRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
