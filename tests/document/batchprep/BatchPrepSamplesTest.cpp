// The batch preparation run on the shipped sample projects with the shipped catalogue: a solar
// plant completed with a building, loads and a glycol circuit, and the flue system.

#include "ProgramContext.h"
#include "document/batchprep/BatchPrepTestSupport.h"

#include "catalogue/Climate.h"
#include "catalogue/Towns.h"
#include "core/maths/Hydraulics.h"

#include <cmath>
#include <fmt/xchar.h>

namespace
{

using namespace projtest;
using namespace batchtest;

// Fixture that opens the solar sample and leaves its three items ready for a catalogue refresh by
// name: items[0] is the collector, items[1] the FLEX pipe, items[2] the tank. Each test places
// further items or edits these first, then runs PreparaDatiBatch once and reads the results back
// from the items and from projectVars.
class BatchPrepSolarSampleTest : public BatchFixture<ShippedCatalogueTest>
{
  protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use sub
        // without a null check.
        ASSERT_TRUE(doc.OnOpenDocument(sample("SolarPlant.tovra").wstring())) << WideToUtf8(doc.lastError);
        sub = doc.subProjects[0].get();
        // The tests address the items by position, so a sample with another item count has to stop
        // here and not at a wrong index.
        ASSERT_EQ(sub->items.size(), 3u);
        // The sample keeps the chosen names only in name_select; the items' own variables name them.
        for (SolarObject* item : sub->items) {
            item->varsDbObj.Set(L"NAME", item->name_select);
            item->varsDbObj.Set(L"MANUFACTURER", L"Fumaria Nord");
        }
    }
    // Reads the file anew at each call, so call it after PreparaDatiBatch to find the warnings of
    // that run.
    std::string log() { return ReadFile(work() / "test.log"); }

    TovraDoc doc;
    // Borrowed from doc, which holds the sub-project through a smart pointer; valid only while doc
    // lives.
    SolarDoc* sub = nullptr;
};

TEST_F(BatchPrepSolarSampleTest, CollectorAndTankTakeTheirCatalogueDataAndTheFlexPipeItsSeries)
{
    // The series is typed only on this added item, so finding it later on the sample's own pipe
    // proves that the run carried it over.
    PlaceItem(*sub, 10, L"FLEXIBLE", {{L"SERIE", L"SOL-INOX"}}, L"FLEXIBLE");
    EXPECT_EQ(sub->PreparaDatiBatch(false, testsupport::ProgramContext()), 1);

    Vars& collector = sub->items[0]->varsDbObj;
    EXPECT_EQ(collector.GetText(L"AREA_ABSOR"), L"1.85");
    EXPECT_EQ(collector.GetText(L"GROUP"), L"SOLARCOLL");
    EXPECT_EQ(collector.GetText(L"NAME"), L"SOLIS F20");
    Vars& tank = sub->items[2]->varsDbObj;
    // Only presence is checked: the volume itself is catalogue data and may change without
    // breaking the test.
    EXPECT_FALSE(tank.GetText(L"VOL_TANK").empty());
    EXPECT_EQ(tank.GetText(L"NAME"), L"ACCUMULO 300 S1");
    // The sample's FLEX pipe (design GROUP "FLEX") gets the series of the flexible pipe with id 10.
    EXPECT_EQ(sub->items[1]->varsDbObj.GetText(L"SERIE_WEB"), L"SOL-INOX");
    // No hot-water load, heated building or pool: every summary value reads "0.0".
    for (const wchar_t* name :
         {L"webPowerACS", L"webPowerRIS", L"webPowerPSC", L"webFrazACS", L"webFrazRIS", L"webFrazPSC"})
        EXPECT_EQ(sub->projectVars.GetText(name), L"0.0") << WideToUtf8(name);
}

// The first argument of PreparaDatiBatch is the wizard flag. With true, the names of the flexible
// pipe, the circuit and the collector give way to the reserved "Automatico"; the next test runs
// the same kind of circuit with false.
TEST_F(BatchPrepSolarSampleTest, FromTheWizardNamesAreLeftToTheCalculation)
{
    // The collector as placed by name only, so that a refresh from the catalogue would show.
    sub->items[0]->varsDbObj.RemoveAll();
    // RemoveAll also drops the manufacturer that SetUp wrote, so the name is the single value the
    // collector starts with.
    sub->items[0]->varsDbObj.Set(L"NAME", L"SOLIS F20");
    // "Tubo" and "Gruppo" are arbitrary names; they only have to differ from "Automatico" so that
    // the replacement shows.
    SolarObject* flexible = PlaceItem(*sub, 10, L"FLEXIBLE", {{L"NAME", L"Tubo"}}, L"FLEXIBLE");
    SolarObject* circuit = PlaceItem(*sub, 11, L"CIRCUNIT", {{L"NAME", L"Gruppo"}}, L"CIRCUNIT");
    sub->PreparaDatiBatch(true, testsupport::ProgramContext());
    EXPECT_EQ(flexible->varsDbObj.GetText(L"NAME"), L"Automatico");
    EXPECT_EQ(circuit->varsDbObj.GetText(L"NAME"), L"Automatico");
    EXPECT_EQ(circuit->varsDbObj.GetText(L"bOptimizeFound"), L"1");
    // The reserved name is no catalogue item: the collector stops with its name replaced.
    EXPECT_EQ(sub->items[0]->varsDbObj.GetText(L"NAME"), L"Automatico");
    // In the first test the same collector ends with AREA_ABSOR 1.85. Here the variables were
    // cleared, so its absence shows that no catalogue data came in after the name was replaced.
    EXPECT_FALSE(sub->items[0]->varsDbObj.Contains(L"AREA_ABSOR"));
}

