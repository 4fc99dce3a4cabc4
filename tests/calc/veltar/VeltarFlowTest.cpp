// The duct solver's defaults, its sections and the flow march, against a hand calculation of a
// short duct.

#include "VeltarTestSupport.h"

#include "core/Globals.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace veltar_flow_test {

namespace
{

using namespace veltartest;

constexpr double kPi = 3.14159265358979;

// Air at the supply temperature of the short duct, from the ideal gas law with R = 288 J/(kg K)
// at 101325 Pa, and the solver's default viscosity law mu = 1.5e-5 + 4.7e-8 T - 2e-11 T^2.
const double kT = 303.15;
const double kRho = 101325.0 / 288.0 / kT;
const double kMu = 1.5e-5 + 4.7e-8 * kT - 2e-11 * kT * kT;
const double kD = 0.2;
const double kMassIn = 0.05 * kRho;
// Ten 10 mm holes per piece.
const double kHoles = 10 * 0.25 * kPi * 0.01 * 0.01;

// Pieces of the 0.7 m duct cut at the 0.25 m pitch: holes at 0, 0.25 and 0.5 m, the last piece a
// sliver at the duct end without holes.
std::vector<HandSection> shortDuctPieces()
{
    return {{0.25, kHoles}, {0.25, kHoles}, {0.2, kHoles}, {1.2e-7, 0.0}};
}

TEST(VeltarDefaults, AFreshSolverHoldsTheDocumentedDefaults)
{
    CSolverVeltar s;
    ASSERT_EQ(s.m_bands.size(), 5u);
    for (const CDatiFasciaVeltar& b : s.m_bands) {
        EXPECT_EQ(b.angle, 0.0f);
        EXPECT_EQ(b.rows, 0);
        EXPECT_EQ(b.diameter, 0.0f);
        EXPECT_EQ(b.pitch, 0.0f);
        EXPECT_EQ(b.rowDistance, 0.0f);
    }
    // 101325 / 288 / 303.15
    EXPECT_NEAR(101325.0f / 288.0f / s.m_supplyTemperature, 1.1606, 1e-4);
    // 1.5e-5 + 4.7e-8 * 303.15 - 2e-11 * 303.15^2
    EXPECT_NEAR(s.m_laws.viscosity.At(303.15f), 2.7410e-5, 1e-9);
    EXPECT_NEAR(s.m_laws.cp.At(250.0f), 1100.0, 1e-3);
    EXPECT_NEAR(s.m_laws.conductivity.At(250.0f), 0.02, 1e-7);
    EXPECT_EQ(s.m_room, nullptr);
    EXPECT_EQ(s.m_unit2, nullptr);
}

TEST(VeltarDefaults, TheUniformLayoutOfTheDefaultDuctHas1224PiecesWithoutHoles)
{
    CSolverVeltar s;
    s.InitSections();
    // 24.45 / 0.02 + 2 = 1224.5
    EXPECT_EQ(s.m_duct.n, 1224);
    EXPECT_EQ(s.m_duct.sections.size(), 1226u);
    EXPECT_EQ(s.m_duct.sections[1][veltarSEZ::HOLE_AREA], 0.0f);
    EXPECT_NEAR(s.m_duct.sections[1][veltarSEZ::AREA], 0.25 * kPi * 0.62 * 0.62, 1e-6);
    EXPECT_NEAR(s.m_duct.sections[1][veltarSEZ::WALL_AREA], 0.02 * kPi * 0.62, 1e-6);
    // The default supply 2.3868055 m3/s at 303.15 K.
    EXPECT_NEAR(s.m_duct.massIn, 2.3868055 * 351.8229166666667 / 303.15, 1e-4);
}

TEST(VeltarGeometry, SemicircularSectionHasHalfTheAreaAndTheFlatSideInItsPerimeter)
{
    float A = 0, P = 0, Dh = 0;
    ASSERT_TRUE(VeltarSectionGeometry(2, 0.4f, A, P, Dh));
    EXPECT_NEAR(A, 0.5 * 0.25 * kPi * 0.16, 1e-6);
    EXPECT_NEAR(P, 0.4 + 0.5 * kPi * 0.4, 1e-6);
    EXPECT_NEAR(Dh, 4 * A / P, 1e-6);
    EXPECT_FALSE(VeltarSectionGeometry(3, 0.4f, A, P, Dh));
}

TEST(VeltarDewPoint, AirAt20DegreesAnd50PercentCondensesNear9Degrees)
{
    // Magnus: e = 611 * 10^(7.5 t / (t + 237.7)) * RH / 100, dew point where the saturation
    // pressure equals e; for 20 °C and 50 % that is 9.26 °C.
    EXPECT_NEAR(DewPointMagnus(293.15f, 50.0f), 282.4, 0.05);
    // Saturated air condenses at its own temperature.
    EXPECT_NEAR(DewPointMagnus(288.15f, 100.0f), 288.15, 1e-3);
}

class VeltarShortDuct : public ::testing::Test
{
  protected:
    void SetUp() override { d.Link(s); }
    bool build() { return s.SetDuctData(L"RISC", 0, L""); }
    ShortDuct d;
    CSolverVeltar s;
};

TEST_F(VeltarShortDuct, SectionsAreCutAtTheSmallestPitchWithOneHolePositionPerBand)
{
    ASSERT_TRUE(build()) << s.LastError();
    // 0.7 / 0.25 + 2 = 4.8
    ASSERT_EQ(s.m_duct.n, 4);
    ASSERT_EQ(s.m_duct.sections.size(), 6u);
    const double lengths[] = {0.25, 0.25, 0.2};
    for (int i = 1; i <= 3; ++i) {
        const veltarSEZ& sec = s.m_duct.sections[i];
        EXPECT_NEAR(sec[veltarSEZ::LENGTH], lengths[i - 1], 1e-6) << i;
        EXPECT_NEAR(sec[veltarSEZ::HOLE_AREA], kHoles, 1e-9) << i;
        EXPECT_NEAR(sec[veltarSEZ::HOLE_WEIGHTED_AREA], kHoles / std::sqrt(1.87), 1e-9) << i;
        EXPECT_FLOAT_EQ(sec.HoleLoss(9), 1.87f);
        EXPECT_EQ(sec.HoleLoss(10), 0.0f);
    }
    EXPECT_EQ(s.m_duct.sections[4][veltarSEZ::HOLE_AREA], 0.0f);
    EXPECT_LT(s.m_duct.sections[4][veltarSEZ::LENGTH], 1e-6);
}

TEST_F(VeltarShortDuct, AllSupplyAirLeavesThroughTheHolesAtTheHandCalculatedInletPressure)
{
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    const double p = HandInletPressure(0.0, kMassIn, kRho, kMu, kD, 1e-4, shortDuctPieces());
    const HandResult hand = HandMarch(p, kMassIn, kRho, kMu, kD, 1e-4, shortDuctPieces());
    EXPECT_NEAR(s.m_duct.sections[0][veltarSEZ::P_STATIC_IN], p, 0.02);
    EXPECT_TRUE(s.Warnings().empty());

    double holes = 0;
    for (int i = 1; i <= 3; ++i) {
        const veltarSEZ& sec = s.m_duct.sections[i];
        EXPECT_NEAR(sec[veltarSEZ::P_STATIC_IN], hand.inletPressure[i - 1], 0.05) << i;
        EXPECT_NEAR(sec[veltarSEZ::MASS_HOLES], hand.holeFlow[i - 1], 1e-5) << i;
        // Outlet velocity of every hole from the orifice relation on the piece's static pressure.
        const double v = std::sqrt(2.0 * hand.inletPressure[i - 1] / (kRho * 1.87));
        EXPECT_NEAR(sec.HoleVelocity(0), v, 1e-3) << i;
        EXPECT_NEAR(sec.HoleVelocity(9), v, 1e-3) << i;
        holes += sec[veltarSEZ::MASS_HOLES];
        // Mass balance of every piece.
        EXPECT_NEAR(sec[veltarSEZ::MASS_IN] - sec[veltarSEZ::MASS_HOLES], sec[veltarSEZ::MASS_OUT], 1e-7);
    }
    // Nothing reaches the far end: every kilogram supplied left through the holes.
    EXPECT_NEAR(holes, kMassIn, 2e-5);
    EXPECT_NEAR(s.m_duct.sections[4][veltarSEZ::MASS_OUT], 0.0, 2e-5);
    // Inlet velocity of the duct: the supply over the cross-section.
    EXPECT_NEAR(s.m_duct.sections[0][veltarSEZ::VELOCITY_IN], 0.05 / (0.25 * kPi * kD * kD), 1e-4);
}

TEST_F(VeltarShortDuct, ASecondUnitAtTheFarEndTakesItsFlowOutOfTheDuct)
{
    d.unit2 = MakeVars({{L"Q_IN_RISC", L"0.01"}});
    d.Link(s, true);
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    const double farEnd = 0.01 * kRho;
    const double p = HandInletPressure(farEnd, kMassIn, kRho, kMu, kD, 1e-4, shortDuctPieces());
    EXPECT_NEAR(s.m_duct.sections[0][veltarSEZ::P_STATIC_IN], p, 0.02);
    EXPECT_NEAR(s.m_duct.sections[4][veltarSEZ::MASS_OUT], farEnd, 2e-5);
    EXPECT_NEAR(s.m_duct.sections[5][veltarSEZ::MASS_IN], farEnd, 1e-6);
}

TEST_F(VeltarShortDuct, NoAirAndNoJetWhereTheDuctIsNotAboveTheRoomPressure)
{
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    float left = -1;
    // At 0 Pa at the inlet, friction takes the later pieces below the room pressure.
    ASSERT_EQ(s.MarchSections(1, s.m_duct.n, 0.0f, s.m_laws, 0.0f, &left), 1);
    EXPECT_LT(s.m_duct.sections[2][veltarSEZ::P_STATIC_IN], 0.0f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s.m_duct.sections[i][veltarSEZ::MASS_HOLES], 0.0f) << i;
        EXPECT_EQ(s.m_duct.sections[i].HoleVelocity(0), 0.0f) << i;
    }
    EXPECT_NEAR(left, kMassIn, 1e-7);
}

