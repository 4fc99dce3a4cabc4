// Gas properties: power series, density, outside pressure, dry CO2, dew point, mixture heat.
#include "solver/PhysicsTestSupport.h"
#include "solver/physics/GasProperties.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{

using namespace dravix;

using solvertest::HoldsMessage;

LimitPolynomial series(float a0, float b0, float a1, float b1, float lower, float upper)
{
    LimitPolynomial p;
    p.lastTerm = 1;
    p.a = {a0, a1, 0.0f, 0.0f};
    p.b = {b0, b1, 0.0f, 0.0f};
    p.lower = lower;
    p.upper = upper;
    return p;
}

// ---- Density --------------------------------------------------------------------------------

struct DensityCase {
    const char* name;
    float p, R, T;
    float expected;
    int answer;
    int message; // 0: none expected
};

class GasDensityRows : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P(GasDensityRows, FollowsTheIdealGasLaw)
{
    const DensityCase& c = GetParam();
    MessageList list;
    float rho = -1.0f;
    const int answer = GasDensity(rho, list, 1, c.p, c.R, c.T, {0.0f, 150000.0f}, {0.0f, 3000.0f});
    EXPECT_EQ(answer, c.answer);
    EXPECT_NEAR(rho, c.expected, 1e-4f * std::max(1.0f, c.expected));
    if (c.message != 0) {
        EXPECT_TRUE(HoldsMessage(list, c.message));
    } else {
        EXPECT_EQ(list.Count(), 0);
    }
}

const DensityCase kDensityCases[] = {
    // Dry air at 20 degC and 101325 Pa: 1.204 kg/m3 (standard-atmosphere tables; R = 8314/28.96).
    {"AirAt20C", 101325.0f, 8314.0f / 28.96f, 293.15f, 1.20397f, 0, 0},
    // Methane flue gas M = 27.62 kg/kmol at 200 degC: 101325 * 27.62 / (8314 * 473.15) = 0.7114.
    {"FlueGasAt200C", 101325.0f, 8314.0f / 27.62f, 473.15f, 0.71142f, 0, 0},
    {"NoGasConstantFails", 101325.0f, 0.0f, 293.15f, 0.0f, -1, 52},
    {"NoTemperatureFails", 101325.0f, 287.0f, 0.0f, 0.0f, -1, 53},
    // Outside its range the value is still computed: 200000 / (287 * 300) = 2.3229.
    {"PressureOutOfRangeWarns", 200000.0f, 287.0f, 300.0f, 2.32288f, 1, 54},
    {"TemperatureOutOfRangeWarns", 101325.0f, 287.0f, 3500.0f, 0.100871f, 1, 55},
};