TEST_F(BatchPrepSolarSampleTest, WithoutWizardNoNameIsReplaced)
{
    SolarObject* circuit = PlaceItem(*sub, 11, L"CIRCUNIT", {{L"NAME", L"Gruppo"}}, L"CIRCUNIT");
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    EXPECT_EQ(circuit->varsDbObj.GetText(L"NAME"), L"Gruppo");
    // The counterpart of the wizard run: the flag reads 0 when the name was left alone and 1 when
    // it was replaced.
    EXPECT_EQ(circuit->varsDbObj.GetText(L"bOptimizeFound"), L"0");
    // The circuit was placed without NOPREV, so this value comes from the run.
    EXPECT_EQ(circuit->varsDbObj.GetText(L"NOPREV"), L"1");
    EXPECT_EQ(sub->items[0]->varsDbObj.GetText(L"NAME"), L"SOLIS F20");
}

TEST_F(BatchPrepSolarSampleTest, BuildingClimateIsInterpolatedOverTheStationsOfTheTownsState)
{
    // The three _PRE lists are typed values: Tmed_PRE is valid, Radiaz_PRE has eleven values and
    // V_med_PRE ends in 101. Tn_med and UR_max get no typed list at all. The run writes its choice
    // under the name without _PRE.
    SolarObject* building = PlaceItem(*sub, 12, L"BUILDING",
                                      {{L"state", L"Italia"},
                                       {L"town", L"Milano"},
                                       {L"BUILDINGTYPE", L"Edificio residenziale"},
                                       {L"Tmed_PRE", L"(1,2,3,4,5,6,7,8,9,10,11,12)"},
                                       {L"Radiaz_PRE", L"(1,2,3,4,5,6,7,8,9,10,11)"},
                                       {L"V_med_PRE", L"(1,2,3,4,5,6,7,8,9,10,11,101)"}},
                                      L"BUILDING");
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    Vars& vars = building->varsDbObj;

    Vars town;
    // The town is read a second time, independently of the run, to supply the expected coordinates
    // and design temperature.
    ASSERT_TRUE(LoadTown(TheCommonDb(), town, L"Italia", L"Milano"));
    EXPECT_EQ(vars.GetText(L"latitude"), town.GetText(L"latitude"));
    EXPECT_EQ(vars.GetText(L"proj_temp"), town.GetText(L"proj_temp"));
    // A valid typed list is taken as typed.
    EXPECT_EQ(vars.GetText(L"Tmed"), L"(1,2,3,4,5,6,7,8,9,10,11,12)");
    // The _NeighIDs variable goes with interpolated values, so a list taken as typed must not have
    // one.
    EXPECT_FALSE(vars.Contains(L"Tmed_NeighIDs"));
    // Eleven values, or one value out of range: interpolated instead.
    for (const wchar_t* quantity : {L"Radiaz", L"V_med", L"Tn_med", L"UR_max"}) {
        std::wstring values, ids;
        // The expected text comes from the same interpolation function, fed with the town's
        // coordinates and state. The test therefore checks which inputs the run passes and where
        // it stores the results, not the interpolation itself. A return of 0 means success.
        ASSERT_EQ(InterpolateClimaticValue(TheCommonDb(), town.GetFloat(L"latitude", 0), town.GetFloat(L"longitude", 0),
                                           town.GetFloat(L"sea_level", 0), L"Italia", quantity, values, ids),
                  0);
        EXPECT_EQ(vars.GetText(quantity), values) << WideToUtf8(quantity);
        EXPECT_EQ(vars.GetText(std::wstring(quantity) + L"_NeighIDs"), ids) << WideToUtf8(quantity);
        EXPECT_EQ(FloatList(values).size(), 12u);
    }
    EXPECT_EQ(vars.GetText(L"UG"), L"0.8");
    // A plain building gets no heating need and leaves the heating summary at 0.
    EXPECT_FALSE(vars.Contains(L"HEAT_REQ_BUILD"));
    EXPECT_EQ(sub->projectVars.GetText(L"webPowerRIS"), L"0.0");
}

// One heating calculation: the inputs placed on the building and the monthly needs expected from
// them. The design power is the same 10000 W in each case. The table fills the fields by position,
// so their order matters.
struct HeatingCase {
    const char* name;
    // Design temperatures are texts in kelvin, while the monthly means in tmed are in degrees
    // Celsius; the calculation has to bring them together.
    const wchar_t* insideK;
    const wchar_t* outsideK;
    const wchar_t* tmed;
    std::vector<float> expectedMonths; // J, one per value of tmed
    // False when the list is refused: then neither the monthly nor the yearly variable may appear.
    bool written;
};

// Inherits the solar SetUp, so the sample is opened afresh for each case and no case sees the
// values of another.
class BatchPrepHeatingTest : public BatchPrepSolarSampleTest, public ::testing::WithParamInterface<HeatingCase>
{
};

// H = 10000 W / 25 K = 400 W/K; 10 degC inside 293.15 K gives d = 10 K.
const float kJan10K = 10.0f * 400 * 31 * 24 * 3600;
// 10 K x 400 W/K x 28 days x 86400 s = 9.6768e9 J, against 1.07136e10 J for January. The leading
// 10.0f keeps the product in float; the result would not fit a 32-bit int.
const float kFeb10K = 10.0f * 400 * 28 * 24 * 3600;

