// EN 13384-1 systems calculated end to end (export, layout, input allocation, ExecuteSolver), each
// checked against a hand calculation written here with the formulas of the calculation: the
// flue-gas composition from the combustion balance, the outside air, densities, velocities,
// friction (Colebrook-White), draught, junction and terminal losses, the pressure balance of the
// chimney and its pipe, the cooling law, the inner wall temperature and the dew point. The hand
// calculation takes from the results only what needs the heat-transfer and property model: the
// mean and inlet gas temperatures, the viscosity, k, c_p and alpha_i of each element.

#include "solver/En13384_1TestRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace en13384_1_system_test {

namespace
{

using namespace solvertest;

constexpr int kSegment = 101;
constexpr int kPipe = 1011;
constexpr int kBoiler = 1010;

// The fixture systems (tests/fixtures/solver/en13384_1/make_en13384_1.py) with what the hand
// calculation needs of them and the verdicts they must give.
struct SystemRow {
    const char* name;
    const char* file;
    bool positive;   // positive-pressure variant ("p")
    bool dryCheck;   // VERIFICA_TEMP equals the yes text
    double chimneyD; // m, inner diameter; height = length
    double chimneyH; // m
    double exposure; // 0..1
    double pipeD, pipeL, pipeH, pipeZeta;
    double flowMax;      // kg/s at full load (minShare of it at reduced load)
    double efficiency;   // percent
    double availableMax; // Pa, PRESS_ - PREVAL_ at full load (scaled by minShare at reduced load)
    // temperature: the check of case 4 at both loads (the worse decides); temperatureNominal: the
    // check at the nominal load alone.
    bool pressFull, pressReduced, temperature, velocity;
    const wchar_t* globale;
    double minShare = 0.3; // lowest output over nominal output
    bool temperatureNominal = temperature;
    // VER_INPRESSIONE when it is not what the full-load verdict implies: a chimney that still
    // draws but less than the appliance needs fails without running under pressure.
    const wchar_t* underPressure = nullptr;
};

const SystemRow kSystems[] = {
    {"NaturalDraughtNonCondensingPasses", "natural_draught_non_condensing.xml", false, true, 0.13, 8, 0.0, 0.08, 1.5,
     0.5, 0.6, 0.0119, 92, 0, true, true, true, true, L"SI", 0.5, true},
    {"CondensingAtTheLowestOutputFails", "condensing_at_lowest_output.xml", false, true, 0.13, 8, 0.2, 0.08, 1.5, 0.5,
     0.6, 0.0119, 92, 0, true, true, false, true, L"", 0.3, true},
    {"NaturalDraughtCondensingPasses", "natural_draught_condensing.xml", false, false, 0.12, 14, 0.0, 0.08, 1.5, 0.5,
     0.6, 0.0106, 104, 0, true, true, true, true, L"SI"},
    {"PositivePressurePasses", "positive_pressure_condensing.xml", true, false, 0.06, 6, 0.0, 0.06, 1.5, 0.5, 0.6,
     0.0107, 103, -100, true, true, true, true, L"SI"},
    {"ShortNarrowChimneyFailsDraught", "failing_draught.xml", false, true, 0.08, 2.5, 0.2, 0.08, 3, 0.5, 3.0, 0.0174,
     92, 0, false, false, true, true, L""},
    // The boiler of the first row needing draught at its outlet (P_W, PRESS_ 10 Pa, 5 Pa at its
    // lowest output), then more than the chimney's margin (40 Pa, 20 Pa).
    {"ApplianceNeedingDraughtPasses", "appliance_needs_draught.xml", false, true, 0.13, 8, 0.0, 0.08, 1.5, 0.5, 0.6,
     0.0119, 92, 10, true, true, true, true, L"SI", 0.5, true},
    {"ApplianceNeedingMoreThanTheMarginFails", "appliance_needs_more_draught_than_the_margin.xml", false, true, 0.13, 8,
     0.0, 0.08, 1.5, 0.5, 0.6, 0.0119, 92, 40, false, false, true, true, L"", 0.5, true, L""},
    {"BareExposedChimneyFailsCondensation", "failing_condensation.xml", false, true, 0.13, 12, 1.0, 0.08, 1.5, 0.5, 0.6,
     0.0122, 90, 0, true, true, false, true, L"", 0.3, false},
};

// ---- The hand calculation -------------------------------------------------------------------

constexpr double kPi = 3.1415927;
constexpr double kG = 9.816;       // gravity of the library's draught and outside pressure
constexpr double kRL = 288.0;      // gas constant of air
constexpr double kTa = 288.15;     // AIR_TEMPERATURE of the fixtures
constexpr double kTd = 263.15;     // proj_temp
constexpr double kAltitude = 100;  // sea_level
constexpr double kAirPressure = 4; // AIR_PRESSION
constexpr double kTerminal = 1.5;  // terminal COEFF
constexpr double kRoughness = 0.001;
constexpr double kSmokeDiameter = 0.08;
constexpr double kMolar[4] = {44.0095, 31.9988, 18.01528, 28.0134}; // CO2, O2, H2O, N2
constexpr double kPCI = 50.03, kPCS = 55.57;                        // G20, MJ/kg

// Methane burnt with air of 21 % O2 and 79 % N2 to a dry CO2 fraction c: per mole CH4 the flue gas
// holds 1 CO2, 2 H2O, e a0 0.21 O2 and (1 + e) a0 0.79 N2 with a0 = 2 / 0.21, and 1/c = 1 + a0 e
// + 0.79 a0 so e follows. A condensing appliance (efficiency above 100 %) removes the share
// (eta - 100) / H of the water, H = 100 PCS / PCI - 100.
struct Gas {
    double y[4];
    double M;
};
Gas methaneFlueGas(double c, double efficiency)
{
    const double a0 = 2.0 / 0.21;
    const double e = (1.0 / c - 1.0 - 0.79 * a0) / a0;
    double moles[4] = {1.0, e * a0 * 0.21, 2.0, (1.0 + e) * a0 * 0.79};
    const double H = 100.0 * kPCS / kPCI - 100.0;
    moles[2] -= std::max(0.0, efficiency - 100.0) * moles[2] / H;
    const double N = moles[0] + moles[1] + moles[2] + moles[3];
    Gas gas{};
    for (int j = 0; j < 4; ++j) {
        gas.y[j] = moles[j] / N;
        gas.M += gas.y[j] * kMolar[j];
    }
    return gas;
}

double colebrook(double Re, double roughness, double D)
{
    if (Re <= 1.0)
        return 1e-5;
    if (Re <= 3000.0)
        return 64.0 / Re;
    double s = 0.3; // sqrt(psi)
    for (int i = 0; i < 100; ++i)
        s = 1.0 / (-2.0 * std::log10(2.51 / (Re * s) + roughness / D / 3.71));
    return s * s;
}

// Water dew point of the library's fit, K (degrees Celsius + 273.0).
double dewPoint(double x)
{
    double t = 0.0;
    if (x <= 0.01)
        t = 6.9;
    else if (x <= 0.1)
        t = 894 * x - 0.595 - 4385.98 * x * x;
    else if (x <= 0.5)
        t = 171.9 * x + 30.47 - 141.85 * x * x;
    else if (x < 1)
        t = 67.1 * x + 52.97 - 20.46 * x * x;
    return t + 273.0;
}

double outsidePressure()
{
    return 97000.0 * std::exp(-kG * kAltitude / (kRL * kTa));
}

// Gas state of one element at its reported mean temperature.
struct Element {
    double area, density, velocity, friction, draught;
};
Element element(const SystemRun& run, int id, const std::wstring& c, const Gas& gas, double flow, double D,
                double length, double height, double zeta, double S, double airDensity)
{
    Element e{};
    e.area = kPi * D * D / 4.0;
    const double Tm = run.Calc(id, L"CALC_TFMED" + c);
    e.density = outsidePressure() / (8314.0 / gas.M * Tm);
    e.velocity = flow / (e.density * e.area);
    const double Re = e.density * e.velocity * D / run.Calc(id, L"CALC_MU" + c);
    const double psi = colebrook(Re, kRoughness, D);
    e.friction = S * (psi * length / D + zeta) * e.density * e.velocity * e.velocity / 2.0;
    e.draught = (airDensity - e.density) * height * kG;
    return e;
}

struct Balance {
    double chimneyInlet; // p of the chimney segment, Pa (suction positive)
    double pipeInlet;    // p of the flue pipe
    double value, limit; // VERPRESS
    bool passes;
};

// The pressure balance of case c (suffix "_Cn") at the given load share and outside temperature.
Balance pressureBalance(const SystemRun& run, const SystemRow& row, const std::wstring& c, double share)
{
    const Gas gas = methaneFlueGas(0.09, row.efficiency);
    const double S = row.positive ? 1.2 : 1.5;
    const double rhoL = outsidePressure() / (kTa * kRL);
    const double flow = row.flowMax * share;
    const Element s = element(run, kSegment, c, gas, flow, row.chimneyD, row.chimneyH, row.chimneyH, 0.0, S, rhoL);
    const Element p = element(run, kPipe, c, gas, flow, row.pipeD, row.pipeL, row.pipeH, row.pipeZeta, S, rhoL);

    // Passage coefficient of the combining junction at 90 degrees, x = 1 (one appliance), y = the
    // segment's area over the smaller of the two areas.
    const double y = s.area / std::min(s.area, p.area);
    const double cosT = std::cos(90.0 * kPi / 180.0);
    const double zetaB = -((y * cosT - 1.0) * 1.62 + 1.0 - (1.0 - 1.0 / y) * 0.38);
    const double qs = s.density * s.velocity * s.velocity;
    const double B = zetaB * S * qs / 2.0;

    Balance b{};
    b.chimneyInlet = s.draught - (s.friction + B) - kTerminal * qs / 2.0;
    const double wo = flow / (p.density * kPi * kSmokeDiameter * kSmokeDiameter / 4.0);
    const double acceleration = p.density * (p.velocity * p.velocity - wo * wo) * (p.velocity > wo ? S / 2 : 0.5);
    const double D = (qs - p.density * p.velocity * p.velocity) * (p.velocity < s.velocity ? S / 2 : 0.5);
    b.pipeInlet = p.draught - p.friction - acceleration - D;
    const double available = row.availableMax * share;
    if (row.positive) {
        b.value = -b.chimneyInlet;
        b.limit = b.pipeInlet - kAirPressure - available;
        b.passes = b.value <= b.limit;
    } else {
        b.value = b.chimneyInlet;
        b.limit = kAirPressure - b.pipeInlet + std::max(available, 0.0);
        b.passes = b.value >= b.limit;
    }
    return b;
}

// The two numbers of a comparison text "v>(lo)" or "v<(hi)".
std::pair<double, double> comparison(const std::wstring& text)
{
    const size_t open = text.find(L'(');
    return {std::wcstod(text.c_str(), nullptr),
            open == std::wstring::npos ? 0.0 : std::wcstod(&text[open + 1], nullptr)};
}

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

// ---- The tests --------------------------------------------------------------------------------

class En13384_1System : public SystemRunTest<SystemRow>
{
  protected:
    En13384_1System() : SystemRunTest("en13384_1/") {}
};

TEST_P(En13384_1System, RunsEveryCaseAndGivesTheExpectedVerdicts)
{
    const SystemRow& row = GetParam();
    ASSERT_EQ(m_run.allocated, 1);
    ASSERT_EQ(m_run.answer, 1);
    EXPECT_EQ(m_run.Result(L"NUM_CASI"), L"4");
    // The fixture gives every input: nothing is defaulted, nothing refused.
    EXPECT_EQ(CountLinesStartingWith(m_run.log, "\tWARNING"), 0);
    EXPECT_EQ(CountLinesStartingWith(m_run.log, "\tERROR"), 0);
    EXPECT_EQ(m_run.Result(L"VERPRESS_C1_V1_VALID"), row.pressFull ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VERPRESS_C2_V1_VALID"), row.pressReduced ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VERPRESS_C3_V1_VALID"), row.pressFull ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VERTEMP_C4_V1_VALID"), row.temperature ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VERVELOC_C4_V1_VALID"), row.velocity ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VER_GLOBALE"), row.globale);
    EXPECT_EQ(m_run.Result(L"VER_GLOBALE_V1"), row.globale);
    EXPECT_EQ(m_run.Result(L"VER_INPRESSIONE"),
              row.underPressure ? row.underPressure : (row.positive ? L"SI" : (row.pressFull ? L"" : L"SI")));
}

