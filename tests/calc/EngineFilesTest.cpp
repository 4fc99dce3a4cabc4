// The exchange files of the engines: the equation input entries and monthly climate, the energy
// balances over the engine's series, and the reading of a result file. Expected values are worked
// out by hand (derivations beside them) or by the formulas written apart here.

#include "TestSupport.h"

#include "calc/engines/EquationBalances.h"
#include "calc/engines/EquationInput.h"
#include "calc/engines/SimResults.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

Vars vars(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    Vars v;
    for (const auto& [name, value] : entries)
        v.Set(name, value);
    return v;
}

// ---- equation input files ------------------------------------------------------------------

class EquationInputTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"Input_RISC.xml", "Input_RAFF.xml"})
            fs::copy_file(fs::path(TOVRA_ENGINES_DIR) / "TovraEq" / name, app.path() / name);
        building = vars({{L"SUP_EDIFICIO", L"50"},
                         {L"UG", L"0.8"},
                         {L"TEMP_EDIFICIO", L"293.15"},
                         {L"TEMP_EDIFICIO_COOLING", L"299.15"}});
        for (const wchar_t* list : {L"Tmed", L"Tx_med", L"Tn_med", L"Radiaz", L"UR_max", L"UR_min"})
            building.Set(list, L"(1,2,3,4,5,6,7,8,9,10,11,12)");
        acs = vars({{L"tempAfredda", L"288.15"}, {L"tempACS", L"318.15"}, {L"GG_LOADTOT", L"540"}});
        rbt = vars({{L"tempMandata", L"308.15"}, {L"SUP_RISC", L"40"}});
        rat = vars({{L"tempMandata", L"343.15"}, {L"SUP_RISC", L"10"}});
        for (int h = 0; h < 24; ++h)
            rbt.Set(L"LOAD_DAY_H" + std::to_wstring(h), h == 23 ? L"on" : L"off");
        items.building = &building, items.solarColl = &coll, items.tank = &tank, items.liquid = &liquid;
        items.loadAcs = &acs, items.loadRat = &rat, items.loadRbt = &rbt, items.heater = &heater;
        items.heatPump = &heatPump;
    }
    // Entry name -> Expr text of a section of the heating (or cooling) tree.
    std::map<std::wstring, std::wstring> entries(bool cooling, const wchar_t* section)
    {
        std::map<std::wstring, std::wstring> out;
        XmlNode* s = XmlNode::FindChild(files.Tree(cooling).root, section);
        for (XmlNode* e = XmlNode::FirstChild(s); e; e = XmlNode::Next(e))
            if (XmlNode::IsElement(e))
                out[XmlNode::GetChildText(e, L"Name")] = XmlNode::GetChildText(e, L"Expr");
        return out;
    }

    TempAppFolder app;
    Vars building, coll, tank, liquid, acs, rat, rbt, heater, heatPump;
    EquationItems items;
    EquationInputXml files;
    ClimateLists climate;
};

TEST_F(EquationInputTest, RunEntriesFollowTheBuildingAndTheLoads)
{
    ASSERT_TRUE(files.ReadFile(false));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    auto c = entries(false, L"Constants");
    // AP = 2 S + 2 x 4 x 3.3 x sqrt(S/2) = 100 + 26.4 x 5 = 232.
    EXPECT_EQ(c[L"AP"], L"232.000000");
    // LAMBDAP = 0.25 / (1/0.8 - 0.1684) = 0.25 / 1.0816 = 0.231139.
    EXPECT_EQ(c[L"LAMBDAP"], L"0.231139");
    // fRBT = 40/50, fRAT = 10/50: TWIN = 0.2 x 70 + 0.8 x 35 = 42, AR = 40 + 0.1 x 10 = 41, MR = 2050.
    EXPECT_EQ(c[L"TWIN"], L"42.000000");
    EXPECT_EQ(c[L"AR"], L"41.000000");
    EXPECT_EQ(c[L"MR"], L"2050.000000");
    // Without the hot-water series code TRICHACS is the hot-water temperature.
    EXPECT_EQ(c[L"TRICHACS"], L"45.000000");
    EXPECT_EQ(c[L"TINGR"], L"15.000000");
    auto e = entries(false, L"Expressions");
    // 540 litres in three half-hour draws: 540 / 3 / 30 / 60 = 0.1 kg/s.
    EXPECT_EQ(e[L"MACS"], L"linear(THMOD, 0, 6.99, 7, 7.49, 7.50, 11.99, 12, 12.49,  12.50, 20.49, 20.50,  20.99,  "
                          L"21.00, 24, 0, 0,0.100000,0.100000, 0,     0, 0.100000, 0.100000,  0,   0,   0.100000, "
                          L"0.100000,  0,   0)");
    // Only hour 23 is "on": hours 23 and 24 at 20 C, the others at 15 C.
    std::wstring tset = L"linear(THMOD,";
    for (int h = 0; h <= 24; ++h)
        tset += std::to_wstring(h) + L",";
    for (int h = 0; h <= 24; ++h)
        tset += std::wstring(h >= 23 ? L"20.000000" : L"15.0") + (h < 24 ? L"," : L")");
    EXPECT_EQ(e[L"TSET"], tset);
}

