/*
 * Checks the friction factor, glycol property, tank loss and daily volume functions against fixed
 * reference numbers. Most checks are table-driven: a struct holds one row, a parameterised suite
 * reads it through GetParam, and the lambda closing each instantiation turns the row's name into
 * the test name, so names must be unique within a table and hold only letters, digits or
 * underscores. The friction factor also has two plain tests, one putting results back into the
 * Colebrook equation and one feeding unusable input. It comes back through a reference argument
 * with a separate status, while the other functions return their value directly.
 */
#include "core/maths/Hydraulics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// `tolerance` is the argument handed to the function, while `tol` is the slack allowed in the
// check. A `tol` of 0 demands the exact float and is used where a fixed constant is expected.
struct FrictionCase {
    const char* name;
    float Re;
    float relRoughness; // roughness / diameter (diameter 1)
    float tolerance;
    float want;
    float tol;
};

// The rows span three ranges of Re: 0 and 1 expect the constant 0.00001, 2000 and 3000 follow 64 /
// Re (64 / 2000 = 0.032), and from 5000 up the Colebrook equation applies. A negative Re expects
// 0, and a tolerance argument of 0 must give the same factor as 1e-6.
class CalcFrictionFactorTest : public ::testing::TestWithParam<FrictionCase>
{
};

TEST_P(CalcFrictionFactorTest, GivesDarcyFactor)
{
    const auto& c = GetParam();
    // Starts at a value no row expects, so a call that leaves the output unset fails the check.
    float out = -1.0f;
    EXPECT_EQ(CalcFrictionFactor(out, c.Re, c.relRoughness, 1.0f, c.tolerance), 0);
    EXPECT_NEAR(out, c.want, c.tol);
}