TEST_P(En13384_1System, CombustionGivesTheHandBalanceComposition)
{
    const Gas gas = methaneFlueGas(0.09, GetParam().efficiency);
    const wchar_t* names[4] = {L"CALC_CF_CO2_MAX_C1", L"CALC_CF_O2_MAX_C1", L"CALC_CF_H2O_MAX_C1",
                               L"CALC_CF_N2_MAX_C1"};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(m_run.Calc(kBoiler, names[j]), gas.y[j], 2e-4) << j;
    // The chimney carries that gas; its dry CO2 is the appliance's 9 %.
    EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_CO2FS_C1"), 0.09, 2e-4);
    EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_H2O_C1"), gas.y[2], 2e-4);
}

TEST_P(En13384_1System, PressureBalanceMatchesTheHandCalculation)
{
    const SystemRow& row = GetParam();
    // Full load (case 1) and reduced load (case 2), both at the outside air temperature.
    for (const auto& [suffix, share] :
         {std::pair{std::wstring(L"_C1"), 1.0}, std::pair{std::wstring(L"_C2"), row.minShare}}) {
        SCOPED_TRACE(WideToUtf8(suffix));
        const Balance hand = pressureBalance(m_run, row, suffix, share);
        // Pressures within 0.6 % or 0.1 Pa: the hand calculation takes the reported mean
        // temperature, the calculation the one of its last pass, and leaves out the base segment
        // (closed opening, no flow, 0.5 m of outside air).
        EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_PS" + suffix), hand.chimneyInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)));
        // The pipe's pressure at its inlet: the chimney's where the pipe joins it plus the pipe's
        // own change (its draught less its losses, the hand balance's pipeInlet).
        EXPECT_NEAR(m_run.Calc(kPipe, L"CALC_PS" + suffix), hand.chimneyInlet + hand.pipeInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)) +
                        std::max(0.1, 0.006 * std::fabs(hand.pipeInlet)));
        // The texts carry one decimal.
        const auto [value, limit] = comparison(m_run.Result(L"VERPRESS" + suffix + L"_V1"));
        EXPECT_NEAR(value, hand.value, std::max(0.15, 0.006 * std::fabs(hand.value)));
        EXPECT_NEAR(limit, hand.limit, std::max(0.15, 0.006 * std::fabs(hand.limit)));
        EXPECT_EQ(m_run.Result(L"VERPRESS" + suffix + L"_V1_VALID"), hand.passes ? L"1" : L"0");
        // The chimney's own check, at full load only: its pressure where the pipe joins it against
        // the room's under-pressure, the building's 4 Pa (AIR_PRESSION); in the positive-pressure
        // mode its overpressure there against the chimney's pressure class, 200 Pa.
        if (suffix == L"_C1") {
            const auto [chimneyValue, chimneyLimit] = comparison(m_run.Result(L"VERPRESG_C1_V1"));
            EXPECT_NEAR(chimneyValue, row.positive ? -hand.chimneyInlet : hand.chimneyInlet,
                        std::max(0.15, 0.006 * std::fabs(hand.chimneyInlet)));
            EXPECT_EQ(chimneyLimit, row.positive ? 200.0 : 4.0);
        }
    }
}

