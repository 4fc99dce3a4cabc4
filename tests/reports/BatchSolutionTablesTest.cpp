// The solution tables of unattended calculation runs, written from hand-made case results: flue
// rows and their JSON objects, solar columns and monthly tables, cascade and equation rows.

#include "reports/batch/BatchSolutionTables.h"
#include "TestSupport.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace batch;
using testsupport::TempAppFolder;

namespace
{

using Fields = std::vector<std::pair<std::wstring, std::wstring>>;

Vars makeVars(const Fields& fields)
{
    Vars v;
    for (const auto& [n, value] : fields)
        v.Set(n, value);
    return v;
}

std::wstring text(int id)
{
    return GetLanguageString(id);
}

class SolutionTable : public ::testing::Test
{
  protected:
    // The result tables are named for the discipline of the mode, as the program registers them.
    void SetUp() override
    {
        RegisterCalcDrivers();
        project = tree.New("project");
    }
    void TearDown() override
    {
        tree.FreeBuilt();
        for (SolarObject* item : sub.items)
            item->object = nullptr; // the objects belong to the fixture
    }

    // A placed item whose design object has these variables (GROUP, SOLAR_TYPE, NAME ...).
    int place(const Fields& objectVars)
    {
        auto object = std::make_unique<Object>();
        object->vars = makeVars(objectVars);
        auto* item = new SolarObject;
        item->owner = &sub;
        item->id = static_cast<int>(sub.items.size()) + 1;
        item->object = object.get();
        sub.items.push_back(item);
        objects.push_back(std::move(object));
        return item->id;
    }
    // Case c's result entry of key (0: the case's project variables).
    void result(int c, int key, const Fields& fields)
    {
        if (static_cast<int>(sub.resultMaps.size()) <= c)
            sub.resultMaps.resize(c + 1);
        sub.resultMaps[c].Set(key, makeVars(fields));
    }

    std::vector<std::vector<std::wstring>> table(const std::wstring& list, const std::wstring& name)
    {
        std::vector<std::vector<std::wstring>> out;
        XmlNode* result = XmlNode::FindChild(XmlNode::FindChild(XmlNode::FindChild(project, list), name), L"result");
        for (XmlNode* row = XmlNode::FirstChild(result); row; row = XmlNode::Next(row)) {
            std::vector<std::wstring> cols;
            EXPECT_EQ(XmlNode::GetChildText(row, L"idrow"), std::to_wstring(out.size()));
            for (XmlNode* c = XmlNode::FirstChild(row); c; c = XmlNode::Next(c))
                if (XmlNode::GetName(c) == L"col")
                    cols.push_back(XmlNode::GetText(c));
            out.push_back(cols);
        }
        return out;
    }

    SolutionContext context(UnattendedMode mode, SolutionTableKind table, int cases)
    {
        SolutionContext ctx;
        ctx.mode = mode;
        ctx.table = table;
        ctx.suffix = TableSuffixOfMode(mode);
        ctx.sub = &sub;
        ctx.caseCount = cases;
        return ctx;
    }

