// UNI 10641 systems calculated end to end (export, layout, input allocation, ExecuteSolver): two
// and three floors, equal and unequal boilers, junctions by both UNI tables.

#include "FlueHandBalance.h"
#include "solver/NormRunSupport.h"
#include "solver/norms/NormWork.h"
#include "solver/norms/Uni10641.h"
#include "solver/norms/Verifications.h"
#include "solver/physics/DuctFlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace uni10641_system_test {

namespace
{

using namespace solvertest;

constexpr double kPi = 3.1415927;
constexpr double kPipeArea = kPi * 0.08 * 0.08 / 4.0;
constexpr double kChimneyArea = kPi * 0.13 * 0.13 / 4.0;

// Fixtures of tests/fixtures/solver/uni10641/make_uni10641.py.
struct SystemRow {
    const char* name;
    const char* file;
    int floors;
    int junctionClass; // of every chimney segment: 3 for 90 degrees, 2 for 45
};

const SystemRow kSystems[] = {
    {"TwoFloorsBalanced", "two_floors_balanced.xml", 2, 3},
    {"ThreeFloorsUnbalanced", "three_floors_unbalanced.xml", 3, 3},
    {"TwoFloorsJunctionClassTwo", "two_floors_junction_class_two.xml", 2, 2},
};

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

class Uni10641System : public SystemRunTest<SystemRow>
{
  protected:
    Uni10641System() : SystemRunTest("uni10641/") {}
};

// The four cases run and converge; the chimney's pressure is checked against 0 in every case.
TEST_P(Uni10641System, CalculatesEveryLoadCaseAgainstZero)
{
    const SystemRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(ExpectCasesRan(m_run, 4));
    int checked = 0;
    for (int c = 1; c <= 4; ++c) {
        for (int k = 1; k <= row.floors; ++k) {
            const std::wstring text = m_run.Result(L"VERPRESS" + CaseSuffix(c, k));
            if (text.empty())
                continue;
            ++checked;
            SCOPED_TRACE(WideToUtf8(CaseSuffix(c, k)));
            EXPECT_NE(ValueOf(text), -100.0);
            EXPECT_EQ(LimitOf(text), 0.0);
            // The value is the chimney segment's pressure (no air duct here), to the display's rounding.
            const double p = m_run.Calc(100 + k, L"CALC_PS_C" + std::to_wstring(c));
            EXPECT_NEAR(ValueOf(text), p, 0.06);
            EXPECT_EQ(m_run.Result(L"VERPRESS" + CaseSuffix(c, k) + L"_VALID"), p >= 0.0 ? L"1" : L"0");
        }
    }
    EXPECT_GE(checked, 3 * row.floors);
}

// VERPRESG sets the appliance's available pressure (0 for these boilers) against what its pipes
// need: the overpressure at the flue pipe's inlet.
TEST_P(Uni10641System, ApplianceCheckComparesAvailableAndNeededPressure)
{
    const SystemRow& row = GetParam();
    for (int f = 1; f <= row.floors; ++f) {
        const std::wstring text = m_run.Result(L"VERPRESG" + CaseSuffix(1, f));
        ASSERT_FALSE(text.empty()) << f;
        EXPECT_NEAR(ValueOf(text), 0.0, 1e-9) << f;
        EXPECT_NEAR(LimitOf(text), -m_run.Calc(1000 * f + 11, L"CALC_PS_C1"), 0.06) << f;
    }
}

// The junction of floor 2: class 3 takes the branch table by mass flows, class 2 the second table
// by velocities, each with the flue pipe's section as the branch area.
TEST_P(Uni10641System, JunctionOfTheUpperFloorUsesItsTable)
{
    const SystemRow& row = GetParam();
    const std::wstring c = L"_C1";
    float zetaA = 0.0f;
    float zetaB = 0.0f;
    dravix::MessageList list;
    if (row.junctionClass == 3) {
        dravix::JunctionLossTable(list, zetaA, zetaB, m_run.Calc(2011, L"CALC_QMASS" + c),
                                  m_run.Calc(101, L"CALC_QMASS" + c), m_run.Calc(102, L"CALC_QMASS" + c), kPipeArea,
                                  kChimneyArea, 0);
    } else {
        dravix::JunctionLossTableB(zetaA, zetaB, m_run.Calc(2011, L"CALC_VMED" + c), m_run.Calc(101, L"CALC_VMED" + c),
                                   m_run.Calc(102, L"CALC_VMED" + c), kPipeArea, kChimneyArea, 0, list);
    }
    EXPECT_NE(zetaA, 0.0f);
    EXPECT_NEAR(m_run.Calc(102, L"CALC_CSIRAC" + c), zetaA, 0.02);
    EXPECT_NEAR(m_run.Calc(102, L"CALC_CSICOLL" + c), zetaB, 0.02);
}

// A case that does not converge (a negative tolerance is never met) gives every VERPRESS entry
// -100 and fails it.
TEST_P(Uni10641System, NotConvergedCaseFailsItsPressureChecks)
{
    dravix::CalcState& s = dravix::State();
    ASSERT_EQ(dravix::CalcUNI10641(s, 0, nullptr, nullptr, 0.01f, -1.0f, 0.8f), 0);
    for (int f = 1; f <= GetParam().floors; ++f) {
        const dravix::VerificationRecord& r = dravix::EntryOf(s, dravix::VERPRESS, 0, f, 1);
        EXPECT_EQ(r.value, -100.0f) << f;
        EXPECT_NE(r.mode, dravix::kNotVerified) << f;
        EXPECT_EQ(r.verdict, 0) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Uni10641System, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemRow>& info) { return info.param.name; });

} // namespace