// Inside is 20 degC in the first three cases, so a mean of 17.5 leaves 2.5 K and counts as 0,
// while 10 leaves 10 K. With equal design temperatures H would be 10000 / 0. With inside below
// outside H is 10000 / -25 = -400 W/K: the month at -40 degC has d = 35 K and would give a
// negative need, which must come out as 0.
const HeatingCase kHeatingCases[] = {
    {"TenKelvinBelowInsideCountsWholeMonths", L"293.15", L"268.15", L"(10,10)", {kJan10K, kFeb10K}, true},
    {"WithinThreeKelvinGivesZero", L"293.15", L"268.15", L"(17.5,10)", {0, kFeb10K}, true},
    {"EmptyListGivesEmptyMonths", L"293.15", L"268.15", L"", {}, true},
    {"EqualDesignTemperaturesGiveNoNeed", L"293.15", L"293.15", L"(10,10)", {0, 0}, true},
    {"InsideBelowOutsideGivesNoNegativeNeed", L"268.15", L"293.15", L"(-40,10)", {0, 0}, true},
    {"ThirteenMonthsAreRefused", L"293.15", L"268.15", L"(1,1,1,1,1,1,1,1,1,1,1,1,1)", {}, false},
};

// Runs the whole preparation on a building and a floor heating load, checks what holds in every
// case, and then compares the months and their sum when a result is expected.
TEST_P(BatchPrepHeatingTest, HeatingNeedFromDesignPowerAndMonthlyMeans)
{
    const HeatingCase& c = GetParam();
    // No state, town or Tmed_PRE is given, so the monthly means used are the ones typed in Tmed.
    SolarObject* building = PlaceItem(*sub, 12, L"BUILDING_HEATING",
                                      {{L"manual", L"true"},
                                       {L"Tmed", c.tmed},
                                       {L"POW_HEAT", L"10000"},
                                       {L"TEMP_EDIFICIO", c.insideK},
                                       {L"proj_temp", c.outsideK},
                                       {L"SUP_EDIFICIO", L"150"},
                                       {L"BUILDINGTYPE", L"Edificio residenziale"},
                                       {L"MANUFACTURER", L"  "}},
                                      L"BUILDING");
    // Placed without variables, so the area it ends with must come from the building's
    // SUP_EDIFICIO of 150.
    SolarObject* floorLoad = PlaceItem(*sub, 13, L"LOAD_RBT", {}, L"LOAD_RBT");
    sub->PreparaDatiBatch(true, testsupport::ProgramContext());
    Vars& vars = building->varsDbObj;
    EXPECT_EQ(vars.GetText(L"manual"), L"false");
    // The summary is in kilowatts with one decimal: 10000 W reads "10.0". It follows from the
    // design power alone, so it holds even where the monthly list is refused.
    EXPECT_EQ(sub->projectVars.GetText(L"webPowerRIS"), L"10.0");
    EXPECT_EQ(sub->projectVars.GetText(L"webFrazRIS"), L"100.0");
    EXPECT_EQ(floorLoad->varsDbObj.GetText(L"SUP_RISC"), L"150.00");
    EXPECT_EQ(vars.GetText(L"UG"), L"0.8"); // blank maker: the generic folder
    // One side is turned into a std::wstring so that the texts are compared; comparing the two raw
    // pointers would compare addresses.
    if (std::wstring(c.insideK) == c.outsideK) {
        EXPECT_NE(log().find("WARNING - batch preparation: TEMP_EDIFICIO"), std::string::npos);
    }
    // Leaves before the checks below, which take the first and last character of a text that does
    // not exist in this case.
    if (!c.written) {
        EXPECT_FALSE(vars.Contains(L"HEAT_REQ_BUILD_MONTH"));
        EXPECT_FALSE(vars.Contains(L"HEAT_REQ_BUILD"));
        return;
    }
    const std::wstring months = vars.GetText(L"HEAT_REQ_BUILD_MONTH");
    // The parentheses are written even for an empty list of months, so the text is at least "()".
    ASSERT_EQ(months.front(), L'(');
    ASSERT_EQ(months.back(), L')');
    const std::vector<float> got = FloatList(months);
    // Fatal on purpose: the loop below indexes expectedMonths by the size of got.
    ASSERT_EQ(got.size(), c.expectedMonths.size()) << WideToUtf8(months);
    float sum = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        // The tolerance is scaled to a January of 1.07e10 J, which gives about 10.7 kJ; the yearly
        // sum is allowed ten times as much because rounding adds up.
        EXPECT_NEAR(got[i], c.expectedMonths[i], 1e-6 * kJan10K) << i;
        sum += c.expectedMonths[i];
    }
    const std::wstring year = vars.GetText(L"HEAT_REQ_BUILD");
    EXPECT_NEAR(ReadLeadingDouble(year), sum, 1e-5 * kJan10K) << WideToUtf8(year);
    // A division by equal design temperatures would show up as one of these two texts.
    EXPECT_EQ(year.find(L"nan"), std::wstring::npos);
    EXPECT_EQ(year.find(L"inf"), std::wstring::npos);
}

