// The chart of a results window that opens with no series switched on starts with the curves of its
// kind, and a curve listed among the project's errors and warnings is drawn from its time and value
// pairs.

#include "ResultsTestSupport.h"

#include "calcui/results/model/ResultLayouts.h"

using namespace resultstest;
using results::CalcResultModel;

namespace
{

struct DefaultCase {
    const char* name;
    const wchar_t* type;
    int moduleBit;
    std::vector<std::string> boxes;      // the check-box cells of the first grid
    Fields objects;                      // GROUP of the placed objects
    std::vector<std::string> ticked;     // the boxes ticked once the window opened
};

class DefaultSeries : public ResultsFixture, public ::testing::WithParamInterface<DefaultCase>
{
  protected:
    DefaultSeries() : ResultsFixture(GetParam().type) {}
};

TEST_P(DefaultSeries, TheWindowOpensWithTheCurvesOfItsKind)
{
    const DefaultCase& c = GetParam();
    for (const auto& [key, group] : c.objects)
        place({{key, group}});
    std::string cells;
    int row = 0;
    for (const std::string& box : c.boxes)
        cells += Cell(box, ++row, 1, "checkbox", "0");
    CGridWnd& g = grid(row, 2, cells);
    result(0, 0, {{L"Status", L"1"}});
    CalcResultModel& m = model(c.moduleBit);
    EXPECT_EQ(m.TickDefaultSeries(), !c.ticked.empty());
    std::vector<std::string> ticked;
    for (const std::string& box : c.boxes)
        if (g.GetValue(Utf8ToWide(box)) == L"1")
            ticked.push_back(box);
    EXPECT_EQ(ticked, c.ticked);
    // Once something is ticked, opening again ticks nothing more.
    EXPECT_FALSE(m.TickDefaultSeries());
}

const DefaultCase kDefaults[] = {
    {"SolarHotWaterOnly", L"solar", 512, {"Facs_checkbox", "Qacs_checkbox", "Fris_checkbox", "Fpsc_checkbox"},
     {{L"GROUP", L"LOAD_ACS"}}, {"Facs_checkbox"}},
    {"SolarHotWaterAndPool", L"solar", 512, {"Facs_checkbox", "Fris_checkbox", "Fpsc_checkbox"},
     {{L"GROUP", L"LOAD_ACS"}, {L"GROUP", L"PISCINA"}}, {"Facs_checkbox", "Fpsc_checkbox"}},
    {"SimulationAllButTheTimeAxis", L"sim", 128, {"Tmedia_checkbox", "Time_checkbox", "T_1_checkbox"}, {},
     {"Tmedia_checkbox", "T_1_checkbox"}},
    {"DuctStaticPressureOfEachSide", L"veltar", 256,
     {"RISC_PosizTr_checkbox", "RISC_PressSt_checkbox", "RAFF_PressSt_checkbox"}, {},
     {"RISC_PressSt_checkbox", "RAFF_PressSt_checkbox"}},
    {"FlueNone", L"pyr-x", 2048, {"A_checkbox"}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DefaultSeries, ::testing::ValuesIn(kDefaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

class ListedCurves : public ResultsFixture
{
  protected:
    ListedCurves() : ResultsFixture(L"sim") {}
    // An empty layout file of the name under the test's Data/Gui (the set building only looks for it).
    void file(const std::string& name)
    {
        std::filesystem::create_directories(folder.path() / "Data/Gui");
        std::ofstream(folder.path() / "Data/Gui" / name) << "<form/>";
    }
    std::wstring data() const { return folder.path().wstring() + L"/Data/"; }
};

// A room's temperature that ended in the warning band is listed in the project's tab; its curve is
// the case's series of (time, value) pairs, 20 C at 0 s and 21 C at 10 s, not the item's bare
// values, so the XY chart draws the two points at 0 and 10 s.
TEST_F(ListedCurves, AListedCurveIsDrawnAgainstTime)
{
    file("sim_CalcResultGrid.xml");
    SolarObject* room = place({{L"GROUP", L"ROOM"}});
    result(0, 0,
           {{L"T_1_graph", L"(0.000000,20.000000,10.000000,21.000000)"},
            {L"T_1_graph_lastVal_st", L"WAR"},
            {L"T_1_text", L"Temperature"},
            {L"Status", L"1"}});
    result(0, room->id, {{L"OUTPUT_T_1", L"(20,21)"}, {L"NAME", L"Room"}});
    std::vector<std::wstring> layouts = results::ChooseResultLayouts(data(), L"sim", L"");
    const std::vector<Vars> sets = results::BuildResultSets(sub, data(), layouts);
    ASSERT_EQ(sets.size(), 2u);
    Vars P = *sub.resultMaps[0].Find(0);
    EXPECT_EQ(P.Get(L"LISTERRWAR_T_1_graph", L""), L"(0.000000,20.000000,10.000000,21.000000)");
    Vars object = sets[1];
    EXPECT_EQ(object.Get(L"T_1_graph", L""), L"(0.000000,20.000000,10.000000,21.000000)");

    CGridWnd& g = grid(1, 2,
                       Cell("LISTERRWAR_T_1_text", 1, 1, "static", "LISTERRWAR_T_1") +
                           Cell("LISTERRWAR_T_1_checkbox", 1, 2, "checkbox", "0"));
    g.SetValue(L"LISTERRWAR_T_1_text", P.Get(L"LISTERRWAR_T_1_text", L""));
    CalcResultModel& m = model(128);
    m.FillSummary();
    ASSERT_TRUE(m.TickDefaultSeries());
    m.FillResults();
    ASSERT_EQ(m.chart.series.size(), 1u);
    EXPECT_EQ(m.chart.series[0].x, (std::vector<double>{0, 10}));
    EXPECT_EQ(m.chart.series[0].y, (std::vector<double>{20, 21}));
    // The legend says what the row says.
    EXPECT_EQ(m.chart.series[0].name, L"Temperature \u2013 Room (" + std::to_wstring(room->id) + L")");
}

} // namespace