    TempAppFolder folder;
    XmlTree tree;
    XmlNode* project = nullptr;
    std::vector<std::unique_ptr<Object>> objects;
    SolarDoc sub{nullptr, L"pyr-x", L"", L"", L""};
};

// The flue row shows what its headings (those of the results window's summary) name: under the
// pressure check the check of the first condition as the calculation wrote it, not the absolute air
// pressure at the chimney (CALC_PRI); under the outlet temperature the gas leaving the top chimney
// (CALC_TFOUT, 317.15 K - 273.15 = 44 degC), not its outer wall (CALC_TPUEST, 34 degC).
TEST_F(SolutionTable, FlueRowsNameTheFirstFloorAndTopChimneysAndTheJsonRepeatsThem)
{
    const int pipe = place({{L"GROUP", L"PYRX_CONN_PIPE"}, {L"SOLAR_TYPE", L"PYRX_CONN_PIPE"}});
    const int floor1 = place({{L"GROUP", L"PYRX_CHIMNEY"}});
    const int floor2 = place({{L"GROUP", L"PYRX_CHIMNEY"}});
    result(0, 0,
           {{L"NUM_PIANI", L"2"}, {L"VER_GLOBALE", L"SI"}, {L"VER_INPRESSIONE", L"SI"}, {L"ACTIVE_VERPRESS_C1", L"1"},
            {L"VERPRESS_C1_V1", L"5.2<(108.0)"}, {L"VERPRESS_C2_V1", L"-2.5<(26.5)"}});
    result(0, pipe, {{L"NAME", L"Canale 80"}});
    result(0, floor1, {{L"NAME", L"Camino \"A\""}, {L"CALC_iPiano", L"1"}, {L"CALC_PRI_C1", L"95610.3"}});
    result(0, floor2,
           {{L"NAME", L"Top"}, {L"CALC_iPiano", L"2"}, {L"CALC_VMED_C1", L"3.456"}, {L"CALC_TPUEST_C1", L"307.15"},
            {L"CALC_TFOUT_C1", L"317.15"}});
    // Case 1: the driver failed; no result of a chimney on the first floor, at the top, or of the pipe.
    // Its input still carries the verdict and a chimney's temperature an earlier run applied to the
    // project: neither is this case's (not "SI", not a velocity, not 317.15 K - 273.15).
    result(1, 0, {{L"NUM_PIANI", L"2"}, {L"VER_GLOBALE", L"SI"}, {L"CALC_DRIVER_ERROR", L"SetSolutore failed"}});
    result(1, floor2,
           {{L"NAME", L"Top"}, {L"CALC_iPiano", L"2"}, {L"CALC_VMED_C1", L"3.456"}, {L"CALC_TFOUT_C1", L"317.15"}});
    JsonResultText json;
    SolutionContext ctx = context(UnattendedMode::FlueCalc, SolutionTableKind::FloorChecks, 2);
    ctx.calcJson = &json;
    ASSERT_TRUE(WriteSolutionTable(project, ctx));

    const auto rows = table(L"solutionList_pyrx", L"solutionName");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"0", L"SI", text(125), L"Camino \"A\"", L"Canale 80",
                                                  L"5.2<(108.0)", L"3.46", L"44"}));
    EXPECT_EQ(rows[2],
              (std::vector<std::wstring>{L"error", L"1", L"NO", L"n.d.", L"n.d.", L"n.d.", L"n.d.", L"n.d.", L"n.d."}));
    ASSERT_NE(XmlNode::FindChild(XmlNode::FindChild(project, L"solutionList_pyrx"), L"dataResult2"), nullptr);

    const auto parsed = nlohmann::json::parse(json.Text());
    ASSERT_EQ(parsed["data"].size(), 2u);
    EXPECT_EQ(parsed["data"][0]["text2"], "Camino \"A\"");
    EXPECT_EQ(parsed["data"][0]["text3"], "5.2<(108.0)");
    EXPECT_EQ(parsed["data"][0]["text5"], "44");
    EXPECT_EQ(parsed["data"][1]["text2"], "n.d.");
}

// The row's velocity and temperature are those of the chimney on the top floor (NUM_PIANI), the
// chimney's name that of the one on the first floor, wherever the chimneys stand in the design's
// order: case 0 has three floors with the top chimney placed first, case 1 one floor whose chimney
// is both. Velocity to two decimals, the gas temperature at the outlet in degC (K - 273.15) to
// none; a case whose pressure check is not made shows none.
TEST_F(SolutionTable, FlueRowTakesTheTopFloorsFiguresWhereverItsChimneyStands)
{
    const int pipe = place({{L"GROUP", L"PYRX_CONN_PIPE"}, {L"SOLAR_TYPE", L"PYRX_CONN_PIPE"}});
    const int top = place({{L"GROUP", L"PYRX_CHIMNEY"}});
    const int bottom = place({{L"GROUP", L"PYRX_CHIMNEY"}});
    const int middle = place({{L"GROUP", L"PYRX_CHIMNEY"}});
    result(0, 0,
           {{L"NUM_PIANI", L"3"}, {L"VER_GLOBALE", L"SI"}, {L"VER_INPRESSIONE", L""}, {L"ACTIVE_VERPRESS_C1", L"1"},
            {L"VERPRESS_C1_V1", L"7.3>(1.2)"}});
    result(0, pipe, {{L"NAME", L"Canale 100"}});
    result(0, top, {{L"NAME", L"Alto"}, {L"CALC_iPiano", L"3"}, {L"CALC_VMED_C1", L"0.567"}, {L"CALC_TFOUT_C1", L"321.4"},
                    {L"CALC_TPUEST_C1", L"290"}});
    result(0, bottom, {{L"NAME", L"Basso"}, {L"CALC_iPiano", L"1"}, {L"CALC_VMED_C1", L"9.99"},
                       {L"CALC_TFOUT_C1", L"400"}});
    result(0, middle, {{L"NAME", L"Medio"}, {L"CALC_iPiano", L"2"}, {L"CALC_VMED_C1", L"5.55"},
                       {L"CALC_TFOUT_C1", L"380"}});
    result(1, 0, {{L"NUM_PIANI", L"1"}, {L"VER_GLOBALE", L"SI"}, {L"VER_INPRESSIONE", L""},
                  {L"ACTIVE_VERPRESS_C1", L"0"}, {L"VERPRESS_C1_V1", L"0.0>(0.0)"}});
    result(1, pipe, {{L"NAME", L"Canale 100"}});
    result(1, top, {{L"NAME", L"Alto"}, {L"CALC_iPiano", L"0"}, {L"CALC_VMED_C1", L"8.88"}, {L"CALC_TFOUT_C1", L"390"}});
    result(1, bottom, {{L"NAME", L"Unico"}, {L"CALC_iPiano", L"1"}, {L"CALC_VMED_C1", L"1.234"},
                       {L"CALC_TFOUT_C1", L"300"}});
    SolutionContext ctx = context(UnattendedMode::FlueCalc, SolutionTableKind::FloorChecks, 2);
    ASSERT_TRUE(WriteSolutionTable(project, ctx));

    const auto rows = table(L"solutionList_pyrx", L"solutionName");
    ASSERT_EQ(rows.size(), 3u);
    // 321.4 - 273.15 = 48.25; 300 - 273.15 = 26.85.
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"0", L"SI", text(1372), L"Basso", L"Canale 100",
                                                  L"7.3>(1.2)", L"0.57", L"48"}));
    EXPECT_EQ(rows[2], (std::vector<std::wstring>{L"valid", L"1", L"SI", text(1372), L"Unico", L"Canale 100", L"n.d.",
                                                  L"1.23", L"27"}));
}