// "Numero di unità" counts the units the hot-water page's daily litres are for: the draw is their
// number times one unit's (none given, or less than one: one unit). 540 L a day of one unit in
// three half-hour draws is 540 / 3 / 30 / 60 = 0.1 kg/s; four units draw 0.4 kg/s, eight 0.8.
struct UnitsCase {
    const char* name;
    const wchar_t* units; // "" leaves numerounita out
    const wchar_t* draw;
};
class HotWaterUnitsTest : public EquationInputTest, public ::testing::WithParamInterface<UnitsCase>
{
};
TEST_P(HotWaterUnitsTest, DrawIsTheUnitsTimesOneUnitsDraw)
{
    if (GetParam().units[0])
        acs.Set(L"numerounita", GetParam().units);
    ASSERT_TRUE(files.ReadFile(false));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    const std::wstring d = GetParam().draw;
    EXPECT_EQ(
        entries(false, L"Expressions")[L"MACS"],
        L"linear(THMOD, 0, 6.99, 7, 7.49, 7.50, 11.99, 12, 12.49,  12.50, 20.49, 20.50,  20.99,  21.00, 24, 0, 0," + d +
            L"," + d + L", 0,     0, " + d + L", " + d + L",  0,   0,   " + d + L", " + d + L",  0,   0)");
}
const UnitsCase kUnits[] = {{"NoneGiven", L"", L"0.100000"},
                            {"Zero", L"0", L"0.100000"},
                            {"One", L"1", L"0.100000"},
                            {"Four", L"4", L"0.400000"},
                            {"Eight", L"8", L"0.800000"}};
INSTANTIATE_TEST_SUITE_P(Engines, HotWaterUnitsTest, ::testing::ValuesIn(kUnits),
                         [](const auto& info) { return std::string(info.param.name); });

struct AcsCase {
    const char* name;
    const wchar_t* serie;
    const wchar_t* ngw;
    const wchar_t* trichacs;
};
class TrichacsTest : public EquationInputTest, public ::testing::WithParamInterface<AcsCase>
{
};
TEST_P(TrichacsTest, FollowsTheSeriesCode)
{
    acs.Set(L"SERIE", GetParam().serie);
    acs.Set(L"NGW", GetParam().ngw);
    ASSERT_TRUE(files.ReadFile(false));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    EXPECT_EQ(entries(false, L"Constants")[L"TRICHACS"], GetParam().trichacs);
}
// 45 + (45 - 15) x (1/NGW - 1): NGW 0.5 gives 75.
const AcsCase kAcs[] = {{"SeriesWithNgw", L"ACS-11300", L"0.5", L"75.000000"},
                        {"SeriesWithoutNgw", L"ACS-11300", L"0", L"45.000000"},
                        {"OtherSeries", L"ACS-1", L"0.5", L"45.000000"}};
INSTANTIATE_TEST_SUITE_P(Engines, TrichacsTest, ::testing::ValuesIn(kAcs),
                         [](const auto& info) { return std::string(info.param.name); });

