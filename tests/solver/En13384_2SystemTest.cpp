// EN 13384-2 systems calculated end to end (export, layout, input allocation, ExecuteSolver): every
// load case of two- and three-floor systems with one or several appliances per floor, and one
// appliance running alone against the same system by EN 13384-1.

#include "FlueHandBalance.h"
#include "solver/NormRunSupport.h"
#include "solver/norms/En13384_2.h"
#include "solver/norms/NormShared.h"
#include "solver/norms/NormStep.h"
#include "solver/norms/NormWork.h"
#include "solver/norms/Verifications.h"
#include "solver/physics/StartState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace solvertest;

// Fixtures of tests/fixtures/solver/en13384_2/make_en13384_2.py.
struct SystemRow {
    const char* name;
    const char* file;
    int floors;
    int perFloor;
    double nominal[3]; // kg/s at full load of the boilers of slots 1..perFloor
    double stiffness;  // Pa, the boilers' pressure curve -k + k x^2 (x the flow over the nominal one)
    bool positive = false; // positive-pressure variant ("p")
};

const SystemRow kSystems[] = {
    {"TwoFloorsOneBoilerEach", "two_floors_one_boiler_each.xml", 2, 1, {0.0119}, 4000},
    {"ThreeFloorsOneBoilerEach", "three_floors_one_boiler_each.xml", 3, 1, {0.0119}, 40},
    {"TwoFloorsTwoBalancedBoilers", "two_floors_two_boilers_balanced.xml", 2, 2, {0.0119, 0.0119}, 40},
    {"ThreeFloorsThreeUnbalancedBoilers",
     "three_floors_three_boilers_unbalanced.xml",
     3,
     3,
     {0.00595, 0.0119, 0.0173542},
     40},
    {"TwoFloorsTwoFanBoilersPositivePressure",
     "two_floors_two_fan_boilers_positive_pressure.xml",
     2,
     2,
     {0.0119, 0.0119},
     150,
     true},
};

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

class En13384_2System : public SystemRunTest<SystemRow>
{
  protected:
    En13384_2System() : SystemRunTest("en13384_2/") {}
    // The slot (from 1) of the export whose boiler (part 0) or collector segment (part 2) is that of
    // generator g of floor f: the layout numbers each kind by its own walk, not in the export's order.
    int slotOf(int f, int g, int part = 0) const
    {
        for (int s = 1; s <= GetParam().perFloor; ++s) {
            const int id = 1000 * f + 10 * s + part;
            if (m_run.Calc(id, L"CALC_iGenerato") == g || m_run.Calc(id, L"CALC_iGenerato_C1") == g)
                return s;
        }
        return 0;
    }
    // The collector segment of generator g of floor f, or the chimney segment when a floor has one
    // boiler.
    int verifiedElement(int f, int g) const
    {
        return GetParam().perFloor < 2 ? 100 + f : 1000 * f + 10 * slotOf(f, g, 2) + 2;
    }
};

// Every case of the norm (2 G + 2 with G boilers) is calculated, converges and writes all five
// verifications of every boiler.
TEST_P(En13384_2System, CalculatesEveryLoadCase)
{
    const SystemRow& row = GetParam();
    const int G = row.floors * row.perFloor;
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(m_run, 2 * G + 2));
    // Every case runs at least one final pass after converging.
    EXPECT_GE(static_cast<int>(m_run.trace.size()), 2 * (2 * G + 2));
    for (int c = 1; c <= 2 * G + 2; ++c) {
        for (int k = 1; k <= G; ++k) {
            const std::wstring S = CaseSuffix(c, k);
            SCOPED_TRACE(WideToUtf8(S));
            const double press = ValueOf(m_run.Result(L"VERPRESS" + S));
            ASSERT_TRUE(std::isfinite(press));
            EXPECT_NE(press, dravix::kNotConvergedPressureEN13384_2);
            EXPECT_NE(m_run.Result(L"VERPRESS" + S + L"_VALID"), L"");
            for (const wchar_t* table : {L"VERTEMP", L"VERVELOC", L"VERPRESG", L"VERPRCDF"})
                EXPECT_FALSE(m_run.Result(table + S).empty()) << WideToUtf8(table);
        }
    }
}

// VERPRESG compares the flow each boiler reaches with its nominal flow at its state; an off boiler
// has 0 as its lower limit. Case 1 runs all at full load, case 2 all at reduced load (30 %), case
// s + 2 boiler s alone at full load.
TEST_P(En13384_2System, FlowCheckUsesTheNominalFlowOfTheState)
{
    const SystemRow& row = GetParam();
    const int G = row.floors * row.perFloor;
    for (int k = 1; k <= G; ++k) {
        const int slot = slotOf((k - 1) / row.perFloor + 1, (k - 1) % row.perFloor + 1);
        ASSERT_GE(slot, 1) << k;
        const double nominal = row.nominal[slot - 1];
        EXPECT_NEAR(LimitOf(m_run.Result(L"VERPRESG" + CaseSuffix(1, k))), nominal, 1e-4) << k;
        EXPECT_NEAR(LimitOf(m_run.Result(L"VERPRESG" + CaseSuffix(2, k))), 0.3 * nominal, 1e-4) << k;
        for (int s = 1; s <= G; ++s) {
            const std::wstring text = m_run.Result(L"VERPRESG" + CaseSuffix(s + 2, k));
            EXPECT_NEAR(LimitOf(text), s == k ? nominal : 0.0, 1e-4) << k << " alone " << s;
            if (s != k) {
                EXPECT_NEAR(ValueOf(text), 0.0, 1e-4) << "an off boiler's flow dies away";
                EXPECT_EQ(m_run.Result(L"VERPRESG" + CaseSuffix(s + 2, k) + L"_VALID"), L"1");
            }
        }
    }
}