namespace
{

// The pressure balance of the systems on the chimney 0.13 m inside (3 m a floor) with 0.08 m
// pipes (1.5 m long, 0.5 m high, local losses 0.6), written apart from the library. Each
// element's density, velocity, friction and draught come from the standard's formulas with the
// element's flow, mean gas density and viscosity as reported; the junction losses A and B come from
// the results (they are table look-ups of the junction, not a part of the balance). The downward
// sweep:
//   top segment:   p_n = P_H,n - (R_n + A_n) - zeta_T rho_n w_n^2 / 2
//   lower segment: p_f = p_(f+1) + P_H,f - (R_f + A_f)
//   junction:      J_f = p_f + A_f - B_f
//   flue pipe:     p_pipe,f = P_H,pipe + J_f - R_pipe   (its velocity change in and out cancel)
// with P_H = (rho_L - rho) g H, R = S_E (psi L / D + sum zeta) rho w^2 / 2 (psi by Colebrook-
// White, roughness 1 mm), S_E = 1.2, zeta_T = 1.5, and the outside air of the UNI norm:
// p_L = 101325 exp(-g z / (R_L T_L)) - 4300 Pa, rho_L = p_L / (R_L T_L), R_L = 288, T_L = 288.15 K,
// z = 100 m. VERPRESS of floor f is p_f against 0. The velocity change where the pipe enters the
// segment, (rho_s w_s^2 - rho_p w_p^2) (S_E / 2 when w_p < w_s, else 1 / 2), is charged to the
// pipe on the way up and given back on the way down: a sign slip in either shows as twice that
// term in p_pipe.
struct HandElement {
    int id;
    double D, L, H, zeta;
};

constexpr double kG = 9.816;
constexpr double kSE = 1.2;

double uniOutsidePressure()
{
    return 101325.0 * std::exp(-kG * 100.0 / (288.0 * 288.15)) - 4300.0;
}

// Colebrook-White for the fixtures' roughness of 1 mm.
double colebrook(double Re, double D)
{
    return fluehand::colebrookWhite(Re, 0.001, D);
}

struct HandFlow {
    double density, velocity, friction, draught;
};
HandFlow handFlow(const SystemRun& run, const HandElement& e, const std::wstring& c)
{
    HandFlow h{};
    h.density = run.Calc(e.id, L"CALC_RO" + c);
    h.velocity = run.Calc(e.id, L"CALC_QMASS" + c) / (h.density * kPi * e.D * e.D / 4.0);
    const double Re = h.density * h.velocity * e.D / run.Calc(e.id, L"CALC_MU" + c);
    h.friction = kSE * (colebrook(Re, e.D) * e.L / e.D + e.zeta) * h.density * h.velocity * h.velocity / 2.0;
    const double rhoL = uniOutsidePressure() / (288.0 * 288.15);
    h.draught = (rhoL - h.density) * kG * e.H;
    return h;
}

struct BalanceRow {
    const char* name;
    const char* file;
    int floors;
    std::vector<int> cases; // load cases worked by hand
};
const BalanceRow kBalances[] = {
    // Case 1 both boilers at full load, case 3 the top floor's alone.
    {"TwoFloorsBalanced", "two_floors_balanced.xml", 2, {1, 3}},
    // Boilers of 12, 24 and 35 kW, all at full load: the lower floors' pipes are slower than the
    // segment they enter.
    {"ThreeFloorsUnbalanced", "three_floors_unbalanced.xml", 3, {1}},
};
void PrintTo(const BalanceRow& row, std::ostream* os)
{
    *os << row.name;
}
class Uni10641Balance : public ::testing::TestWithParam<BalanceRow>
{
};

TEST_P(Uni10641Balance, MatchesTheHandCalculation)
{
    const BalanceRow& row = GetParam();
    SystemRunner runner;
    const SystemRun run = runner.Run(std::string("uni10641/") + row.file);
    ASSERT_EQ(run.answer, 1);
    for (int c : row.cases) {
        const std::wstring suffix = L"_C" + std::to_wstring(c);
        SCOPED_TRACE(c);
        double above = 0.0;
        for (int f = row.floors; f >= 1; --f) {
            const HandElement segment{100 + f, 0.13, 3, 3, 0};
            const HandElement pipeElement{1000 * f + 11, 0.08, 1.5, 0.5, 0.6};
            const HandFlow s = handFlow(run, segment, suffix);
            const double A = run.Calc(segment.id, L"CALC_DPRACC" + suffix);
            const double B = run.Calc(segment.id, L"CALC_DPCOLL" + suffix);
            const double p = (f == row.floors ? -1.5 * s.density * s.velocity * s.velocity / 2.0 : above) + s.draught -
                             s.friction - A;
            above = p;
            const double J = p + A - B;
            const HandFlow pipe = handFlow(run, pipeElement, suffix);
            const double pPipe = pipe.draught + J - pipe.friction;
            EXPECT_NEAR(run.Calc(segment.id, L"CALC_PS" + suffix), p, std::max(0.1, 0.006 * std::fabs(p))) << f;
            EXPECT_NEAR(run.Calc(pipeElement.id, L"CALC_PS" + suffix), pPipe, std::max(0.1, 0.006 * std::fabs(pPipe)))
                << f;
            const std::wstring text = run.Result(L"VERPRESS" + CaseSuffix(c, f));
            EXPECT_NEAR(ValueOf(text), p, std::max(0.15, 0.006 * std::fabs(p))) << f;
            EXPECT_EQ(LimitOf(text), 0.0) << f;
            EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(c, f) + L"_VALID"), p >= 0.0 ? L"1" : L"0") << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Uni10641Balance, ::testing::ValuesIn(kBalances),
                         [](const ::testing::TestParamInfo<BalanceRow>& info) { return info.param.name; });

} // namespace

