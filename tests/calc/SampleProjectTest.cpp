// The shipped sample flue project calculated end to end.

#include "ProgramContext.h"
#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/FlueDriver.h"
#include "calc/drivers/FlueLayoutRules.h"
#include "calc/drivers/FlueLibrary.h"
#include "core/RunFolder.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "solver/api/Dravix.h"

#include "FlueHandBalance.h"

#include <cwchar>
#include <filesystem>
#include <string>
#include <tuple>

namespace
{

using namespace projtest;
using namespace calctest;

class SampleProjectTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystem.tovra").wstring()));
        sub = doc.subProjects[0].get();
        // The sample has no building; the designer places the catalogue's one.
        building = sub->AddSolarObject(
            L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='PYRX_BUILDING'", L"Edificio");
        ASSERT_TRUE(building);
    }
    std::wstring exportPath(int k) const
    {
        return ExchangeFolder() + GetLogFileName() + L"ExportPrj_Pyrx-" + std::to_wstring(k) + L".xml";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove(exportPath(0), ec);
        ShippedCatalogueTest::TearDown();
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    SolarObject* building = nullptr;
};

TEST_F(SampleProjectTest, WithoutItsBuildingTheSampleIsRefused)
{
    FakeLibrary library;
    LibraryScope scope(&library);
    SolarDoc::DeleteObject(sub, building, false);
    EXPECT_FALSE(CalcoloPyrx(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(library.calls.empty());
    EXPECT_TRUE(sub->inputMaps.empty());
}

TEST_F(SampleProjectTest, CalculatesThroughTheLibraryInterface)
{
    FakeLibrary library;
    LibraryScope scope(&library);
    ASSERT_TRUE(CalcoloPyrx(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    EXPECT_EQ(library.namesOfCase(0),
              (std::vector<std::wstring>{L"SetXmlTree", L"SetSolutore", L"AllocSolver", L"ExecuteSolver"}));
    EXPECT_EQ(library.yesTexts, std::vector<std::wstring>{GetLanguageString(1868)});
    EXPECT_EQ(library.treeObjects, std::vector<int>{5});
    // The saved export is the tree of the case.
    XmlTree saved;
    ASSERT_TRUE(saved.Load(exportPath(0)));
    EXPECT_EQ(XmlNode::GetName(saved.root), L"Export_Dravix_100");
    saved.Free();
    // Results in the document's result map: the run's variables under key 0, per-object results.
    Vars project(*sub->resultMaps[0].Find(0));
    EXPECT_EQ(project.Get(L"VER_GLOBALE", L""), L"SI");
    EXPECT_EQ(project.Get(L"METHOD", L""), L"UNI EN 13384-1");
    for (SolarObject* item : sub->items)
        EXPECT_EQ(Vars(*sub->resultMaps[0].Find(item->id)).Get(L"CALC_TEMP_OUT", L""), L"350") << item->id;
}

// The real library. The calculation also needs the fuel and the base of the chimney, which the
// sample leaves out as well; the designer places them (the base under the chimney's free bottom).
// The library's log goes to the test's program folder (a full-path title, as the library tests do).
TEST_F(SampleProjectTest, CalculatesThroughTheRealLibrary)
{
    SolarObject* fuel = sub->AddSolarObject(
        L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='PYRX_FUEL'", L"Metano");
    SolarObject* base =
        sub->AddSolarObject(L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='PYRX_BASE'",
                            L"Base Inox parete singola DN 80");
    ASSERT_TRUE(fuel && base);
    SolarObject* chimney = nullptr;
    for (SolarObject* item : sub->items)
        if (item->object->vars.GetText(L"GROUP") == L"PYRX_CHIMNEY")
            chimney = item;
    ASSERT_TRUE(chimney);
    chimney->object->connections[0].CreateJoint(&base->object->connections[0]);

    // What the calculation wizard sets: the norm code and the temperature check.
    sub->projectVars.Set(L"METHOD_IDCALC", L"EN_13384-1d");
    sub->projectVars.Set(L"VERIFICA_TEMP", GetLanguageString(1868));

    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    const bool ran = CalcoloPyrx(sub, testsupport::ProgramContext(), DravixFlueLibrary(AppFolder()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(exportPath(0)));
    Vars project(*sub->resultMaps[0].Find(0));
    const std::wstring error = project.Get(L"CALC_DRIVER_ERROR", L"");
    // The export is read, laid out and allocated by the library.
    for (const wchar_t* call : {L"SetXmlTree", L"SetSolutore", L"AllocSolver"})
        EXPECT_NE(error.rfind(std::wstring(call) + L" : ", 0), 0u) << WideToUtf8(error);
    if (!ran && error.find(L"non disponibile") != std::wstring::npos)
        GTEST_SKIP() << "the library's ExecuteSolver is not available yet: " << WideToUtf8(error);
    EXPECT_TRUE(ran) << WideToUtf8(error);
    EXPECT_FALSE(project.Get(L"VER_GLOBALE", L"?") == L"?");
}

// The ready sample, calculated through the real library, against the hand calculation of its two
// loads. The sample's inputs: a 24 kW fan-assisted boiler (full load 0.0115 kg/s at 9 % CO2 and
// 110 Pa of fan pressure, lowest output 0.00223 kg/s at 8.6 % CO2 and 25 Pa), a DN 80 pipe (1.5 m
// long, 1 m high, zeta 0.4) into a DN 80 chimney segment 3 m high with an open terminal
// (zeta 1), in the positive-pressure mode; Milan at 122 m, 15 degC outside, no room
// under-pressure. Load case 1 runs the full load, load case 2 the lowest output, both at the
// outside temperature; load case 4 the full load at the design temperature (unexposed: the gas
// still cools against the 15 degC inside the building).
class ReadySampleTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
        sub = doc.subProjects[0].get();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        ASSERT_TRUE(CalcoloPyrx(sub, testsupport::ProgramContext(), DravixFlueLibrary(AppFolder())));
        ASSERT_EQ(sub->resultMaps.size(), 1u);
    }
    std::wstring project(const std::wstring& name) { return Vars(*sub->resultMaps[0].Find(0)).Get(name, L""); }
    double calculated(int id, const std::wstring& name)
    {
        const std::wstring text = Vars(*sub->resultMaps[0].Find(id)).Get(name, L"");
        EXPECT_FALSE(text.empty()) << id << " " << WideToUtf8(name);
        return std::wcstod(text.c_str(), nullptr);
    }

    static fluehand::Design design()
    {
        fluehand::Design d;
        d.chimneyId = 3;
        d.pipeId = 2;
        d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
        d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
        d.outletD = 0.08;
        d.terminalZeta = 1;
        d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 0;
        d.positive = true;
        return d;
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
};

const fluehand::Load kSampleLoads[] = {
    {L"_C1", 0.0115, 0.09, -110},
    {L"_C2", 0.00223, 0.086, -25},
};

TEST_F(ReadySampleTest, BothLoadsMatchTheHandCalculation)
{
    const fluehand::Calculated calc = [this](int id, const std::wstring& name) { return calculated(id, name); };
    const fluehand::Design d = design();
    EXPECT_EQ(project(L"VER_GLOBALE"), L"SI");
    for (const fluehand::Load& load : kSampleLoads) {
        SCOPED_TRACE(WideToUtf8(load.suffix));
        const fluehand::Balance hand = fluehand::pressureBalance(calc, d, load);
        // Static pressures within 0.6 % or 0.1 Pa (the hand calculation takes the reported mean
        // temperatures, the calculation those of its last pass, and leaves out the closed base).
        EXPECT_NEAR(calculated(3, L"CALC_PS" + load.suffix), hand.chimneyInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)));
        // The pipe's pressure at its inlet: the chimney's where the pipe joins it plus the pipe's
        // own change (its draught less its losses, the hand balance's pipeInlet).
        EXPECT_NEAR(calculated(2, L"CALC_PS" + load.suffix), hand.chimneyInlet + hand.pipeInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)) +
                        std::max(0.1, 0.006 * std::fabs(hand.pipeInlet)));
        // The check's text carries one decimal: the pressure at the chimney's inlet against what
        // the fan leaves for it.
        const auto [value, limit] = fluehand::comparison(project(L"VERPRESS" + load.suffix + L"_V1"));
        EXPECT_NEAR(value, hand.value, 0.15);
        EXPECT_NEAR(limit, hand.limit, 0.15);
        EXPECT_EQ(project(L"VERPRESS" + load.suffix + L"_V1_VALID"), hand.passes ? L"1" : L"0");
        // Cooling at 15 degC: outlet and inner wall temperatures of the pipe and the chimney.
        for (const auto& [id, D, L] : {std::tuple{2, 0.08, 1.5}, std::tuple{3, 0.08, 3.0}}) {
            const fluehand::Cooling c = fluehand::cooling(calc, id, load.suffix, D, L, 288.15);
            EXPECT_NEAR(calculated(id, L"CALC_TFOUT" + load.suffix), c.outlet, 0.05) << id;
            EXPECT_NEAR(calculated(id, L"CALC_TPUINT" + load.suffix), c.wall, 0.05) << id;
        }
    }
    // The pipe's check at full load: the overpressure at the boiler's outlet, the chimney's at the
    // junction plus the pipe's own loss (its losses less its draught), against the pipe's pressure
    // class, 200 Pa (EN 13384-1, positive pressure). The pipe loses some 2 Pa, enough for its sign
    // to show.
    {
        const fluehand::Balance hand = fluehand::pressureBalance(calc, d, kSampleLoads[0]);
        ASSERT_LT(hand.pipeInlet, -1.0);
        const double overpressure = -(hand.chimneyInlet + hand.pipeInlet);
        const auto [value, limit] = fluehand::comparison(project(L"VERPRCDF_C1_V1"));
        EXPECT_NEAR(value, overpressure, 0.15);
        EXPECT_NEAR(limit, 200.0, 1e-9);
        EXPECT_EQ(project(L"VERPRCDF_C1_V1_VALID"), overpressure <= 200.0 ? L"1" : L"0");
    }
    // Load case 4, full load: the wall at the chimney's outlet against 0 degC (condensation
    // allowed) and 600 degC, and the outlet velocity against 0.5 and 30 m/s.
    const fluehand::Cooling top = fluehand::cooling(calc, 3, L"_C4", 0.08, 3.0, 288.15);
    const fluehand::Range wall = fluehand::range(project(L"VERTEMPALTRO_C4_V1"));
    EXPECT_EQ(project(L"VERTEMPALTRO_C4_V1_CARICO"), L"ON 100%");
    EXPECT_NEAR(wall.value, top.wall - 273.15, 0.06);
    EXPECT_NEAR(wall.lower, 0.0, 1e-9);
    EXPECT_NEAR(wall.upper, 600.0, 1e-9);
    const double w = fluehand::outletVelocity(d, 0.0115, 0.09, 0.08, top.outlet);
    EXPECT_NEAR(calculated(3, L"CALC_VOUT_C4"), w, 0.01 * w);
    const fluehand::Range velocity = fluehand::range(project(L"VERVELOC_C4_V1"));
    EXPECT_NEAR(velocity.value, w, 0.06);
    EXPECT_EQ(project(L"VERVELOC_C4_V1_VALID"), (w >= 0.5 && w <= 30) ? L"1" : L"0");
}

// The ready sample calculated by EN 13384-2 (the wizard's other method for a system of
// appliances): the boiler gets the pressure curve c0 + c2 x^2 with c0 = -4110 Pa, c2 = 4000 Pa (its
// fan gives 110 Pa at the nominal flow, x the flow over the nominal one) at both loads, and its
// flue-gas temperature curve 70 degC (62 degC at the lowest output) at any flow. By hand: the flow
// on the curve against the pressure at the pipe's inlet, the chimney's pressure at its inlet (the
// EN 13384-2 balance of one floor), the cooling of pipe and chimney; at both loads.
TEST_F(ReadySampleTest, ByEN13384_2BothLoadsMatchTheHandCalculation)
{
    sub->projectVars.Set(L"METHOD", L"UNI EN 13384-2");
    sub->projectVars.Set(L"METHOD_IDCALC", L"EN_13384-2p");
    for (SolarObject* item : sub->items)
        if (item->varsDbObj.GetText(L"GROUP") == L"PYRX_BOILER") {
            item->varsDbObj.Set(L"B_MAX", L"(-4110,0,4000,0,0)");
            item->varsDbObj.Set(L"B_MIN", L"(-4110,0,4000,0,0)");
            item->varsDbObj.Set(L"Y_MAX", L"(0,70,0)");
            item->varsDbObj.Set(L"Y_MIN", L"(0,62,0)");
        }
    ASSERT_TRUE(CalcoloPyrx(sub, testsupport::ProgramContext(), DravixFlueLibrary(AppFolder())));
    EXPECT_EQ(project(L"METHOD_IDCALC"), L"EN_13384-2p");
    const fluehand::Calculated calc = [this](int id, const std::wstring& name) { return calculated(id, name); };
    const fluehand::Design d = design();
    // Load case 1 runs the full load, load case 2 the lowest output; the flow is the one the curve
    // gives (each pass moves it 0.2 of the way there; the case ends once the flows have settled as
    // well as the pressures, so the flow check's verdict is the hand calculation's at both loads).
    for (const auto& [load, nominal, tolerance] :
         {std::tuple{fluehand::Load{L"_C1", 0.0115, 0.09, -110}, 0.0115, 0.001},
          std::tuple{fluehand::Load{L"_C2", 0.00223, 0.086, -25}, 0.00223, 0.001}}) {
        SCOPED_TRACE(WideToUtf8(load.suffix));
        const double flow = fluehand::flowOnTheCurve(nominal, -4110, 4000, calculated(2, L"CALC_PS" + load.suffix));
        EXPECT_NEAR(calculated(2, L"CALC_QMASS" + load.suffix), flow, tolerance * flow);
        // The chimney's figures by hand with the flow it carries.
        fluehand::Load carried = load;
        carried.flow = calculated(3, L"CALC_QMASS" + load.suffix);
        const double ps = fluehand::chimneyInletOneFloor(calc, d, carried);
        EXPECT_NEAR(calculated(3, L"CALC_PS" + load.suffix), ps, std::max(0.1, 0.006 * std::fabs(ps)));
        // Positive pressure: the overpressure at the inlet against the chimney's 200 Pa.
        const auto [value, limit] = fluehand::comparison(project(L"VERPRESS" + load.suffix + L"_V1"));
        EXPECT_NEAR(value, -ps, 0.15);
        EXPECT_NEAR(limit, 200.0, 1e-9);
        EXPECT_EQ(project(L"VERPRESS" + load.suffix + L"_V1_VALID"), -ps <= 200.0 ? L"1" : L"0");
        // The flow check: the flow reached against the nominal one.
        const auto [reached, needed] = fluehand::comparison(project(L"VERPRESG" + load.suffix + L"_V1"));
        EXPECT_NEAR(needed, nominal, 1e-4);
        EXPECT_NEAR(reached, flow, tolerance * flow + 1e-4);
        EXPECT_EQ(project(L"VERPRESG" + load.suffix + L"_V1_VALID"), flow >= nominal ? L"1" : L"0")
            << flow << " against " << nominal;
        for (const auto& [id, L] : {std::pair{2, 1.5}, std::pair{3, 3.0}}) {
            const fluehand::Cooling c = fluehand::cooling(calc, id, load.suffix, 0.08, L, 288.15);
            EXPECT_NEAR(calculated(id, L"CALC_TFOUT" + load.suffix), c.outlet, 0.05) << id;
            EXPECT_NEAR(calculated(id, L"CALC_TPUINT" + load.suffix), c.wall, 0.05) << id;
        }
    }
    // The gas enters the pipe at the temperature curve's value.
    EXPECT_NEAR(calculated(2, L"CALC_TFIN_C1"), 343.15, 0.01);
    EXPECT_NEAR(calculated(2, L"CALC_TFIN_C2"), 335.15, 0.01);
}

} // namespace

namespace
{

// ---- the layouts the calculation accepts, said for the designer ---------------------------------

// A second chimney module stacked on the ready sample's (one appliance): the library refuses the
// layout in its own short words; the designer reads the rule, the objects counted and what to do.
TEST_F(ReadySampleTest, AStackedModuleIsRefusedNamingTheRuleAndTheObjectsCounted)
{
    SolarObject* second = sub->AddSolarObject(
        L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='PYRX_CHIM_SEGM'",
        L"Camino Inox parete singola DN 80 innesto 80");
    ASSERT_TRUE(second);
    EXPECT_FALSE(CalcoloPyrx(sub, testsupport::ProgramContext(), DravixFlueLibrary(AppFolder())));
    const std::wstring error = project(L"CALC_DRIVER_ERROR");
    EXPECT_EQ(error.rfind(L"Il calcolo considera un tratto di camino per ogni piano di apparecchi", 0), 0u)
        << WideToUtf8(error);
    EXPECT_NE(error.find(L"Il progetto ha 2 moduli di camino ("), std::wstring::npos) << WideToUtf8(error);
    EXPECT_NE(error.find(L"Camino Inox parete singola DN 80 innesto 80 [" + std::to_wstring(second->id) + L"]"),
              std::wstring::npos)
        << WideToUtf8(error);
    EXPECT_NE(error.find(L"e 1 apparecchio ("), std::wstring::npos) << WideToUtf8(error);
    EXPECT_NE(error.find(L"invece di sovrapporre più moduli"), std::wstring::npos) << WideToUtf8(error);
}

// The rules, counted from a case's items as the library counts them: each row a set of items and
// the sentence (its text id) and counts it must give.
struct LayoutCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> items; // GROUP, SOLAR_TYPE
    int text;                                                     // 0: no rule broken
    std::vector<const wchar_t*> counts;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutRules : public ShippedCatalogueTest, public ::testing::WithParamInterface<LayoutCase>
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    }
};

