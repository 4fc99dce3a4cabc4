// The flue report's texts: the library's comparison texts read back into limit, value and margin,
// and the check table built from a case's results.

#include "reports/report/FlueReportTexts.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct ComparisonCase {
    const char* name;
    const wchar_t* text;
    bool valid;
    double value;
    const wchar_t* limit;
    double margin;
};
class CheckComparisonTest : public ::testing::TestWithParam<ComparisonCase>
{
};

// The four forms the library writes (value and limits already in display units): "v<(hi)" an
// upper limit, margin hi - v; "v>(lo)" a lower limit, margin v - lo; "(lo)<v<(hi)" both, margin
// the nearer one; "v=(hi)" equality, margin -|v - hi|. Anything else is not a comparison.
TEST_P(CheckComparisonTest, SplitsTheTextIntoLimitValueAndMargin)
{
    const ComparisonCase& c = GetParam();
    const CheckComparison got = ParseCheckComparison(c.text);
    ASSERT_EQ(got.valid, c.valid);
    if (!c.valid)
        return;
    EXPECT_DOUBLE_EQ(got.value, c.value);
    EXPECT_EQ(got.limitText, c.limit);
    EXPECT_NEAR(got.margin, c.margin, 1e-9);
}

const ComparisonCase kComparisons[] = {
    {"UpperLimit", L"5.2<(108.0)", true, 5.2, L"< 108.0", 102.8},
    {"UpperLimitNegativeValue", L"-2.5<(26.5)", true, -2.5, L"< 26.5", 29.0},
    {"UpperLimitExceeded", L"12.3457<(10.0000)", true, 12.3457, L"< 10.0000", -2.3457},
    {"LowerLimit", L"100.0>(0.0)", true, 100.0, L"> 0.0", 100.0},
    {"Range", L"(0.5)<2.3<(30.0)", true, 2.3, L"0.5 - 30.0", 1.8},
    {"RangeNearUpper", L"(0.0)<590.0<(600.0)", true, 590.0, L"0.0 - 600.0", 10.0},
    {"Equality", L"4.0=(5.0)", true, 4.0, L"= 5.0", -1.0},
    {"Empty", L"", false, 0, L"", 0},
    {"NotAComparison", L"SI", false, 0, L"", 0},
    {"TrailingText", L"5.2<(108.0)x", false, 0, L"", 0},
};
INSTANTIATE_TEST_SUITE_P(Flue, CheckComparisonTest, ::testing::ValuesIn(kComparisons),
                         [](const auto& info) { return std::string(info.param.name); });

// Language texts the flue report's rows use, made known for one test.
class FlueTexts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_saved = LanguageStrings();
        LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 26070));
        for (auto [id, text] : std::initializer_list<std::pair<int, const wchar_t*>>{
                 {109, L"Nessuna voce"},
                 {125, L"In pressione"},
                 {1372, L"In depressione"},
                 {1364, L"Verifica della pressione"},
                 {1373, L"Verificato"},
                 {1374, L"Non verificato"},
                 {1382, L"La pressione non supera il limite."},
                 {1389, L"Carico determinante"},
                 {1390, L"Altro carico"},
                 {26000, L"in pressione positiva"},
                 {26001, L"a tiraggio naturale"},
                 {26003, L"a umido"},
                 {26060, L"@CHECK@, caso @CASE@, apparecchio @GEN@ (@LOAD@): @VALUE@, limite @LIMIT@: non verificato."}})
            LanguageStrings()[static_cast<size_t>(id)] = text;
    }
    void TearDown() override { LanguageStrings() = m_saved; }
    static Vars make(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values)
    {
        Vars v;
        for (auto [n, value] : values)
            v.Set(n, value);
        return v;
    }

  private:
    std::vector<std::wstring> m_saved;
};

