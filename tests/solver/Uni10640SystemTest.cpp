// UNI 10640 systems calculated end to end (export, layout, input allocation, ExecuteSolver):
// collective branched flues of two and three floors with open appliances whose draught diverters
// draw dilution air from the room.

#include "solver/NormRunSupport.h"
#include "solver/norms/Uni10640.h"
#include "solver/norms/Verifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

using namespace solvertest;

struct SystemRow {
    const char* name;
    const char* file;
    int floors;
    double firstFloorPower; // W, the useful output of floor 1's boiler at full load
};

const SystemRow kSystems[] = {
    {"TwoFloorsBalanced", "two_floors_balanced.xml", 2, 24000.0},
    {"ThreeFloorsUnbalanced", "three_floors_unbalanced.xml", 3, 12000.0},
};

// The room pressure of a floor whose boiler of useful output P (W) burns methane at full load, by
// hand. The boilers of make_uni10640.py: efficiency 92 %, dry CO2 9 %; the fuel G20 (methane,
// lower heating value 50.03 MJ/kg); the room's opening 0.015 m2 with loss coefficient 2 (the
// building of make_en13384_2.py). Per mole of CH4 burnt to the dry CO2 fraction c the air brings
// (1 + e) a0 moles, a0 = 2 / 0.21, with 1 / c = 1 + a0 e + 0.79 a0 (1 CO2, e a0 0.21 O2 and
// (1 + e) a0 0.79 N2 dry); the air per kg of fuel is that times M_air / M_CH4. The heat input
// P / 0.92 burns P / 0.92 / H_i kg/s of fuel, and the air through the opening,
//   m_air = P / 0.92 / H_i * (air per kg of fuel),
// needs the pressure drop (UNI 10640, the room's under-pressure at the opening)
//   P_L = S 0.5 m_air^2 zeta / (A^2 rho_L), S = 1.2,
// with the outside air of the UNI norm at 100 m and 288.15 K: p_L = 101325 exp(-g z / (288.15 T_L))
// - 4300 Pa, rho_L = p_L / (288 T_L).
double handRoomPressure(double power)
{
    const double c = 0.09;
    const double a0 = 2.0 / 0.21;
    const double e = (1.0 / c - 1.0 - 0.79 * a0) / a0;
    const double airMoles = (1.0 + e) * a0;
    const double airPerFuel = airMoles * (0.21 * 31.9988 + 0.79 * 28.0134) / 16.043;
    const double air = power / 0.92 / 50.03e6 * airPerFuel;
    const double pL = 101325.0 * std::exp(-9.816 * 100.0 / (288.15 * 288.15)) - 4300.0;
    const double rhoL = pL / (288.0 * 288.15);
    return 1.2 * 0.5 * air * air * 2.0 / (0.015 * 0.015 * rhoL);
}

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

// The trace lines of case c (from 1): "   1   case   iteration   change".
std::vector<double> traceOfCase(const SystemRun& run, int c)
{
    std::vector<double> changes;
    for (const std::string& line : run.trace) {
        const std::vector<double> n = NumbersOf(Utf8ToWide(line));
        if (n.size() == 4 && static_cast<int>(n[1]) == c)
            changes.push_back(n[3]);
    }
    return changes;
}

class Uni10640System : public SystemRunTest<SystemRow>
{
  protected:
    Uni10640System() : SystemRunTest("uni10640/") {}
};

