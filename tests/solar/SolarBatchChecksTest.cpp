// The checks of a calculated solar plant in unattended runs: each row places a few objects with
// their case results and expects the texts of the errors and warnings by their language ids (the
// test's texts are "T<id>"), in the order of the checks.

#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "core/texts/FrostRiskDesignTemperature.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "solar/SolarBatchChecks.h"

#include <memory>

#include <string>
#include <vector>

namespace
{

using VarList = std::vector<std::pair<std::wstring, std::wstring>>;

struct Placed {
    int id;
    VarList vars;
};

struct CheckCase {
    const char* name;
    std::vector<Placed> objects;
    VarList project;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> warnings;
};

class SolarChecks : public ::testing::TestWithParam<CheckCase>
{
  protected:
    void SetUp() override
    {
        LanguageStrings().resize(2000);
        for (int id = 1541; id <= 1577; ++id)
            LanguageStrings()[id] = L"T" + std::to_wstring(id);
        LanguageStrings()[1702] = L"T1702";
        LanguageStrings()[1558] = L"T1558 %s-%s";
        LanguageStrings()[1559] = L"T1559 %s-%s";
        LanguageStrings()[880] = L"Automatico";
        LanguageStrings().resize(33000);
        LanguageStrings()[txt::FrostRiskDesignTemperature] = L"T32640 %s %s %s";
        SizeCaseArrays(sub, 1);
    }
    void place(const Placed& p)
    {
        auto* item = new SolarObject();
        item->id = p.id;
        sub.items.push_back(item);
        Vars v;
        v.Set(L"objectID", std::to_wstring(p.id));
        for (const auto& [n, value] : p.vars)
            v.Set(n, value);
        sub.resultMaps[0].Set(p.id, v);
    }
    void project(const VarList& vars)
    {
        Vars v;
        for (const auto& [n, value] : vars)
            v.Set(n, value);
        sub.resultMaps[0].Set(0, v);
    }