TEST_F(SolutionTable, RewritingReplacesOnlyTheSolutionList)
{
    XmlNode::AddChild(project, L"before", L"");
    XmlNode* old = XmlNode::AddChild(project, L"solutionList_pyrx", L"");
    XmlNode::AddChild(old, L"stale", L"");
    XmlNode::AddChild(project, L"after", L"");
    ASSERT_TRUE(WriteSolutionTable(project, *std::make_unique<SolutionContext>(context(UnattendedMode::FlueCalc, SolutionTableKind::FloorChecks, 0))));
    XmlNode* list = XmlNode::FindChild(project, L"solutionList_pyrx");
    EXPECT_EQ(XmlNode::FindChild(list, L"stale"), nullptr);
    EXPECT_NE(XmlNode::FindChild(project, L"before"), nullptr);
    EXPECT_NE(XmlNode::FindChild(project, L"after"), nullptr);
    EXPECT_EQ(table(L"solutionList_pyrx", L"solutionName").size(), 1u);
}

TEST_F(SolutionTable, SolarRowJoinsCollectorsAndKeepsColumnsUnderTheirHeadings)
{
    sub.typeKey = L"solar";
    const int c1 = place({{L"GROUP", L"SOLARCOLL"}});
    const int c2 = place({{L"GROUP", L"SOLARCOLL"}});
    place({{L"GROUP", L"LOAD_ACS"}});
    sub.projectVars.Set(L"webPowerACS", L"10");
    sub.projectVars.Set(L"webFrazACS", L"50");
    result(0, 0, {{L"FacsY", L"0.35"}, {L"FrisY", L"0.2"}, {L"QsY", L"0"}, {L"QeY", L"0"}});
    result(0, c1, {{L"NAME", L"Panel A"}, {L"numColl1", L"4"}, {L"plAc", L"9.2"}, {L"VOL_TANK", L"0.15"}});
    result(0, c2, {{L"NAME", L"Panel B"}, {L"numColl2", L"6"}, {L"plAc", L"13.8"}});
    // Case 1 has no heating fraction: its cell stays under the heading, reading 0.0.
    result(1, 0, {{L"FacsY", L"0.5"}, {L"FrisY", L"0"}});
    result(1, c1, {{L"NAME", L"Panel A"}, {L"numColl1", L"4"}, {L"plAc", L"9.2"}, {L"VOL_TANK", L"0.15"}});
    SolutionContext ctx = context(UnattendedMode::SolarCalc, SolutionTableKind::SolarYields, 2);
    ASSERT_TRUE(WriteSolutionTable(project, ctx));

    XmlNode* vars = XmlNode::FindChild(XmlNode::FindChild(project, L"boiler"), L"vars");
    EXPECT_EQ(XmlNode::GetChildText(vars, L"powerTOT"), L"5.0");
    EXPECT_EQ(XmlNode::GetChildText(vars, L"powerACS"), L"10");

    const auto rows = table(L"solutionList", L"solutionName");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"X", text(938), text(1604), text(1606) + L" [m\u00B2]", text(941),
                                                  text(942), text(1607) + L" [%]", text(1608) + L" [%]"}));
    // 4 + 6 collectors, 9.2 + 13.8 m2; no tank items: the collectors' own tanks, 0.15 m3 x 4.
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"Panel A - Panel B", L"4 - 6", L"9.2 - 13.8", text(1615),
                                                  L"600", L"35.0", L"20.0"}));
    ASSERT_EQ(rows[2].size(), rows[0].size());
    EXPECT_EQ(rows[2][6], L"50.0");
    EXPECT_EQ(rows[2][7], L"0.0");

    // Data table 1: the three hot-water rows, the message row, then the bar and area addresses.
    const auto data = table(L"solutionList", L"dataResult1");
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(data[0].size(), 14u);
    EXPECT_EQ(data[1][0], text(1607) + L" [%]");
    EXPECT_EQ(data[1][1], L"35.0");
    EXPECT_EQ(data[4], (std::vector<std::wstring>{text(963), text(109)}));
    EXPECT_EQ(data[5][0].rfind(L"BarImage?v=Gen:0;", 0), 0u);
    EXPECT_NE(data[5][0].find(L"f=bACS&#38;m=35"), std::wstring::npos) << WideToUtf8(data[5][0]);
    EXPECT_EQ(data[6][0].rfind(L"AreaImage?v0=", 0), 0u);
    EXPECT_EQ(data[6].size(), 14u);
    EXPECT_EQ(data[6][13], L" ");
}