// The wall temperature of case 4 by hand from the element data of the results.
struct WallTemperature {
    double outlet; // K, gas at the top of the segment
    double wall;   // K, inner wall there
};
WallTemperature handWall(const SystemRun& run, double chimneyD, double chimneyH, double exposure)
{
    const std::wstring c = L"_C4"; // at the design outside temperature, S_H = 1
    // Cooling along the segment: T_out = T_u + (T_in - T_u) e^-K, K = U L k / (m c_p).
    const double Tu = (1.0 - exposure) * kTa + exposure * kTd;
    const double flow = run.Calc(kSegment, L"CALC_QMASS" + c);
    const double k = run.Calc(kSegment, L"CALC_COEFFK" + c);
    const double K = kPi * chimneyD * chimneyH * k / (flow * run.Calc(kSegment, L"CALC_CP" + c));
    WallTemperature t{};
    t.outlet = Tu + (run.Calc(kSegment, L"CALC_TFIN" + c) - Tu) * std::exp(-K);
    t.wall = t.outlet - (t.outlet - Tu) * k / run.Calc(kSegment, L"CALC_ALFAI" + c);
    return t;
}

// Lower limit and value of a range text "(lo)<v<(hi)".
std::pair<double, double> rangeOf(const std::wstring& text)
{
    const size_t open = text.find(L'(');
    const size_t close = text.find(L")<");
    if (open == std::wstring::npos || close == std::wstring::npos)
        return {NAN, NAN};
    return {std::wcstod(&text[open + 1], nullptr), std::wcstod(&text[close + 2], nullptr)};
}