const std::pair<const wchar_t*, const wchar_t*> kBoiler{L"PYRX_BOILER", L"PYRX_BOILER"},
    kPipe{L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE"}, kChimney{L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM"},
    kTopChimney{L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_TER"}, kCoaxChimney{L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_COAX"},
    kCollector{L"PYRX_COLLECTOR", L"PYRX_COLLECTOR"}, kFuel{L"PYRX_FUEL", L"PYRX_FUEL"},
    kBuilding{L"PYRX_BUILDING", L"PYRX_BUILDING"}, kBase{L"PYRX_BASE", L"PYRX_BASE"},
    kTerminal{L"PYRX_TERMINAL", L"PYRX_TERMINAL"};

TEST_P(LayoutRules, NameTheFirstRuleBroken)
{
    const LayoutCase& c = GetParam();
    CaseMap input;
    input.Set(0, Vars());
    int id = 1;
    for (const auto& [group, type] : c.items) {
        Vars v;
        v.Set(L"GROUP", group);
        v.Set(L"SOLAR_TYPE", type);
        v.Set(L"NAME", std::wstring(L"item ") + std::to_wstring(id));
        input.Set(id++, v);
    }
    const std::wstring said = FlueLayoutRefusal(input);
    if (c.text == 0) {
        EXPECT_EQ(said, L"");
        return;
    }
    // The rule's own words up to its first count.
    const std::wstring rule = GetLanguageString(c.text);
    EXPECT_EQ(said.substr(0, rule.find(L"%s")), rule.substr(0, rule.find(L"%s"))) << WideToUtf8(said);
    for (const wchar_t* count : c.counts)
        EXPECT_NE(said.find(count), std::wstring::npos) << WideToUtf8(count) << " in " << WideToUtf8(said);
}