TEST_F(SolutionTable, CascadeRowShowsThePowerRangeAndThePrimaryFlow)
{
    const int boiler = place({{L"GROUP", L"BOILER_TARQ"}});
    result(0, 0, {{L"X", L"1"}});
    result(0, boiler,
           {{L"FAMILY", L"MODULA"},
            {L"TOT_NUMGEN", L"3"},
            {L"TOT_POWER_MIN", L"25000"},
            {L"TOT_POWER_NOM", L"100000"},
            {L"TOT_COMBINAZ", L"(2,1)"},
            {L"TOT_WIDTH_CASC", L"1.35"},
            {L"TOT_QPRIMARIO", L"2.5"},
            {L"TOT_PRICE_CASC", L"199999.99"},
            {L"TOT_NUMMODEL", L"2"},
            {L"CASC1_NAME", L"M 50"},
            {L"CASC2_NAME", L"M 35"},
            {L"CASC1_POWER_NOM", L"50000"},
            {L"CASC2_POWER_NOM", L"35000"},
            {L"CASC1_WEIGHT", L"60"},
            {L"CASC2_WEIGHT", L"55"}});
    SolutionContext ctx = context(UnattendedMode::CascadeCalc, SolutionTableKind::CascadeSelection, 1);
    ASSERT_TRUE(WriteSolutionTable(project, ctx));
    const auto rows = table(L"solutionList_tarq", L"solutionName");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 8u);
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"MODULA", L"3", L"25 -> 100", L"(2,1)", L"1.4", L"9.0",
                                                  L"199999.99"})); // to the cent (single precision: 199999.98)
    const auto data = table(L"solutionList_tarq", L"dataResult1");
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(data[0], (std::vector<std::wstring>{text(386), L"M 50", L"M 35"}));
    EXPECT_EQ(data[1], (std::vector<std::wstring>{text(1398) + L" [kW]", L"50.0", L"35.0"}));
    EXPECT_EQ(data[3], (std::vector<std::wstring>{text(329), L"60.0", L"55.0"}));
}

