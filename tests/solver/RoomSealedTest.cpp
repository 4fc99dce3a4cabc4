// Room-sealed EN 13384-1 systems: a type C boiler takes its combustion air down the air duct of a
// balanced or a coaxial chimney and through the annulus of a coaxial connecting pipe. The air
// side is checked against a hand calculation with the formulas of the standard: the air flow from
// the combustion balance, density, velocity, friction (Colebrook-White), draught, the terminal
// loss and the pressure balance of the air duct, whose draught and friction both work against the
// chimney's draught. As in the flue-side tests, only the mean temperature and the viscosity of
// each element come from the results.

#include "solver/En13384_1TestRun.h"
#include "solver/norms/En13384_1.h"
#include "solver/norms/NormWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace room_sealed_test {

namespace
{

using namespace solvertest;

constexpr int kSegment = 101;
constexpr double kPi = 3.1415927;
constexpr double kG = 9.816;
constexpr double kRL = 288.0;
constexpr double kTa = 288.15;
constexpr double kAltitude = 100;
constexpr double kTerminal = 1.5; // the terminal's COEFF, for the flue and the air side
constexpr double kRoughness = 0.001;
constexpr double kS = 1.5; // flow safety coefficient of a negative-pressure chimney
constexpr double kMolar[4] = {44.0095, 31.9988, 18.01528, 28.0134};

double outsidePressure()
{
    return 97000.0 * std::exp(-kG * kAltitude / (kRL * kTa));
}

double colebrook(double Re, double roughness, double D)
{
    if (Re <= 3000.0)
        return 64.0 / Re;
    double s = 0.3;
    for (int i = 0; i < 100; ++i)
        s = 1.0 / (-2.0 * std::log10(2.51 / (Re * s) + roughness / D / 3.71));
    return s * s;
}

// Methane burnt to 9 % dry CO2 with air of 21 % O2 and 79 % N2, per mole CH4: a0 = 2 / 0.21 moles
// of stoichiometric air, excess e from 1 / 0.09 = 1 + a0 e + 0.79 a0; the air is (1 + e) a0 moles
// of molar mass 0.21 M_O2 + 0.79 M_N2. The fuel flow is the heat input over the lower heating
// value: 24 kW / 1.04 / 50.03 MJ/kg.
double combustionAirFlow()
{
    const double a0 = 2.0 / 0.21;
    const double e = (1.0 / 0.09 - 1.0 - 0.79 * a0) / a0;
    const double airMolar = 0.21 * kMolar[1] + 0.79 * kMolar[3];
    const double fuel = 24.0 / 1.04 / 50030.0; // kg/s
    return fuel / 16.04246 * (1.0 + e) * a0 * airMolar;
}

struct Stream {
    double density, velocity, friction, draught;
};
// A straight duct of hydraulic diameter D and area A carrying flow at mean temperature Tm (molar
// mass M, viscosity mu), length L, height H and local losses zeta.
Stream stream(double flow, double Tm, double M, double mu, double D, double A, double L, double H, double zeta,
              double outside = kTa)
{
    Stream s{};
    s.density = outsidePressure() / (8314.0 / M * Tm);
    s.velocity = flow / (s.density * A);
    const double psi = colebrook(s.density * s.velocity * D / mu, kRoughness, D);
    s.friction = kS * (psi * L / D + zeta) * s.density * s.velocity * s.velocity / 2.0;
    s.draught = (outsidePressure() / (kRL * outside) - s.density) * H * kG;
    return s;
}

struct RoomSealedRow {
    const char* name;
    const char* file;
};
const RoomSealedRow kRows[] = {
    {"BalancedChimney", "en13384_1/balanced_chimney.xml"},
    {"CoaxialChimney", "en13384_1/coaxial_chimney.xml"},
};

void PrintTo(const RoomSealedRow& row, std::ostream* os)
{
    *os << row.name;
}

class RoomSealed : public ::testing::TestWithParam<RoomSealedRow>
{
  protected:
    void SetUp() override { m_run = m_runner.Run(GetParam().file); }
    SystemRunner m_runner;
    SystemRun m_run;
};

// The air duct (0.2 m, 8 m) carries the boiler's combustion air down; its pressure at the floor is
// -(draught + friction) - COEFF rho_s w_s^2 / 2 (the terminal loss with the chimney's density and
// velocity), and the draught left at the floor is the chimney's pressure plus the air duct's.
// Case 1 at the outside temperature (15 degC); case 4 at the design one (-10 degC): the cold air
// warms up in the duct inside the building, and its draught works against the chimney's.
TEST_P(RoomSealed, AirDuctPressureMatchesTheHandCalculation)
{
    ASSERT_EQ(m_run.answer, 1);
    const double airMolar = 0.21 * kMolar[1] + 0.79 * kMolar[3];
    for (const auto& [c, outside] : {std::pair{std::wstring(L"_C1"), kTa}, std::pair{std::wstring(L"_C4"), 263.15}}) {
        SCOPED_TRACE(WideToUtf8(c));
        const double air = combustionAirFlow();
        EXPECT_NEAR(m_run.Calc(kSegment, L"SEC_CALC_QMASS" + c), air, 0.005 * air);
        EXPECT_NEAR(m_run.Calc(kSegment, L"SEC_CALC_TFIN" + c), outside, 0.01);

        const Stream a =
            stream(m_run.Calc(kSegment, L"SEC_CALC_QMASS" + c), m_run.Calc(kSegment, L"SEC_CALC_TFMED" + c), airMolar,
                   m_run.Calc(kSegment, L"SEC_CALC_MU" + c), 0.2, kPi * 0.2 * 0.2 / 4.0, 8, 8, 0, outside);
        // The terminal loss uses the flue segment's density as reported (the flue side has its own
        // hand-checked tests) and its velocity from its flow over its section.
        const double rhoS = m_run.Calc(kSegment, L"CALC_RO" + c);
        const double wS = m_run.Calc(kSegment, L"CALC_QMASS" + c) / (rhoS * kPi * 0.08 * 0.08 / 4.0);
        const double terminalAir = kTerminal * rhoS * wS * wS / 2.0;
        const double airPressure = -a.draught - a.friction - terminalAir;
        EXPECT_GT(a.friction, 0.0);
        EXPECT_NEAR(m_run.Calc(kSegment, L"SEC_CALC_PS" + c), airPressure,
                    std::max(0.02, 0.01 * std::fabs(airPressure)));
        if (c == L"_C4") {
            // The warmed air's draught is small but more than the tolerance: its sign is checked.
            EXPECT_GT(2.0 * a.draught, std::max(0.02, 0.01 * std::fabs(airPressure)));
            continue;
        }
        const std::wstring text = m_run.Result(L"VERPRESS" + c + L"_V1");
        const double value = std::wcstod(text.c_str(), nullptr);
        EXPECT_NEAR(value, m_run.Calc(kSegment, L"CALC_PS" + c) + airPressure, 0.06);
    }
}

// The coaxial connecting pipe: the air flows in through the annulus between the flue pipe (0.13 m
// outside) and the air pipe (0.15 m inside), 1.5 m long, 0.5 m high, local losses 0.6. Its
// pressure at the appliance is -(P_H,q + R_q + E) with E = S rho w^2 / 2 (the air accelerated
// into the pipe), R_q = S (psi L / D_h + 0.6) rho w^2 / 2 on the hydraulic diameter 0.02 m of the
// annulus; these losses add to what the chimney's draught must cover:
//   VERPRESS lower limit = AIR_PRESSION - p_flue pipe - p_air pipe (+ the appliance's available
//   pressure, 0 here), the printed balance's P_B being -p_air pipe.
TEST_P(RoomSealed, CoaxialPipeAirSideAddsToTheRequirement)
{
    ASSERT_EQ(m_run.answer, 1);
    dravix::CalcState& s = dravix::State();
    // Case 1 once more, so that the records hold its elements.
    ASSERT_EQ(dravix::CalcEN13384_1(s, 0, nullptr, nullptr, 0.01f, 0.001f, 0.8f), 0);
    const dravix::DuctRecord& q = s.CanaleAria[1][1];
    EXPECT_EQ(q.elementKind, dravix::kElementKindAir);
    EXPECT_NEAR(q.m, combustionAirFlow(), 0.005 * combustionAirFlow());

    const double A = kPi / 4.0 * (0.15 * 0.15 - 0.13 * 0.13);
    const double Dh = 0.15 - 0.13;
    const double rho = q.density;
    const double w = q.m / (rho * A);
    const double psi = colebrook(rho * w * Dh / q.dynamicViscosity, kRoughness, Dh);
    const double friction = kS * (psi * 1.5 / Dh + 0.6) * rho * w * w / 2.0;
    const double draught = (outsidePressure() / (kRL * kTa) - rho) * 0.5 * kG;
    const double E = kS * rho * w * w / 2.0;
    const double airPipe = -draught - friction - E;
    EXPECT_NEAR(dravix::InletPressure(q), airPipe, std::max(0.02, 0.01 * std::fabs(airPipe)));

    // The flue pipe's own pressure change: its pressure at the inlet less the chimney's where it
    // joins (both written as the pressure at the element's inlet).
    const double flue = m_run.Calc(1011, L"CALC_PS_C1") - m_run.Calc(kSegment, L"CALC_PS_C1");
    const double lower = s.ventilation[1].airPressure - flue - airPipe;
    const std::wstring text = m_run.Result(L"VERPRESS_C1_V1");
    const size_t open = text.find(L'(');
    ASSERT_NE(open, std::wstring::npos);
    EXPECT_NEAR(std::wcstod(&text[open + 1], nullptr), lower, 0.06);
    // The balance the report and the result file print: the air pipe's resistance P_B is the
    // negative of its pressure worked out above, the room's term the building's 4 Pa.
    EXPECT_NEAR(std::wcstod(m_run.Result(L"VERPRESS_C1_V1_PB").c_str(), nullptr), -airPipe,
                std::max(0.02, 0.01 * std::fabs(airPipe)));
    EXPECT_NEAR(std::wcstod(m_run.Result(L"VERPRESS_C1_V1_PL").c_str(), nullptr), 4.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Chimneys, RoomSealed, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RoomSealedRow>& info) { return info.param.name; });

} // namespace

}  // namespace room_sealed_test