// The designer reads the warning in the program's language with the bound reached.
TEST_F(VeltarShortDuct, ADuctThatCannotDeliverItsFlowWithin10000PaSaysSo)
{
    const LanguageTable saved = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 31200));
    LanguageStrings()[31130] = L"T31130(%s)";
    d.duct.Set(L"diam_fori_fascia_1", L"0.001");
    d.duct.Set(L"n_file_fascia_1", L"1");
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    LanguageStrings() = saved;
    EXPECT_NEAR(s.m_duct.sections[0][veltarSEZ::P_STATIC_IN], 10000.0, 0.01);
    ASSERT_EQ(s.Warnings().size(), 1u);
    EXPECT_EQ(s.Warnings()[0], L"T31130(10000)");
}

TEST_F(VeltarShortDuct, TheSupplyAirCoolsTowardsTheRoomAsDittusBoelterGivesIt)
{
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    // Piece 1 by hand: Re from the inflow, Pr = mu cp / k with cp 1100 and k 0.02 (defaults),
    // h_i = k/D 0.023 Re^0.8 Pr^0.4, U = 1/(1/h_i + 1/10 + s/lambda), then the outlet temperature
    // of the mixed balance (S U Tr + m cp Ti) / (m cp + U S).
    const double A = 0.25 * kPi * kD * kD;
    const double S = 0.25 * kPi * kD;
    const double Re = kMassIn / A * kD / kMu;
    const double Pr = kMu * 1100.0 / 0.02;
    const double hi = 0.02 / kD * 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4);
    const double U = 1.0 / (1.0 / hi + 1.0 / 10.0 + 0.001 / 50.0);
    const double Tout = (S * U * 293.15 + kMassIn * 1100.0 * kT) / (kMassIn * 1100.0 + U * S);
    const veltarSEZ& first = s.m_duct.sections[1];
    EXPECT_NEAR(first[veltarSEZ::T_OUT], Tout, 1e-3);
    const double Q = (kT - 293.15) * U * S;
    EXPECT_NEAR(first[veltarSEZ::T_WALL_INNER], kT - Q / (hi * S), 1e-3);
    EXPECT_NEAR(first[veltarSEZ::T_WALL_OUTER], 293.15 + Q / (S * 10.0), 1e-3);
    EXPECT_NEAR(s.m_duct.sections[2][veltarSEZ::T_IN], Tout, 1e-3);
    EXPECT_NEAR(first[veltarSEZ::DEW_POINT_ROOM], 282.4, 0.05);
}