namespace
{

// The margin of a range text "(lo)<v<(hi)" to its nearer limit.
double rangeMargin(const std::wstring& text)
{
    const std::vector<double> n = NumbersOf(text);
    return n.size() == 3 ? std::min(n[1] - n[0], n[2] - n[1]) : NAN;
}

// UNI 10640 and UNI 10641 check the temperature only in case 4, at full load: their case tables
// never check it at the lowest output (30 % here), so case 4 is calculated at both loads and the
// worse check decides, as in EN 13384-1.
struct BothLoadsRow {
    const char* name;
    const char* file;
    int floors;
};
const BothLoadsRow kBothLoads[] = {
    {"UNI10641", "uni10641/three_floors_unbalanced.xml", 3},
    {"UNI10640", "uni10640/three_floors_unbalanced.xml", 3},
};

class TemperatureAtBothLoads : public ::testing::TestWithParam<BothLoadsRow>
{
};

TEST_P(TemperatureAtBothLoads, TheWorseLoadDecides)
{
    const BothLoadsRow& row = GetParam();
    SystemRunner runner;
    const SystemRun run = runner.Run(row.file);
    ASSERT_EQ(run.answer, 1);
    int checked = 0;
    for (int k = 1; k <= row.floors; ++k) {
        const std::wstring S = CaseSuffix(4, k);
        const std::wstring valid = run.Result(L"VERTEMP" + S + L"_VALID");
        if (valid != L"0" && valid != L"1")
            continue; // not verified on this floor
        ++checked;
        const std::wstring load = run.Result(L"VERTEMP" + S + L"_CARICO");
        const std::wstring other = run.Result(L"VERTEMPALTRO" + S + L"_CARICO");
        ASSERT_TRUE((load == L"ON 30%" && other == L"ON 100%") || (load == L"ON 100%" && other == L"ON 30%"))
            << WideToUtf8(load) << " / " << WideToUtf8(other);
        const std::wstring otherValid = run.Result(L"VERTEMPALTRO" + S + L"_VALID");
        // A failed check governs a passed one; otherwise the smaller margin does.
        if (valid == otherValid)
            EXPECT_LE(rangeMargin(run.Result(L"VERTEMP" + S)), rangeMargin(run.Result(L"VERTEMPALTRO" + S))) << k;
        else
            EXPECT_EQ(valid, L"0") << k;
    }
    EXPECT_GT(checked, 0);
    // The other cases are calculated at their own load only.
    for (int k = 1; k <= row.floors; ++k)
        EXPECT_EQ(run.Result(L"VERTEMPALTRO" + CaseSuffix(1, k)), L"") << k;
}

INSTANTIATE_TEST_SUITE_P(Norms, TemperatureAtBothLoads, ::testing::ValuesIn(kBothLoads),
                         [](const ::testing::TestParamInfo<BothLoadsRow>& info) { return info.param.name; });

} // namespace