    projtest::StateGuard state;
    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
};

TEST_P(SolarChecks, ErrorsAndWarnings)
{
    const CheckCase& c = GetParam();
    project(c.project);
    for (const Placed& p : c.objects)
        place(p);
    std::vector<std::wstring> errors{L"stale"}, warnings{L"stale"};
    ASSERT_EQ(RiepilogoSolarBatch(sub, 0, errors, warnings), 1);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(warnings, c.warnings);
}

const VarList kGoodPipe = {{L"GROUP", L"FLEX"}, {L"NAME", L"Pipe"},        {L"LENGHT", L"20"},
                           {L"HEIGHT", L"5"},   {L"velocityDiam", L"0.5"}, {L"dPArrPipe", L"2000"}};

VarList with(VarList base, const VarList& more)
{
    for (const auto& [n, v] : more) {
        bool replaced = false;
        for (auto& [bn, bv] : base)
            if (bn == n)
                bv = v, replaced = true;
        if (!replaced)
            base.emplace_back(n, v);
    }
    return base;
}

// A building in Aosta, design temperature -10 degC, and a propylene glycol mixture at a fraction
// with its freezing point (K) as the calculation gave it.
const VarList kAosta = {
    {L"GROUP", L"BUILDING"}, {L"SOLAR_TYPE", L"BUILDING"}, {L"town", L"Aosta"}, {L"proj_temp", L"263.15"}};
VarList kFluidAt(const wchar_t* fraction, const wchar_t* freezingK)
{
    return {{L"GROUP", L"LIQUID"},
            {L"NAME", L"Glicole propilenico 30%"},
            {L"LIQUID_MIX", L"Glicole propilenico"},
            {L"PERC_GLICO", fraction},
            {L"T_FREEZ_CALC", freezingK}};
}

const CheckCase kChecks[] = {
    {"NothingToReport", {{10, kGoodPipe}}, {}, {}, {}},
    // Pipe 10 without length: only the drop and the missing length/height; no velocity or per-metre
    // warnings.
    {"PipeWithoutLength",
     {{10, with(kGoodPipe, {{L"LENGHT", L"0"}, {L"HEIGHT", L"0"}, {L"velocityDiam", L"2"}, {L"dPArrPipe", L"30000"}})}},
     {},
     {},
     {L"T1555", L"T1567"}},
    // The same pipe numbered 11 is not the plant's pipe: not checked.
    {"OtherPipeIgnored", {{11, with(kGoodPipe, {{L"LENGHT", L"0"}})}}, {}, {}, {}},
    {"FastSlowAndSteepPipe",
     {{10, with(kGoodPipe, {{L"velocityDiam", L"1.6"}, {L"dPArrPipe", L"12000"}})}},
     {},
     {},
     {L"T1556", L"T1553"}},
    {"SlowPipe", {{10, with(kGoodPipe, {{L"velocityDiam", L"0.05"}})}}, {}, {}, {L"T1554"}},
    // 8 m of height over 10 m of pipe: the pipe cannot climb that.
    {"PipeShorterThanTwiceItsHeight",
     {{10, with(kGoodPipe, {{L"HEIGHT", L"8"}, {L"LENGHT", L"10"}})}},
     {},
     {L"T1572"},
     {}},
    // Roof tilt 75 on an integrated roof: 1541 once, and 1543 as the collectors lie at 45.
    {"IntegratedRoofTooSteep",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"tipoTetto", L"SI"}, {L"supInclinazT1", L"75"}, {L"inclinazColl1", L"45"}}}},
     {},
     {L"T1541", L"T1543"},
     {}},
    {"FreeRoofTiltAndAzimuth",
     {{1,
       {{L"GROUP", L"SOLARCOLL"},
        {L"tipoTetto", L"NO"},
        {L"supInclinazT1", L"20"},
        {L"inclinazColl1", L"45"},
        {L"supAngAzim1", L"-120"},
        {L"MAX_SERIE", L"3"},
        {L"maxPanel", L"4"}}}},
     {},
     {},
     {L"T1546", L"T1564", L"T1563"}},
    // 1.5 m3 of store for 10 m2: 0.15 m3/m2 above 0.1: advised 500 to 1000 litres.
    {"StoreTooLarge",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}}}, {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}}}},
     {},
     {},
     {L"T1558 500-1000"}},
    // Limits of 40 and 160 L/m2 from the collector: 0.15 is within.
    {"StoreWithinWiderLimits",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}, {L"MIN_L_AREASP", L"40"}, {L"MAX_L_AREASP", L"160"}}},
      {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}}}},
     {},
     {},
     {}},
    {"StoreTooSmall",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}}}, {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"0.3"}}}},
     {},
     {},
     {L"T1559 500-1000"}},
    // A pool share skips the storage check.
    {"PoolSkipsStorage",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}}}, {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}}}},
     {{L"FPrimRinnpscY", L"0.2"}},
     {},
     {}},
    // The exempt model with two collectors and a stratified tank skips it; either alone does not.
    {"ExemptModelWithStratifiedTank",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}, {L"NAME", kStorageCheckExemptModel}, {L"numColl1", L"2"}}},
      {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}, {L"SERIE", L"TANK_1S_ST"}}}},
     {},
     {},
     {}},
    {"ExemptModelAlone",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}, {L"NAME", kStorageCheckExemptModel}, {L"numColl1", L"2"}}},
      {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}}}},
     {},
     {},
     {L"T1558 500-1000"}},
    {"StratifiedTankAlone",
     {{1, {{L"GROUP", L"SOLARCOLL"}, {L"plAc", L"10"}}},
      {3, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"1.5"}, {L"SERIE", L"TANK_1S_Stin"}}}},
     {},
     {},
     {L"T1558 500-1000"}},
    // The reserved unit name: an error with NOPREV "TRUE" even when a model was sought.
    {"UnitNotFoundNoQuote",
     {{7,
       {{L"GROUP", L"CIRCUNIT"},
        {L"NAME", L"Automatico"},
        {L"NOPREV", L"TRUE"},
        {L"bOptimizeFound", L"1"},
        {L"PERCGLICOLE", L"30"}}}},
     {},
     {L"T1544"},
     {}},
    {"UnitNotFoundWhileOptimizing",
     {{7,
       {{L"GROUP", L"CIRCUNIT"},
        {L"NAME", L"Automatico"},
        {L"NOPREV", L"1"},
        {L"bOptimizeFound", L"1"},
        {L"PERCGLICOLE", L"30"}}}},
     {},
     {},
     {L"T1557"}},
    // A reserve of 400 Pa on 10000 Pa is below 5 %; no glycol is a warning, above 50 % an error.
    {"SmallPumpReserveWithoutGlycol",
     {{7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"dPArrTOT", L"10000"}, {L"dPArrRES", L"400"}}}},
     {},
     {},
     {L"T1576", L"T1565"}},
    // The reserve against 5 % of the circuit's drop of 10000 Pa, 500 Pa: 480 Pa is short of it, 520 Pa
    // and a reserve of 30 % are not.
    {"ReserveJustBelowFivePercent",
     {{7,
       {{L"GROUP", L"CIRCUNIT"},
        {L"NAME", L"Unit"},
        {L"PERCGLICOLE", L"30"},
        {L"dPArrTOT", L"10000"},
        {L"dPArrRES", L"480"}}}},
     {},
     {},
     {L"T1565"}},
    {"ReserveJustAboveFivePercent",
     {{7,
       {{L"GROUP", L"CIRCUNIT"},
        {L"NAME", L"Unit"},
        {L"PERCGLICOLE", L"30"},
        {L"dPArrTOT", L"10000"},
        {L"dPArrRES", L"520"}}}},
     {},
     {},
     {}},
    {"ReserveOfThirtyPercent",
     {{7,
       {{L"GROUP", L"CIRCUNIT"},
        {L"NAME", L"Unit"},
        {L"PERCGLICOLE", L"30"},
        {L"dPArrTOT", L"10000"},
        {L"dPArrRES", L"3000"}}}},
     {},
     {},
     {}},
    // The glycol checks read the share the plant was calculated with, the fluid's (its page's), not
    // the unit's own 30 %. Water in Aosta, whose design temperature is -10 degC (263.15 K): the
    // fluid freezes at 0 degC, ten degrees above it, and the designer reads both temperatures.
    {"WaterTypedOnTheFluidPageInAosta",
     {{4, kAosta},
      {6, kFluidAt(L"0", L"273.15")},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}}}},
     {},
     {},
     {L"T32640 Aosta -10.0 0.0", L"T1576"}},
    // Water at +2 degC of design temperature does not freeze: only the unit's "no glycol" warning.
    {"WaterInATownThatDoesNotFreeze",
     {{4, with(kAosta, {{L"proj_temp", L"275.15"}})},
      {6, kFluidAt(L"0", L"273.15")},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}}}},
     {},
     {},
     {L"T1576"}},
    // A fluid of the catalogue that is not a mixture and says no freezing point is water: 0 degC.
    {"PlainWaterWithoutItsFreezingPoint",
     {{4, kAosta},
      {6, {{L"GROUP", L"LIQUID"}, {L"NAME", L"Acqua"}, {L"LIQUID_MIX", L""}, {L"PERC_GLICO", L"0"}}},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}}}},
     {},
     {},
     {L"T32640 Aosta -10.0 0.0", L"T1576"}},
    // 30 % freezes at -13 degC, below Aosta's -10 degC: nothing to say.
    {"ThirtyPercentInAosta",
     {{4, kAosta},
      {6, kFluidAt(L"0.3", L"260.15")},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}}}},
     {},
     {},
     {}},
    // 55 % typed on the fluid page is the error of too much glycol, whatever the unit says.
    {"FiftyFivePercentTypedOnTheFluidPage",
     {{4, kAosta},
      {6, kFluidAt(L"0.55", L"230.9")},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}}}},
     {},
     {L"T1575"},
     {}},
    {"TooMuchGlycol",
     {{7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"60"}}}},
     {},
     {L"T1575"},
     {}},
    // Given pressures: equal ones are an error; a final pressure above the unit's maximum a warning;
    // a filling pressure under 1.5 bar a warning.
    {"FinalEqualsInitial",
     {{10, with(kGoodPipe, {{L"P_INITIAL_INPUT", L"2"}, {L"P_FINAL_INPUT", L"2"}})},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}, {L"PRESS_MAX", L"600000"}}}},
     {},
     {L"T1573"},
     {}},
    {"FinalAboveUnitMaximum",
     {{10, with(kGoodPipe, {{L"P_INITIAL_INPUT", L"1.2"}, {L"P_FINAL_INPUT", L"7"}})},
      {7, {{L"GROUP", L"CIRCUNIT"}, {L"NAME", L"Unit"}, {L"PERCGLICOLE", L"30"}, {L"PRESS_MAX", L"600000"}}}},
     {},
     {},
     {L"T1568", L"T1569"}},
    {"VesselAboveKit",
     {{6, {{L"GROUP", L"LIQUID"}, {L"VOL_EXPPOT", L"0.02"}, {L"VOL_EXPPOT_KIT", L"0.018"}}}},
     {},
     {L"T1574"},
     {}},
    {"TargetsAndExcess",
     {{5, {{L"GROUP", L"LOAD_ACS"}, {L"frazioneF", L"90"}}}},
     {{L"FPrimRinnacsY", L"0.7"}, {L"QeY", L"5"}},
     {},
     {L"T1547", L"T1550", L"T1571"}},
    {"HeatingWithoutSurfaces",
     {{4,
       {{L"GROUP", L"BUILDING"},
        {L"SOLAR_TYPE", L"BUILDING_HEATING"},
        {L"frazioneF", L"20"},
        {L"SUP_EDIFICIO", L"120"}}}},
     {{L"FPrimRinnrisY", L"0.25"}},
     {},
     {L"T1561", L"T1570"}},
};
INSTANTIATE_TEST_SUITE_P(Batch, SolarChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

class SolarMessages : public SolarChecks
{
};

// A case without results has nothing to check.
TEST_F(SolarMessages, CaseWithoutResultsGivesNothing)
{
    std::vector<std::wstring> errors{L"stale"}, warnings{L"stale"};
    EXPECT_EQ(RiepilogoSolarBatch(sub, 0, errors, warnings), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(warnings.empty());
}

// The judgement of a calculated case: the driver's warnings first (as a run keeps them, each after
// its code), then the plant's checks; a case the driver could not calculate is judged by its reason
// alone (the checks would read what an earlier run left, or nothing); a sub-project of another
// module gets the driver's lines only.
TEST_F(SolarMessages, DriverLinesThenChecks)
{
    project({{L"CALC_DRIVER_WARNINGS", L"[] first note\n[] second note\n"}, {L"QeY", L"5"}});
    CaseJudgement judgement = JudgeSolarCase(sub, 0);
    EXPECT_TRUE(judgement.Errors().empty());
    EXPECT_EQ(judgement.Warnings(), (std::vector<std::wstring>{L"first note", L"second note", L"T1571"}));
    EXPECT_EQ(judgement.verdict, Verdict::PassedWithWarnings);

    project({{L"CALC_DRIVER_ERROR", L"first cause\nsecond cause\n"}, {L"QeY", L"5"}});
    judgement = JudgeSolarCase(sub, 0);
    EXPECT_EQ(judgement.Errors(), (std::vector<std::wstring>{L"first cause", L"second cause"}));
    EXPECT_TRUE(judgement.Warnings().empty());
    EXPECT_FALSE(judgement.calculated);
    EXPECT_EQ(judgement.verdict, Verdict::Failed);

    project({{L"CALC_DRIVER_WARNINGS", L"first note"}, {L"QeY", L"5"}});
    sub.typeKey = L"pyr-x";
    EXPECT_EQ(JudgeSolarCase(sub, 0).Warnings(), std::vector<std::wstring>{L"first note"});
}

// The judge of a solar case against its targets, each load placed as the program places it (its
// design object names its group) with its target among the case's inputs. A share below its target
// is an error with both figures, in per cent: 0.843 of the hot water against 90 is "84.30" below
// "90"; the plant's own warning that the share is below the target (1547) says the same without
// the figures and is not said twice. A share that reaches its target passes; warnings alone leave
// the case passed with warnings, never a plain pass.
struct TargetRow {
    const char* name;
    const wchar_t* target;  // frazioneF of the hot-water load, per cent
    const wchar_t* reached; // FPrimRinnacsY, a fraction
    const wchar_t* surplus; // QeY: a positive surplus is warning 1571
    Verdict verdict;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> warnings;
};

void PrintTo(const TargetRow& row, std::ostream* os)
{
    *os << row.name;
}

class SolarTargets : public ::testing::TestWithParam<TargetRow>
{
  protected:
    void SetUp() override
    {
        LanguageStrings().resize(24700);
        for (int id = 1541; id <= 1577; ++id)
            LanguageStrings()[id] = L"T" + std::to_wstring(id);
        LanguageStrings()[24620] = L"T24620(%s|%s)";
        SizeCaseArrays(sub, 1);
    }
    projtest::StateGuard state;
    std::vector<std::unique_ptr<Object>> objects; // the items' design objects, outliving the items
    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
};

TEST_P(SolarTargets, AShareBelowItsTargetFails)
{
    const TargetRow& row = GetParam();
    auto object = std::make_unique<Object>();
    object->vars.Edit().Set(L"GROUP", L"LOAD_ACS");
    auto* load = new SolarObject();
    load->id = 3;
    load->object = object.get();
    sub.items.push_back(load);
    objects.push_back(std::move(object));
    Vars inputs;
    inputs.Set(L"GROUP", L"LOAD_ACS");
    inputs.Set(L"frazioneF", row.target);
    sub.inputMaps[0].Set(3, inputs);
    sub.resultMaps[0].Set(3, inputs);
    Vars P;
    P.Set(L"FPrimRinnacsY", row.reached);
    P.Set(L"QeY", row.surplus);
    sub.resultMaps[0].Set(0, P);
    const CaseJudgement judgement = JudgeSolarCase(sub, 0);
    EXPECT_TRUE(judgement.calculated);
    EXPECT_EQ(judgement.verdict, row.verdict);
    EXPECT_EQ(judgement.Errors(), row.errors);
    EXPECT_EQ(judgement.Warnings(), row.warnings);
}

// The same case as a case document of the run holds it once read back (or a project the case was
// applied to): the load's target among its item's own values, the shares among the project's, no
// inputs of a calculation at all. It is judged as the run judged it.
TEST_P(SolarTargets, ACaseDocumentReadBackIsJudgedAsTheRun)
{
    const TargetRow& row = GetParam();
    auto object = std::make_unique<Object>();
    object->vars.Edit().Set(L"GROUP", L"LOAD_ACS");
    auto* load = new SolarObject();
    load->id = 3;
    load->object = object.get();
    load->varsDbObj.Set(L"GROUP", L"LOAD_ACS");
    load->varsDbObj.Set(L"frazioneF", row.target);
    sub.items.push_back(load);
    objects.push_back(std::move(object));
    sub.projectVars.Set(L"FPrimRinnacsY", row.reached);
    sub.projectVars.Set(L"QeY", row.surplus);
    sub.inputMaps.clear();
    sub.resultMaps = {DocumentCaseMap(sub)};
    const CaseJudgement judgement = JudgeSolarCase(sub, 0);
    EXPECT_TRUE(judgement.calculated);
    EXPECT_EQ(judgement.verdict, row.verdict);
    EXPECT_EQ(judgement.Errors(), row.errors);
    EXPECT_EQ(judgement.Warnings(), row.warnings);
}

const TargetRow kTargets[] = {
    // 90 > 84.3 and 0.9 > 0.8 (1550, a target above 80 % is a warning of its own).
    {"NinetyAimedEightyFourReached", L"90", L"0.843", L"0", Verdict::Failed, {L"T24620(84.30|90)"}, {L"T1550"}},
    {"SixtyAimedSixtyReached", L"60", L"0.6", L"0", Verdict::Passed, {}, {}},
    {"SixtyAimedSixtyReachedWithASurplus", L"60", L"0.65", L"1000", Verdict::PassedWithWarnings, {}, {L"T1571"}},
    {"SixtyAimedJustBelow", L"60", L"0.5999", L"0", Verdict::Failed, {L"T24620(59.99|60)"}, {}},
};
INSTANTIATE_TEST_SUITE_P(Judge, SolarTargets, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