const LayoutCase kLayoutCases[] = {
    {"OneOfEachIsAccepted", {kBoiler, kPipe, kTopChimney, kFuel, kBuilding, kBase, kTerminal}, 0, {}},
    {"TwoSegmentsOneAppliance",
     {kBoiler, kPipe, kChimney, kTopChimney, kFuel, kBuilding, kBase, kTerminal},
     27620,
     {L"ha 2 moduli di camino (item 3 [3], item 4 [4]) e 1 apparecchio (item 1 [1])"}},
    {"TwoAppliancesOnePipe",
     {kBoiler, kBoiler, kPipe, kChimney, kTopChimney, kFuel, kBuilding, kBase, kTerminal},
     27621,
     {L"ha 1 canale da fumo (item 3 [3]) e 2 apparecchi (item 1 [1], item 2 [2])"}},
    {"ACollectorShort",
     {kBoiler, kBoiler, kPipe, kPipe, kCollector, kTopChimney, kFuel, kBuilding, kBase, kTerminal},
     27623,
     {L"ha 1 collettore (item 5 [5]) e 2 apparecchi"}},
    {"TwoBases",
     {kBoiler, kPipe, kTopChimney, kFuel, kBuilding, kBase, kBase, kTerminal},
     27625,
     {L"ha 2 basi (item 6 [6], item 7 [7]) e 1 terminale (item 8 [8])"}},
    {"CoaxialBesidePlain",
     {kBoiler, kBoiler, kPipe, kPipe, kChimney, kCoaxChimney, kFuel, kBuilding, kBase, kTerminal},
     27626,
     {L"ha 2 moduli di camino", L"di cui 1 modulo coassiale."}},
    {"TwoFuels",
     {kBoiler, kPipe, kTopChimney, kFuel, kFuel, kBuilding, kBase, kTerminal},
     27627,
     {L"ha 2 combustibili (item 4 [4], item 5 [5]) e 1 edificio (item 6 [6])"}},
    // What is missing is said as the objects the project lacks, not as a rule.
    {"NoTerminal", {kBoiler, kPipe, kTopChimney, kFuel, kBuilding, kBase}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, LayoutRules, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