// The four cases converge; VERPRESS is the draught at each floor's flue pipe against the
// appliance's available pressure and the room pressure.
TEST_P(Uni10640System, CalculatesEveryLoadCase)
{
    const SystemRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(m_run, 4));
    for (int c = 1; c <= 4; ++c) {
        const std::vector<double> changes = traceOfCase(m_run, c);
        ASSERT_GE(changes.size(), 2u) << c;
        EXPECT_LT(static_cast<int>(changes.size()), 101) << c;
        for (int f = 1; f <= row.floors; ++f) {
            const std::wstring text = m_run.Result(L"VERPRESS" + CaseSuffix(c, f));
            if (text.empty())
                continue;
            SCOPED_TRACE(WideToUtf8(CaseSuffix(c, f)));
            EXPECT_NEAR(ValueOf(text), m_run.Calc(1000 * f + 11, L"CALC_PS_C" + std::to_wstring(c)), 0.06);
        }
    }
    // The first case checks against the room pressure of the input (4 Pa); the next start from the
    // room pressure that the combustion air of the case before (floor 1 at full load) needs
    // through the opening; these boilers have no pressure of their own (PRESS 0) to add to it.
    EXPECT_NEAR(LimitOf(m_run.Result(L"VERPRESS" + CaseSuffix(1, 1))), 4.0, 1e-9);
    const double expected = handRoomPressure(row.firstFloorPower);
    EXPECT_NEAR(dravix::EntryOf(dravix::State(), dravix::VERPRESS, 1, 1, 1).lower, expected, 0.01 * expected);
    EXPECT_NEAR(LimitOf(m_run.Result(L"VERPRESS" + CaseSuffix(2, 1))), expected, 0.01 * expected + 0.05);
}

// The secondary duct's velocity goes into its own table beside the primary's.
TEST_P(Uni10640System, SecondaryVelocityTableHoldsTheSecondaryDuct)
{
    const dravix::CalcState& s = dravix::State();
    for (int f = 1; f <= GetParam().floors; ++f) {
        const dravix::VerificationRecord& secondary = dravix::EntryOf(s, dravix::kSecondaryVelocityTable, 3, f, 1);
        const dravix::VerificationRecord& primary = dravix::EntryOf(s, dravix::VERVELOC, 3, f, 1);
        EXPECT_FLOAT_EQ(secondary.value, s.CondottoFumiSec[f].outletVelocity) << f;
        EXPECT_FLOAT_EQ(primary.value, s.CondottoFumi[f].outletVelocity) << f;
        EXPECT_NE(secondary.value, primary.value) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Uni10640System, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemRow>& info) { return info.param.name; });

// Two boilers of 12 and 24 kW in the room of each floor: the room's one opening lets in the air of
// both, so the room pressure the next case starts from is the drop of their summed air through it,
// handRoomPressure of 36 kW (the air of a boiler is in proportion to its output), not that of one
// boiler's air (24 kW alone would give (24 / 36)^2 of it). Both boilers of floor 1 are checked
// against it in case 2.
TEST(Uni10640TwoBoilersInOneRoom, TheRoomPressureIsThatOfBothBoilersAir)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_two_boilers_a_floor.xml");
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(run, 4));
    const double expected = handRoomPressure(12000.0 + 24000.0);
    for (int g = 1; g <= 2; ++g) {
        SCOPED_TRACE(g);
        EXPECT_NEAR(LimitOf(run.Result(L"VERPRESS" + CaseSuffix(1, g))), 4.0, 1e-9);
        EXPECT_NEAR(dravix::EntryOf(dravix::State(), dravix::VERPRESS, 1, 1, g).lower, expected, 0.01 * expected);
        EXPECT_NEAR(LimitOf(run.Result(L"VERPRESS" + CaseSuffix(2, g))), expected, 0.01 * expected + 0.05);
    }
}