struct UgCase {
    const char* name;
    const wchar_t* ug;
    const wchar_t* lambda;
};
class LambdaTest : public EquationInputTest, public ::testing::WithParamInterface<UgCase>
{
};
TEST_P(LambdaTest, IsOneWithoutAUsefulTransmittance)
{
    building.Set(L"UG", GetParam().ug);
    ASSERT_TRUE(files.ReadFile(false));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    EXPECT_EQ(entries(false, L"Constants")[L"LAMBDAP"], GetParam().lambda);
}
// UG 2: 0.25 / (1/2 - 0.1684) = 0.25 / 0.3316 = 0.753920.
const UgCase kUg[] = {{"Zero", L"0", L"1.000000"}, {"Ten", L"10", L"1.000000"}, {"Two", L"2", L"0.753920"}};
INSTANTIATE_TEST_SUITE_P(Engines, LambdaTest, ::testing::ValuesIn(kUg),
                         [](const auto& info) { return std::string(info.param.name); });

// The store's loss entries: UA_ACC = the tank's surface over its insulation's resistance plus a
// film of 1/3 m2 K/W, in both trees; TAMB_ACC the building's indoor temperature (293.15 K = 20 C).
struct StoreLossCase {
    const char* name;
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> tank;
    const wchar_t* ua;
};
class StoreLossTest : public EquationInputTest, public ::testing::WithParamInterface<StoreLossCase>
{
};
TEST_P(StoreLossTest, FollowsTheTanksInsulationAndSize)
{
    tank = vars(GetParam().tank);
    ASSERT_TRUE(files.ReadFile(true));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    for (bool cooling : {false, true}) {
        SCOPED_TRACE(cooling);
        auto c = entries(cooling, L"Constants");
        EXPECT_EQ(c[L"UA_ACC"], GetParam().ua);
        EXPECT_EQ(c[L"TAMB_ACC"], L"20.000000");
    }
}
// D 0.6 m, H 1.5 m: surface = pi x 0.6 x 1.5 + pi x 0.36 / 4 = 2.827433 + 0.282743 = 3.110177 m2.
//   50 mm of insulation at 0.04 W/(m K): R = 1.25; UA = 3.110177 / 1.583333 = 1.964322 W/K.
//   RT 2 given: UA = 3.110177 / 2.333333 = 1.332933 W/K.
//   surface 4 m2 given, 50 mm at 0.04: 4 / 1.583333 = 2.526316 W/K.
//   no insulation data: nothing lost.
const StoreLossCase kStoreLoss[] = {
    {"Insulation",
     {{L"DIAM", L"0.6"}, {L"HEIGHT", L"1.5"}, {L"THICKNESS_INSUL", L"0.05"}, {L"LAMBDA", L"0.04"}},
     L"1.964322"},
    {"ResistanceGiven", {{L"DIAM", L"0.6"}, {L"HEIGHT", L"1.5"}, {L"RT", L"2"}}, L"1.332933"},
    {"SurfaceGiven", {{L"EXC_AREA", L"4"}, {L"THICKNESS_INSUL", L"0.05"}, {L"LAMBDA", L"0.04"}}, L"2.526316"},
    {"NoInsulationData", {{L"DIAM", L"0.6"}, {L"HEIGHT", L"1.5"}}, L"0.000000"},
};
INSTANTIATE_TEST_SUITE_P(Engines, StoreLossTest, ::testing::ValuesIn(kStoreLoss),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquationInputTest, ABuildingWithoutAreaSharesTheLoadsEvenly)
{
    building.Set(L"SUP_EDIFICIO", L"0");
    heatPump = vars({{L"POWER_RISC_MAX", L"6"}, {L"POWER_RAFF_MAX", L"5"}});
    heater = vars({{L"POWER_RISC_MAX", L"24"}});
    items.cooling = true;
    ASSERT_TRUE(files.ReadFile(true));
    ASSERT_TRUE(FillRunEntries(files, items, climate));
    FillPowerEntries(files, items);
    auto h = entries(false, L"Constants");
    auto c = entries(true, L"Constants");
    EXPECT_EQ(h[L"AP"], L"0.000000");
    EXPECT_EQ(h[L"TWIN"], L"52.500000"); // 0.5 x 70 + 0.5 x 35
    EXPECT_EQ(h[L"AR"], L"0.000000");
    EXPECT_EQ(c[L"AR"], L"0.000001");
    EXPECT_EQ(c[L"MR"], L"0.000050");
    EXPECT_EQ(h[L"POTHP"], L"6000.000000");
    EXPECT_EQ(c[L"POTHP"], L"5000.000000");
    EXPECT_EQ(c[L"POTRISCCALD"], L"24000.000000");
}