// The key that holds case 4's temperature check at the nominal load: VERTEMP_C4_V1 when that load
// governs, else the other load's key.
std::wstring nominalTemperatureKey(const SystemRun& run)
{
    return run.Result(L"VERTEMP_C4_V1_CARICO") == L"ON 30%" ? L"VERTEMPALTRO_C4_V1" : L"VERTEMP_C4_V1";
}

TEST_P(En13384_1System, TemperatureAndVelocityChecksMatchTheHandCalculation)
{
    const SystemRow& row = GetParam();
    const std::wstring c = L"_C4"; // full load at the design outside temperature, S_H = 1
    const Gas gas = methaneFlueGas(0.09, row.efficiency);
    // The object results of case 4 are those of its nominal load.
    const WallTemperature hand = handWall(m_run, row.chimneyD, row.chimneyH, row.exposure);
    const double tu = hand.outlet;
    const double flow = m_run.Calc(kSegment, L"CALC_QMASS" + c);
    EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_TFOUT" + c), tu, 0.2);

    const double wall = hand.wall;
    const double lower = row.dryCheck ? dewPoint(gas.y[2]) : 273.15;
    EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_TR" + c), dewPoint(gas.y[2]), 0.05);
    const std::wstring key = nominalTemperatureKey(m_run);
    const auto [textLower, textWall] = rangeOf(m_run.Result(key));
    EXPECT_NEAR(textLower, lower - 273.15, 0.06);
    EXPECT_NEAR(textWall, wall - 273.15, 0.25);
    EXPECT_EQ(m_run.Result(key + L"_VALID"), (wall >= lower && wall <= 973.15) ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(key + L"_VALID"), row.temperatureNominal ? L"1" : L"0");

    // Outlet velocity at the outlet temperature against the limits of the shipped file.
    const double rhoOut = outsidePressure() / (8314.0 / gas.M * tu);
    const double wOut = flow / (rhoOut * kPi * row.chimneyD * row.chimneyD / 4.0);
    const double upper = row.positive ? 30.0 : 20.0;
    EXPECT_NEAR(m_run.Calc(kSegment, L"CALC_VOUT" + c), wOut, 0.01 * wOut);
    EXPECT_EQ(m_run.Result(L"VERVELOC" + c + L"_V1_VALID"), (wOut >= 0.5 && wOut <= upper) ? L"1" : L"0");
}