// Three boilers of 12, 24 and 35 kW in the room of each of two floors. Case 1 runs every boiler at
// full load: the opening passes the air of all three, so case 2 checks floor 1's three boilers
// against handRoomPressure(12 + 24 + 35 = 71 kW), 5.2 Pa (the last boiler's air alone, 35 kW,
// would give (35 / 71)^2 = 0.24 of it). Case 2 runs floor 1 at its lowest output, each boiler at
// 30 % of its output and so of its air, and floor 2 off: case 3 checks floor 1 against
// handRoomPressure(0.3 x 71 kW) = 0.3^2 x 5.2 = 0.47 Pa. The top floor's draught is checked in
// case 1 only: in cases 2 and 3 its boilers give no pressure check.
TEST(Uni10640ThreeBoilersInOneRoom, TheRoomPressureFollowsTheAirOfAllThreeAtEachLoad)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_three_boilers_a_floor.xml");
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(run, 4));
    const double full = handRoomPressure(12000.0 + 24000.0 + 35000.0);
    const double lowest = handRoomPressure(0.3 * (12000.0 + 24000.0 + 35000.0));
    ASSERT_NEAR(lowest, 0.09 * full, 1e-9 * full);
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_NEAR(LimitOf(run.Result(L"VERPRESS" + CaseSuffix(1, g))), 4.0, 1e-9);
        EXPECT_NEAR(dravix::EntryOf(dravix::State(), dravix::VERPRESS, 1, 1, g).lower, full, 0.01 * full);
        EXPECT_NEAR(LimitOf(run.Result(L"VERPRESS" + CaseSuffix(2, g))), full, 0.01 * full + 0.05);
        EXPECT_NEAR(dravix::EntryOf(dravix::State(), dravix::VERPRESS, 2, 1, g).lower, lowest, 0.01 * lowest);
        EXPECT_NEAR(LimitOf(run.Result(L"VERPRESS" + CaseSuffix(3, g))), lowest, 0.01 * lowest + 0.05);
        // The top floor's boilers (entries 4 to 6).
        EXPECT_NE(run.Result(L"VERPRESS" + CaseSuffix(1, 3 + g)), L"");
        EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(2, 3 + g)), L"");
        EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(3, 3 + g)), L"");
    }
}

// Diverters that draw much more air with a little more draught make the dilution air swing from
// pass to pass: the full-load case runs its 100 passes and the final one, every VERPRESS entry of
// the case gets -100 and fails; the trace's change is never negative.
TEST(Uni10640NotConverged, FailsEveryPressureCheckOfTheCase)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_oscillating_dilution.xml");
    ASSERT_EQ(run.answer, 1);
    const std::vector<double> changes = traceOfCase(run, 1);
    EXPECT_EQ(changes.size(), 101u);
    for (int f = 1; f <= 2; ++f) {
        EXPECT_EQ(ValueOf(run.Result(L"VERPRESS" + CaseSuffix(1, f))), -100.0) << f;
        EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(1, f) + L"_VALID"), L"0") << f;
    }
    EXPECT_EQ(run.Result(L"VER_GLOBALE"), L"");
    for (const std::string& line : run.trace) {
        const std::vector<double> n = NumbersOf(Utf8ToWide(line));
        ASSERT_EQ(n.size(), 4u) << line;
        EXPECT_GE(n[3], 0.0) << line;
    }
}

struct WeightRow {
    const char* name;
    float airDraft, expected;
};
const WeightRow kWeightRows[] = {
    {"NoDiverter", 0.0f, 0.5f},
    {"SmallDiverter", 0.01f, 0.8f},
    {"AtTheBend", 0.015f, 0.95f},
    {"LargeDiverter", 0.02f, 0.95f},
    {"NegativeTakesTheFallback", -0.01f, 0.7f},
};
class Uni10640Weight : public ::testing::TestWithParam<WeightRow>
{
};
TEST_P(Uni10640Weight, FollowsTheDiverterOpening)
{
    EXPECT_NEAR(dravix::DilutionRelaxationWeight(GetParam().airDraft, 0.7f), GetParam().expected, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Rows, Uni10640Weight, ::testing::ValuesIn(kWeightRows),
                         [](const ::testing::TestParamInfo<WeightRow>& info) { return info.param.name; });

} // namespace