// A floor with one boiler is verified on its chimney segment, a floor with several on each
// boiler's collector segment (velocity and wall temperature of that element, case 1).
TEST_P(En13384_2System, VerifiesTheChimneyOrEachCollector)
{
    const SystemRow& row = GetParam();
    for (int f = 1; f <= row.floors; ++f) {
        for (int g = 1; g <= row.perFloor; ++g) {
            const int k = (f - 1) * row.perFloor + g;
            const std::vector<double> veloc = NumbersOf(m_run.Result(L"VERVELOC" + CaseSuffix(1, k)));
            ASSERT_EQ(veloc.size(), 3u);
            EXPECT_NEAR(veloc[1], m_run.Calc(verifiedElement(f, g), L"CALC_VOUT_C1"), 0.06) << f << "/" << g;
            const std::vector<double> temp = NumbersOf(m_run.Result(L"VERTEMP" + CaseSuffix(1, k)));
            ASSERT_EQ(temp.size(), 3u);
            EXPECT_NEAR(temp[1] + 273.15, m_run.Calc(verifiedElement(f, g), L"CALC_TPUINT_C1"), 0.06) << f << "/" << g;
        }
    }
}

// VERPRESS: the pressure of the chimney segment (one boiler a floor) or of each boiler's collector
// segment; in the positive-pressure variant its overpressure against the element's PRESS_LIMIT.
TEST_P(En13384_2System, PressureCheckFollowsThePressureMode)
{
    const SystemRow& row = GetParam();
    for (int f = 1; f <= row.floors; ++f) {
        for (int g = 1; g <= row.perFloor; ++g) {
            const std::wstring text = m_run.Result(L"VERPRESS" + CaseSuffix(1, (f - 1) * row.perFloor + g));
            const double p = m_run.Calc(verifiedElement(f, g), L"CALC_PS_C1");
            EXPECT_NEAR(ValueOf(text), row.positive ? -p : p, 0.06) << f << "/" << g;
            if (row.positive) {
                EXPECT_EQ(LimitOf(text), 200.0) << f << "/" << g;
            }
        }
    }
}

// A case that does not converge (a negative tolerance is never met) gives every VERPRESS entry
// -1000 and fails it, also in the positive-pressure mode where -1000 would pass "not above".
TEST_P(En13384_2System, NotConvergedCaseFailsItsPressureChecks)
{
    dravix::CalcState& s = dravix::State();
    ASSERT_EQ(dravix::CalcEN13384_2(s, 0, nullptr, nullptr, 0.01f, -1.0f, 0.8f), 0);
    const SystemRow& row = GetParam();
    int verified = 0;
    for (int f = 1; f <= row.floors; ++f) {
        for (int g = 1; g <= row.perFloor; ++g) {
            const dravix::VerificationRecord& r = dravix::EntryOf(s, dravix::VERPRESS, 0, f, g);
            EXPECT_EQ(r.value, dravix::kNotConvergedPressureEN13384_2);
            if (r.mode == dravix::kNotVerified)
                continue;
            ++verified;
            EXPECT_EQ(r.verdict, 0) << f << "/" << g;
        }
    }
    EXPECT_EQ(verified, row.floors * row.perFloor);
}