// Turbulent references: the Colebrook-White equation solved to full double precision.
INSTANTIATE_TEST_SUITE_P(Maths, CalcFrictionFactorTest,
                         ::testing::ValuesIn(std::vector<FrictionCase>{
                             {"ReOneIsTinyConstant", 1.0f, 0.0001f, 1e-6f, 0.00001f, 0},
                             {"ReZeroIsTinyConstant", 0.0f, 0.0001f, 1e-6f, 0.00001f, 0},
                             {"Re2000Laminar", 2000.0f, 0.0001f, 1e-6f, 0.032f, 1e-9f},
                             {"Re3000StillLaminar", 3000.0f, 0.0001f, 1e-6f, 64.0f / 3000.0f, 1e-9f},
                             {"NegativeReIsZero", -5.0f, 0.0001f, 1e-6f, 0.0f, 0},
                             {"Colebrook1e5Rough1e4", 1e5f, 0.0001f, 1e-6f, 0.0185125f, 2e-6f},
                             {"ColebrookZeroToleranceMeans1e6", 1e5f, 0.0001f, 0.0f, 0.0185125f, 2e-6f},
                             {"ColebrookSmooth1e4", 1e4f, 0.0f, 1e-6f, 0.0308830f, 2e-6f},
                             {"ColebrookRough1e6", 1e6f, 0.001f, 1e-6f, 0.0199312f, 2e-6f},
                             {"ColebrookJustTurbulent", 5000.0f, 0.01f, 1e-6f, 0.0472352f, 2e-6f},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs no stored references: a correct factor makes both sides of the equation agree, so new Re
// or roughness values can be added freely as long as they stay in the turbulent range.
TEST(CalcFrictionFactor, TurbulentResultSatisfiesColebrook)
{
    // Starts at 4000 because 3000 is still expected to be laminar, where the Colebrook equation
    // does not hold.
    for (float Re : {4000.0f, 3e4f, 2e5f, 5e6f})
        for (float rr : {0.0f, 1e-5f, 1e-3f, 0.02f}) {
            float f = 0;
            // The third argument is an absolute roughness, so the ratio is scaled by the diameter:
            // 0.02 * 0.05 = 0.001. This also exercises a diameter other than the 1 used in the
            // table.
            CalcFrictionFactor(f, Re, rr * 0.05f, 0.05f, 1e-7f);
            // Worked in double so that rounding in the check stays far below the 1e-3 allowed on 1
            // / sqrt(f).
            const double rhs = -2.0 * std::log10(rr / 3.71 + 2.51 / (Re * std::sqrt(double(f))));
            EXPECT_NEAR(1.0 / std::sqrt(double(f)), rhs, 1e-3) << "Re " << Re << " rel. roughness " << rr;
        }
}

// The output is reset to -1 before each call, so every expected 0 must have been written by that
// call and cannot be left over from the one before. The return value is not part of this check.
TEST(CalcFrictionFactor, BadInputsEndWithoutNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float out = -1.0f;
    CalcFrictionFactor(out, 1e5f, 0.0001f, 0.0f, 1e-6f); // zero diameter
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    CalcFrictionFactor(out, 1e5f, nan, 0.05f, 1e-6f);
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    CalcFrictionFactor(out, nan, 0.0001f, 0.05f, 1e-6f);
    EXPECT_EQ(out, 0.0f);
    out = -1.0f;
    // An infinite Re only has to give a finite number, with no particular value fixed.
    CalcFrictionFactor(out, std::numeric_limits<float>::infinity(), 0.0001f, 0.05f, 1e-6f);
    EXPECT_TRUE(std::isfinite(out));
}

// `kind` selects the correlation, `x` is the glycol fraction (0.3 for 30 percent) and `T` is in
// kelvin, so 20 C is written 293.15.
struct GlycolCase {
    const char* name;
    int kind;
    float x;
    float T;
    float want;
    float tol;
};

// The results differ widely in size, from about 1000 for density to 0.003 for viscosity, so each
// row carries its own `tol`. For kinds 0 to 3 at 30 percent that allows a relative error of about
// 1e-5 to 3.4e-5. Zero kelvin and kinds outside the known range must give exactly 0.
class GlycolPropertyTest : public ::testing::TestWithParam<GlycolCase>
{
};

TEST_P(GlycolPropertyTest, EvaluatesCorrelation)
{
    const auto& c = GetParam();
    EXPECT_NEAR(GlycolProperty(c.kind, c.x, c.T), c.want, c.tol);
}

INSTANTIATE_TEST_SUITE_P(Maths, GlycolPropertyTest,
                         ::testing::ValuesIn(std::vector<GlycolCase>{
                             {"Density30Percent20C", 0, 0.3f, 293.15f, 1021.927f, 0.01f},
                             {"SpecificHeat30Percent20C", 1, 0.3f, 293.15f, 3.86657f, 1e-4f},
                             {"Conductivity30Percent20C", 2, 0.3f, 293.15f, 0.468365f, 1e-5f},
                             {"Viscosity30Percent20C", 3, 0.3f, 293.15f, 0.00296228f, 1e-7f},
                             {"WaterDensityAtZeroC", 0, 0.0f, 273.15f, 1001.951f, 0.01f},
                             {"Kind5IsLinearInX", 5, 0.5f, 300.0f, -0.03736f - 0.20025f, 1e-6f},
                             {"ZeroKelvinGivesZero", 0, 0.3f, 0.0f, 0.0f, 0},
                             {"ViscosityZeroKelvinGivesZero", 3, 0.3f, 0.0f, 0.0f, 0},
                             {"UnknownKindGivesZero", 6, 0.3f, 293.15f, 0.0f, 0},
                             {"NegativeKindGivesZero", -1, 0.3f, 293.15f, 0.0f, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero means "not given": with R at 0 the resistance is thickness / conductivity, and with
// surface at 0 the area is worked out from the dimensions.
struct TankCase {
    const char* name;
    float R, thickness, conductivity, surface, D, H, a, b;
    float want;
};

// The expected value is the surface divided by the resistance plus a film term of 1/3. For the
// insulated cylinder 0.1 / 0.04 = 2.5, so the divisor is 2.8333; with R = 1 and surface 4 the
// result is 4 / 1.3333 = 3. The box counts all six faces: 2 * ((1 + 0.5) * 2 + 1 * 0.5) = 7, and 7
// / 2.3333 = 3.
class CalcTankLossCoeffTest : public ::testing::TestWithParam<TankCase>
{
};

TEST_P(CalcTankLossCoeffTest, DividesSurfaceByResistance)
{
    const auto& c = GetParam();
    EXPECT_NEAR(CalcTankLossCoeff(c.R, c.thickness, c.conductivity, c.surface, c.D, c.H, c.a, c.b), c.want, 1e-5);
}

// Side wall pi * D * H plus one end disc pi * D^2 / 4, for D = 0.5 and H = 1.5: about 2.356 +
// 0.196 = 2.553. Only one end is counted.
const float kCylinder = 3.1415927f * 0.5f * 1.5f + 0.25f * 3.1415927f * 0.25f;

INSTANTIATE_TEST_SUITE_P(Maths, CalcTankLossCoeffTest,
                         ::testing::ValuesIn(std::vector<TankCase>{
                             {"CylinderFromInsulation", 0, 0.1f, 0.04f, 0, 0.5f, 1.5f, 0, 0, kCylinder / 2.8333333f},
                             {"GivenResistanceAndSurface", 1.0f, 9, 9, 4.0f, 9, 9, 9, 9, 3.0f},
                             {"BoxWhenSideGiven", 2.0f, 0, 0, 0, 0, 2.0f, 1.0f, 0.5f,
                              2 * (1.5f * 2 + 0.5f) / 2.3333333f},
                             {"NegativeThicknessGivesZero", 0, -0.1f, 0.04f, 4.0f, 0, 0, 0, 0, 0},
                             {"ZeroConductivityGivesZero", 0, 0.1f, 0.0f, 4.0f, 0, 0, 0, 0, 0},
                             {"NoDiameterGivesZero", 1.0f, 0, 0, 0, 0, 1.5f, 0, 0, 0},
                             {"NoHeightGivesZero", 1.0f, 0, 0, 0, 0.5f, 0, 0, 0, 0},
                             {"BareTankOnlyFilm", 0, 0, 0.04f, 1.0f, 0, 0, 0, 0, 3.0f},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct DhwCase {
    const char* name;
    float S;
    float want;
};

// The rows sit on and between the band limits 35, 50 and 200. The line through the 40 and 50 rows
// would give 50.015 at 35, which the 1e-3 slack rejects in favour of the flat 50. Likewise 200
// must still give 250.07 from the sloping band, and only larger areas drop to the flat 250.
class CalcDhwDailyVolumeTest : public ::testing::TestWithParam<DhwCase>
{
};

TEST_P(CalcDhwDailyVolumeTest, FollowsAreaBands)
{
    EXPECT_NEAR(CalcDhwDailyVolume(GetParam().S), GetParam().want, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Maths, CalcDhwDailyVolumeTest,
                         ::testing::ValuesIn(std::vector<DhwCase>{
                             {"SmallFlat", 20, 50},
                             {"At35", 35, 50},
                             {"Between35And50", 40, 63.35f},
                             {"At50", 50, 90.02f},
                             {"Between50And200", 100, 143.37f},
                             {"At200", 200, 250.07f},
                             {"Above200", 300, 250},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