// Case 4 checks the temperature at both loads and the worse decides: the governing check stays in
// VERTEMP_C4_V1 (its load in VERTEMP_C4_V1_CARICO), the other in VERTEMPALTRO_C4_V1 with its
// verdict and load. Here the lowest output has the smaller margin to the dew point in every
// fixture (a slower, cooler gas), so it governs.
TEST_P(En13384_1System, TemperatureCheckTakesTheWorseOfBothLoads)
{
    const SystemRow& row = GetParam();
    EXPECT_EQ(m_run.Result(L"VERTEMP_C4_V1_CARICO"), L"ON 30%");
    EXPECT_EQ(m_run.Result(L"VERTEMPALTRO_C4_V1_CARICO"), L"ON 100%");
    const auto [lowerLowest, wallLowest] = rangeOf(m_run.Result(L"VERTEMP_C4_V1"));
    const auto [lowerNominal, wallNominal] = rangeOf(m_run.Result(L"VERTEMPALTRO_C4_V1"));
    EXPECT_LT(wallLowest - lowerLowest, wallNominal - lowerNominal);
    EXPECT_EQ(m_run.Result(L"VERTEMP_C4_V1_VALID"), row.temperature ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"VERTEMPALTRO_C4_V1_VALID"), row.temperatureNominal ? L"1" : L"0");
    EXPECT_EQ(m_run.Result(L"GLOBAL_VERTEMP"), row.temperature ? L"1" : L"0");
    // Only the temperature case has a second load.
    for (const wchar_t* c : {L"_C1", L"_C2", L"_C3"})
        EXPECT_EQ(m_run.Result(std::wstring(L"VERTEMPALTRO") + c + L"_V1"), L"");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, En13384_1System, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemRow>& info) { return std::string(info.param.name); });