// Where a case ends, every boiler's flow is the one its pressure curve gives against the pressure
// across it (EN 13384-2, the appliance's balance): with the curve -k + k x^2,
//   dp = p(air pipe) + p(flue pipe) - p_room,   m = m_N sqrt((dp + k) / k),
// m_N the boiler's flue-gas flow at its state, p_room the floor's room pressure (the pressure
// check's lower limit in the natural-draught mode). The flows move 0.2 of the way each pass, far
// slower than the pressures settle at the reduced load: a case must not end before they arrive.
TEST_P(En13384_2System, EveryFlowIsOnItsPressureCurveAtBothLoads)
{
    const SystemRow& row = GetParam();
    if (row.positive)
        GTEST_SKIP() << "the room pressure is the lower limit of the natural-draught check only";
    dravix::CalcState& s = dravix::State();
    for (const auto& [caseIndex, load] : {std::pair{0, 1.0}, std::pair{1, 0.3}}) {
        SCOPED_TRACE(caseIndex + 1);
        ASSERT_EQ(dravix::CalcEN13384_2(s, caseIndex, nullptr, nullptr, 0.01f, 0.001f, 0.8f), 0);
        for (int f = 1; f <= row.floors; ++f)
            for (int g = 1; g <= row.perFloor; ++g) {
                SCOPED_TRACE(std::to_string(f) + "/" + std::to_string(g));
                const double nominal = row.nominal[slotOf(f, g) - 1] * load;
                const double dp = dravix::InletPressure(s.CanaleAria[f][g]) +
                                  dravix::InletPressure(s.CanaleFumo[f][g]) -
                                  dravix::EntryOf(s, dravix::VERPRESS, caseIndex, f, g).lower;
                const double expected = nominal * std::sqrt((dp + row.stiffness) / row.stiffness);
                EXPECT_NEAR(dravix::EntryOf(s, dravix::VERPRESG, caseIndex, f, g).value, expected, 0.001 * expected);
                // The flow check's verdict, where the flow is not within the tolerance of the nominal one.
                if (std::fabs(expected - nominal) > 0.001 * expected) {
                    EXPECT_EQ(dravix::EntryOf(s, dravix::VERPRESG, caseIndex, f, g).verdict, expected > nominal ? 1 : 0)
                        << expected << " against " << nominal;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, En13384_2System, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemRow>& info) { return info.param.name; });

// The same two-floor system by both norms, the boiler of floor 1 alone at full load (EN 13384-1
// case 1, EN 13384-2 case 3). EN 13384-2 solves the flow from the boiler's (stiff) pressure curve
// and takes the flue-gas temperature from its temperature curve: flow, temperatures, density and
// velocity agree. The chimney's pressure agrees once the terms the two norms write differently
// are taken out: EN 13384-1 charges the junction's passage loss B and the bare terminal loss,
// EN 13384-2 the branch loss A, the terminal loss with the flow safety coefficient and the
// velocity changes from the base and between the segments.
TEST(En13384_2OneAppliance, MatchesEN13384_1)
{
    const SystemRun one = RunAlone("en13384_1/two_floors_one_boiler_each.xml");
    const SystemRun two = RunAlone("en13384_2/two_floors_one_boiler_each.xml");
    ASSERT_EQ(one.answer, 1);
    ASSERT_EQ(two.answer, 1);
    const std::wstring c1 = L"_C1";
    const std::wstring c2 = L"_C3";
    EXPECT_EQ(one.Result(L"STATOGEN_C1_V2"), L"OFF");
    EXPECT_EQ(two.Result(L"STATOGEN_C3_V2"), L"OFF");
    for (int id : {101, 102}) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(two.Calc(id, L"CALC_QMASS" + c2), one.Calc(id, L"CALC_QMASS" + c1), 0.003 * 0.0119);
        EXPECT_NEAR(two.Calc(id, L"CALC_TFIN" + c2), one.Calc(id, L"CALC_TFIN" + c1), 2.0);
        EXPECT_NEAR(two.Calc(id, L"CALC_TFOUT" + c2), one.Calc(id, L"CALC_TFOUT" + c1), 2.0);
        EXPECT_NEAR(two.Calc(id, L"CALC_RO" + c2), one.Calc(id, L"CALC_RO" + c1), 0.005);
        EXPECT_NEAR(two.Calc(id, L"CALC_VMED" + c2), one.Calc(id, L"CALC_VMED" + c1), 0.02);
    }

    const double S = 1.5; // negative pressure
    const double terminal = 1.5;
    const auto q = [](const SystemRun& run, int id, const std::wstring& c) {
        return run.Calc(id, L"CALC_RO" + c) * std::pow(run.Calc(id, L"CALC_VMED" + c), 2);
    };
    const auto change = [&](const SystemRun& run, int x, int y, const std::wstring& c) {
        const double wx = run.Calc(x, L"CALC_VMED" + c);
        const double wy = y > 0 ? run.Calc(y, L"CALC_VMED" + c) : 0.0;
        return (q(run, x, c) - (y > 0 ? q(run, y, c) : 0.0)) * (wy < wx ? S / 2 : 0.5);
    };
    const double segmentsOne =
        one.Calc(101, L"CALC_PS" + c1) + one.Calc(101, L"CALC_DPCOLL" + c1) + terminal * q(one, 102, c1) / 2;
    const double segmentsTwo = two.Calc(101, L"CALC_PS" + c2) + two.Calc(101, L"CALC_DPRACC" + c2) +
                               change(two, 101, 0, c2) + change(two, 102, 101, c2) + S * terminal * q(two, 102, c2) / 2;
    EXPECT_NEAR(segmentsTwo, segmentsOne, 0.3);
}

// A generator's flow moves 0.2 of the way to its solved flow each pass: after k passes from 0 it
// holds 1 - 0.8^k of a constant solved flow.
TEST(En13384_2Flow, BlendReachesTheSolvedFlowGeometrically)
{
    float m = 0.0f;
    for (int k = 1; k <= 30; ++k) {
        m = dravix::BlendedApplianceFlow(0.012f, m);
        EXPECT_NEAR(m, 0.012 * (1.0 - std::pow(0.8, k)), 1e-7) << k;
    }
}

// The air pipe carries the flue gas less the fuel: heat input (kW) / 1000 / lower heating value
// (MJ/kg) is the fuel's mass flow.
struct AirRow {
    const char* name;
    float flow, heatInput, pci, expected;
};
const AirRow kAirRows[] = {
    {"NaturalGasBoilerAtFullLoad", 0.0119f, 26.087f, 50.03f, 0.0119f - 26.087f / 1000.0f / 50.03f},
    {"NoHeatingValueCountsAllAsAir", 0.0119f, 26.087f, 0.0f, 0.0119f},
    {"OffBoilerHasNoFuel", 0.0001f, 0.0f, 50.03f, 0.0001f},
    {"NeverBelowZero", 0.0001f, 26.087f, 50.03f, 0.0f},
};
class En13384_2AirFlow : public ::testing::TestWithParam<AirRow>
{
};
TEST_P(En13384_2AirFlow, IsFlueGasLessFuel)
{
    const AirRow& r = GetParam();
    EXPECT_NEAR(dravix::CombustionAirOfFlow(r.flow, r.heatInput, r.pci), r.expected, 1e-8);
}
INSTANTIATE_TEST_SUITE_P(Rows, En13384_2AirFlow, ::testing::ValuesIn(kAirRows),
                         [](const ::testing::TestParamInfo<AirRow>& info) { return info.param.name; });

struct WeightRow {
    const char* name;
    float area, ventilation, expected;
};
const WeightRow kWeightRows[] = {
    {"NoOpeningsAtAll", 0.0f, 0.0f, 0.5f},
    {"VentilationOnlyDampsHard", 0.0f, 0.5f, 0.95f},
    {"SmallBaseOpening", 0.005f, 0.0f, 0.725f},
    {"LargeBaseOpening", 0.02f, 0.0f, 0.95f},
    {"NegativeAreaTakesTheFallback", -1.0f, 0.0f, 0.8f},
};
class En13384_2Weight : public ::testing::TestWithParam<WeightRow>
{
};
TEST_P(En13384_2Weight, FollowsTheBaseAndVentilationAreas)
{
    const WeightRow& r = GetParam();
    EXPECT_NEAR(dravix::BaseRelaxationWeightEN13384_2(r.area, r.ventilation, 0.8f), r.expected, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Rows, En13384_2Weight, ::testing::ValuesIn(kWeightRows),
                         [](const ::testing::TestParamInfo<WeightRow>& info) { return info.param.name; });

} // namespace

namespace
{

using namespace solvertest;

// Open boilers (type B) draw their air from the room: after each case the room pressure of a
// floor becomes S 0.5 (flow + combustion air)^2 Z / A^2 / rho_air with the case's flows, and the
// next case checks against it, scaled by the square of the floor's share of its full-load flow.
// With two boilers in the room (two_floors_two_boilers_balanced.xml) the opening passes the flow
// and air of both, and the share is that of their summed flow in their summed full-load flow:
//   P_room = S 0.5 (sum of (flow_g + air_g))^2 Z / A^2 / rho_air,
//   limit of the next case = P_room (sum of its flows / sum of the full-load flows)^2;
// one boiler's flow and air alone would give about a quarter of it. These boilers' soft pressure
// curves keep them off their nominal flow even at full load: the first case's share is not 1.
struct RoomRow {
    const char* name;
    const char* file;
    int boilers; // a floor
};
const RoomRow kRoomRows[] = {
    {"OneBoilerAFloor", "two_floors_one_boiler_each.xml", 1},
    {"TwoBoilersAFloor", "two_floors_two_boilers_balanced.xml", 2},
};
void PrintTo(const RoomRow& row, std::ostream* os)
{
    *os << row.name;
}
class En13384_2RoomPressure : public ::testing::TestWithParam<RoomRow>
{
};

TEST_P(En13384_2RoomPressure, NextCaseStartsFromTheFlowsOfThisOne)
{
    const RoomRow& row = GetParam();
    SystemRunner runner;
    const SystemRun run = runner.Run(std::string("en13384_2/") + row.file);
    ASSERT_EQ(run.answer, 1);
    const dravix::CalcState& s = dravix::State();
    const double rho = dravix::LastSite().airDensity;
    const double S = 1.5, Z = 2.0, A = 0.015;
    for (int f = 1; f <= 2; ++f) {
        double full = 0.0, total = 0.0, reduced = 0.0, nominal = 0.0;
        for (int g = 1; g <= row.boilers; ++g) {
            full += dravix::EntryOf(s, dravix::VERPRESG, 0, f, g).value;
            total += dravix::EntryOf(s, dravix::VERPRESG, 0, f, g).value +
                     s.generators[f][g].combustionAirFlow[dravix::kLevelMax];
            reduced += dravix::EntryOf(s, dravix::VERPRESG, 1, f, g).value;
            nominal += s.generators[f][g].flueGasMassFlow[dravix::kLevelMax];
        }
        const double room = S * 0.5 * total * total * Z / (A * A) / rho;
        const double share = reduced / nominal;
        const double fullShare = full / nominal;
        for (int g = 1; g <= row.boilers; ++g) {
            SCOPED_TRACE(g);
            EXPECT_NEAR(dravix::EntryOf(s, dravix::VERPRESS, 1, f, g).lower, room * share * share,
                        0.02 * room * share * share)
                << f;
            // The first case still checks against the input's 4 Pa, times the square of its own
            // share (1 for boilers that hold their nominal flow).
            EXPECT_NEAR(dravix::EntryOf(s, dravix::VERPRESS, 0, f, g).lower, 4.0 * fullShare * fullShare, 0.1) << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, En13384_2RoomPressure, ::testing::ValuesIn(kRoomRows),
                         [](const ::testing::TestParamInfo<RoomRow>& info) { return std::string(info.param.name); });

} // namespace

namespace
{

// The pressure balance of two_floors_one_boiler_each.xml written apart from the library, case 1
// (both boilers at full load), with the standard's formulas for every term. The flows the boilers
// reach, the mean gas densities, the viscosities and the junction losses A and B (table look-ups)
// are taken from the calculated elements; velocities, friction (Colebrook-White, roughness 1 mm),
// draught and the velocity changes are computed here. With D(x, y; S) = (rho_x w_x^2 - rho_y
// w_y^2) (S / 2 when w_y < w_x, else 1 / 2), T = zeta_T rho_s w_s^2 / 2 and, for each chimney
// segment s of floor f (b the segment below, c the floor's collector, here the pipe's own record
// with no length of its own):
//   top:    h_f = P_H,s - (R_s + A_s);         p_s = h_f - D(s, b; S) - S T
//                                                J_s = h_f + A_s - B_s - D(s, c; S) - S T
//   below:  h_f = p_(f+1) + P_H,s - (R_s + A_s); p_s = h_f - D(s, b; S);  J_s = h_f + A_s - B_s - D(s, c; S)
//   collector: p_c = J_s + P_H,c - R_c - D(c, nothing; S); J_c = J_s + P_H,c - R_c + A_c - B_c - D(c, pipe; S)
//   pipe:   p_pipe = J_c + P_H,pipe - R_pipe
// with P_H = (rho_L - rho) g H, R = S (psi L / D + sum zeta) rho w^2 / 2, S = 1.5, zeta_T = 1.5,
// rho_L = p_L / (288 T_L), p_L = 97000 exp(-g z / (288 T_L)), T_L = 288.15 K, z = 100 m.
// VERPRESS of floor f is p_s (one boiler a floor).
struct Balance2Element {
    double density, velocity, dynamic, friction, draught;
};

constexpr double kG2 = 9.816;
constexpr double kS2 = 1.5;

// Colebrook-White for the fixtures' roughness of 1 mm.
double colebrook2(double Re, double D)
{
    return fluehand::colebrookWhite(Re, 0.001, D);
}

Balance2Element balanceOf(const dravix::DuctRecord& d, double D, double L, double H, double zeta,
                          double outside = 288.15)
{
    Balance2Element e{};
    e.density = d.density;
    const double A = 3.1415927 * D * D / 4.0;
    e.velocity = d.m / (e.density * A);
    e.dynamic = e.density * e.velocity * e.velocity;
    const double Re = e.density * e.velocity * D / d.dynamicViscosity;
    e.friction = L > 0.0 ? kS2 * (colebrook2(Re, D) * L / D + zeta) * e.dynamic / 2.0 : kS2 * zeta * e.dynamic / 2.0;
    const double pL = 97000.0 * std::exp(-kG2 * 100.0 / (288.0 * 288.15));
    e.draught = (pL / (288.0 * outside) - e.density) * kG2 * H;
    return e;
}

double velocityChange(const Balance2Element& x, const Balance2Element& y, double S)
{
    return (x.dynamic - y.dynamic) * (y.velocity < x.velocity ? S / 2.0 : 0.5);
}

TEST(En13384_2Balance, TwoFloorsMatchTheHandCalculation)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_2/two_floors_one_boiler_each.xml");
    ASSERT_EQ(run.answer, 1);
    // Case 1 once more, so that the records hold its elements.
    dravix::CalcState& s = dravix::State();
    ASSERT_EQ(dravix::CalcEN13384_2(s, 0, nullptr, nullptr, 0.01f, 0.01f, 0.8f), 0);

    const Balance2Element nothing{};
    double above = 0.0;
    for (int f = 2; f >= 1; --f) {
        SCOPED_TRACE(f);
        const dravix::DuctRecord& segment = s.CondottoFumi[f];
        const Balance2Element seg = balanceOf(segment, 0.13, 3, 3, 0);
        const Balance2Element below = f > 1 ? balanceOf(s.CondottoFumi[f - 1], 0.13, 3, 3, 0) : nothing;
        const dravix::DuctRecord& collector = s.CollettoreFumo[f][1];
        const Balance2Element col = balanceOf(collector, 0.08, 0, 0, 0);
        const Balance2Element pipe = balanceOf(s.CanaleFumo[f][1], 0.08, 1.5, 0.5, 0.6);
        const double A = segment.junctionPressureChange;
        const double B = segment.collectorPressureChange;
        const double T = f == 2 ? kS2 * 1.5 * seg.dynamic / 2.0 : 0.0;
        const double head = (f == 2 ? 0.0 : above) + seg.draught - seg.friction - A;
        const double p = head - velocityChange(seg, below, kS2) - T;
        const double J = head + A - B - velocityChange(seg, col, kS2) - T;
        const double Jc = J + col.draught - col.friction + collector.junctionPressureChange -
                          collector.collectorPressureChange - velocityChange(col, pipe, kS2);
        const double pPipe = Jc + pipe.draught - pipe.friction;
        above = p;
        auto tolerance = [](double x) { return std::max(0.1, 0.006 * std::fabs(x)); };
        EXPECT_NEAR(dravix::InletPressure(segment), p, tolerance(p));
        EXPECT_NEAR(s.CanaleFumo[f][1].staticPressure, pPipe, tolerance(pPipe));
        const std::wstring text = run.Result(L"VERPRESS" + CaseSuffix(1, f));
        EXPECT_NEAR(ValueOf(text), p, std::max(0.15, 0.006 * std::fabs(p)));
        // The pipe's check: its overpressure at the inlet, -p_pipe, not above its pressure class.
        const dravix::VerificationRecord& pipeCheck = dravix::EntryOf(s, dravix::VERPRCDF, 0, f, 1);
        EXPECT_NEAR(pipeCheck.value, -pPipe, tolerance(pPipe));
        EXPECT_EQ(pipeCheck.upper, 200.0f);
    }
}

} // namespace

namespace
{

// Two floors of two room-sealed boilers on a balanced chimney, case 1 (all at full load). Every
// boiler's own air pipe is calculated, not only each floor's last one, and the air side balances
// as the standard writes it, the air flowing down its duct and out through each pipe:
//   air duct, top:   h_a = -(P_H,a + R_a);  p_a = h_a - D(a', a; S) - zeta_T rho_s w_s^2 / 2
//                                            J_a = h_a - zeta_T rho_s w_s^2 / 2 + A_a - B_a
//   air duct, below: h_a = p_(a, f+1) - (P_H,a + R_a); p_a = h_a - D(a', a; S); J_a = h_a + A_a - B_a
//   air pipe g:      p_q = J_a - P_H,q - R_q - D(q, a; S)
// (a' the air duct segment below, s the flue segment; terms as in the flue-side balance above).
// Each air pipe carries its boiler's combustion air and each air duct segment the air of its floor
// and the floors below.
TEST(En13384_2RoomSealed, EveryAirPipeIsCalculatedAndBalances)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_2/two_floors_room_sealed_balanced.xml");
    ASSERT_EQ(run.answer, 1);
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tWARNING"), 0);
    dravix::CalcState& s = dravix::State();
    // Case 1 at the outside temperature, and the case at the design temperature (-10 degC), where
    // the cold air warms up in its duct inside the building and its draught works against the
    // chimney's.
    const int special = dravix::SpecialCaseIndex(s, s.method);
    for (const auto& [caseIndex, outside] : {std::pair{0, 288.15}, std::pair{special, 263.15}}) {
        SCOPED_TRACE(caseIndex);
        ASSERT_EQ(dravix::CalcEN13384_2(s, caseIndex, nullptr, nullptr, 0.01f, 0.01f, 0.8f), 0);
        for (int f = 1; f <= 2; ++f)
            for (int g = 1; g <= 2; ++g) {
                const dravix::DuctRecord& q = s.CanaleAria[f][g];
                EXPECT_EQ(q.elementKind, dravix::kElementKindAir);
                if (dravix::LevelOf(s, caseIndex, f, g) == 0)
                    continue;
                // The boiler's combustion air: its flue gas less the fuel (heat input / lower
                // heating value).
                const dravix::GeneratorRecord& gen = s.generators[f][g];
                const int lv = dravix::LevelOf(s, caseIndex, f, g);
                const double air = s.CanaleFumo[f][g].m - gen.heatInput[lv] / 1000.0 / s.fuel.lowerHeatingValue;
                EXPECT_NEAR(q.m, air, 0.01 * air) << f << "/" << g;
                EXPECT_GT(q.frictionPressureLoss, 0.0f) << f << "/" << g;
            }

        double above = 0.0;
        double draughts = 0.0;
        for (int f = 2; f >= 1; --f) {
            SCOPED_TRACE(f);
            const dravix::DuctRecord& duct = s.CondottoAria[f];
            double flow = 0.0;
            for (int j = 1; j <= f; ++j)
                for (int g = 1; g <= 2; ++g)
                    flow += s.CanaleAria[j][g].m;
            // The duct takes the pipes' flows of the pass before: within the blend of the last pass.
            EXPECT_NEAR(duct.m, flow, 0.002 * flow);

            const Balance2Element a = balanceOf(duct, 0.2, 3, 3, 0, outside);
            const Balance2Element aBelow = balanceOf(s.CondottoAria[f - 1], 0.2, 3, 3, 0, outside);
            const Balance2Element flue = balanceOf(s.CondottoFumi[f], 0.13, 3, 3, 0, outside);
            draughts += a.draught;
            const double Ta = f == 2 ? 1.5 * flue.dynamic / 2.0 : 0.0;
            const double head = above - a.draught - a.friction;
            const double p = head - velocityChange(f > 1 ? aBelow : Balance2Element{}, a, kS2) - Ta;
            const double J = head - Ta + duct.junctionPressureChange - duct.collectorPressureChange;
            above = p;
            auto tolerance = [](double x) { return std::max(0.02, 0.01 * std::fabs(x)); };
            EXPECT_NEAR(dravix::InletPressure(duct), p, tolerance(p));
            for (int g = 1; g <= 2; ++g) {
                if (dravix::LevelOf(s, caseIndex, f, g) == 0)
                    continue; // an idle boiler draws no air
                const dravix::DuctRecord& pipe = s.CanaleAria[f][g];
                const Balance2Element q = balanceOf(pipe, 0.08, 1.0, 0.0, 1.0, outside);
                const double pq = J - q.draught - q.friction - velocityChange(q, a, kS2);
                EXPECT_NEAR(dravix::InletPressure(pipe), pq, tolerance(pq)) << g;
            }
        }
        // At the design temperature the air's draught is large enough for its sign to show.
        if (caseIndex == special) {
            EXPECT_GT(draughts, 0.1);
        }
    }
}

} // namespace

namespace
{

using namespace solvertest;

// One room-sealed boiler on each of two floors of a balanced chimney, case 1 (both at full load).
// With one appliance on a floor the draught it gets is that of the chimney segment at its inlet
// together with the air duct segment's (the air duct's pressure is relative to the outside air,
// negative where its losses pull it below it): VERPRESS of floor f is p_s + p_a. Both are written
// here apart from the library with the standard's balances (EN 13384-2, terms as in the two-floor
// flue balance and the room-sealed air balance above; the collector of a floor with one boiler is
// the pipe's own record, with no length):
//   flue, top:    h = P_H,s - (R_s + A_s);          p_s = h - D(s, b; S) - S zeta_T rho_s w_s^2 / 2
//   flue, below:  h = p_s(f+1) + P_H,s - (R_s + A_s); p_s = h - D(s, b; S)
//   air, top:     h_a = -(P_H,a + R_a);              p_a = h_a - D(a', a; S) - zeta_T rho_s w_s^2 / 2
//   air, below:   h_a = p_a(f+1) - (P_H,a + R_a);    p_a = h_a - D(a', a; S)
// The same on three floors (three_floors_room_sealed_one_each.xml): the middle floor's segments
// take the pressure of the floor above and give their velocity change to the floor below, and its
// air duct carries the air of two floors.
struct OneEachRow {
    const char* name;
    const char* file;
    int floors;
};
const OneEachRow kOneEachRows[] = {
    {"TwoFloors", "two_floors_room_sealed_one_each.xml", 2},
    {"ThreeFloors", "three_floors_room_sealed_one_each.xml", 3},
};
void PrintTo(const OneEachRow& row, std::ostream* os)
{
    *os << row.name;
}
class En13384_2RoomSealedOneEach : public ::testing::TestWithParam<OneEachRow>
{
};

TEST_P(En13384_2RoomSealedOneEach, OneApplianceAFloorIsCheckedOnItsFlueAndAirSegments)
{
    const OneEachRow& row = GetParam();
    const int top = row.floors;
    SystemRunner runner;
    const SystemRun run = runner.Run(std::string("en13384_2/") + row.file);
    ASSERT_EQ(run.answer, 1);
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tWARNING"), 0);
    dravix::CalcState& s = dravix::State();
    ASSERT_EQ(dravix::CalcEN13384_2(s, 0, nullptr, nullptr, 0.01f, 0.01f, 0.8f), 0);

    const Balance2Element nothing{};
    double flueAbove = 0.0;
    double airAbove = 0.0;
    for (int f = top; f >= 1; --f) {
        SCOPED_TRACE(f);
        const dravix::DuctRecord& segment = s.CondottoFumi[f];
        const Balance2Element seg = balanceOf(segment, 0.13, 3, 3, 0);
        const Balance2Element below = f > 1 ? balanceOf(s.CondottoFumi[f - 1], 0.13, 3, 3, 0) : nothing;
        const double A = segment.junctionPressureChange;
        const double T = f == top ? 1.5 * seg.dynamic / 2.0 : 0.0;
        const double ps =
            (f == top ? 0.0 : flueAbove) + seg.draught - seg.friction - A - velocityChange(seg, below, kS2) - kS2 * T;
        flueAbove = ps;

        const dravix::DuctRecord& duct = s.CondottoAria[f];
        // The duct segment carries the air of its floor's boiler and of the floors below.
        double flow = 0.0;
        for (int j = 1; j <= f; ++j)
            flow += s.CanaleAria[j][1].m;
        EXPECT_NEAR(duct.m, flow, 0.002 * flow);
        const Balance2Element a = balanceOf(duct, 0.2, 3, 3, 0);
        const Balance2Element aBelow = f > 1 ? balanceOf(s.CondottoAria[f - 1], 0.2, 3, 3, 0) : nothing;
        const double pa = airAbove - a.draught - a.friction - velocityChange(aBelow, a, kS2) - T;
        airAbove = pa;

        auto tolerance = [](double x) { return std::max(0.05, 0.01 * std::fabs(x)); };
        EXPECT_NEAR(dravix::InletPressure(segment), ps, tolerance(ps));
        EXPECT_NEAR(dravix::InletPressure(duct), pa, tolerance(pa));
        // The air side takes a share of the draught large enough to show in the check.
        EXPECT_LT(pa, -0.5);
        const std::wstring text = run.Result(L"VERPRESS" + CaseSuffix(1, f));
        EXPECT_NEAR(ValueOf(text), ps + pa, std::max(0.15, 0.01 * std::fabs(ps + pa))) << WideToUtf8(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, En13384_2RoomSealedOneEach, ::testing::ValuesIn(kOneEachRows),
                         [](const ::testing::TestParamInfo<OneEachRow>& info) { return std::string(info.param.name); });

} // namespace

namespace
{

using namespace solvertest;

// The lowest velocity check of EN 13384-2 near its limit: one 12 kW boiler (0.00595 kg/s of flue
// gas at full load, 30 % of it at the lowest output; natural gas at 9 % CO2, 150 degC, a stiff
// pressure curve that holds the nominal flow) on one floor of an unexposed chimney 3 m high, wide
// for so small a flow. The gas leaves the top at
//   w = m / (rho_out A),  rho_out = p_L M / (8314 T_out),  A = pi D^2 / 4
// with T_out the gas cooled along the segment (fluehand::cooling, from the calculated k, c_p,
// alpha_i and inlet temperature), and the check asks 0.5 m/s <= w <= 20 m/s (the velocity limits
// shipped for "EN_13384-2d", constant over the section). At full load a chimney 0.125 m inside is
// just fast enough (about 0.53 m/s) and one 0.135 m inside just too slow (about 0.46 m/s); at the
// lowest output both are far too slow.
struct SlowGasRow {
    const char* name;
    const char* file;
    double diameter; // m
};

void PrintTo(const SlowGasRow& row, std::ostream* os)
{
    *os << row.name;
}

class En13384_2LowestVelocity : public ::testing::TestWithParam<SlowGasRow>
{
};

TEST_P(En13384_2LowestVelocity, OutletVelocityAgainstTheLowestAcceptedByHand)
{
    const SlowGasRow& row = GetParam();
    const SystemRun run = RunAlone(std::string("en13384_2/") + row.file);
    ASSERT_EQ(run.answer, 1);
    const fluehand::Calculated calc = [&run](int id, const std::wstring& name) { return run.Calc(id, name); };
    fluehand::Design site;
    site.altitude = 100, site.airTemperature = 288.15;
    const double M = fluehand::methaneFlueGasMolarMass(0.09);
    for (const auto& [suffix, flow] : {std::pair{std::wstring(L"_C1"), 0.00595}, std::pair{std::wstring(L"_C2"), 0.001785}}) {
        SCOPED_TRACE(WideToUtf8(suffix));
        // The flow the stiff curve gives is the nominal one within a thousandth.
        EXPECT_NEAR(run.Calc(101, L"CALC_QMASS" + suffix), flow, 0.002 * flow);
        const fluehand::Cooling cooled = fluehand::cooling(calc, 101, suffix, row.diameter, 3.0, 288.15);
        const double density = fluehand::outsidePressure(site) * M / (8314.0 * cooled.outlet);
        const double w = flow / (density * fluehand::kPi * row.diameter * row.diameter / 4.0);
        const fluehand::Range shown = fluehand::range(run.Result(L"VERVELOC" + suffix + L"_V1"));
        EXPECT_NEAR(shown.lower, 0.5, 1e-9);
        EXPECT_NEAR(shown.upper, 20.0, 1e-9);
        EXPECT_NEAR(run.Calc(101, L"CALC_VOUT" + suffix), w, 0.01 * w);
        EXPECT_NEAR(shown.value, w, 0.01 * w + 0.051); // to the decimal the text carries
        // Each case's velocity is far enough from the limit for its verdict to be sure by hand.
        ASSERT_GT(std::fabs(w - 0.5), 0.02) << w;
        EXPECT_EQ(run.Result(L"VERVELOC" + suffix + L"_V1_VALID"), w >= 0.5 && w <= 20.0 ? L"1" : L"0") << w;
    }
}

const SlowGasRow kSlowGasRows[] = {
    {"JustFastEnoughAtFullLoad", "low_load_wide_chimney_just_fast_enough.xml", 0.125},
    {"TooSlowAtFullLoad", "low_load_wide_chimney_too_slow.xml", 0.135},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, En13384_2LowestVelocity, ::testing::ValuesIn(kSlowGasRows),
                         [](const ::testing::TestParamInfo<SlowGasRow>& info) { return std::string(info.param.name); });

} // namespace

namespace
{

using namespace solvertest;

// The temperature check of EN 13384-2 on the two-floor system of one boiler a floor
// (two_floors_one_boiler_each.xml; the boilers hold their nominal flow, so each chimney segment
// carries the boilers' flue gas undiluted). In dry operation (VERIFICA_TEMP answered yes) the inner
// wall at the segment's outlet must stay above the water dew point of the flue gas; where wet
// operation is allowed, above 0 degC. A segment that carries no flue gas (no boiler at or below its
// floor runs) holds air and is checked against 0 degC either way. The dew point by hand: methane
// burnt to 9 % dry CO2 gives, per mole, 1 CO2, 2 H2O, e a0 0.21 O2 and (1 + e) a0 0.79 N2 with
// a0 = 2 / 0.21 and 1 / c = 1 + a0 e + 0.79 a0: x = 2 / N = 0.1525 of water vapour, and the fit of
// the dew point over the vapour's fraction, 171.9 x + 30.47 - 141.85 x^2 degC for 0.1 < x <= 0.5
// (its kelvin 0.15 below degC + 273.15), 53.24 degC. At the lowest output (case 2) the walls
// (about 35 degC) lie between 0 degC and the dew point: the dry check fails them, the wet one
// passes them.
double handDewPointCelsius()
{
    const double c = 0.09;
    const double a0 = 2.0 / 0.21;
    const double e = (1.0 / c - 1.0 - 0.79 * a0) / a0;
    const double N = 1.0 + e * a0 * 0.21 + 2.0 + (1.0 + e) * a0 * 0.79;
    const double x = 2.0 / N;
    return 171.9 * x + 30.47 - 141.85 * x * x + 273.0 - 273.15;
}

struct DryRow {
    const char* name;
    const wchar_t* yesText; // the allocation's yes text: VERIFICA_TEMP "SI" equals it or not
    bool dry;
};
const DryRow kDryRows[] = {
    {"DryOperationAgainstTheDewPoint", L"SI", true},
    {"WetOperationAgainstZero", L"NO", false},
};
void PrintTo(const DryRow& row, std::ostream* os)
{
    *os << row.name;
}
class En13384_2WallTemperature : public ::testing::TestWithParam<DryRow>
{
};

TEST_P(En13384_2WallTemperature, LowerLimitIsTheDewPointInDryOperation)
{
    const DryRow& row = GetParam();
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_2/two_floors_one_boiler_each.xml", row.yesText);
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(run, 6));
    const double dew = handDewPointCelsius();
    int betweenZeroAndDew = 0;
    for (int c = 1; c <= 6; ++c) {
        bool gas = false;
        for (int f = 1; f <= 2; ++f) {
            SCOPED_TRACE(WideToUtf8(CaseSuffix(c, f)));
            gas = gas || run.Result(L"STATOGEN" + CaseSuffix(c, f)) != L"OFF";
            const std::vector<double> shown = NumbersOf(run.Result(L"VERTEMP" + CaseSuffix(c, f)));
            ASSERT_EQ(shown.size(), 3u);
            const double lower = row.dry && gas ? dew : 0.0;
            EXPECT_NEAR(shown[0], lower, 0.06);
            const double wall = shown[1];
            EXPECT_EQ(run.Result(L"VERTEMP" + CaseSuffix(c, f) + L"_VALID"), wall >= lower ? L"1" : L"0") << wall;
            if (gas && wall > 0.5 && wall < dew - 0.5)
                ++betweenZeroAndDew;
        }
    }
    // Both lowest-output walls at least lie between the two limits.
    EXPECT_GE(betweenZeroAndDew, 2);
    EXPECT_EQ(run.Result(L"VERTEMP_C2_V1_VALID"), row.dry ? L"0" : L"1");
}

INSTANTIATE_TEST_SUITE_P(Modes, En13384_2WallTemperature, ::testing::ValuesIn(kDryRows),
                         [](const ::testing::TestParamInfo<DryRow>& info) { return std::string(info.param.name); });

// The velocity check of the same system: a segment that carries flue gas must keep the gas above
// the chimney's lowest velocity (0.5 m/s for this chimney), and at the lowest output floor 1's
// segment (0.3 m/s) does not; a segment that carries only air (no boiler at or below its floor
// runs: floor 1 in cases 4 and 6) has no lowest velocity, so its still air passes.
TEST(En13384_2VelocityCheck, ASegmentOfAirHasNoLowestVelocity)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_2/two_floors_one_boiler_each.xml", L"SI");
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(run, 6));
    for (int c = 1; c <= 6; ++c) {
        bool gas = false;
        for (int f = 1; f <= 2; ++f) {
            SCOPED_TRACE(WideToUtf8(CaseSuffix(c, f)));
            gas = gas || run.Result(L"STATOGEN" + CaseSuffix(c, f)) != L"OFF";
            const std::vector<double> shown = NumbersOf(run.Result(L"VERVELOC" + CaseSuffix(c, f)));
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[0], gas ? 0.5 : 0.0);
            EXPECT_EQ(run.Result(L"VERVELOC" + CaseSuffix(c, f) + L"_VALID"), shown[1] >= shown[0] ? L"1" : L"0");
        }
    }
    EXPECT_EQ(run.Result(L"VERVELOC_C4_V1_VALID"), L"1");
    EXPECT_EQ(run.Result(L"VERVELOC_C2_V1_VALID"), L"0");
}