TEST_F(EquationInputTest, AShortClimateListStopsTheRun)
{
    building.Set(L"UR_min", L"(1,2,3)");
    ASSERT_TRUE(files.ReadFile(false));
    EXPECT_FALSE(FillRunEntries(files, items, climate));
}

TEST_F(EquationInputTest, BothTemplatesMustExist)
{
    fs::remove(app.path() / "Input_RAFF.xml");
    EXPECT_FALSE(files.ReadFile(false));
}

// ---- monthly climate -------------------------------------------------------------------------

ClimateLists januaryClimate(float tx, float tn)
{
    ClimateLists c;
    c.tx.assign(12, tx), c.tn.assign(12, tn), c.tmed.assign(12, 5), c.radiation.assign(12, 10);
    c.rhMax.assign(12, 90), c.rhMin.assign(12, 50);
    return c;
}

TEST(MonthClimateTest, FollowsTheDailyTemperatureWave)
{
    MonthClimate month;
    std::wstring error;
    ASSERT_TRUE(BuildMonthClimate(januaryClimate(10, 0), 0, 45, 45, 0, month, error)) << error;
    // Written apart: declination on day 17, sunrise hour, and the wave before sunrise.
    const double pi = 3.1415927410125732;
    const double delta = 0.4092797338962555 * std::sin(0.017214206978678703 * (284 + 17));
    const double tsr = 12 - std::acos(-std::tan(delta) * std::tan(45 * pi / 180)) * 180 / pi / 15;
    const double t0 = 5 - 5 * std::cos(pi * tsr / (tsr + 11));
    EXPECT_NEAR(month.teInit, t0, 1e-4);
    // 49 half hours; at 13 o'clock the wave is at the maximum 10, where the humidity is at its
    // minimum: 70 - (10 - 5) / 10 x 40 = 50.
    std::vector<float> values;
    ASSERT_TRUE(ParseFloatList(month.te.substr(6), values)); // without "linear"
    ASSERT_EQ(values.size(), 1u + 49 + 49);
    EXPECT_FLOAT_EQ(values[1 + 49 + 26], 10.0f);
    std::vector<float> humidity;
    ASSERT_TRUE(ParseFloatList(month.humidity, humidity));
    ASSERT_EQ(humidity.size(), 98u);
    EXPECT_FLOAT_EQ(humidity[2 * 26], 46800.0f);
    EXPECT_FLOAT_EQ(humidity[2 * 26 + 1], 50.0f);
    EXPECT_EQ(month.teMean, 5.0f);
    // No sun at midnight; some at noon on the tilted plane.
    std::vector<float> sun;
    ASSERT_TRUE(ParseFloatList(month.irradiance.substr(6), sun));
    EXPECT_EQ(sun[1 + 49], 0.0f);
    EXPECT_GT(sun[1 + 49 + 24], 100.0f);
}

TEST(MonthClimateTest, UndefinedProfilesAreCaseErrors)
{
    MonthClimate month;
    std::wstring error;
    // No daily swing: the humidity formula would divide by zero.
    EXPECT_FALSE(BuildMonthClimate(januaryClimate(5, 5), 0, 45, 45, 0, month, error));
    EXPECT_NE(error.find(L"equal"), std::wstring::npos);
    // Polar night on 10 December at 80 degrees north.
    EXPECT_FALSE(BuildMonthClimate(januaryClimate(0, -10), 11, 80, 45, 0, month, error));
    EXPECT_NE(error.find(L"does not rise"), std::wstring::npos);
}

// ---- energy balances ---------------------------------------------------------------------------

// One month (January) of one hour: heat-pump power hp with COP 2 (the table is flat in humidity and
// gives 2 at 0 C), the heater's heat, hot water 500 Wh of which 300 solar; the other months have no
// series. Heating days equal the calendar days (r = 1).
Vars balanceInput(const std::wstring& demand, const std::wstring& hp, const std::wstring& heater)
{
    Vars P;
    P.Set(L"DAYS_RISC", L"(31,28,31,30,31,30,31,31,30,31,30,31)");
    P.Set(L"DAYS_RAFF", L"");
    P.Set(L"COP_CURVE_HR", L"(40,80)");
    P.Set(L"COP_CURVE_T", L"((0,2,10,4);(0,2,10,4))");
    P.Set(L"HR_HOUR_0", L"(0,50,86400,50)");
    P.Set(L"Time_0", L"(0,3600)");
    P.Set(L"Testerna_0", L"(0,0)");
    P.Set(L"PotHPRisc_0", L"(0," + hp + L")");
    P.Set(L"EnRichRisc_0", L"(0," + demand + L")");
    P.Set(L"EnHPRisc_0", L"(0," + hp + L")");
    P.Set(L"EnCaldRisc_0", L"(0," + heater + L")");
    P.Set(L"EnRichAcs_0", L"(0,500)");
    P.Set(L"EnSolarAcs_0", L"(0,300)");
    P.Set(L"EnCaldAcs_0", L"(0,200)");
    return P;
}