// An appliance that needs draught at its outlet (P_W > 0) in the negative-pressure mode: the
// chimney and its pipe are those of natural_draught_non_condensing.xml, so the chimney's pressure
// is the same, and the lower limit P_W + P_FV + P_B + P_L (EN 13384-1) is that system's plus
// exactly P_W. The check passes where the chimney's margin over the other system's limit covers
// P_W and fails where it does not, at either load (P_W of the lowest output is half the full one).
struct DraughtNeedRow {
    const char* name;
    const char* file;
    double needFull, needLowest; // P_W, Pa
    bool passes;
};

const DraughtNeedRow kDraughtNeeds[] = {
    {"MarginCoversTheNeed", "appliance_needs_draught.xml", 10, 5, true},
    {"NeedExceedsTheMargin", "appliance_needs_more_draught_than_the_margin.xml", 40, 20, false},
};

void PrintTo(const DraughtNeedRow& row, std::ostream* os)
{
    *os << row.name;
}

class En13384_1DraughtNeed : public ::testing::TestWithParam<DraughtNeedRow>
{
};

TEST_P(En13384_1DraughtNeed, RaisesTheLowerLimitByExactlyTheNeed)
{
    const DraughtNeedRow& row = GetParam();
    const SystemRun without = RunAlone("en13384_1/natural_draught_non_condensing.xml");
    const SystemRun with = RunAlone(std::string("en13384_1/") + row.file);
    ASSERT_EQ(without.answer, 1);
    ASSERT_EQ(with.answer, 1);
    for (const auto& [suffix, need] :
         {std::pair{std::wstring(L"_C1"), row.needFull}, std::pair{std::wstring(L"_C2"), row.needLowest}}) {
        SCOPED_TRACE(WideToUtf8(suffix));
        const auto [valueWithout, limitWithout] = comparison(without.Result(L"VERPRESS" + suffix + L"_V1"));
        const auto [value, limit] = comparison(with.Result(L"VERPRESS" + suffix + L"_V1"));
        // The chimney draws, more than the system without a need asks for.
        ASSERT_GT(valueWithout, limitWithout);
        EXPECT_NEAR(value, valueWithout, 0.05);
        EXPECT_NEAR(limit - limitWithout, need, 0.1);
        EXPECT_EQ(valueWithout - limitWithout >= need, row.passes);
        EXPECT_EQ(with.Result(L"VERPRESS" + suffix + L"_V1_VALID"), row.passes ? L"1" : L"0");
        // What the check shows of the balance: the appliance's term is its need.
        EXPECT_NEAR(std::wcstod(with.Result(L"VERPRESS" + suffix + L"_V1_PW").c_str(), nullptr), need, 1e-3);
    }
    EXPECT_EQ(with.Result(L"VER_GLOBALE"), row.passes ? L"SI" : L"");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, En13384_1DraughtNeed, ::testing::ValuesIn(kDraughtNeeds),
                         [](const ::testing::TestParamInfo<DraughtNeedRow>& info) {
                             return std::string(info.param.name);
                         });

// The connecting pipe's check of the positive-pressure mode (EN 13384-1, the pressure requirements
// of positive-pressure systems, the pipe's pressure class): at full load (case 1) the overpressure
// where the gas leaves the appliance is the chimney's overpressure at the junction, -P_Z, plus the
// pipe's own loss, its losses less its draught (-pipeInlet of the hand balance):
//   P_ZO,pipe = -(p_chimney + p_pipe) <= P_Zexcess of the pipe (PRESS_LIMIT, 200 Pa)
// A pipe that loses more than it draws raises the overpressure along it; the hand balance is the
// one the pressure check above takes.
TEST(En13384_1PipeCheck, PositivePressureAddsThePipesLossToTheJunctionsOverpressure)
{
    const SystemRow& row = kSystems[3];
    ASSERT_STREQ(row.name, "PositivePressurePasses");
    const SystemRun run = RunAlone(std::string("en13384_1/") + row.file);
    ASSERT_EQ(run.answer, 1);
    const Balance hand = pressureBalance(run, row, L"_C1", 1.0);
    // The pipe's loss is large enough for its sign to show in the text's one decimal.
    ASSERT_LT(hand.pipeInlet, -1.0);
    const double overpressure = -(hand.chimneyInlet + hand.pipeInlet);
    const auto [value, limit] = comparison(run.Result(L"VERPRCDF_C1_V1"));
    EXPECT_NEAR(value, overpressure,
                std::max(0.15, 0.006 * std::fabs(hand.chimneyInlet) + 0.006 * std::fabs(hand.pipeInlet)));
    EXPECT_NEAR(limit, 200.0, 1e-9);
    EXPECT_EQ(run.Result(L"VERPRCDF_C1_V1_VALID"), overpressure <= 200.0 ? L"1" : L"0");
    // Only the full-load case checks the pipe.
    for (const wchar_t* c : {L"_C2", L"_C3", L"_C4"})
        EXPECT_EQ(run.Result(std::wstring(L"VERPRCDF") + c + L"_V1"), L"") << WideToUtf8(c);
}

} // namespace