// The same check on collectors, for another fuel and the other branch of the dew point's fit
// (two_floors_two_propane_boilers_each.xml: two boilers a floor, propane at 7 % dry CO2). Per mole
// of propane burnt: 3 CO2 and 4 H2O; the dry gas is 3 / 0.07 = 42.857 moles, so the vapour's
// fraction is x = 4 / (42.857 + 4) = 0.08537, at most 0.1: the fit 894 x - 0.595 - 4385.98 x^2 gives
// 43.76 degC (its kelvin 0.15 below degC + 273.15: 43.61 degC). Several boilers a floor are each
// checked on their collector: its inner wall against the chimney's dew point where the collector
// carries flue gas, against 0 degC where it carries air. Collector 1 joins the chimney, so it
// carries the gas of boiler 2 too: in case 4 (boiler 2 alone, at full load) boiler 1's check is
// against the dew point though boiler 1 is off, and in case 3 (boiler 1 alone) boiler 2's is
// against 0 degC. These walls stay warm (above 50 degC): every check passes either way.
double handPropaneDewPointCelsius()
{
    const double x = 4.0 / (3.0 / 0.07 + 4.0);
    return 894.0 * x - 0.595 - 4385.98 * x * x + 273.0 - 273.15;
}

class En13384_2WallTemperatureOnCollectors : public ::testing::TestWithParam<DryRow>
{
};