// A half-round duct, its flat side against the ceiling: the same supply flows through half the
// circle's section, A = pi D^2 / 8, and gives its heat through the curved wall and the flat side,
// P = pi D / 2 + D per metre of duct; the film coefficient of Dittus and Boelter on the hydraulic
// diameter Dh = 4 A / P. Piece 1 by hand as for the round duct, with the wall S = 0.25 m x P.
TEST_F(VeltarShortDuct, AHalfRoundDuctGivesItsHeatThroughItsCurvedWallAndItsFlatSide)
{
    d.duct.Set(L"SHAPE_INT", L"SEMICIRC");
    ASSERT_TRUE(build()) << s.LastError();
    s.ComputeDuctFlow();
    const double A = 0.125 * kPi * kD * kD;
    const double P = 0.5 * kPi * kD + kD;
    const double Dh = 4.0 * A / P;
    const double S = 0.25 * P;
    const double Re = kMassIn / A * Dh / kMu;
    const double Pr = kMu * 1100.0 / 0.02;
    const double hi = 0.02 / Dh * 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4);
    const double U = 1.0 / (1.0 / hi + 1.0 / 10.0 + 0.001 / 50.0);
    const double Tout = (S * U * 293.15 + kMassIn * 1100.0 * kT) / (kMassIn * 1100.0 + U * S);
    const veltarSEZ& first = s.m_duct.sections[1];
    EXPECT_NEAR(first[veltarSEZ::WALL_AREA], S, 1e-6);
    EXPECT_NEAR(first[veltarSEZ::T_OUT], Tout, 1e-3);
    const double Q = (kT - 293.15) * U * S;
    EXPECT_NEAR(first[veltarSEZ::T_WALL_INNER], kT - Q / (hi * S), 1e-3);
    EXPECT_NEAR(first[veltarSEZ::T_WALL_OUTER], 293.15 + Q / (S * 10.0), 1e-3);
}

