/*
 * Checks solar geometry, irradiation on a tilted plane, the fitting of collector rows on a roof,
 * and monthly temperature tables against worked numbers. The solar functions form a chain: day
 * number gives declination and eccentricity, latitude then gives the sunset angle, and these give
 * daily and hourly energy. Most results come back through reference parameters beside a status
 * whose values differ between functions. Many tests therefore preset the outputs with impossible
 * values, to tell a written result from an untouched one.
 */
#include "core/maths/SunPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// ---- declination, eccentricity, sunset -----------------------------------------------------------

struct DayCase {
    const char* name;
    float day;
    float wantDeclination;
    int wantStatus;
};

class SolarDeclinationTest : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(SolarDeclinationTest, FollowsCooperFormula)
{
    // No declination can be -99, so the check below also proves that the output is written for
    // days that return -1.
    float delta = -99;
    EXPECT_EQ(SolarDeclination(GetParam().day, delta), GetParam().wantStatus);
    EXPECT_NEAR(delta, GetParam().wantDeclination, 0.01);
}

// For day 172 the angle is (284 + 172) * 0.98630136 = 449.75 degrees, or 89.75 after a full turn,
// whose sine is close to 1. Day 81 gives 365 * 0.98630136 = 360 and so 0. Out-of-range days follow
// the same formula and only the status tells them apart.
INSTANTIATE_TEST_SUITE_P(Maths, SolarDeclinationTest,
                         ::testing::ValuesIn(std::vector<DayCase>{
                             {"SummerSolstice172", 172, 23.45f, 0},
                             {"WinterSolstice355", 355, -23.45f, 0},
                             {"EquinoxDay81", 81, 0.0f, 0},
                             // Duffie & Beckman, Example 1.10.1: April 15 gives 9.41.
                             {"April15", 105, 9.41f, 0},
                             {"Day400StillWrittenButFlagged", 400,
                              23.45f * std::sin((284 + 400) * 0.98630136f * 3.14159265f / 180), -1},
                             {"NegativeDayFlagged", -1, 23.45f * std::sin(283 * 0.98630136f * 3.14159265f / 180), -1},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Success is 1 here, whereas SolarDeclination returns 0 for it, so the two statuses cannot share
// one test. Day 182.5 is half a turn, where the cosine is -1 and the factor 1 - 0.033 = 0.967. Day
// 366 is flagged yet still written.
TEST(EccentricityFactor, PeaksInJanuaryAndFlagsBadDays)
{
    float e = 0;
    EXPECT_EQ(EccentricityFactor(0, e), 1);
    EXPECT_NEAR(e, 1.033, 1e-6);
    EXPECT_EQ(EccentricityFactor(182.5f, e), 1);
    EXPECT_NEAR(e, 0.967, 1e-4);
    EXPECT_EQ(EccentricityFactor(366, e), -1);
    EXPECT_NEAR(e, 1 + 0.033 * std::cos(366 * 0.98630136 * M_PI / 180), 1e-6);
}

struct SunsetCase {
    const char* name;
    float phi;
    float delta;
    float want;
};

class SunsetHourAngleTest : public ::testing::TestWithParam<SunsetCase>
{
};

TEST_P(SunsetHourAngleTest, GivesDegrees)
{
    float ws = -1;
    EXPECT_EQ(SunsetHourAngle(GetParam().phi, GetParam().delta, ws), 1);
    EXPECT_NEAR(ws, GetParam().want, 1e-3);
}

// The cosine of the sunset angle is -tan(phi) * tan(delta). At 45 and 23.45 degrees that is
// -0.4338, hence 115.707. At latitude 80 it reaches 2.46 in size, beyond what an arc cosine
// accepts, so the result is held at 180 or 0.
INSTANTIATE_TEST_SUITE_P(Maths, SunsetHourAngleTest,
                         ::testing::ValuesIn(std::vector<SunsetCase>{
                             {"EquatorSummer", 0, 23.45f, 90},
                             {"EquatorWinter", 0, -23.45f, 90},
                             {"EquinoxAnywhere", 45, 0, 90},
                             {"Lat45Summer", 45, 23.45f, 115.7074f},
                             {"Lat43April", 43, 9.4149f, 98.895f}, // Duffie & Beckman 1.10.1: 98.9
                             {"PolarDayIs180", 80, 23.45f, 180},
                             {"PolarNightIs0", 80, -23.45f, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DailyExtraterrestrial, MatchesWorkedExample)
{
    // Duffie & Beckman, Example 1.10.1 (43 N, April 15): 33.8 MJ/m2 with 1367 W/m2, i.e. 33.45 MJ/m2
    // with the 1353.055 W/m2 used here.
    float e = 0, delta = 0, ws = 0, h0 = 0;
    // Order matters: the sunset angle needs the declination, and the daily energy needs the
    // outputs of all three calls.
    EccentricityFactor(105, e);
    SolarDeclination(105, delta);
    SunsetHourAngle(43, delta, ws);
    EXPECT_EQ(DailyExtraterrestrial(e, 43, delta, ws, h0), 1);
    EXPECT_NEAR(h0, 33.45e6, 0.1e6);
    // Equator at an equinox: (24/pi) * Gsc * 3600 exactly.
    EXPECT_EQ(DailyExtraterrestrial(1, 0, 0, 90, h0), 1);
    // Floats of this size are 4 apart, so a tolerance of 5 allows little more than one rounding
    // step.
    EXPECT_NEAR(h0, 37211683.7, 5);
}

// ---- hourly fractions ---------------------------------------------------------------------------------

TEST(HourlyFractions, NoonValuesAndDailySums)
{
    float rt = 0, rd = 0;
    ASSERT_EQ(HourlyGlobalFraction(0, 90, rt), 1);
    EXPECT_NEAR(rt, 0.1416793, 1e-6);
    ASSERT_EQ(HourlyDiffuseFraction(0, 90, rd), 1);
    EXPECT_NEAR(rd, M_PI / 24, 1e-6);
    // Summed over the hours of the day both ratios give about the whole day.
    for (float ws : {70.0f, 90.0f, 115.0f}) {
        double sumT = 0, sumD = 0;
        // An hour is 15 degrees of hour angle, so the loop steps by quarter hours, and each hourly
        // ratio is added at a quarter of its value.
        for (float omega = -179.5f; omega < 180; omega += 15.0f / 4) {
            // Night is left out, because the ratios share out energy between sunrise and sunset
            // only.
            if (std::fabs(omega) > ws)
                continue;
            HourlyGlobalFraction(omega, ws, rt);
            HourlyDiffuseFraction(omega, ws, rd);
            sumT += rt / 4;
            sumD += rd / 4;
        }
        EXPECT_NEAR(sumT, 1.0, 0.02) << "sunset " << ws;
        EXPECT_NEAR(sumD, 1.0, 0.02) << "sunset " << ws;
    }
}

// With a sunset angle of 0, sin(ws) - ws * cos(ws) is 0 and no ratio exists. Callers must look at
// the -1, since the output keeps whatever it held, here 7.
TEST(HourlyFractions, ZeroDenominatorLeavesOutputUnwritten)
{
    float rt = 7, rd = 7;
    EXPECT_EQ(HourlyGlobalFraction(0, 0, rt), -1);
    EXPECT_EQ(HourlyDiffuseFraction(0, 0, rd), -1);
    EXPECT_EQ(rt, 7);
    EXPECT_EQ(rd, 7);
}

// ---- incidence ---------------------------------------------------------------------------------------

struct IncidenceCase {
    const char* name;
    float phi, beta, delta, omega, gamma;
    float want;
    float tol;
};

class IncidenceTest : public ::testing::TestWithParam<IncidenceCase>
{
};

TEST_P(IncidenceTest, BothEntryPointsAgree)
{
    const auto& c = GetParam();
    // The two functions take the same angles in different orders: tilt comes second here, while
    // IncidenceAngleOnPlane wants azimuth second and tilt fourth. All are floats, so the compiler
    // will not notice a swap.
    EXPECT_NEAR(SunIncidenceAngle(c.phi, c.beta, c.delta, c.omega, c.gamma), c.want, c.tol);
    float theta = -1;
    EXPECT_EQ(IncidenceAngleOnPlane(c.phi, c.gamma, c.delta, c.beta, c.omega, theta), 1);
    EXPECT_NEAR(theta, c.want, c.tol);
}

// At noon on a south-facing plane the angle is latitude minus declination minus tilt, without its
// sign: 45 - 0 - 45 = 0, and 45 - 23.45 - 90 gives 68.45. In the Madison case 10:30 is 1.5 hours
// before noon, or +22.5 degrees, so morning hour angles are positive and a westward azimuth is
// negative.
INSTANTIATE_TEST_SUITE_P(Maths, IncidenceTest,
                         ::testing::ValuesIn(std::vector<IncidenceCase>{
                             {"ZenithAtEquinoxNoon", 45, 0, 0, 0, 0, 45, 2e-3f},
                             // acos near 1 in single precision: the angle is only good to 0.02.
                             {"PlaneTiltedAtLatitudeFacesNoonSun", 45, 45, 0, 0, 0, 0, 0.03f},
                             {"VerticalSouthWallGivesNoonAltitude", 45, 90, 23.45f, 0, 0, 68.45f, 2e-3f},
                             {"ZenithAtSunsetIs90", 0, 0, 0, 90, 0, 90, 2e-3f},
                             // Duffie & Beckman, Example 1.6.1: Madison 43 N, Feb 13 10:30 solar time,
                             // tilt 45, azimuth 15 W, declination -14: cos 0.817, 35 degrees (their
                             // azimuth and hour angle signs are reversed).
                             {"MadisonFebruaryExample", 43, 45, -14, 22.5f, -15, 35.2f, 0.1f},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- diffuse fraction -------------------------------------------------------------------------------

struct DiffuseCase {
    const char* name;
    int type;
    // Not every type reads every field: the type 4 cases depend on n / N, and the type 5 cases
    // choose their coefficients by ws.
    float Kt, n, N, ws;
    float want;
};

class DiffuseFractionTest : public ::testing::TestWithParam<DiffuseCase>
{
};

TEST_P(DiffuseFractionTest, AppliesCorrelation)
{
    const auto& c = GetParam();
    float out = -9;
    EXPECT_EQ(DiffuseFraction(c.type, out, c.Kt, c.n, c.N, c.ws), 1);
    EXPECT_NEAR(out, c.want, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Maths, DiffuseFractionTest,
                         ::testing::ValuesIn(std::vector<DiffuseCase>{
                             {"Type1AtZero", 1, 0, 0, 0, 90, 1.39f},
                             {"Type1AtHalf", 1, 0.5f, 0, 0, 90, 1.39f - 2.0135f + 1.38275f - 0.3885f},
                             {"Type2Linear", 2, 0.5f, 0, 0, 90, 0.435f},
                             {"Type3AtLowerBound", 3, 0.17f, 0, 0, 90, 0.99f},
                             {"Type3Middle", 3, 0.5f, 0, 0, 90, 1.188f - 1.136f + 2.36825f - 2.733125f + 0.9155f},
                             {"Type3HighBand", 3, 0.78f, 0, 0, 90, 0.632f - 0.4212f},
                             {"Type3Clear", 3, 0.9f, 0, 0, 90, 0.2f},
                             {"Type4Sunshine", 4, 0.5f, 5, 10, 90, 0.791f - 0.3175f},
                             {"Type4WithoutSunshineDuration", 4, 0.5f, 0, 0, 90, 0.791f},
                             {"Type5Winter", 5, 0.5f, 0, 0, 70, 1.391f - 1.78f + 1.04725f - 0.267125f},
                             {"Type5Summer", 5, 0.5f, 0, 0, 81.4f, 1.311f - 1.511f + 0.85675f - 0.227625f},
                             {"Type6AtOne", 6, 1.0f, 0, 0, 90, 0.06961f},
                             {"UnknownTypeIsZero", 7, 0.5f, 0, 0, 90, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hourly irradiation on a plane ------------------------------------------------------------------

TEST(CalcSunPosition, NoonBeamUsesRatioOfIncidenceCosines)
{
    // The expected values are rebuilt from the separate functions, so this test checks how
    // CalcSunPosition combines them and not the formulas themselves. Hour 12 corresponds to hour
    // angle 0.
    const float phi = 45, n = 172, beta = 30, gamma = 0, H = 25e6f;
    float IT, Ib, Id, I;
    ASSERT_EQ(CalcSunPosition(phi, n, 12, beta, gamma, H, 2, 0.2f, IT, Ib, Id, I), 1);
    float delta, theta, thetaZ, ws, rt, rd, e, h0, fd;
    SolarDeclination(n, delta);
    SunsetHourAngle(phi, delta, ws);
    EccentricityFactor(n, e);
    DailyExtraterrestrial(e, phi, delta, ws, h0);
    IncidenceAngleOnPlane(phi, gamma, delta, beta, 0, theta);
    IncidenceAngleOnPlane(phi, gamma, delta, 0, 0, thetaZ);
    HourlyGlobalFraction(0, ws, rt);
    HourlyDiffuseFraction(0, ws, rd);
    DiffuseFraction(2, fd, H / h0, 0, 0, ws);
    // Turns beam energy on level ground into beam energy on the plane. The zenith angle is 45 -
    // 23.45 = 21.55 and the incidence angle 8.45 degrees, so the ratio is about 0.989 / 0.930 =
    // 1.06.
    const double rb = std::cos(theta * M_PI / 180) / std::cos(thetaZ * M_PI / 180);
    EXPECT_NEAR(I, H * rt, 1);
    EXPECT_NEAR(Id, fd * H * rd, 1);
    EXPECT_NEAR(Ib, I - Id, 1);
    const double cb = std::cos(beta * M_PI / 180);
    // Three parts add up: the beam times its ratio, the share of diffuse light from the sky the
    // plane sees, and light reflected by the ground. For 30 degrees the sky share is 0.933 and the
    // ground share, with reflectance 0.2, is 0.0134 of the global value.
    EXPECT_NEAR(IT, Ib * rb + Id * (1 + cb) / 2 + I * 0.2 * (1 - cb) / 2, 5);
    EXPECT_GT(rb, 0.9); // a 30 degree plane at midsummer noon sees nearly the horizontal beam
}

TEST(CalcSunPosition, HorizontalPlaneGetsGlobalAndDaySumsToDaily)
{
    const float H = 18e6f;
    double sum = 0;
    for (int hour = 0; hour < 24; ++hour) {
        float IT, Ib, Id, I;
        // Samples the middle of each hour. With no tilt the beam ratio is 1, the sky share 1 and
        // the ground share 0, so the plane must receive exactly the global value, and the 24 hours
        // must add up to about H.
        CalcSunPosition(40, 100, hour + 0.5f, 0, 0, H, 2, 0.2f, IT, Ib, Id, I);
        EXPECT_NEAR(IT, I, 1e-3 * H) << "hour " << hour;
        sum += I;
    }
    EXPECT_NEAR(sum, H, 0.03 * H);
}

TEST(CalcSunPosition, AfterSunsetEverythingIsZero)
{
    float IT = -1, Ib = -1, Id = -1, I = -1;
    // On day 355 at latitude 45 the sunset angle is about 64.3 degrees, roughly 4.3 hours after
    // noon. Hour 21 is at 135 degrees, well into the night.
    CalcSunPosition(45, 355, 21, 30, 0, 8e6f, 2, 0.2f, IT, Ib, Id, I);
    EXPECT_EQ(IT, 0);
    EXPECT_EQ(Ib, 0);
    EXPECT_EQ(Id, 0);
    EXPECT_EQ(I, 0);
}

TEST(CalcSunPosition, PolarNightGivesFiniteZeros)
{
    float IT = -1, Ib = -1, Id = -1, I = -1;
    // The sun does not rise here, so the sunset angle and the possible daily energy are 0, and H
    // divided by that energy would be 0 / 0. A NaN compares unequal to 0, so the loop below would
    // catch one.
    CalcSunPosition(80, 355, 12, 30, 0, 0, 2, 0.2f, IT, Ib, Id, I);
    for (float v : {IT, Ib, Id, I})
        EXPECT_EQ(v, 0);
}

// ---- collector rows -----------------------------------------------------------------------------------

struct RowsCase {
    const char* name;
    // L and W are the roof's length and width, betaS and betaC the tilts of roof and collector, lc
    // and wc the collector's length and width, g the gap and phi the latitude.
    float L, W, betaS, betaC, lc, wc, g, phi;
    int wantColumns, wantRows;
    float wantPitch;
};

class CalcCollectorRowsTest : public ::testing::TestWithParam<RowsCase>
{
};

TEST_P(CalcCollectorRowsTest, FitsRowsWithoutShading)
{
    const auto& c = GetParam();
    int columns = -1, rows = -1;
    float pitch = -1;
    // The return value is the number of collectors, columns times rows. It is 0 when no column
    // fits, even though rows and pitch are still written.
    EXPECT_EQ(CalcCollectorRows(c.L, c.W, c.betaS, c.betaC, c.lc, c.wc, c.g, c.phi, columns, rows, pitch),
              c.wantColumns * c.wantRows);
    EXPECT_EQ(columns, c.wantColumns);
    EXPECT_EQ(rows, c.wantRows);
    EXPECT_NEAR(pitch, c.wantPitch, 1e-4);
}

// Columns come from the width less a gap on either side: (5 - 1) / 1 = 4, (3 - 0.2) / 1 = 2 and
// (4.2 - 0.5) / 1 = 3 after rounding down. In the exact fit, 10 / 2.5 gives 4 rows with no
// remainder, so no further row is added.
INSTANTIATE_TEST_SUITE_P(
    Maths, CalcCollectorRowsTest,
    ::testing::ValuesIn(std::vector<RowsCase>{
        // Flat roof, 30 degree collectors 2 long (m = 1.732), shadow 0.239 below the gap 0.5: the
        // pitch reported is m + 0.5 but rows are counted every m + 1.0: floor(10 / 2.732) = 3, and the
        // remainder 1.804 still holds a collector, so 4 rows.
        {"GapLargerThanShadow", 10, 5, 0, 30, 2, 1, 0.5f, 40, 4, 4, 2.2320508f},
        // Flat roof, 60 degree collectors at 45 N (summer design sun 68.45 high): m = 1, height 1.732,
        // shadow 1.375; pitch 2.375, spacing 2.475: 4 full rows, remainder 0.1 too short.
        {"ShadowLargerThanGap", 10, 3, 0, 60, 2, 1, 0.1f, 45, 2, 4, 2.3752693f},
        // Collectors flush with a 30 degree roof: no shadow, rows every lc + 2g = 2.5; the remainder
        // 1.5 of 9 is shorter than a collector: 3 rows.
        {"FlushMounted", 9, 4.2f, 30, 30, 2, 1, 0.25f, 45, 3, 3, 2.25f},
        {"FlushMountedExactFit", 10, 4.2f, 30, 30, 2, 1, 0.25f, 45, 3, 4, 2.25f},
        // Width below two gaps is taken as 0.01: no column fits.
        {"TooNarrowForAnyColumn", 10, 0.8f, 0, 30, 2, 1, 0.5f, 40, 0, 4, 2.2320508f},
    }),
    [](const auto& info) { return std::string(info.param.name); });

struct RowsRefusal {
    const char* name;
    float L, W, betaS, betaC, lc, wc, g, phi;
};

class CalcCollectorRowsRefusal : public ::testing::TestWithParam<RowsRefusal>
{
};

TEST_P(CalcCollectorRowsRefusal, ReturnsZeroAndLeavesOutputs)
{
    const auto& c = GetParam();
    int columns = -1, rows = -1;
    float pitch = -1;
    // A refusal also returns 0, as a roof too narrow for a column does. Only the untouched outputs
    // set the two apart, so a caller must give them known values first.
    EXPECT_EQ(CalcCollectorRows(c.L, c.W, c.betaS, c.betaC, c.lc, c.wc, c.g, c.phi, columns, rows, pitch), 0);
    EXPECT_EQ(columns, -1);
    EXPECT_EQ(rows, -1);
    EXPECT_EQ(pitch, -1);
}

// Zero sizes and negative tilts or gaps are refused one at a time, the other arguments staying
// valid. In the last case an upright collector takes up no roof depth, as cos 90 is 0, and with
// neither shadow nor gap the row spacing would be 0 and the row count a division by zero.
INSTANTIATE_TEST_SUITE_P(Maths, CalcCollectorRowsRefusal,
                         ::testing::ValuesIn(std::vector<RowsRefusal>{
                             {"NoLength", 0, 5, 0, 30, 2, 1, 0.5f, 40},
                             {"NoWidth", 10, 0, 0, 30, 2, 1, 0.5f, 40},
                             {"NegativeRoofTilt", 10, 5, -1, 30, 2, 1, 0.5f, 40},
                             {"NegativeCollectorTilt", 10, 5, 0, -30, 2, 1, 0.5f, 40},
                             {"NoCollectorLength", 10, 5, 0, 30, 0, 1, 0.5f, 40},
                             {"NoCollectorWidth", 10, 5, 0, 30, 2, 0, 0.5f, 40},
                             {"NegativeGap", 10, 5, 0, 30, 2, 1, -0.5f, 40},
                             {"SunBehindSteepCollectors", 10, 5, 0, 10, 2, 1, 0.5f, -60},
                             {"UprightWithoutShadowOrGap", 10, 5, 0, 90, 2, 1, 0.0f, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---- temperature bins ----------------------------------------------------------------------------------

namespace
{

const std::vector<float> kTemps = {5, 7, 10, 14, 18, 22, 25, 25, 21, 16, 10, 6};
const std::vector<float> kIrradiation = {6, 8, 12, 16, 20, 22, 23, 20, 15, 10, 6, 5};
// These texts must hold the same numbers as the vectors above, because the table test builds from
// the text and compares its peaks with kTemps.
const wchar_t* kTempsText = L"(5,7,10,14,18,22,25,25,21,16,10,6)";
const wchar_t* kIrradiationText = L"(6,8,12,16,20,22,23,20,15,10,6,5)";

// Keeps empty parts, so a doubled separator shows up as a wrong count. In the last round at is
// npos, and substr cuts the oversized length to what remains. Empty text gives one empty part.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t sep)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::wstring::npos)
            return parts;
        start = at + 1;
    }
}

TEST(BinProbability, SpreadGrowsWithIrradiationAndWinterDesignGap)
{
    // January: delta = 5 - (-5) = 10, sigma = 6.375 - 1.5825 - 0.502 - 0.96 + 0.96 + 1.8 = 6.0905.
    EXPECT_NEAR(BinProbability(5, 0, kTemps, kIrradiation, -5), 0.0655024, 1e-6);
    // February: half the winter term, sigma = 4.74525, 7 degrees below the mean.
    EXPECT_NEAR(BinProbability(0, 1, kTemps, kIrradiation, -5), 0.0283216, 1e-6);
    // July: no winter term, sigma = 0.16 * 23 + 1.8.
    const double sigma = 0.16 * 23 + 1.8;
    EXPECT_NEAR(BinProbability(25, 6, kTemps, kIrradiation, -5), 1 / (std::sqrt(2 * M_PI) * sigma), 1e-6);
}

TEST(BuildMonthlyTables, WritesFortySixBinsForEveryMonth)
{
    std::wstring temps, hours;
    ASSERT_TRUE(BuildMonthlyTables(temps, kTempsText, kIrradiationText, -5, hours));
    ASSERT_EQ(temps.front(), L'(');
    ASSERT_EQ(temps.back(), L')');
    ASSERT_EQ(hours.front(), L'(');
    ASSERT_EQ(hours.back(), L')');
    // Months are separated by semicolons and bins by commas, inside one pair of brackets. The
    // brackets come off first, or they would stick to the first and last numbers.
    const auto tMonths = Split(temps.substr(1, temps.size() - 2), L';');
    const auto hMonths = Split(hours.substr(1, hours.size() - 2), L';');
    ASSERT_EQ(tMonths.size(), 12u);
    ASSERT_EQ(hMonths.size(), 12u);
    const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m);
        const auto t = Split(tMonths[m], L',');
        const auto h = Split(hMonths[m], L',');
        ASSERT_EQ(t.size(), 46u);
        ASSERT_EQ(h.size(), 46u);
        EXPECT_EQ(t.front(), L"-15");
        // Bins are whole degrees from -15 to 30, so bin i stands for i - 15 and index 15 is 0
        // degrees.
        EXPECT_EQ(t[15], L"0");
        EXPECT_EQ(t.back(), L"30");
        double sum = 0;
        size_t peak = 0;
        for (size_t i = 0; i < h.size(); ++i) {
            const double v = std::stod(h[i]);
            EXPECT_GE(v, 0);
            sum += v;
            // The strict comparison keeps the first of several equal bins, so the peak is the
            // lowest such temperature.
            if (v > std::stod(h[peak]))
                peak = i;
        }
        // The hours are scaled to fill the month. July's curve has mean 25 and spread 5.48, and
        // only about 84 percent of it lies within the bins up to 30, yet its row must still add up
        // to 31 * 24 = 744.
        EXPECT_NEAR(sum, days[m] * 24, 0.05);
        EXPECT_NEAR(static_cast<double>(peak) - 15, kTemps[m], 1.0); // the most hours near the mean
    }
    // Far from July's mean the probability is under the cut-off: exactly 0 hours.
    EXPECT_EQ(Split(hMonths[6], L',').front(), L"0");
}

TEST(BuildMonthlyTables, RefusesListsThatAreNotTwelveNumbers)
{
    std::wstring temps = L"keep", hours = L"keep";
    // The refused lists have eleven entries, thirteen entries, and three with no closing bracket.
    // Both outputs must keep their old text, so a caller never sees one table replaced without the
    // other.
    EXPECT_FALSE(BuildMonthlyTables(temps, L"(5,7,10,14,18,22,25,25,21,16,10)", kIrradiationText, -5, hours));
    EXPECT_FALSE(BuildMonthlyTables(temps, kTempsText, L"(6,8,12,16,20,22,23,20,15,10,6,5,1)", -5, hours));
    EXPECT_FALSE(BuildMonthlyTables(temps, L"(5,7,10", kIrradiationText, -5, hours));
    EXPECT_EQ(temps, L"keep");
    EXPECT_EQ(hours, L"keep");
}

TEST(BuildMonthlyTables, DegenerateSpreadWritesZerosNotNaN)
{
    // Irradiation of -20 makes the spread negative from March on: no bin qualifies there.
    std::wstring temps, hours;
    // From March to November the spread is 0.16 * -20 + 1.8 = -1.4. With no usable bin a month's
    // total is 0, and scaling its hours by that total would divide by zero.
    ASSERT_TRUE(BuildMonthlyTables(temps, kTempsText, L"(6,8,-20,-20,-20,-20,-20,-20,-20,-20,-20,-11.25)", -5, hours));
    for (const auto* bad : {L"nan", L"inf", L"NAN", L"INF"}) {
        EXPECT_EQ(hours.find(bad), std::wstring::npos);
        EXPECT_EQ(temps.find(bad), std::wstring::npos);
    }
    // Index 2 is March. The row must still have its 46 bins, all written as a plain 0, so the
    // table keeps its shape for whoever splits it.
    const auto march = Split(Split(hours.substr(1, hours.size() - 2), L';')[2], L',');
    ASSERT_EQ(march.size(), 46u);
    for (const auto& v : march)
        EXPECT_EQ(v, L"0");
    // December's spread is exactly 0 (0.16 * -11.25 + 1.8): the density has no value there either.
    const auto december = Split(Split(hours.substr(1, hours.size() - 2), L';')[11], L',');
    for (const auto& v : december)
        EXPECT_EQ(v, L"0");
}

} // namespace