TEST_P(En13384_2WallTemperatureOnCollectors, LowerLimitIsTheDewPointOfTheGasInTheCollector)
{
    const DryRow& row = GetParam();
    const double dew = handPropaneDewPointCelsius();
    ASSERT_NEAR(dew, 43.61, 0.005);
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_2/two_floors_two_propane_boilers_each.xml", row.yesText);
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(run, 10));
    struct Entry {
        int c, k; // case and generator entry (floor 1: entries 1 and 2)
        bool gas; // the collector carries flue gas
    };
    const Entry entries[] = {{1, 1, true}, {1, 2, true}, {1, 3, true}, {1, 4, true}, {2, 1, true}, {2, 2, true},
                             {2, 3, true}, {2, 4, true}, {3, 1, true}, {3, 2, false}, {4, 1, true}, {4, 2, true}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(WideToUtf8(CaseSuffix(e.c, e.k)));
        const std::vector<double> shown = NumbersOf(run.Result(L"VERTEMP" + CaseSuffix(e.c, e.k)));
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_NEAR(shown[0], row.dry && e.gas ? dew : 0.0, 0.06);
        EXPECT_GT(shown[1], e.gas ? 50.0 : 0.0);
        EXPECT_EQ(run.Result(L"VERTEMP" + CaseSuffix(e.c, e.k) + L"_VALID"), L"1");
    }
    EXPECT_EQ(run.Result(L"STATOGEN" + CaseSuffix(4, 1)), L"OFF");
}

INSTANTIATE_TEST_SUITE_P(Modes, En13384_2WallTemperatureOnCollectors, ::testing::ValuesIn(kDryRows),
                         [](const ::testing::TestParamInfo<DryRow>& info) { return std::string(info.param.name); });

} // namespace