namespace
{

// The pressure balance of two_floors_balanced.xml written apart from the library, case 1 (both
// floors at full load). Each floor's shunt chimney is a primary duct (0.30 m, 3 m; its gas flows
// in the annulus around the secondary duct) with a secondary duct (0.15 m, 3 m) that the floor's
// flue pipe (0.08 m, 1.5 m long, 0.5 m high, local
// losses 0.6) enters. Densities, velocities, friction and draught come from the standard's
// formulas with each element's flow, mean gas density and viscosity as reported; the junction
// losses A and B come from the results (table look-ups, not a part of the balance). The sweep
// from the top down:
//   primary, top:    p_n = P_H - (R + A) - zeta_T rho w^2 / 2
//   primary, lower:  p_f = p_(f+1) + P_H - (R + A)
//   secondary, top:  s_n = P_H,s - (R_s + B + B_s) - zeta_T rho_s w_s^2 / 2
//   secondary, lower: s_f = p_(f+1) + P_H,s - (R_s + B + B_s)   (it opens into the primary above)
//   flue pipe:       q_f = P_H,q + s_f - R_q
// with P_H = (rho_L - rho) g H, R = S_E (psi L / D + sum zeta) rho w^2 / 2 (Colebrook-White,
// roughness 1 mm), S_E = 1.2, zeta_T = 1.5 for both outlets, p_L = 101325 exp(-g z / (288.15 T_L))
// - 4300 Pa, rho_L = p_L / (288 T_L), T_L = 288.15 K, z = 100 m. VERPRESS of floor f is q_f.
constexpr double kG10640 = 9.816;
constexpr double kPi4 = 3.1415927 / 4.0;

double colebrook10640(double Re, double D)
{
    if (Re <= 3000.0)
        return 64.0 / Re;
    double s = 0.3;
    for (int i = 0; i < 100; ++i)
        s = 1.0 / (-2.0 * std::log10(2.51 / (Re * s) + 0.001 / D / 3.71));
    return s * s;
}

struct Flow10640 {
    double density, velocity, friction, draught;
};
// A duct of hydraulic diameter D and flow area A.
Flow10640 flowOf(const SystemRun& run, int id, const std::wstring& prefix, const std::wstring& c, double D, double A,
                 double L, double H, double zeta)
{
    Flow10640 h{};
    h.density = run.Calc(id, prefix + L"CALC_RO" + c);
    h.velocity = run.Calc(id, prefix + L"CALC_QMASS" + c) / (h.density * A);
    const double Re = h.density * h.velocity * D / run.Calc(id, prefix + L"CALC_MU" + c);
    h.friction = 1.2 * (colebrook10640(Re, D) * L / D + zeta) * h.density * h.velocity * h.velocity / 2.0;
    const double pL = 101325.0 * std::exp(-kG10640 * 100.0 / (288.15 * 288.15)) - 4300.0;
    h.draught = (pL / (288.0 * 288.15) - h.density) * kG10640 * H;
    return h;
}

TEST(Uni10640Balance, TwoFloorsMatchTheHandCalculation)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_balanced.xml");
    ASSERT_EQ(run.answer, 1);
    const std::wstring c = L"_C1";
    double primaryAbove = 0.0;
    for (int f = 2; f >= 1; --f) {
        const int segment = 100 + f;
        const int pipe = 1000 * f + 11;
        // The primary flows in the annulus around the secondary duct (0.20 m outside).
        const Flow10640 p = flowOf(run, segment, L"", c, 0.30 - 0.20, kPi4 * (0.30 * 0.30 - 0.20 * 0.20), 3, 3, 0);
        const Flow10640 s = flowOf(run, segment, L"SEC_", c, 0.15, kPi4 * 0.15 * 0.15, 3, 3, 0);
        const Flow10640 q = flowOf(run, pipe, L"", c, 0.08, kPi4 * 0.08 * 0.08, 1.5, 0.5, 0.6);
        const double A = run.Calc(segment, L"CALC_DPRACC" + c);
        const double B = run.Calc(segment, L"CALC_DPCOLL" + c);
        const double Bs = run.Calc(segment, L"SEC_CALC_DPCOLL" + c);
        const bool top = f == 2;
        const double primary =
            (top ? -1.5 * p.density * p.velocity * p.velocity / 2.0 : primaryAbove) + p.draught - p.friction - A;
        const double secondary =
            (top ? -1.5 * s.density * s.velocity * s.velocity / 2.0 : primaryAbove) + s.draught - s.friction - B - Bs;
        const double flue = q.draught + secondary - q.friction;
        primaryAbove = primary;
        auto tolerance = [](double x) { return std::max(0.1, 0.006 * std::fabs(x)); };
        EXPECT_NEAR(run.Calc(segment, L"CALC_PS" + c), primary, tolerance(primary)) << f;
        EXPECT_NEAR(run.Calc(segment, L"SEC_CALC_PS" + c), secondary, tolerance(secondary)) << f;
        EXPECT_NEAR(run.Calc(pipe, L"CALC_PS" + c), flue, tolerance(flue)) << f;
        const std::wstring text = run.Result(L"VERPRESS" + CaseSuffix(1, f));
        EXPECT_NEAR(ValueOf(text), flue, std::max(0.15, 0.006 * std::fabs(flue))) << f;
        EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(1, f) + L"_VALID"), flue >= LimitOf(text) ? L"1" : L"0") << f;
    }
}