// One case, one appliance: only the active checks get rows; a failed verdict is highlighted; the
// settings come from the method name ("...p" positive pressure) and VERIFICA_TEMP.
TEST_F(FlueTexts, CheckRowsHoldTheActiveChecksWithTheirMargins)
{
    Vars results = make({{L"NUM_CASI", L"2"},
                         {L"NUM_PIANI", L"1"},
                         {L"NUM_GENXPIANO", L"1"},
                         {L"METHOD_IDCALC", L"EN_13384-1"},
                         {L"VER_GLOBALE", L""},
                         {L"STATIC_TXT_VERPRESS", L"#1364"},
                         {L"STATIC_DESCADV_VERPRESS", L"#1382"},
                         {L"ACTIVE_VERPRESS_C1", L"1"},
                         {L"STATOGEN_C1_V1", L"ON 100%"},
                         {L"VERPRESS_C1_V1", L"5.2>(7.0)"},
                         {L"VERPRESS_C1_V1_VALID", L"0"},
                         {L"ACTIVE_VERPRESS_C2", L"0"},
                         {L"VERPRESS_C2_V1", L"9.9>(1.0)"},
                         {L"ACTIVE_VERVELOC_C1", L"0"}});
    Vars project = make({{L"VERIFICA_TEMP", L"NO"}});
    Vars fragments;
    BuildFlueReportTexts(results, project, fragments);
    // Case 1 only: limit "> 7.0", value 5.2, margin 5.2 - 7.0 = -1.8, failed and highlighted.
    const std::pair<const wchar_t*, const wchar_t*> row[] = {
        {L"CHECK_NAME_1", L"Verifica della pressione [Pa]"},
        {L"CHECK_CASE_1", L"1"},
        {L"CHECK_GEN_1", L"1"},
        {L"CHECK_LOAD_1", L"ON 100%"},
        {L"CHECK_LIMIT_1", L"> 7.0"},
        {L"CHECK_VALUE_1", L"5.2"},
        {L"CHECK_MARGIN_1", L"-1.8"},
        {L"CHECKDESC_NAME_1", L"Verifica della pressione [Pa]"},
        {L"CHECKDESC_TEXT_1", L"La pressione non supera il limite."},
        {L"FLUE_PRESSURE_MODE", L"a tiraggio naturale"},
        {L"FLUE_OPERATION", L"a umido"},
    };
    for (auto [name, value] : row)
        EXPECT_EQ(results.Get(name, L"<none>"), value) << WideToUtf8(name);
    // The verdict is the program's RTF: the failed one highlighted.
    EXPECT_EQ(fragments.Get(L"CHECK_VERDICT_1", L"<none>"), L"{\\highlight7 Non verificato}");
    // The failed system says why under its errors and warnings, and that it runs below the
    // outside air's pressure (VER_INPRESSIONE not "SI"), whatever its method's mode.
    EXPECT_EQ(results.Get(L"FLUE_MESSAGES", L""),
              L"Verifica della pressione [Pa], caso 1, apparecchio 1 (ON 100%): 5.2, limite > 7.0: non verificato.");
    EXPECT_EQ(results.Get(L"FLUE_RUNS", L""), L"In depressione");
    // Case 2 is not active and the velocity check has no row; nothing carries balance terms.
    EXPECT_FALSE(results.Contains(L"CHECK_NAME_2"));
    EXPECT_FALSE(results.Contains(L"CHECKDESC_NAME_2"));
    EXPECT_FALSE(results.Contains(L"BAL_CASE_1"));
}

// A system that passed every check and runs above the outside air's pressure (calculated in the
// positive-pressure mode) has no message, and says so; a driver's warning stands alone.
TEST_F(FlueTexts, APassedSystemHasNoMessageAndSaysHowItRuns)
{
    Vars results = make({{L"NUM_CASI", L"1"},
                         {L"NUM_PIANI", L"1"},
                         {L"NUM_GENXPIANO", L"1"},
                         {L"METHOD_IDCALC", L"EN_13384-1p"},
                         {L"VER_GLOBALE", L"SI"},
                         {L"VER_INPRESSIONE", L"SI"},
                         {L"ACTIVE_VERPRESS_C1", L"1"},
                         {L"VERPRESS_C1_V1", L"5.2<(108.0)"},
                         {L"VERPRESS_C1_V1_VALID", L"1"}});
    Vars fragments;
    BuildFlueReportTexts(results, Vars(), fragments);
    EXPECT_EQ(results.Get(L"FLUE_MESSAGES", L""), L"Nessuna voce");
    EXPECT_EQ(results.Get(L"FLUE_RUNS", L""), L"In pressione");
    EXPECT_EQ(results.Get(L"FLUE_PRESSURE_MODE", L""), L"in pressione positiva");
    results.Set(L"CALC_DRIVER_WARNINGS", L"idle appliance");
    BuildFlueReportTexts(results, Vars(), fragments);
    EXPECT_EQ(results.Get(L"FLUE_MESSAGES", L""), L"idle appliance");
}

// The appliance check of each method: EN 13384-2 compares the appliance's flue-gas mass flow
// (written by the library in kg/s, 4 decimals) with the flow its state needs, shown in g/s
// (x 1000, 1 decimal: 0.0117 kg/s = 11.7 g/s); the other methods compare pressures in Pa, shown as
// written.
struct ApplianceCheckCase {
    const char* name;
    const wchar_t* method;
    const wchar_t* text;
    const wchar_t* title;
    const wchar_t* limit;
    const wchar_t* value;
    const wchar_t* margin;
    const wchar_t* shown; // the comparison as the results window shows it
};
class ApplianceCheck : public FlueTexts, public ::testing::WithParamInterface<ApplianceCheckCase>
{
};