TEST(EquationBalancesTest, MonthAndYearFromTheSeries)
{
    TempAppFolder app;
    Vars P = balanceInput(L"3000", L"2000", L"1000");
    EXPECT_EQ(EquationEnergyBalances(P), 1);
    // Electricity: 2000 W / COP 2 over 3600 s = 1000 Wh.
    EXPECT_EQ(P.Get(L"EnElHPRisc_0", L""), L"(0.000000,1000.000000)");
    EXPECT_EQ(P.Get(L"HPcop_0", L""), L"(2.000000,2.000000)");
    EXPECT_EQ(P.Get(L"EnRichRiscGG_0", L""), L"3000");
    EXPECT_EQ(P.Get(L"EnRichRiscMM_0", L""), L"93000"); // 31 days
    EXPECT_EQ(P.Get(L"copHPRiscGG_0", L""), L"2");
    EXPECT_EQ(P.Get(L"EnRinnRiscGG_0", L""), L"1000"); // heat pump heat less electricity
    EXPECT_EQ(P.Get(L"EnRinnTotGG_0", L""), L"1300");  // plus the solar 300
    EXPECT_EQ(P.Get(L"PercRinnTot_0", L""), FormatFloatShort(1300.0f / 3500.0f));
    EXPECT_EQ(P.Get(L"PercAcsTot_0", L""), L"0.6");
    EXPECT_EQ(P.Get(L"EnRichRiscAA", L""), L"93000");
    EXPECT_EQ(P.Get(L"copHPRiscAA", L""), L"2");
    EXPECT_EQ(P.Get(L"PercAcsTotAA", L""), L"0.6");
    EXPECT_EQ(P.Get(L"COP_EERTotAA", L""), L"0");
    // A month without series has zero balances; its shares of heating are "0", the total share
    // is not written.
    EXPECT_EQ(P.Get(L"EnRichRiscGG_5", L""), L"0");
    EXPECT_EQ(P.Get(L"HPcop_5", L""), L"()");
    EXPECT_EQ(P.Get(L"PercRiscTot_5", L""), L"0");
    EXPECT_FALSE(P.Contains(L"PercRinnTot_5"));
}

struct PassCase {
    const char* name;
    const wchar_t* hp;
    const wchar_t* heater;
    const wchar_t* yearlyDemand;
    int passes;
};
class BalancePasses : public ::testing::TestWithParam<PassCase>
{
};
TEST_P(BalancePasses, ADemandMetWithinThreePerCentIsSetToWhatWasDelivered)
{
    TempAppFolder app;
    OpenLogFileNamed((app.path() / "t.log").wstring());
    Vars P = balanceInput(L"3000", GetParam().hp, GetParam().heater);
    EquationEnergyBalances(P);
    CloseLogFile();
    EXPECT_EQ(P.Get(L"EnRichRiscAA", L""), GetParam().yearlyDemand);
    const std::string log = TempAppFolder::read(app.path() / "t.log");
    int lines = 0;
    for (size_t at = log.find("diffEnFornitaRisc"); at != std::string::npos; at = log.find("diffEnFornitaRisc", at + 1))
        ++lines;
    EXPECT_EQ(lines, GetParam().passes);
}
// Demand 3000 Wh a day in January (93000 Wh). Delivered 2950 (1.7 % short): second pass with the
// demand 2950 x 31 = 91450. Delivered 2000 (33 % short): one pass. Delivered 3200 (more than the
// demand, no deficit): second pass with 99200.
const PassCase kPasses[] = {{"SlightlyShort", L"2000", L"950", L"91450", 2},
                            {"FarShort", L"2000", L"0", L"93000", 1},
                            {"Surplus", L"2000", L"1200", L"99200", 2}};