// The two-floor system in the cases where the appliance of floor 2 is off (cases 2 to 4: only
// floor 1 works). The idle appliance's flue pipe and secondary duct stay open to the shared duct; its
// room draws no combustion air, so it is at the outside pressure. When the pressure at its diverter
// is below zero (by more than the calculation's pressure tolerance, 0.001 Pa), the flue gas of
// floor 1 comes out of the idle diverter into the room. No verification covers floor 2 in these
// cases (VERPRESS is not verified on the top floor), so the library warns: message CA037 in the
// error report and a text for the caller naming the case and the floor.
// The balance of floor 2 by hand in cases 2 and 3 (outside air at 288.15 K), from the top down,
// with the elements' flows, densities and viscosities as reported (the formulas of the balance
// above):
//   secondary, top:  s_2 = P_H,s - (R_s + B + B_s) - zeta_T rho_s w_s^2 / 2
//   flue pipe:       q_2 = P_H,q + s_2 - R_q
// With floor 1 at full output (case 3) the junction loss B of the primary's stream at floor 2
// outweighs the idle duct's little draught: q_2 < 0, the flue gas comes back. Case 4 is the case of
// the design outside temperature: the colder air gives the idle duct a draught of its own, room air
// goes up it, and nothing is warned.
TEST(Uni10640IdleAppliance, ReverseDraughtAtAnIdleDiverterIsWarned)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_balanced.xml");
    ASSERT_EQ(run.answer, 1);
    const std::wstring warnings = run.Result(L"CALC_LIBRARY_WARNINGS");
    const int segment = 102, pipe = 2011;
    int expectedWarnings = 0;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const std::wstring c = L"_C" + std::to_wstring(n);
        EXPECT_EQ(run.Result(L"STATOGEN" + c + L"_V2") == L"OFF", n > 1);
        const double pressure = run.Calc(pipe, L"CALC_PS" + c);
        if (n == 2 || n == 3) {
            const Flow10640 s = flowOf(run, segment, L"SEC_", c, 0.15, kPi4 * 0.15 * 0.15, 3, 3, 0);
            const Flow10640 q = flowOf(run, pipe, L"", c, 0.08, kPi4 * 0.08 * 0.08, 1.5, 0.5, 0.6);
            const double B = run.Calc(segment, L"CALC_DPCOLL" + c);
            const double Bs = run.Calc(segment, L"SEC_CALC_DPCOLL" + c);
            const double secondary = -1.5 * s.density * s.velocity * s.velocity / 2.0 + s.draught - s.friction - B - Bs;
            EXPECT_NEAR(pressure, q.draught + secondary - q.friction, 0.002);
            // The idle duct carries next to nothing.
            EXPECT_LT(run.Calc(segment, L"SEC_CALC_QMASS" + c), 1e-4);
        }
        const bool drawnBack = n > 1 && pressure < -0.001;
        const std::wstring text = L"Caso " + std::to_wstring(n) + L", piano 2:";
        EXPECT_EQ(warnings.find(text) != std::wstring::npos, drawnBack) << pressure << "\n" << WideToUtf8(warnings);
        expectedWarnings += drawnBack;
    }
    EXPECT_LT(run.Calc(pipe, L"CALC_PS_C3"), -0.001);
    EXPECT_GT(run.Calc(pipe, L"CALC_PS_C4"), 0.0);
    EXPECT_EQ(warnings.find(L"piano 1:"), std::wstring::npos) << WideToUtf8(warnings);
    int reported = 0;
    for (const std::string& line : run.report)
        reported += line.find("CA037") != std::string::npos;
    EXPECT_EQ(reported, expectedWarnings);
    EXPECT_GE(expectedWarnings, 1);
}

} // namespace