// Impossible duct data is refused with the value named, before anything is computed.
struct BadInput {
    const char* name;
    const wchar_t* set; // which set: d duct, u unit
    const wchar_t* variable;
    const wchar_t* value;
    const wchar_t* named; // text the error must hold
};

class VeltarBadInput : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(VeltarBadInput, IsACaseErrorNamingTheValue)
{
    const BadInput& c = GetParam();
    ShortDuct d;
    CSolverVeltar s;
    d.Link(s);
    (std::wstring(c.set) == L"u" ? d.unit : d.duct).Set(c.variable, c.value);
    EXPECT_FALSE(s.SetDuctData(L"RISC", 0, L""));
    EXPECT_NE(s.LastError().find(c.named), std::wstring::npos)
        << std::string(s.LastError().begin(), s.LastError().end());
}

const BadInput kBadInputs[] = {
    {"NoFlow", L"u", L"Q_IN_RISC", L"0", L"Q_IN_RISC"},
    {"ZeroLength", L"d", L"L_canale", L"0", L"L_canale"},
    {"NoDiameter", L"d", L"INT_DIAMETER", L"0", L"INT_DIAMETER"},
    {"HolesAsLargeAsTheDuct", L"d", L"diam_fori_fascia_1", L"0.2", L"diam_fori_fascia_1"},
    {"PitchZero", L"d", L"passo_fori_1", L"0", L"passo_fori_1"},
    {"NegativePitch", L"d", L"passo_fori_1", L"-0.1", L"passo_fori_1"},
    {"PitchTooSmallForTheDuct", L"d", L"passo_fori_1", L"0.00001", L"passo_fori_1"},
    {"TooManyRowsInOneBand", L"d", L"n_file_fascia_1", L"101", L"n_file_fascia_1"},
    {"TooManyBands", L"d", L"n_fasce", L"101", L"n_fasce"},
    {"NoSupplyTemperature", L"u", L"TD_RISC", L"0", L"TD_RISC"},
};

INSTANTIATE_TEST_SUITE_P(Veltar, VeltarBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VeltarHoleSlots, MoreThan100RowsMeetingInOneSectionAreRefused)
{
    ShortDuct d;
    d.duct.Set(L"n_fasce", L"2");
    d.duct.Set(L"n_file_fascia_1", L"60");
    // A second band on the same pitch: both give a hole position to every section.
    d.duct.Set(L"alfa_2", L"30");
    d.duct.Set(L"n_file_fascia_2", L"41");
    d.duct.Set(L"diam_fori_fascia_2", L"0.005");
    d.duct.Set(L"passo_fori_2", L"0.25");
    d.duct.Set(L"dist_file_2", L"0.02");
    CSolverVeltar s;
    d.Link(s);
    EXPECT_FALSE(s.SetDuctData(L"RISC", 0, L""));
    EXPECT_NE(s.LastError().find(L"100"), std::wstring::npos);
    // 100 rows together still fit.
    d.duct.Set(L"n_file_fascia_2", L"40");
    EXPECT_TRUE(s.SetDuctData(L"RISC", 0, L"")) << std::string(s.LastError().begin(), s.LastError().end());
}

TEST(VeltarHoleSlots, TheFarEndUnitCannotTakeMoreThanTheSupply)
{
    ShortDuct d;
    d.unit2 = MakeVars({{L"Q_IN_RISC", L"0.05"}});
    CSolverVeltar s;
    d.Link(s, true);
    EXPECT_FALSE(s.SetDuctData(L"RISC", 0, L""));
    EXPECT_NE(s.LastError().find(L"second unit"), std::wstring::npos);
}

} // namespace

}  // namespace veltar_flow_test