TEST_P(ApplianceCheck, IsShownInTheUnitOfWhatItsMethodCompares)
{
    const ApplianceCheckCase& c = GetParam();
    Vars results = make({{L"NUM_CASI", L"1"},
                         {L"NUM_PIANI", L"1"},
                         {L"NUM_GENXPIANO", L"1"},
                         {L"METHOD_IDCALC", c.method},
                         {L"STATIC_TXT_VERPRESG", L"Apparecchio"},
                         {L"ACTIVE_VERPRESG_C1", L"1"},
                         {L"STATOGEN_C1_V1", L"ON 100%"},
                         {L"VERPRESG_C1_V1", c.text},
                         {L"VERPRESG_C1_V1_VALID", L"1"}});
    Vars fragments;
    BuildFlueReportTexts(results, Vars(), fragments);
    EXPECT_EQ(results.Get(L"CHECK_NAME_1", L""), c.title);
    EXPECT_EQ(results.Get(L"CHECK_LIMIT_1", L""), c.limit);
    EXPECT_EQ(results.Get(L"CHECK_VALUE_1", L""), c.value);
    EXPECT_EQ(results.Get(L"CHECK_MARGIN_1", L""), c.margin);
    EXPECT_EQ(results.Get(L"CHECKDESC_NAME_1", L""), c.title);
    EXPECT_EQ(FlueCheckTextShown(c.text, FlueCheckShownFor(L"VERPRESG", c.method)), c.shown);
}