// GoogleTest builds the test names from this field, so each case needs a unique name made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BatchPrepHeatingTest, ::testing::ValuesIn(kHeatingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one load from the number of persons to the daily volume, the daily energies, the months
// and the year, and finally the summary power. Each later figure is built on total and qhw.
TEST_F(BatchPrepSolarSampleTest, DwellingHotWaterNeedFromTheLoadType)
{
    // NUMPERSONE and numPersone differ only in case: the value 100 must win and the capital
    // spelling must disappear. NGNW and NGW are typed above 1 to show that efficiencies are
    // limited.
    SolarObject* load = PlaceItem(*sub, 14, L"LOAD_ACS",
                                  {{L"linkCaricoACS", L"Abitazione."},
                                   {L"NUMPERSONE", L"7"},
                                   {L"numPersone", L"100"},
                                   {L"NERW", L"0.9"},
                                   {L"NGNW", L"1.2"},
                                   {L"NGW", L"2"},
                                   {L"SERIE", L"ACS-11300"}},
                                  L"LOAD_ACS");
    sub->PreparaDatiBatch(true, testsupport::ProgramContext());
    Vars& vars = load->varsDbObj;
    const float total = CalcDhwDailyVolume(100);
    EXPECT_NEAR(vars.GetFloat(L"GG_LOAD", -1), total / 100, 1e-4);
    EXPECT_NEAR(vars.GetFloat(L"GG_LOADTOT", -1), total, 1e-3);
    EXPECT_FALSE(vars.Contains(L"NUMPERSONE"));
    // 318.15 K and 288.15 K from the catalogue's dwelling.
    const float qhw = 30.0f * total * 4186 / 3600000;
    // Daily energy in kWh: 318.15 - 288.15 = 30 K times volume times 4186 J, divided by 3600000. A
    // total of 1000 would give 34.88.
    EXPECT_NEAR(vars.GetFloat(L"QHW", -1), qhw, 1e-4);
    EXPECT_NEAR(vars.GetFloat(L"QER", -1), qhw / 0.9f, 1e-4);
    // The loss share is 1 - NERW = 1 - 0.9 = 0.1 of the useful energy.
    EXPECT_NEAR(vars.GetFloat(L"QLER", -1), 0.1f * qhw, 1e-4);
    // The typed 1.2 is cut to 1, so the matching loss QLGNW in the next check is 0 and not
    // negative.
    EXPECT_NEAR(vars.GetFloat(L"NGNW", -1), 1.0f, 1e-6);
    EXPECT_NEAR(vars.GetFloat(L"QLGNW", -1), 0.0f, 1e-6);
    // Of the three typed efficiencies only 0.9 shows here; the 1.2 and the 2 leave the result
    // unchanged.
    EXPECT_NEAR(vars.GetFloat(L"QPW", -1), qhw / 0.9f, 1e-4);
    // Month volumes: days x daily volume / overall efficiency.
    EXPECT_NEAR(vars.GetFloat(L"gennaio", -1), 31 * total / 0.9f, 1e-2);
    // February counts 28 days, which agrees with the 365 days of the yearly values.
    EXPECT_NEAR(vars.GetFloat(L"febbraio", -1), 28 * total / 0.9f, 1e-2);
    // The catalogue type stores its months as "GENNAIO" ...: the computed ones must not hide behind.
    EXPECT_FALSE(vars.Contains(L"GENNAIO"));
    // The two spellings may not stand side by side, or a reader could pick up the stale one.
    EXPECT_FALSE(vars.Contains(L"TEMPACS") && vars.Contains(L"tempACS"));
    // Not typed: blanks, energies from QPW.
    EXPECT_EQ(vars.GetText(L"kwhmese1"), L" ");
    // January's 31 days times QPW times 2; the yearly QacsYutil carries the same factor 2 over 365
    // days.
    EXPECT_NEAR(vars.GetFloat(L"kwhmeseu1", -1), 2 * 31 * qhw / 0.9f, 0.01);
    EXPECT_EQ(vars.GetText(L"RTF_SOLAR_WIZ_CALC"), L"Acs_UniTs");
    EXPECT_NEAR(vars.GetFloat(L"annuale", -1), 365 * total / 0.9f, 0.5);
    EXPECT_NEAR(vars.GetFloat(L"QacsYutil", -1), 2 * 365 * qhw / 0.9f, 1.0);
    // January's volume divided by its 31 days gives the daily volume again. For a total of 1000
    // that is 1111.1, and 30 x 1111.1 x 4 x 1.162 / 3600 = 43.04. The tolerance of 0.06 covers a
    // text rounded to one decimal.
    EXPECT_NEAR(ReadLeadingDouble(sub->projectVars.GetText(L"webPowerACS")),
                30 * (31 * total / 0.9f / 31) * 4 * 1.162 / 3600, 0.06);
    EXPECT_EQ(sub->projectVars.GetText(L"webFrazACS"), L"100.0");
}

// Two ways to reach zero demand: no volume to heat, or cold water that is already warmer than the
// hot water.
struct NoDemandCase {
    const char* name;
    const wchar_t* users;
    const wchar_t* coldK;
};

class BatchPrepNoDemandTest : public BatchPrepSolarSampleTest, public ::testing::WithParamInterface<NoDemandCase>
{
};

// The dwelling's hot water is at 318.15 K, so cold water at 330 K gives a difference of -11.85 K,
// which must count as no demand.
const NoDemandCase kNoDemandCases[] = {
    {"NoUsers", L"0", L"288.15"},
    {"ColdWaterAboveHotWater", L"4", L"330"},
};