TEST_F(SolutionTable, EquationRowAndMonthlyTable)
{
    sub.typeKey = L"equation";
    // The design's heat generators, the back-up boiler and the heat pump, between other items: the
    // row names them, in the design's order.
    place({{L"GROUP", L"SOLARCOLL"}, {L"NAME", L"SOLIS F25"}});
    place({{L"GROUP", L"HEATER"}, {L"NAME", L"INTEGRA 24"}});
    place({{L"GROUP", L"TANK"}, {L"NAME", L"ACCUMULO 300 S1"}});
    place({{L"GROUP", L"HEATPUMP"}, {L"NAME", L"AEROS 6"}});
    // The engine's status of a run that ended (a case without it did not, and is an error).
    Fields vars{{L"PercAcsTotAA", L"0.456"}, {L"PercRiscTotAA", L"0.1"}, {L"PercRinnTotAA", L"0.25"},
                {L"copHPRiscAA", L"3.456"},  {L"EnRichAcsAA", L"12345"}, {L"EnRichAcsMM_0", L"1500"},
                {L"Status", L"1"}};
    for (int m = 0; m < 12; ++m)
        vars.emplace_back(L"PercAcsTot_" + std::to_wstring(m), L"0.126");
    result(0, 0, vars);
    SolutionContext ctx = context(UnattendedMode::EquationCalc, SolutionTableKind::PlantBalance, 1);
    ASSERT_TRUE(WriteSolutionTable(project, ctx));
    const auto rows = table(L"solutionList_hybrid", L"solutionName");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"INTEGRA 24 - AEROS 6", L"45.6", L"10.0", L"25.0", L"3.46"}));
    const auto data = table(L"solutionList_hybrid", L"dataResult1");
    ASSERT_EQ(data.size(), 20u); // header, 18 rows, the bar address of the hot-water renewable share
    EXPECT_EQ(data[1][0], L"En. Richiesta ACS [kWh]");
    EXPECT_EQ(data[1][1], L"12");
    EXPECT_EQ(data[1][2], L"2");
    EXPECT_EQ(data[4][2], L"12.6");
    EXPECT_NE(data[19][0].find(L"Gen:13;"), std::wstring::npos) << WideToUtf8(data[19][0]);
}

TEST_F(SolutionTable, TemplateRowsShowEachTemplatesFirstCaseWithItsRating)
{
    // Two rated templates, each with one collector and its first case.
    std::vector<std::unique_ptr<SolarDoc>> templates;
    for (int k = 0; k < 2; ++k) {
        auto t = std::make_unique<SolarDoc>(nullptr, L"solar", L"", L"", L"");
        auto object = std::make_unique<Object>();
        object->vars = makeVars({{L"GROUP", L"SOLARCOLL"}});
        auto* item = new SolarObject;
        item->owner = t.get();
        item->id = 1;
        item->object = object.get();
        t->items.push_back(item);
        objects.push_back(std::move(object));
        t->projectVars.Set(L"template_reference", k == 0 ? L"Small" : L"Large");
        t->resultMaps.resize(1);
        t->resultMaps[0].Set(0, makeVars({{L"FacsY", L"0.4"}, {L"COEFF_RATING_10", k == 0 ? L"10" : L"7.25"}}));
        t->resultMaps[0].Set(1, makeVars({{L"NAME", k == 0 ? L"P1" : L"P2"}, {L"numColl1", L"2"}, {L"plAc", L"4"}}));
        templates.push_back(std::move(t));
    }
    SolutionContext ctx = context(UnattendedMode::SolarCalc, SolutionTableKind::SolarYields, 2);
    ctx.templateRun = true;
    ctx.templates = {templates[0].get(), templates[1].get()};
    ASSERT_TRUE(WriteSolutionTable(project, ctx));
    const auto rows = table(L"solutionList", L"solutionName");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].front(), L"X");
    EXPECT_EQ(rows[0][1], text(614));
    EXPECT_EQ(rows[0].back(), L"Indice Prestazione");
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"valid", L"Small", L"P1", L"2", L"4.0", text(1615), L"---", L"40.0",
                                                  L"10.0"}));
    EXPECT_EQ(rows[2][1], L"Large");
    EXPECT_EQ(rows[2].back(), L"7.2");
    for (auto& t : templates)
        for (SolarObject* item : t->items)
            item->object = nullptr;
}

TEST_F(SolutionTable, MessageRowListsTheDriversErrorsAndWarnings)
{
    sub.typeKey = L"solar";
    result(0, 0, {{L"FacsY", L"0.1"}, {L"CALC_DRIVER_ERROR", L"pipe too small"}, {L"CALC_DRIVER_WARNINGS", L"w1\nw2"}});
    SolutionContext ctx = context(UnattendedMode::SolarCalc, SolutionTableKind::SolarYields, 1);
    ASSERT_TRUE(WriteSolutionTable(project, ctx));
    EXPECT_EQ(table(L"solutionList", L"solutionName")[1][0], L"error");
    const auto data = table(L"solutionList", L"dataResult1");
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data.back()[0], text(963));
    EXPECT_EQ(data.back()[1],
              L" " + text(7) + L" <img src=\"images/error.gif\"/> : <br></br><ul><li>pipe too small</li></ul> " +
                  text(9) + L" <img src=\"images/warning.gif\"/> : <br></br><ul><li>w1</li><li>w2</li></ul>");
}

} // namespace