namespace
{

// The chimney of condensing_at_lowest_output.xml passes the temperature check at the nominal load
// and condenses at the lowest output (30 %). lowest_output_only.xml is the same system with a
// boiler whose nominal output is that lowest output, so its object results of case 4 give the
// element data of the lowest load for the hand calculation of the wall temperature.
TEST(En13384_1LowestOutput, CondensingAtTheLowestOutputFailsAndShowsBothLoads)
{
    const SystemRun both = RunAlone("en13384_1/condensing_at_lowest_output.xml");
    const SystemRun lowest = RunAlone("en13384_1/lowest_output_only.xml");
    ASSERT_EQ(both.answer, 1);
    ASSERT_EQ(lowest.answer, 1);
    const double dew = dewPoint(methaneFlueGas(0.09, 92).y[2]) - 273.15;
    const double wallNominal = handWall(both, 0.13, 8, 0.2).wall - 273.15;
    const double wallLowest = handWall(lowest, 0.13, 8, 0.2).wall - 273.15;
    ASSERT_GT(wallNominal, dew);
    ASSERT_LT(wallLowest, dew);

    const auto [lowerGoverning, wallGoverning] = rangeOf(both.Result(L"VERTEMP_C4_V1"));
    EXPECT_NEAR(lowerGoverning, dew, 0.06);
    EXPECT_NEAR(wallGoverning, wallLowest, 0.3);
    EXPECT_EQ(both.Result(L"VERTEMP_C4_V1_VALID"), L"0");
    EXPECT_EQ(both.Result(L"VERTEMP_C4_V1_CARICO"), L"ON 30%");
    const auto [lowerOther, wallOther] = rangeOf(both.Result(L"VERTEMPALTRO_C4_V1"));
    EXPECT_NEAR(lowerOther, dew, 0.06);
    EXPECT_NEAR(wallOther, wallNominal, 0.25);
    EXPECT_EQ(both.Result(L"VERTEMPALTRO_C4_V1_VALID"), L"1");
    EXPECT_EQ(both.Result(L"VERTEMPALTRO_C4_V1_CARICO"), L"ON 100%");
    // The case keeps its nominal load for everything else, and the system is not verified.
    EXPECT_EQ(both.Result(L"STATOGEN_C4_V1"), L"ON 100%");
    EXPECT_EQ(both.Result(L"VERVELOC_C4_V1_VALID"), L"1");
    EXPECT_EQ(both.Result(L"VER_GLOBALE"), L"");
    EXPECT_EQ(both.Result(L"GLOBAL_VERTEMP"), L"0");
    EXPECT_EQ(CountLinesStartingWith(both.log, "\tINFO (CalcEN13384_1) : caso 4, piano 1: la verifica di temperatura "
                                               "e' decisa dal carico minimo (ON 30%)"),
              1);

    // Where the lowest output equals the nominal one nothing is added: one check, no second load.
    EXPECT_EQ(lowest.Result(L"VERTEMPALTRO_C4_V1"), L"");
    const auto& names = lowest.results.names;
    EXPECT_EQ(std::count(names.begin(), names.end(), L"VERTEMP_C4_V1_CARICO"), 0);
    const auto [lowerOnly, wallOnly] = rangeOf(lowest.Result(L"VERTEMP_C4_V1"));
    EXPECT_NEAR(wallOnly, wallLowest, 0.25);
    EXPECT_EQ(lowest.Result(L"VERTEMP_C4_V1_VALID"), L"0");
}

} // namespace

}  // namespace en13384_1_system_test