INSTANTIATE_TEST_SUITE_P(Gas, GasDensityRows, ::testing::ValuesIn(kDensityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GasDensity, RecordsNothingWithTheSwitchOff)
{
    MessageList list;
    float rho = 0.0f;
    EXPECT_EQ(GasDensity(rho, list, 0, 101325.0f, 0.0f, 0.0f, {0, 1}, {0, 1}), -1);
    EXPECT_EQ(list.Count(), 0);
}

// ---- Dew point --------------------------------------------------------------------------------

struct DewCase {
    const char* name;
    float x;
    float expected; // K
};

class WaterDewPointRows : public ::testing::TestWithParam<DewCase>
{
};

TEST_P(WaterDewPointRows, MatchesTheFit)
{
    EXPECT_NEAR(WaterDewPoint(GetParam().x), GetParam().expected, 0.01f);
}

const DewCase kDewCases[] = {
    // 171.9 * 0.12 + 30.47 - 141.85 * 0.0144 + 273.0 = 322.055 K.
    {"TwelvePercent", 0.12f, 322.055f},
    {"HalfPercentIsTheFloor", 0.005f, 279.9f},
    // 894 * 0.05 - 0.595 - 4385.98 * 0.0025 + 273 = 306.140 K; steam tables: p_sat(33.1 degC)
    // = 5.07 kPa, 5 % of an atmosphere.
    {"FivePercent", 0.05f, 306.140f},
    // 67.1 * 0.7 + 52.97 - 20.46 * 0.49 + 273 = 362.915 K; steam tables: p_sat(89.9 degC) = 70 kPa.
    {"SeventyPercent", 0.7f, 362.915f},
    // Pure vapour condenses at the boiling point: the last branch at 1, 99.61 degC, not 0 degC.
    {"PureVapourAtBoilingPoint", 1.0f, 372.61f},
    {"AboveOneKeepsBoilingPoint", 1.5f, 372.61f},
};

INSTANTIATE_TEST_SUITE_P(Gas, WaterDewPointRows, ::testing::ValuesIn(kDewCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Outside pressure, dry CO2 ----------------------------------------------------------------

TEST(AtmosphericPressure, EnAndUniForms)
{
    MessageList list;
    float p = 0.0f;
    EXPECT_EQ(AtmosphericPressureEN(list, p, 0.0f, 288.0f, 250.0f), 0);
    EXPECT_NEAR(p, 97000.0f, 0.01f);
    EXPECT_EQ(AtmosphericPressureUNI(list, p, 0.0f, 288.0f, 310.0f), 0);
    EXPECT_NEAR(p, 101325.0f - 4300.0f, 0.01f);
    // Barometric formula: 97000 exp(-9.816 * 1000 / (288 * 288.15)) = 86179.1 Pa.
    EXPECT_EQ(AtmosphericPressureEN(list, p, 1000.0f, 288.0f, 288.15f), 0);
    EXPECT_NEAR(p, 86179.1f, 1.0f);
    EXPECT_EQ(AtmosphericPressureUNI(list, p, 1000.0f, 288.0f, 288.15f), 0);
    EXPECT_NEAR(p, 85721.6f, 1.0f);
    EXPECT_EQ(list.Count(), 0);
}

TEST(AtmosphericPressure, FailsWithoutGasConstantOrTemperatureWhateverTheSwitch)
{
    MessageList list;
    float p = 1.0f;
    EXPECT_EQ(AtmosphericPressureEN(list, p, 100.0f, 0.0f, 0.0f), -1);
    EXPECT_EQ(p, 0.0f);
    EXPECT_TRUE(HoldsMessage(list, 104));
    EXPECT_TRUE(HoldsMessage(list, 105));
    list.Clear();
    EXPECT_EQ(AtmosphericPressureUNI(list, p, 100.0f, 0.0f, 290.0f), -1);
    EXPECT_TRUE(HoldsMessage(list, 104));
}

TEST(DryCO2, MaximumOfMethaneAndPropane)
{
    // Methane CH4 + 2 (O2 + 3.76 N2): dry gas 1 CO2 + 7.52 N2, 100 / 8.52 = 11.74 %.
    EXPECT_NEAR(DryCO2(1.0f, 4.0f, 0.0f), 11.737f, 0.01f);
    // Propane C3H8 + 5 (O2 + 3.76 N2): 3 CO2 + 18.8 N2 dry, 300 / 21.8 = 13.76 %.
    EXPECT_NEAR(DryCO2(3.0f, 8.0f, 0.0f), 13.761f, 0.01f);
    // Methane with 20 % excess air: dry gas 1 + 0.4 O2 + 9.024 N2 = 10.424 moles, 9.593 %.
    EXPECT_NEAR(DryCO2(1.0f, 4.0f, 0.2f), 9.593f, 0.01f);
    EXPECT_EQ(DryCO2(0.0f, 0.0f, 0.0f), 0.0f);
}

// ---- Power series ----------------------------------------------------------------------------

TEST(PropertyPolynomial, ValueAndChecks)
{
    MessageList list;
    float v = 0.0f;
    // 29 + 0.004 T at 400 K = 30.6.
    EXPECT_EQ(PropertyPolynomial(list, series(29.0f, 0.0f, 0.004f, 1.0f, 200.0f, 3000.0f), 400.0f, v, 1), 0);
    EXPECT_NEAR(v, 30.6f, 1e-4f);
    EXPECT_EQ(list.Count(), 0);

    // x = 0 with an exponent 0 fails with 48.
    EXPECT_EQ(PropertyPolynomial(list, series(29.0f, 0.0f, 0.004f, 1.0f, 0.0f, 3000.0f), 0.0f, v, 1), -1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(HoldsMessage(list, 48));
    list.Clear();

    // Outside the bounds: 50 recorded, value still given.
    EXPECT_EQ(PropertyPolynomial(list, series(29.0f, 0.0f, 0.004f, 1.0f, 200.0f, 3000.0f), 100.0f, v, 1), 1);
    EXPECT_NEAR(v, 29.4f, 1e-4f);
    EXPECT_TRUE(HoldsMessage(list, 50));
    list.Clear();

    // A negative argument with exponents summing to something else fails with 49.
    EXPECT_EQ(PropertyPolynomial(list, series(1.0f, 0.5f, 0.0f, 1.0f, -10.0f, 10.0f), -2.0f, v, 1), -1);
    EXPECT_TRUE(HoldsMessage(list, 49));
    list.Clear();

    // A negative argument under fractional exponents summing to 0 has no real value: failure,
    // never a NaN.
    EXPECT_EQ(PropertyPolynomial(list, series(1.0f, 0.5f, 1.0f, -0.5f, -10.0f, 10.0f), -2.0f, v, 1), -1);
    EXPECT_EQ(v, 0.0f);
}

TEST(MeanPropertyPolynomial, IntegralMean)
{
    MessageList list;
    float v = 0.0f;
    // Mean of 29 + 0.004 T over [300, 500]: 29 + 0.004 (500^2 - 300^2) / (2 * 200) = 30.6.
    EXPECT_EQ(MeanPropertyPolynomial(series(29.0f, 0.0f, 0.004f, 1.0f, 200.0f, 3000.0f), 500.0f, v, 300.0f, 1, list),
              0);
    EXPECT_NEAR(v, 30.6f, 1e-4f);
    // x = x0 gives the series value at x.
    EXPECT_EQ(MeanPropertyPolynomial(series(29.0f, 0.0f, 0.004f, 1.0f, 200.0f, 3000.0f), 400.0f, v, 400.0f, 1, list),
              0);
    EXPECT_NEAR(v, 30.6f, 1e-4f);
    // Mean of 1/T over a range is refused (exponent -1): 51.
    EXPECT_EQ(MeanPropertyPolynomial(series(1.0f, -1.0f, 0.0f, 1.0f, 200.0f, 3000.0f), 500.0f, v, 300.0f, 1, list), -1);
    EXPECT_TRUE(HoldsMessage(list, 51));
    list.Clear();
    EXPECT_EQ(MeanPropertyPolynomial(series(1.0f, 0.0f, 1.0f, 1.0f, -10.0f, 3000.0f), 5.0f, v, -1.0f, 1, list), -1);
    EXPECT_TRUE(HoldsMessage(list, 49));
}

// The series of the species properties hold exponents 0, 1, 2, 3 and fractions: every value is
// the sum of a_i x^b_i with the powers as std::pow gives them, to the last bit, and so is the
// mean between two temperatures.
struct SeriesCase {
    std::array<float, 4> a;
    std::array<float, 4> b;
    float x;
    float x0;
};
class PropertySeriesRows : public ::testing::TestWithParam<SeriesCase>
{
};
TEST_P(PropertySeriesRows, EqualThePowersOfStdPowBitForBit)
{
    const SeriesCase& c = GetParam();
    LimitPolynomial p;
    p.lastTerm = 3;
    p.a = c.a;
    p.b = c.b;
    p.lower = -3000.0f;
    p.upper = 3000.0f;
    double sum = 0.0;
    double mean = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += c.a[i] * std::pow(static_cast<double>(c.x), static_cast<double>(c.b[i]));
        const double e = static_cast<double>(c.b[i]) + 1.0;
        mean += c.a[i] * (std::pow(static_cast<double>(c.x), e) - std::pow(static_cast<double>(c.x0), e)) /
                (e * (static_cast<double>(c.x) - c.x0));
    }
    MessageList list;
    float v = -1.0f;
    EXPECT_EQ(PropertyPolynomial(list, p, c.x, v, 1), 0);
    EXPECT_EQ(v, static_cast<float>(sum));
    EXPECT_EQ(MeanPropertyPolynomial(p, c.x, v, c.x0, 1, list), 0);
    EXPECT_EQ(v, static_cast<float>(mean));
    EXPECT_EQ(MeanPropertyPolynomial(p, c.x, v, c.x, 1, list), 0);
    EXPECT_EQ(v, static_cast<float>(sum));
    EXPECT_EQ(list.Count(), 0);
}
const SeriesCase kSeriesCases[] = {
    {{28.1f, 0.0041f, 1.7e-6f, -6.9e-10f}, {0.0f, 1.0f, 2.0f, 3.0f}, 473.15f, 273.15f},
    {{28.1f, 0.0041f, 1.7e-6f, -6.9e-10f}, {0.0f, 1.0f, 2.0f, 3.0f}, 1234.567f, 293.15f},
    {{0.0012f, 7.3e-5f, 1.1e-8f, 0.0f}, {0.0f, 1.0f, 1.0f, 1.0f}, 351.2345f, 288.0f},
    {{3.4e-7f, 4.1e-8f, -1.2e-11f, 0.0f}, {0.8f, 1.0f, 1.0f, 1.0f}, 417.77f, 300.1f},
    {{1.5f, -2.25f, 0.125f, 3.0f}, {1.0f, 2.0f, 0.0f, 2.0f}, 7.3f, 2.9f},
    {{0.3f, 0.7f, 1.1f, -0.9f}, {2.0f, 0.0f, 1.0f, 2.0f}, 1.0e-3f, 2.5e-4f},
};
INSTANTIATE_TEST_SUITE_P(Gas, PropertySeriesRows, ::testing::ValuesIn(kSeriesCases));

TEST(SolvePolynomialTemperature, RootByBisection)
{
    // x^2 - 4 = 0 on [0, 10]: root 2, times f = 3.
    EXPECT_NEAR(SolvePolynomialTemperature(4.0f, 3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f), 6.0f, 1e-4f);
    // 1 + 2x + 0.5 x^3 = 50 has its root at 4.3216 (check: 0.5 * 80.71 + 8.643 + 1 = 50.0).
    EXPECT_NEAR(SolvePolynomialTemperature(50.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.5f, 0.0f, 0.0f, 100.0f), 4.3216f, 1e-3f);
    // No root below the upper bound: 0.
    EXPECT_EQ(SolvePolynomialTemperature(4.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    // A wide float interval still ends (float spacing above 1e-6 would loop without a limit).
    EXPECT_NEAR(SolvePolynomialTemperature(1000.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5000.0f), 1000.0f, 1e-3f);
}

TEST(MixtureSpecificHeat, MolarHeatsOverMixtureMolarMass)
{
    // Stoichiometric methane flue gas per mole of fuel: 1 CO2, 2 H2O, 7.52 N2 (10.52 moles). Molar
    // heats near 25 degC (ideal-gas tables): CO2 37.1, H2O 33.6, N2 29.1 kJ/(kmol K).
    // c = 1000 (37.1 + 2 * 33.6 + 7.52 * 29.1) / (44 + 2 * 18 + 7.52 * 28) = 1112.0 J/(kg K);
    // the mole-weighted mass heats would give 1177.9, 6 % too high.
    const Composition y{1.0f / 10.52f, 0.0f, 2.0f / 10.52f, 7.52f / 10.52f};
    const Composition molarHeat{37.1f, 29.4f, 33.6f, 29.1f};
    const Composition molarMass{44.0f, 32.0f, 18.0f, 28.0f};
    EXPECT_NEAR(MixtureSpecificHeat(y, molarHeat, molarMass), 1112.0f, 0.5f);
    EXPECT_EQ(MixtureSpecificHeat(Composition{}, molarHeat, molarMass), 0.0f);
}

} // namespace