const ApplianceCheckCase kApplianceChecks[] = {
    {"FlowPositivePressure", L"EN_13384-2p", L"0.0117>(0.0115)", L"Apparecchio [g/s]", L"> 11.5", L"11.7", L"0.2",
     L"11.7>(11.5)"},
    {"FlowNaturalDraught", L"EN_13384-2d", L"0.0021>(0.0022)", L"Apparecchio [g/s]", L"> 2.2", L"2.1", L"-0.1",
     L"2.1>(2.2)"},
    {"PressureEN13384_1", L"EN_13384-1p", L"12.3<(15.0)", L"Apparecchio [Pa]", L"< 15.0", L"12.3", L"2.7",
     L"12.3<(15.0)"},
    {"PressureUni10641", L"UNI_10641", L"3.5>(1.2)", L"Apparecchio [Pa]", L"> 1.2", L"3.5", L"2.3", L"3.5>(1.2)"},
};
INSTANTIATE_TEST_SUITE_P(Flue, ApplianceCheck, ::testing::ValuesIn(kApplianceChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// The temperature check made at both loads: the governing load's row (lowest output, failed) and
// the other load's row (nominal output, passed), each with its own limit, value and margin.
TEST_F(FlueTexts, TemperatureCheckAtTwoLoadsShowsBothLoads)
{
    Vars results = make({{L"NUM_CASI", L"4"},
                         {L"NUM_PIANI", L"1"},
                         {L"NUM_GENXPIANO", L"1"},
                         {L"ACTIVE_VERTEMP_C4", L"1"},
                         {L"STATOGEN_C4_V1", L"ON 100%"},
                         {L"VERTEMP_C4_V1", L"38.5>(45.0)"},
                         {L"VERTEMP_C4_V1_VALID", L"0"},
                         {L"VERTEMP_C4_V1_CARICO", L"ON 30%"},
                         {L"VERTEMPALTRO_C4_V1", L"61.2>(45.0)"},
                         {L"VERTEMPALTRO_C4_V1_VALID", L"1"},
                         {L"VERTEMPALTRO_C4_V1_CARICO", L"ON 100%"}});
    Vars fragments;
    BuildFlueReportTexts(results, Vars(), fragments);
    // Margins: 38.5 - 45.0 = -6.5 at the lowest output, 61.2 - 45.0 = 16.2 at the nominal one.
    EXPECT_EQ(results.Get(L"CHECK_LOAD_1", L""), L"ON 30% (Carico determinante)");
    EXPECT_EQ(results.Get(L"CHECK_MARGIN_1", L""), L"-6.5");
    EXPECT_EQ(results.Get(L"CHECK_LOAD_2", L""), L"ON 100% (Altro carico)");
    EXPECT_EQ(results.Get(L"CHECK_CASE_2", L""), L"4");
    EXPECT_EQ(results.Get(L"CHECK_LIMIT_2", L""), L"> 45.0");
    EXPECT_EQ(results.Get(L"CHECK_VALUE_2", L""), L"61.2");
    EXPECT_EQ(results.Get(L"CHECK_MARGIN_2", L""), L"16.2");
    EXPECT_EQ(fragments.Get(L"CHECK_VERDICT_2", L""), L"Verificato");
}

struct BalanceCase {
    const char* name;
    const wchar_t* method;
    // The library's terms: draught, chimney resistance, pipe, air, room, appliance (Pa).
    const wchar_t* ph;
    const wchar_t* pr;
    const wchar_t* pfv;
    const wchar_t* pb;
    const wchar_t* pl;
    const wchar_t* pw;
    // By hand: the pressure at the chimney inlet and the limit in the mode's own sign.
    const wchar_t* pz;
    const wchar_t* limit;
};
class FlueBalance : public FlueTexts, public ::testing::WithParamInterface<BalanceCase>
{
};

// The balance rows restate the pressure check with its terms: in the positive-pressure mode the
// chimney's inlet pressure is PR - PH and the limit PW - PFV - PB - PL (overpressure positive); with
// natural draught the draught PH - PR against PW + PFV + PB + PL (draught positive).
TEST_P(FlueBalance, RowsAddUpAsTheModeWritesThem)
{
    const BalanceCase& c = GetParam();
    Vars results = make({{L"NUM_CASI", L"1"},
                         {L"NUM_PIANI", L"1"},
                         {L"NUM_GENXPIANO", L"1"},
                         {L"METHOD_IDCALC", c.method},
                         {L"ACTIVE_VERPRESS_C1", L"1"},
                         {L"VERPRESS_C1_V1", L"5.2<(108.0)"},
                         {L"VERPRESS_C1_V1_VALID", L"1"},
                         {L"VERPRESS_C1_V1_PH", c.ph},
                         {L"VERPRESS_C1_V1_PR", c.pr},
                         {L"VERPRESS_C1_V1_PFV", c.pfv},
                         {L"VERPRESS_C1_V1_PB", c.pb},
                         {L"VERPRESS_C1_V1_PL", c.pl},
                         {L"VERPRESS_C1_V1_PW", c.pw}});
    Vars fragments;
    BuildFlueReportTexts(results, Vars(), fragments);
    EXPECT_EQ(results.Get(L"BAL_CASE_1", L""), L"1");
    EXPECT_EQ(results.Get(L"BAL_PH_1", L""), c.ph);
    EXPECT_EQ(results.Get(L"BAL_PZ_1", L""), c.pz);
    EXPECT_EQ(results.Get(L"BAL_LIMIT_1", L""), c.limit);
}

const BalanceCase kBalances[] = {
    // 10.0 - 4.8 = 5.2; 110.0 - 2.0 - 0.0 - 0.0 = 108.0 (the sample's first case).
    {"PositivePressure", L"EN_13384-1p", L"4.8", L"10.0", L"2.0", L"0.0", L"0.0", L"110.0", L"5.2", L"108.0"},
    // 30.0 - 12.5 = 17.5; 10.0 + 3.0 + 1.5 + 4.0 = 18.5.
    {"NaturalDraught", L"EN_13384-1", L"30.0", L"12.5", L"3.0", L"1.5", L"4.0", L"10.0", L"17.5", L"18.5"},
};
INSTANTIATE_TEST_SUITE_P(Flue, FlueBalance, ::testing::ValuesIn(kBalances),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressures of the element tables take the sign of the report: the library's static pressure is
// draught positive, the positive-pressure report shows overpressure positive.
TEST(FlueObjectVars, PressuresTakeTheSignOfThePressureMode)
{
    Vars pipe;
    pipe.Set(L"CALC_PS_C1", L"-2.04797");
    pipe.Set(L"CALC_PS_C2", L"1.5");
    pipe.Set(L"SEC_CALC_PS_C1", L"-0.5");
    Vars natural(pipe);
    AddFlueObjectReportVars(pipe, true);
    EXPECT_EQ(pipe.Get(L"REPORT_PS_C1", L""), L"2.04797");
    EXPECT_EQ(pipe.Get(L"REPORT_PS_C2", L""), L"-1.5");
    EXPECT_EQ(pipe.Get(L"SEC_REPORT_PS_C1", L""), L"0.5");
    AddFlueObjectReportVars(natural, false);
    EXPECT_EQ(natural.Get(L"REPORT_PS_C1", L""), L"-2.04797");
    EXPECT_EQ(natural.Get(L"REPORT_PS_C2", L""), L"1.5");
}

} // namespace