INSTANTIATE_TEST_SUITE_P(Engines, BalancePasses, ::testing::ValuesIn(kPasses),
                         [](const auto& info) { return std::string(info.param.name); });

// The room energies count only the month's heating days: 15 of January's 31 give
// 3000 x 15 / 31 = 1451.61 Wh a day. A day list with an empty value holds eleven numbers (runs of
// separators count as one) and is not used: every day counts.
TEST(EquationBalancesTest, HeatingDaysScaleTheRoomEnergies)
{
    TempAppFolder app;
    Vars P = balanceInput(L"3000", L"2000", L"1000");
    P.Set(L"DAYS_RISC", L"(15,28,31,30,31,30,31,31,30,31,30,31)");
    EquationEnergyBalances(P);
    EXPECT_EQ(P.Get(L"EnRichRiscGG_0", L""), L"1451.61");
    EXPECT_EQ(P.Get(L"EnRichAcsGG_0", L""), L"500"); // hot water every day
    P = balanceInput(L"3000", L"2000", L"1000");
    P.Set(L"DAYS_RISC", L"(15,,31,30,31,30,31,31,30,31,30,31)");
    EquationEnergyBalances(P);
    EXPECT_EQ(P.Get(L"EnRichRiscGG_0", L""), L"3000");
}

TEST(EquationBalancesTest, ANegativeDemandIsCooling)
{
    TempAppFolder app;
    Vars P = balanceInput(L"-1000", L"-800", L"0");
    EquationEnergyBalances(P);
    EXPECT_EQ(P.Get(L"EnRichRiscGG_0", L""), L"0");
    EXPECT_EQ(P.Get(L"EnRichRaffGG_0", L""), L"1000");
    EXPECT_EQ(P.Get(L"EnHPRiscGG_0", L""), L"0");
    EXPECT_EQ(P.Get(L"EnHPRaffGG_0", L""), L"800");
    // Not a cooling period (no cooling days): no renewable cooling.
    EXPECT_EQ(P.Get(L"EnRinnRaffGG_0", L""), L"0");
}

// The balances taking the months' work made as the results came in give every name, value and
// order the balances made without it give, also where a text changed after the work was made or
// the work was made from other plant texts (then it must not be taken).
struct WorkCase {
    const char* name;
    const wchar_t* workCopTable; // the heat pump table the work is made with
    int workMonth;               // the month the work is made for
    const wchar_t* changedName;  // set after the work was made (nullptr: none)
    const wchar_t* changedValue;
};

void PrintTo(const WorkCase& c, std::ostream* os)
{
    *os << c.name;
}

class BalanceWorkTest : public ::testing::TestWithParam<WorkCase>
{
};

TEST_P(BalanceWorkTest, GivesTheBalancesMadeWithoutIt)
{
    const WorkCase& c = GetParam();
    TempAppFolder app;
    // Demand met to 1.7 %: both passes. The table's COP rises with the humidity (2 at 40 %, 3 at 80 %).
    Vars P = balanceInput(L"3000", L"2000", L"950");
    P.Set(L"EER_MAX", L"0");
    P.Set(L"COP_CURVE_T", L"((0,2,10,4);(0,3,10,5))");
    Vars plain = P;
    EquationBalanceWork work(P.Get(L"COP_CURVE_HR", L""), c.workCopTable, P.Get(L"EER_MAX", L""),
                             P.Get(L"DAYS_RISC", L""), P.Get(L"DAYS_RAFF", L""));
    Vars results = P;
    const std::wstring humidity = results.Get(L"HR_HOUR_" + std::to_wstring(c.workMonth), L"");
    work.Month(c.workMonth, results, humidity);
    if (c.changedName) {
        P.Set(c.changedName, c.changedValue);
        plain.Set(c.changedName, c.changedValue);
    }
    VarsIndex index(P);
    EXPECT_EQ(EquationEnergyBalances(index, &work), 1);
    EquationEnergyBalances(plain);
    EXPECT_EQ(P.names, plain.names);
    EXPECT_EQ(P.values, plain.values);
}