// With no demand a ratio of energies would be 0 / 0. The run must write plain zeros for the months
// and leave a warning in the log.
TEST_P(BatchPrepNoDemandTest, MonthVolumesAreZeroNotNaN)
{
    SolarObject* load = PlaceItem(
        *sub, 14, L"LOAD_ACS",
        {{L"linkCaricoACS", L"Abitazione."}, {L"numPersone", GetParam().users}, {L"tempAfredda", GetParam().coldK}},
        L"LOAD_ACS");
    sub->PreparaDatiBatch(true, testsupport::ProgramContext());
    Vars& vars = load->varsDbObj;
    EXPECT_EQ(vars.GetText(L"QHW"), L"0");
    for (const std::wstring& month : MonthNames())
        EXPECT_EQ(vars.GetText(month), L"0") << WideToUtf8(month);
    // Searches the item's whole text, so a nan in a value not checked by name fails as well.
    EXPECT_EQ(vars.ToText().find(L"nan"), std::wstring::npos);
    EXPECT_NE(log().find("WARNING - batch preparation: hot-water load"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchPrepNoDemandTest, ::testing::ValuesIn(kNoDemandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Items are handled in the order they were placed: the glycol ahead of the circuit gets default
// values, the one behind it gets the circuit's mixture.
TEST_F(BatchPrepSolarSampleTest, GlycolTakesTheCircuitsMixtureAt293K)
{
    SolarObject* before = PlaceItem(*sub, 15, L"GLYCOL", {}, L"GLYCOL");
    PlaceItem(*sub, 16, L"CIRCUNIT",
              {{L"PERCGLICOLE", L"40"}, {L"NAME_LIQUID", L"Glicole propilenico 40%"}, {L"T_FREEZ", L"-21"}},
              L"CIRCUNIT");
    SolarObject* after = PlaceItem(*sub, 17, L"GLYCOL", {{L"NOPREV", L"0"}}, L"GLYCOL");
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());

    // Before any circuit: 25 %, no name, no freezing point.
    Vars& first = before->varsDbObj;
    // Without a circuit there is no freezing point to convert, and the variable reads the fixed
    // text "1".
    EXPECT_EQ(first.GetText(L"T_FREEZ_CALC"), L"1");
    EXPECT_EQ(first.GetText(L"NAME"), L"");
    EXPECT_NEAR(first.GetFloat(L"PERC_GLICO", -1), 0.25f, 1e-6);

    Vars& vars = after->varsDbObj;
    EXPECT_EQ(vars.GetText(L"NAME"), L"Glicole propilenico 40%");
    // The circuit's T_FREEZ is in degrees Celsius: -21 + 273.15 = 252.15 K.
    EXPECT_NEAR(vars.GetFloat(L"T_FREEZ_CALC", -1), 252.15f, 1e-3);
    // The circuit gives a percentage, the glycol stores a fraction: 40 becomes 0.4, as the default
    // 25 % above became 0.25.
    EXPECT_NEAR(vars.GetFloat(L"PERC_GLICO", -1), 0.4f, 1e-6);
    EXPECT_EQ(vars.GetText(L"NOPREV"), L"0");
    // A 40 % propylene glycol mixture at 20 degC: denser and more viscous than water, lower heat
    // capacity (J/(kg K)) and conductivity.
    EXPECT_NEAR(vars.GetFloat(L"DENSITY_CALC", -1), GlycolProperty(0, 0.4f, 293.15f), 1e-2);
    // The limits from here on do not use GlycolProperty, so they would also catch values stored
    // under the wrong variable.
    EXPECT_GT(vars.GetFloat(L"DENSITY_CALC", -1), 1010);
    EXPECT_LT(vars.GetFloat(L"DENSITY_CALC", -1), 1060);
    EXPECT_GT(vars.GetFloat(L"HEATCAP_CALC", -1), 3300);
    EXPECT_LT(vars.GetFloat(L"HEATCAP_CALC", -1), 4000);
    EXPECT_GT(vars.GetFloat(L"VISCOSITY_CALC", -1), 0.0015);
    EXPECT_LT(vars.GetFloat(L"THERCOND_CALC", -1), 0.55);
    EXPECT_GT(vars.GetFloat(L"DENSITY_CALC", -1), first.GetFloat(L"DENSITY_CALC", -1));
}

// Checks how the numbered month variables are gathered into one list per quantity, and what a pool
// without any values gets instead.
TEST_F(BatchPrepSolarSampleTest, PoolListsAndPowerKeepTheUsersNameAndCovers)
{
    VarList own{{L"NAME", L"Piscina coperta"},
                {L"COPERTURE", L"(1,1,1,1,1,1,0,0,0,1,1,1)"},
                {L"tempRic", L"301.15"},
                {L"tempAfredda", L"288.15"}};
    // July alone has a renewal of 4, so a list shifted by one month would be noticed.
    for (int m = 1; m <= 12; ++m) {
        own.push_back({fmt::format(L"ve{}", m), L"2"});
        own.push_back({fmt::format(L"ri{}", m), m == 7 ? L"4" : L"1"});
    }
    SolarObject* pool = PlaceItem(*sub, 18, L"PISCINA", own, L"PISCINA");
    // Placed after the filled pool and without variables, so it shows both the defaults and which
    // pool sets the summary.
    SolarObject* fresh = PlaceItem(*sub, 19, L"PISCINA", {}, L"PISCINA");
    SolarObject* heating = PlaceItem(*sub, 20, L"LOAD_RAT", {{L"ggRisc1", L"31"}, {L"ggRisc12", L"30"}}, L"LOAD_RAT");
    sub->PreparaDatiBatch(true, testsupport::ProgramContext());

    Vars& vars = pool->varsDbObj;
    EXPECT_EQ(vars.GetText(L"NAME"), L"Piscina coperta");
    EXPECT_EQ(vars.GetText(L"COPERTURE"), L"(1,1,1,1,1,1,0,0,0,1,1,1)");
    EXPECT_EQ(vars.GetText(L"EXP_WIND"), L"(2,2,2,2,2,2,2,2,2,2,2,2)");
    EXPECT_EQ(vars.GetText(L"RICAMBIO"), L"(1,1,1,1,1,1,4,1,1,1,1,1)");
    // No month of this quantity was typed: the list still keeps its twelve places, as eleven
    // commas between empty values.
    EXPECT_EQ(vars.GetText(L"EXP_EXT"), L"(,,,,,,,,,,,)");
    // Twenty-four hourly flags: eight 0, eleven 1, five 0. Two blanks part the hours, one blank
    // parts the seven days.
    const std::wstring day = L"0  0  0  0  0  0  0  0  1  1  1  1  1  1  1  1  1  1  1  0  0  0  0  0";
    EXPECT_EQ(vars.GetText(L"LOAD_WEEK_H"),
              L"(" + day + L" " + day + L" " + day + L" " + day + L" " + day + L" " + day + L" " + day + L")");
    // The later pool (empty lists) wins the summary value; the first one's power is not kept.
    EXPECT_EQ(fresh->varsDbObj.GetText(L"NAME"), L"1");
    EXPECT_EQ(fresh->varsDbObj.GetText(L"COPERTURE"), L"(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    EXPECT_EQ(sub->projectVars.GetText(L"webPowerPSC"), L"0.0");
    // This list has no parentheses, and the ten months without a ggRisc value stay empty instead
    // of reading 0.
    EXPECT_EQ(heating->varsDbObj.GetText(L"LOAD_MONTH"), L"31,,,,,,,,,,,30");
    EXPECT_FALSE(heating->varsDbObj.Contains(L"SUP_RISC"));
}

// The single pool here leaves its own power in the summary. The largest month decides: with a
// renewal of 1 instead of July's 4 the result would be 2.1.
TEST_F(BatchPrepSolarSampleTest, PoolPowerFromTheLargestRenewal)
{
    VarList own{{L"tempRic", L"301.15"}, {L"tempAfredda", L"288.15"}};
    for (int m = 1; m <= 12; ++m)
        own.push_back({fmt::format(L"ri{}", m), m == 7 ? L"4" : L"1"});
    PlaceItem(*sub, 18, L"PISCINA", own, L"PISCINA");
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    // 13 K x 4 x 1000 x 1.162 / 3600 x 0.5 = 8.39
    EXPECT_EQ(sub->projectVars.GetText(L"webPowerPSC"), L"8.4");
    EXPECT_EQ(sub->projectVars.GetText(L"webFrazPSC"), L"0.0");
}

// Fixture for the flue sample: the connecting pipe is items[1] and the terminal segment items[2].
// The tests replace the variables of these two and place further items before the run.
class BatchPrepFlueSampleTest : public BatchFixture<ShippedCatalogueTest>
{
  protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystem.tovra").wstring())) << WideToUtf8(doc.lastError);
        sub = doc.subProjects[0].get();
        ASSERT_EQ(sub->items.size(), 4u);
        // The list holds pointers, so these stay usable when PlaceItem adds items to the
        // sub-project.
        pipe = sub->items[1];
        terminal = sub->items[2];
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    SolarObject* pipe = nullptr;
    SolarObject* terminal = nullptr;
};

// One run over a complete flue assembly, because the items depend on each other: further pipes are
// compared with the first one and the chimney segment takes its data from the terminal segment.
TEST_F(BatchPrepFlueSampleTest, ItemsAreRefreshedAndTheAssemblyDataCompleted)
{
    // The whole set is replaced, so any value found later that is not listed here came from the
    // run. The two bends differ, which would reveal swapped coefficients.
    pipe->varsDbObj = MakeVars({{L"NAME", pipe->name_select},
                                {L"MANUFACTURER", L"Fumaria Nord"},
                                {L"SVILUPPO", L"4.5"},
                                {L"CURVA_SPOST1", L"Curva 90 gradi"},
                                {L"CURVA_SPOST2", L"Curva 45 gradi"}});
    terminal->varsDbObj = MakeVars({{L"NAME", terminal->name_select},
                                    {L"MANUFACTURER", L"Fumaria Nord"},
                                    {L"WALL", L"Parete singola inox"},
                                    {L"RACCORDO", L"Tee 90 gradi"},
                                    {L"CURVA_SPOST", L"Curva 45 gradi"},
                                    {L"ALTEZZA", L"6"}});
    // Its height and length differ from the terminal's, so it is visible which of the two values
    // remains.
    SolarObject* segment = PlaceItem(*sub, 5, L"PYRX_CHIM_SEGM", {{L"ALTEZZA", L"3"}, {L"SVILUPPO", L"3.2"}},
                                     L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM");
    SolarObject* second =
        PlaceItem(*sub, 6, L"PYRX_CONN_PIPE", {{L"NAME", pipe->name_select}, {L"MANUFACTURER", L"Fumaria Nord"}},
                  L"PYRX_CONN_PIPE");
    // The name "x" must be overwritten: this item ends with the name of the first pipe.
    SolarObject* extra =
        PlaceItem(*sub, 7, L"PYRX_CONN_PIPE_A", {{L"NAME", L"x"}}, L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE_A");
    SolarObject* fuel = PlaceItem(*sub, 8, L"PYRX_FUEL", {{L"FRACTION", L"(CH4,90,C2H6,10)"}}, L"PYRX_FUEL");
    // Carries a name that the catalogue knows, so it would be refreshed if id 0 were not skipped.
    SolarObject* untouched = PlaceItem(*sub, 0, L"PYRX_TERMINAL", {{L"NAME", pipe->name_select}}, L"PYRX_TERMINAL");

    EXPECT_EQ(sub->PreparaDatiBatch(false, testsupport::ProgramContext()), 1);
    EXPECT_TRUE(IsReservedName(L"Camino da calcolo"));

    // Refresh by name: the catalogue's values, the item's own non-empty ones kept.
    Vars& p = pipe->varsDbObj;
    EXPECT_EQ(p.GetText(L"CONF_DRAW"), L"Canale standard");
    // The typed length wins over the catalogue; only empty or absent values are filled.
    EXPECT_EQ(p.GetText(L"SVILUPPO"), L"4.5");
    EXPECT_EQ(p.GetText(L"WALL"), L"Parete singola inox");
    // Without WALL of its own the design object's QUERY_NAME is taken unchanged.
    EXPECT_EQ(p.GetText(L"QUERY_NAME"), pipe->object->vars.GetText(L"QUERY_NAME"));
    EXPECT_EQ(p.GetText(L"CONF_DRAW_CONF_FILE"), L"Canale standard");
    EXPECT_EQ(p.GetText(L"CONF_DRAW_CONF_TOLL"), L"0.05");
    EXPECT_EQ(p.GetText(L"VIEW1"), L"Vista frontale");
    EXPECT_EQ(p.GetText(L"VIEW3"), L"Vista dall'alto");
    EXPECT_EQ(p.GetText(L"CURVA_SPOST1_COEFF"), L"0.4");
    EXPECT_EQ(p.GetText(L"CURVA_SPOST1_ANGLE"), L"90");
    EXPECT_EQ(p.GetText(L"CURVA_SPOST2_COEFF"), L"0.2");
    // Only the first pipe gets the views and bends; the others their configuration.
    EXPECT_EQ(second->varsDbObj.GetText(L"CONF_DRAW_CONF_FILE"), L"Canale standard");
    EXPECT_FALSE(second->varsDbObj.Contains(L"VIEW1"));
    EXPECT_EQ(extra->varsDbObj.GetText(L"CONF_DRAW_CONF_FILE"), L"Canale standard");
    EXPECT_EQ(extra->varsDbObj.GetText(L"NAME"), pipe->name_select);

    // The terminal segment: walled query, tee and bend coefficients.
    Vars& t = terminal->varsDbObj;
    const std::wstring query = t.GetText(L"QUERY_NAME");
    // The terminal has a WALL of its own, so its design query is narrowed by an INTERSECT with the
    // objects of that wall. The pipe above had none and kept the design query as it was.
    EXPECT_EQ(query, terminal->object->vars.GetText(L"QUERY_NAME") +
                         L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='WALL' AND "
                         L"varvalue='Parete singola inox'");
    // The wall name is put into the SQL text, and the combined query must still count as one
    // reading statement.
    EXPECT_TRUE(IsSingleReadOnlySelect(query));
    EXPECT_EQ(t.GetText(L"RACCORDO_COEFF"), L"1.2");
    EXPECT_EQ(t.GetText(L"RACCORDO_ANGLE"), L"90");
    EXPECT_EQ(t.GetText(L"CURVA_SPOST_COEFF"), L"0.2");
    EXPECT_EQ(t.GetText(L"CURVA_SPOST_ANGLE"), L"45");
    EXPECT_EQ(t.GetText(L"ALTEZZA"), L"6");
    EXPECT_EQ(t.GetText(L"SERIE"), L"FN SW");

    // A chimney segment takes every value of the terminal segment but its own height and length.
    Vars& s = segment->varsDbObj;
    EXPECT_EQ(s.GetText(L"NAME"), terminal->name_select);
    EXPECT_EQ(s.GetText(L"RACCORDO_COEFF"), L"1.2");
    // The terminal is 6 high; the segment keeps its typed 3 although name and tee coefficient are
    // taken over.
    EXPECT_EQ(s.GetText(L"ALTEZZA"), L"3");
    EXPECT_EQ(s.GetText(L"SVILUPPO"), L"3.2");

    // Fuel constituents: every constituent of the catalogue.
    Vars& f = fuel->varsDbObj;
    EXPECT_EQ(f.GetText(L"CH4_MASSA_MOL"), L"16.043");
    EXPECT_EQ(f.GetText(L"C2H6_NUM_C"), L"2");
    // O2 is not in the typed FRACTION, which names only CH4 and C2H6: the fraction does not select
    // which constituents are copied.
    EXPECT_EQ(f.GetText(L"O2_ALIAS"), L"O2");

    // Id 0 is skipped, by the flue refresh too.
    EXPECT_EQ(untouched->varsDbObj.Count(), 1);
}

TEST_F(BatchPrepFlueSampleTest, ShippedTextsNameTheViewsOfTheFirstPipe)
{
    // Emptied first, so the view names checked below can only come from the language loaded next.
    // Both steps must precede the run, which reads the texts.
    LanguageStrings().assign(1800, std::wstring());
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    pipe->varsDbObj = MakeVars({{L"NAME", pipe->name_select}, {L"MANUFACTURER", L"Fumaria Nord"}});
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    EXPECT_EQ(pipe->varsDbObj.GetText(L"VIEW1"), L"Vista frontale");
    EXPECT_EQ(pipe->varsDbObj.GetText(L"VIEW2"), L"Vista laterale");
    EXPECT_EQ(pipe->varsDbObj.GetText(L"VIEW3"), L"Vista dall'alto");
}

// A typed fuel composition and whether the run should add the constituent data for it.
struct FractionCase {
    const char* name;
    const wchar_t* fraction;
    bool copied;
};

class BatchPrepFuelTest : public BatchPrepFlueSampleTest, public ::testing::WithParamInterface<FractionCase>
{
};

// Accepted are names and shares in pairs inside parentheses: two or four items pass, three do not,
// nor does a correct list without parentheses.
const FractionCase kFractionCases[] = {
    {"TwoNamesTwoShares", L"(CH4,90,N2,10)", true},
    {"OneNameOneShare", L"(C3H8,100)", true},
    {"ThreeItems", L"(CH4,90,N2)", false},
    {"NoParentheses", L"CH4,90,N2,10", false},
    {"Empty", L"", false},
};

TEST_P(BatchPrepFuelTest, ConstituentsOnlyForAnEvenFraction)
{
    SolarObject* fuel = PlaceItem(*sub, 8, L"PYRX_FUEL", {{L"FRACTION", GetParam().fraction}}, L"PYRX_FUEL");
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    // H2O occurs in none of the fractions, and CH4 is missing from the C3H8 case, so these checks
    // show that the constituents are copied all together or not at all.
    EXPECT_EQ(fuel->varsDbObj.Contains(L"H2O_MASSA_MOL"), GetParam().copied);
    EXPECT_EQ(fuel->varsDbObj.Contains(L"CH4_NUM_H"), GetParam().copied);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchPrepFuelTest, ::testing::ValuesIn(kFractionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One way of choosing the monthly radiation: the flag for values set by hand, the town, the typed
// list and the wizard flag together decide the outcome.
struct ClimateCase {
    const char* name;
    const wchar_t* manual;
    const wchar_t* town;
    const wchar_t* typed; // Radiaz_PRE
    bool fromWizard;
    // Typed: Radiaz equals the typed list. Interpolated: twelve values from the stations.
    // Unchanged: the earlier Radiaz stays.
    enum Outcome { Typed, Interpolated, Unchanged } outcome;
};

// By hand, only the count of twelve is checked: 150 passes, eleven or thirteen values leave the
// old list. Otherwise the range counts too, and 150 leads to interpolation, unless the town is
// unknown and there is nothing to interpolate for. Only the exact text "true" means by hand, and
// the wizard ignores it.
const ClimateCase kClimateCases[] = {
    {"ByHandTakesAnOutOfRangeListUnchecked", L"true", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11,150)", false,
     ClimateCase::Typed},
    {"ByHandRefusesThirteenValues", L"true", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11,12,13)", false,
     ClimateCase::Unchanged},
    {"ByHandRefusesElevenValues", L"true", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11)", false, ClimateCase::Unchanged},
    {"CapitalTrueIsNotByHand", L"True", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11,150)", false, ClimateCase::Interpolated},
    {"UnknownTownTakesTheTypedList", L"", L"Atlantide", L"(1,2,3,4,5,6,7,8,9,10,11,150)", false, ClimateCase::Typed},
    {"WizardNeverCountsAsByHand", L"true", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11,150)", true,
     ClimateCase::Interpolated},
    {"WizardTakesAValidTypedList", L"true", L"Milano", L"(1,2,3,4,5,6,7,8,9,10,11,12)", true, ClimateCase::Typed},
};

// Needs no sample project: the sub-project is built directly and the building is the one item
// placed in it.
class BatchPrepClimateTest : public BatchFixture<ShippedCatalogueTest>,
                             public ::testing::WithParamInterface<ClimateCase>
{
  protected:
    SolarDoc sub{nullptr, L"solar", L"3d", L"Home", L"Impianto"};
};

TEST_P(BatchPrepClimateTest, TypedListOrStations)
{
    const ClimateCase& c = GetParam();
    // "(old)" cannot come from a typed list or from the stations, so finding it afterwards proves
    // that Radiaz was not written.
    SolarObject* building = PlaceItem(sub, 1, L"BUILDING",
                                      {{L"manual", c.manual},
                                       {L"state", L"Italia"},
                                       {L"town", c.town},
                                       {L"Radiaz", L"(old)"},
                                       {L"Radiaz_PRE", c.typed},
                                       {L"BUILDINGTYPE", L"Edificio residenziale"}},
                                      L"BUILDING");
    sub.PreparaDatiBatch(c.fromWizard, testsupport::ProgramContext());
    Vars& vars = building->varsDbObj;
    switch (c.outcome) {
    case ClimateCase::Typed:
        EXPECT_EQ(vars.GetText(L"Radiaz"), c.typed);
        break;
    case ClimateCase::Unchanged:
        EXPECT_EQ(vars.GetText(L"Radiaz"), L"(old)");
        break;
    case ClimateCase::Interpolated:
        EXPECT_EQ(FloatList(vars.GetText(L"Radiaz")).size(), 12u) << WideToUtf8(vars.GetText(L"Radiaz"));
        // The typed lists of these cases also hold twelve values, so the size alone would not tell
        // a copied list from an interpolated one.
        EXPECT_NE(vars.GetText(L"Radiaz"), c.typed);
        // More than two characters, so a bare pair of parentheses without any station would not
        // pass.
        EXPECT_GT(vars.GetText(L"Radiaz_NeighIDs").size(), 2u);
        break;
    }
    // Both wizard cases start with manual set to "true", so the run itself must have reset it.
    if (c.fromWizard) {
        EXPECT_EQ(vars.GetText(L"manual"), L"false");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchPrepClimateTest, ::testing::ValuesIn(kClimateCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
