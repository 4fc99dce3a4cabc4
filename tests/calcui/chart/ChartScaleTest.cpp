// Axis scaling of the chart: round limits and steps, and the guarded empty and zero ranges.

#include "reports/chart/ChartScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using chart::AxisScale;
using chart::NiceScale;

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct ScaleCase {
    const char* what;
    double lo, hi;
    bool zero;
    double min, max, step;
};

// Expected limits worked by hand with at most 8 intervals: step = the round number (1, 2, 5 x 10^k)
// not below span / 8, limits = the multiples of the step around the values.
const ScaleCase kCases[] = {
    {"0..9.3: 9.3/8 = 1.16 -> step 2", 0, 9.3, false, 0, 10, 2},
    {"-3..7: 10/8 = 1.25 -> step 2", -3, 7, false, -4, 8, 2},
    {"limits given reversed", 10, 0, false, 0, 10, 2},
    {"large: 123456/8 = 15432 -> 20000", 0, 123456, false, 0, 140000, 20000},
    {"small: 0.0032/8 = 0.0004 -> 0.0005", 0.001, 0.0042, false, 0.001, 0.0045, 0.0005},
    {"includeZero stretches 20..95 to 0..100", 20, 95, true, 0, 100, 20},
    {"includeZero on negatives: -95..-20 -> -100..0", -95, -20, true, -100, 0, 20},
    {"empty (no finite value) -> 0..1", kNaN, kNaN, false, 0, 1, 0.2},
    {"empty with infinities -> 0..1", -kInf, kInf, true, 0, 1, 0.2},
    {"zero range at 0 -> 0..1", 0, 0, false, 0, 1, 0.2},
    {"zero range at 0 with zero -> 0..1", 0, 0, true, 0, 1, 0.2},
    {"zero range at 5: 4.5..5.5, 1/8 -> 0.2", 5, 5, false, 4.4, 5.6, 0.2},
    {"zero range at 5 with zero: 0..5, 5/8 -> 1", 5, 5, true, 0, 5, 1},
    {"zero range at -2: -2.2..-1.8, 0.4/8 -> 0.05", -2, -2, false, -2.2, -1.8, 0.05},
    {"one limit infinite: 3..3 -> 2.7..3.3 step 0.1", kInf, 3, false, 2.7, 3.3, 0.1},
};

} // namespace

TEST(ChartScale, RoundLimitsAndSteps)
{
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const AxisScale s = NiceScale(c.lo, c.hi, c.zero);
        EXPECT_NEAR(s.step, c.step, c.step * 1e-9);
        EXPECT_NEAR(s.min, c.min, c.step * 1e-6);
        EXPECT_NEAR(s.max, c.max, c.step * 1e-6);
    }
}

TEST(ChartScale, EveryRangeHoldsItsValuesWithinTheTickBound)
{
    const double ranges[][2] = {{0, 1}, {0.3, 0.31}, {-7, 1e6}, {1e-6, 3e-6}, {12, 12.5}, {-1, 1}, {99, 101}};
    for (const auto& r : ranges) {
        for (int maxTicks : {2, 5, 8, 12}) {
            SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]) + " ticks " + std::to_string(maxTicks));
            const AxisScale s = NiceScale(r[0], r[1], false, maxTicks);
            EXPECT_LE(s.min, r[0]);
            EXPECT_GE(s.max, r[1]);
            EXPECT_LE((s.max - s.min) / s.step, maxTicks + 1e-6);
            const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step) + 1e-9));
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                        std::fabs(mantissa - 5) < 1e-6)
                << s.step;
            const auto ticks = s.Ticks();
            ASSERT_GE(ticks.size(), 2u);
            EXPECT_NEAR(ticks.front(), s.min, s.step * 1e-6);
            EXPECT_NEAR(ticks.back(), s.max, s.step * 1e-6);
        }
    }
}

TEST(ChartScale, FractionAndTicks)
{
    const AxisScale s{-4, 8, 2};
    EXPECT_DOUBLE_EQ(s.Fraction(-4), 0);
    EXPECT_DOUBLE_EQ(s.Fraction(8), 1);
    EXPECT_DOUBLE_EQ(s.Fraction(2), 0.5);
    const std::vector<double> ticks = s.Ticks();
    const std::vector<double> expected = {-4, -2, 0, 2, 4, 6, 8};
    ASSERT_EQ(ticks.size(), expected.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], expected[i], 1e-12);
    // A degenerate scale gives no ticks and no division by zero.
    EXPECT_TRUE((AxisScale{1, 1, 0}).Ticks().empty());
    EXPECT_EQ((AxisScale{1, 1, 0}).Fraction(3), 0);
}

TEST(ChartScale, TickTexts)
{
    EXPECT_EQ(chart::FormatTick(10, 2), L"10");
    EXPECT_EQ(chart::FormatTick(0.2, 0.2), L"0.2");
    EXPECT_EQ(chart::FormatTick(2.5, 0.05), L"2.50");
    EXPECT_EQ(chart::FormatTick(-0.0, 0.5), L"0.0");
    EXPECT_EQ(chart::FormatTick(1e-17, 0.1), L"0.0"); // a rounding remainder is 0, not -0 or 1e-17
    EXPECT_EQ(chart::FormatTick(-3, 1), L"-3");
}