const WorkCase kWork[] = {
    {"MadeFromTheSameTexts", L"((0,2,10,4);(0,3,10,5))", 0, nullptr, nullptr},
    {"PowerChangedAfter", L"((0,2,10,4);(0,3,10,5))", 0, L"PotHPRisc_0", L"(0,3000)"},
    {"TimeChangedAfter", L"((0,2,10,4);(0,3,10,5))", 0, L"Time_0", L"(0,1800)"},
    {"SeriesLengthsDifferAfter", L"((0,2,10,4);(0,3,10,5))", 0, L"Testerna_0", L"(0,0,0)"},
    {"HumidityChangedAfter", L"((0,2,10,4);(0,3,10,5))", 0, L"HR_HOUR_0", L"(0,80,86400,80)"},
    {"SolarHeatChangedAfter", L"((0,2,10,4);(0,3,10,5))", 0, L"EnSolarAcs_0", L"(0,400)"},
    {"MadeWithAnotherTable", L"((0,4,10,4);(0,4,10,4))", 0, nullptr, nullptr},
    {"MadeForAnotherMonth", L"((0,2,10,4);(0,3,10,5))", 1, nullptr, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Engines, BalanceWorkTest, ::testing::ValuesIn(kWork),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- result files --------------------------------------------------------------------------------

class SimResultsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sub.inputMaps.resize(1);
        Vars item;
        item.Set(L"OUTPUT", L"(Name,Alias,U.M.,ERR_MIN,ERR_MAX,WAR_MIN,WAR_MAX;T,Temperatura,x,10,90,20,80)");
        sub.inputMaps[0].Set(5, item);
    }
    std::wstring file(const std::string& results, const std::string& info = "<Info><Status>1</Status></Info>")
    {
        return app.write("r.xml", "<Document><PostEvals>" + results + "</PostEvals>" + info + "</Document>").wstring();
    }
    static std::string result(const std::string& name, const std::string& solution)
    {
        return "<PostEval><Name>" + name + "</Name><Solution>" + solution + "</Solution></PostEval>";
    }
    TempAppFolder app;
    SolarDoc sub{nullptr, L"sim", L"3d", L"Home", L"G"};
    Vars P;
};

TEST_F(SimResultsTest, AnItemSeriesOverTheTimeAxis)
{
    ASSERT_TRUE(ReadSimResults(&sub, file(result("Time", "(0,10,20)") + result("T_5", "(1,2,3)")), &P, L""));
    EXPECT_EQ(P.Get(L"T_5", L""), L"(1,2,3)");
    EXPECT_EQ(P.Get(L"T", L""), L"3.000000");
    EXPECT_EQ(P.Get(L"T_5_text", L""), L"Temperatura");
    EXPECT_EQ(P.Get(L"T_5_errMIN", L""), L"10");
    EXPECT_EQ(P.Get(L"T_5_warMAX", L""), L"80");
    EXPECT_EQ(P.Get(L"T_5_um", L""), L"x");
    EXPECT_EQ(P.Get(L"T_5_graph", L""), L"(0.000000,1.000000,10.000000,2.000000,20.000000,3.000000)");
    EXPECT_EQ(P.Get(L"T_5_graph_maxY", L""), L"3");
    EXPECT_EQ(P.Get(L"T_5_graph_minY", L""), L"1");
    EXPECT_EQ(P.Get(L"T_5_graph_firstVal", L""), L"1");
    EXPECT_EQ(P.Get(L"T_5_graph_lastVal", L""), L"3");
    EXPECT_EQ(P.Get(L"T_5_graph_lastVal_um", L""), L"3.000"); // "x" names no unit
    EXPECT_EQ(P.Get(L"Time_graph_maxY", L""), L"20");
    EXPECT_EQ(P.Get(L"Status", L""), L"1");
    // The time axis keeps its name without a language table, and reads in the program's language
    // with one.
    EXPECT_EQ(P.Get(L"Time_text", L""), L"Time");
    const auto saved = LanguageStrings();
    LanguageStrings().assign(24674, std::wstring());
    LanguageStrings()[24673] = L"Tempo";
    Vars italian;
    ASSERT_TRUE(ReadSimResults(&sub, file(result("Time", "(0,10,20)")), &italian, L""));
    LanguageStrings() = saved;
    EXPECT_EQ(italian.Get(L"Time_text", L""), L"Tempo");
    EXPECT_EQ(italian.Get(L"Time_um", L""), L"s");
}