namespace
{

// One room-sealed boiler a floor on a balanced chimney (UNI 10641), cases 1 to 3 at the outside
// temperature and case 4 at the design one (-10 degC), the air side by hand: the air flows down
// its duct (0.2 m, 3 m a floor) and through each boiler's pipe (0.08 m, 1 m, local losses 1.0);
// every term is a loss of the air side:
//   duct, top:   p_a = -(P_H,a + R_a) - zeta_T rho_s w_s^2 / 2  (s the flue segment)
//   duct, below: p_a = p_(a, f+1) - (P_H,a + R_a)
//   pipe:        p_q = p_a - P_H,q - R_q - E, E = S rho_q w_q^2 / 2 on the top floor, else
//                (rho_q w_q^2 - rho_c w_c^2) (S / 2 when w_c < w_q, else 1 / 2), c the duct above
// and the draught left at the floor is the flue segment's pressure plus the air duct's. The flue
// side, as the balance above writes it (A and B the junction's losses, table look-ups read from
// the records):
//   segment:     p_s = (top: -zeta_T rho_s w_s^2 / 2; below: p_s(f+1)) + P_H,s - (R_s + A_s)
//   flue pipe:   p_pipe = P_H,pipe + (p_s + A_s - B_s) - R_pipe
// The room-sealed boiler pushes its air in and its flue gas out through both pipes: its check
// (VERPRESG) sets the draught it needs at its load, -(PRESS_), against what both pipes take,
//   -(p_q + p_pipe)   (UNI 10641, the appliance's pressure balance),
// so it passes when the draught left at the boiler, p_q + p_pipe, covers its need. Two systems:
// - two floors of boilers that need no draught (PRESS 0);
// - three floors (a middle floor's air pipe between two duct segments) of boilers that need 2 Pa
//   at full load and 0.3 x 2 = 0.6 Pa at their lowest output. The cases' loads, the norm's table:
//   case 1 every floor at full load, case 2 floor 1 at its lowest output, case 3 the top floor
//   alone, case 4 floor 1 alone; a boiler that is off needs nothing. Where the flue pipe alone
//   would give the boiler its need but the air pipe's loss takes the draught below it (case 3,
//   the top floor: 3.4 Pa less about 7.6), the air pipe decides the check: it fails.
struct RecordFlow {
    double density, velocity, dynamic, friction, draught;
};
RecordFlow recordFlow(const dravix::DuctRecord& d, double D, double L, double H, double zeta, double outside)
{
    RecordFlow r{};
    r.density = d.density;
    r.velocity = d.m / (r.density * kPi * D * D / 4.0);
    r.dynamic = r.density * r.velocity * r.velocity;
    r.friction = kSE * (colebrook(r.density * r.velocity * D / d.dynamicViscosity, D) * L / D + zeta) * r.dynamic / 2.0;
    r.draught = (uniOutsidePressure() / (288.0 * outside) - r.density) * kG * H;
    return r;
}

struct RoomSealedRow {
    const char* name;
    const char* file;
    int floors;
    double need; // Pa, the draught each boiler needs at full load (PRESS_MAX)
};
const RoomSealedRow kRoomSealedRows[] = {
    {"TwoFloorsNeedingNoDraught", "two_floors_room_sealed_balanced.xml", 2, 0.0},
    {"ThreeFloorsNeedingDraught", "three_floors_room_sealed_needing_draught.xml", 3, 2.0},
};
void PrintTo(const RoomSealedRow& row, std::ostream* os)
{
    *os << row.name;
}
class Uni10641RoomSealed : public ::testing::TestWithParam<RoomSealedRow>
{
};

TEST_P(Uni10641RoomSealed, AirSideMatchesTheHandCalculation)
{
    const RoomSealedRow& row = GetParam();
    const int top = row.floors;
    // The draught the boiler of floor f needs in case c (from 0), by the norm's table of loads.
    auto need = [&row, top](int c, int f) {
        const bool full = c == 0 || (c == 2 && f == top) || (c == 3 && f == 1);
        return full ? row.need : (c == 1 && f == 1 ? 0.3 * row.need : 0.0);
    };
    SystemRunner runner;
    const SystemRun run = runner.Run(std::string("uni10641/") + row.file);
    ASSERT_EQ(run.answer, 1);
    dravix::CalcState& s = dravix::State();
    int decidedByTheAirPipe = 0;
    for (const auto& [caseIndex, outside] :
         {std::pair{0, 288.15}, std::pair{1, 288.15}, std::pair{2, 288.15}, std::pair{3, 263.15}}) {
        SCOPED_TRACE(caseIndex);
        ASSERT_EQ(dravix::CalcUNI10641(s, caseIndex, nullptr, nullptr, 0.01f, 0.001f, 0.8f), 0);
        double above = 0.0;
        double flueAbove = 0.0;
        double draughts = 0.0;
        for (int f = top; f >= 1; --f) {
            SCOPED_TRACE(f);
            const RecordFlow a = recordFlow(s.CondottoAria[f], 0.2, 3, 3, 0, outside);
            const RecordFlow flue = recordFlow(s.CondottoFumi[f], 0.13, 3, 3, 0, outside);
            const RecordFlow pipe = recordFlow(s.CanaleFumo[f][1], 0.08, 1.5, 0.5, 0.6, outside);
            const RecordFlow q = recordFlow(s.CanaleAria[f][1], 0.08, 1.0, 0.0, 1.0, outside);
            draughts += a.draught;
            const double pa = (f == top ? -1.5 * flue.dynamic / 2.0 : above) - a.draught - a.friction;
            above = pa;
            double E = 0.0;
            if (f == top) {
                E = kSE * q.dynamic / 2.0;
            } else {
                const RecordFlow c = recordFlow(s.CondottoAria[f + 1], 0.2, 3, 3, 0, outside);
                E = (q.dynamic - c.dynamic) * (c.velocity < q.velocity ? kSE / 2.0 : 0.5);
            }
            const double pq = pa - q.draught - q.friction - E;
            auto tolerance = [](double x) { return std::max(0.02, 0.01 * std::fabs(x)); };
            EXPECT_NEAR(dravix::InletPressure(s.CondottoAria[f]), pa, tolerance(pa));
            EXPECT_NEAR(dravix::InletPressure(s.CanaleAria[f][1]), pq, tolerance(pq));
            const dravix::VerificationRecord& press = dravix::EntryOf(s, dravix::VERPRESS, caseIndex, f, 1);
            if (press.mode != dravix::kNotVerified) {
                EXPECT_NEAR(press.value, dravix::InletPressure(s.CondottoFumi[f]) + pa, tolerance(pa));
            }

            const dravix::DuctRecord& segment = s.CondottoFumi[f];
            const double A = segment.junctionPressureChange, B = segment.collectorPressureChange;
            const double ps = (f == top ? -1.5 * flue.dynamic / 2.0 : flueAbove) + flue.draught - flue.friction - A;
            flueAbove = ps;
            const double pPipe = pipe.draught + ps + A - B - pipe.friction;
            EXPECT_NEAR(dravix::InletPressure(segment), ps, std::max(0.1, 0.006 * std::fabs(ps)));
            EXPECT_NEAR(dravix::InletPressure(s.CanaleFumo[f][1]), pPipe, std::max(0.1, 0.006 * std::fabs(pPipe)));
            // At full load the air pipe takes a share of the draught large enough to show in the check.
            if (caseIndex == 0) {
                EXPECT_LT(pq, -0.5);
            }
            const dravix::VerificationRecord& appliance = dravix::EntryOf(s, dravix::VERPRESG, caseIndex, f, 1);
            const double needed = -(pq + pPipe);
            EXPECT_NEAR(appliance.lower, needed, std::max(0.1, 0.006 * std::fabs(pq) + 0.006 * std::fabs(pPipe)));
            EXPECT_NEAR(appliance.value, -need(caseIndex, f), 1e-6);
            if (appliance.mode != dravix::kNotVerified) {
                EXPECT_EQ(appliance.verdict, -need(caseIndex, f) >= needed ? 1 : 0) << needed;
                if (pPipe >= need(caseIndex, f) && pq + pPipe < need(caseIndex, f))
                    ++decidedByTheAirPipe;
            }
        }
        if (caseIndex == 3) {
            EXPECT_GT(draughts, 0.1); // the warmed air's draught, large enough for its sign to show
        }
    }
    if (row.need > 0.0) {
        EXPECT_GE(decidedByTheAirPipe, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Uni10641RoomSealed, ::testing::ValuesIn(kRoomSealedRows),
                         [](const ::testing::TestParamInfo<RoomSealedRow>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace uni10641_system_test