TEST_F(SimResultsTest, NamesThatAreNoItemsResults)
{
    ASSERT_TRUE(ReadSimResults(
        &sub, file(result("T_6", "7.5") + result("Flow_0", "1") + result("X_01a", "2") + result("T_05", "(4,5)")), &P,
        L""));
    EXPECT_EQ(P.Get(L"T_6_text", L""), L"T_6");
    EXPECT_EQ(P.Get(L"T_6_graph_maxY", L""), L"0");
    EXPECT_FALSE(P.Contains(L"Flow"));
    EXPECT_FALSE(P.Contains(L"X"));
    // A leading zero still names item 5; a series of two values gives its last value.
    EXPECT_EQ(P.Get(L"T_05_text", L""), L"Temperatura");
    EXPECT_EQ(P.Get(L"T", L""), L"5.000000");
}

TEST_F(SimResultsTest, ASuffixFollowsEveryName)
{
    ASSERT_TRUE(ReadSimResults(&sub, file(result("Time", "(0,10)") + result("T_5", "(1,2)")), &P, L"_3"));
    EXPECT_EQ(P.Get(L"T_5_3", L""), L"(1,2)");
    EXPECT_EQ(P.Get(L"T_3", L""), L"2.000000");
    EXPECT_EQ(P.Get(L"T_5_graph_3", L""), L"(1,2)"); // not rewritten: its name does not end in _graph
    EXPECT_EQ(P.Get(L"Time_graph_maxY_3", L""), L"10");
    EXPECT_EQ(P.Get(L"Status", L""), L"1"); // Info without suffix
}

TEST_F(SimResultsTest, MissingPartsOfTheFile)
{
    EXPECT_FALSE(ReadSimResults(&sub, (app.path() / "none.xml").wstring(), &P, L""));
    EXPECT_EQ(P.Count(), 0);
    EXPECT_FALSE(ReadSimResults(&sub, app.write("n.xml", "<Document><Info/></Document>").wstring(), &P, L""));
    EXPECT_EQ(P.Count(), 0);
    // Without Info the results are read all the same, but the answer is false.
    EXPECT_FALSE(ReadSimResults(&sub, file(result("Q", "4"), ""), &P, L""));
    EXPECT_EQ(P.Get(L"Q", L""), L"4");
}

// The quiet reading answers and sets what ReadSimResults answers and sets for every kind of file;
// where the file does not parse it says nothing, neither in the log nor on screen.
TEST_F(SimResultsTest, QuietReadingIsTheReadingWithoutItsWords)
{
    const std::string good = "<Document><PostEvals>" + result("Time", "(0,10)") + result("T_5", "(1,2)") +
                             "</PostEvals><Info><Status>1</Status></Info></Document>";
    const std::vector<std::pair<const char*, std::string>> files = {
        {"good", good},
        {"no Info", "<Document><PostEvals>" + result("Q", "4") + "</PostEvals></Document>"},
        {"no PostEvals", "<Document><Info/></Document>"},
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no XML", "Status 1"},
    };
    OpenLogFileNamed((app.path() / "t.log").wstring());
    int loudLines = 0;
    for (const auto& [what, text] : files) {
        const std::wstring path = app.write("q.xml", text).wstring();
        Vars loud, quiet;
        bool loudAnswer = false, quietAnswer = false;
        {
            LogLineCapture log;
            loudAnswer = ReadSimResults(&sub, path, &loud, L"_2");
            loudLines += static_cast<int>(log.lines.size());
        }
        LogLineCapture log;
        quietAnswer = ReadSimResultsQuietly(&sub, path, &quiet, L"_2");
        EXPECT_EQ(quietAnswer, loudAnswer) << what;
        EXPECT_EQ(quiet.names, loud.names) << what;
        EXPECT_EQ(quiet.values, loud.values) << what;
        EXPECT_TRUE(log.lines.empty()) << what;
    }
    CloseLogFile();
    // The two files that do not parse were reported by the plain reading: the XML library's own
    // line (kept in the log, never on screen) and the program's two sentences each.
    EXPECT_EQ(loudLines, 6);
}

TEST(FirstListItemTest, SkipsLeadingSeparators)
{
    EXPECT_EQ(FirstListItem(L"(7.5,2)"), L"7.5");
    EXPECT_EQ(FirstListItem(L"7.5"), L"7.5");
    EXPECT_EQ(FirstListItem(L";(,8"), L"8");
}

} // namespace
