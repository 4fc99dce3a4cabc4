// The equation engine's day: the room and hot-water balances close hour by hour, and the figures
// of simple days follow from a hand calculation.

#include "TestSupport.h"

#include "EquationDay.h"
#include "EquationFile.h"
#include "common/ExchangeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace toveq;

namespace
{

// A day of constant weather: outdoor te, set-point tset, irradiance g, draw in kg/s.
DayInput constantDay(double te, double tset, double g, double draw)
{
    DayInput in;
    in.constants = {{"AP", 300},     {"LAMBDAP", 1},  {"MACC", 300},          {"TINGR", 15},    {"TRICHACS", 45},
                    {"TW_INIT", 45}, {"MC", 0.05},    {"A0_COLL", 0.78},      {"A1_COLL", 3.5}, {"A2_COLL", 0.015},
                    {"A_COLL", 4},   {"POTHP", 3000}, {"POTRISCCALD", 24000}, {"COOLING", 0}};
    auto flat = [](double v) { return "linear(THMOD, 0, 24, " + std::to_string(v) + ", " + std::to_string(v) + ")"; };
    in.expressions = {{"MACS", flat(draw)}, {"TSET", flat(tset)}, {"TE", flat(te)}, {"G", flat(g)}};
    return in;
}

TEST(EquationDayTest, HeatingDemandIsSharedBetweenHeatPumpAndHeater)
{
    // Loss 1 W/(m2 K) x 300 m2 = 300 W/K; 20 - 5 = 15 K gives 4500 W, every hour 4500 Wh. The heat
    // pump gives its 3000 W, the heater the other 1500 W.
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(constantDay(5, 20, 0, 0), day, error)) << error;
    ASSERT_EQ(day.time.size(), 25u);
    EXPECT_DOUBLE_EQ(day.time[24], 86400);
    EXPECT_DOUBLE_EQ(day.enRichRisc[0], 0);
    for (int k = 1; k <= 24; ++k) {
        EXPECT_NEAR(day.enRichRisc[k], 4500, 1e-9) << k;
        EXPECT_NEAR(day.enHPRisc[k], 3000, 1e-9) << k;
        EXPECT_NEAR(day.enCaldRisc[k], 1500, 1e-9) << k;
        EXPECT_NEAR(day.potHP[k], 3000, 1e-9) << k;
    }
    EXPECT_NEAR(day.heaterPeak, 1500, 1e-9);
}

TEST(EquationDayTest, CoolingDemandBeyondTheHeatPumpIsUnmet)
{
    // 300 W/K x (26 - 30) K = -1200 W; the heat pump removes its 1000 W, 200 Wh an hour stay unmet.
    DayInput in = constantDay(30, 26, 0, 0);
    in.constants["COOLING"] = 1;
    in.constants["POTHP"] = 1000;
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(in, day, error)) << error;
    for (int k = 1; k <= 24; ++k) {
        EXPECT_NEAR(day.enRichRisc[k], -1200, 1e-9) << k;
        EXPECT_NEAR(day.enHPRisc[k], -1000, 1e-9) << k;
        EXPECT_DOUBLE_EQ(day.enCaldRisc[k], 0) << k;
    }
    EXPECT_NEAR(day.coolingUnmet, -24 * 200, 1e-6);
}

TEST(EquationDayTest, StoreCoversTheDrawUntilItCoolsBelowTheRequiredTemperature)
{
    // No sun, no room demand (set-point = outdoor). Draw 0.01 kg/s from 15 to 45 C:
    // 0.01 x 4186 x 30 = 1255.8 W. Hour 1: the store at 45 C covers it all, then loses
    // 1255.8 x 3600 / (300 x 4186) = 3.6 K. Hour 2: the store at 41.4 C preheats to 41.4 C:
    // 0.01 x 4186 x 26.4 = 1105.104 W solar, 150.696 W heater.
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(constantDay(10, 10, 0, 0.01), day, error, false)) << error;
    EXPECT_NEAR(day.enRichAcs[1], 1255.8, 1e-6);
    EXPECT_NEAR(day.enSolarAcs[1], 1255.8, 1e-6);
    EXPECT_NEAR(day.enCaldAcs[1], 0, 1e-6);
    EXPECT_NEAR(day.tStore[1], 41.4, 1e-9);
    EXPECT_NEAR(day.enSolarAcs[2], 1105.104, 1e-6);
    EXPECT_NEAR(day.enCaldAcs[2], 150.696, 1e-6);
}

TEST(EquationDayTest, CollectorsWarmTheStore)
{
    // Store and outdoor at 20 C, so no collector loss: 4 m2 x 0.78 x 800 W/m2 = 2496 W, which warms
    // 300 kg of water by 2496 x 3600 / (300 x 4186) = 7.1552795 K in the first hour.
    DayInput in = constantDay(20, 20, 800, 0);
    in.constants["TW_INIT"] = 20;
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(in, day, error, false)) << error;
    EXPECT_NEAR(day.tStore[1], 20 + 2496.0 * 3600 / (300 * 4186), 1e-9);
    // Later hours lose by the store's excess over the outdoor temperature: the rise slows.
    EXPECT_LT(day.tStore[2] - day.tStore[1], day.tStore[1] - day.tStore[0]);
    // Without liquid flow the collectors give nothing.
    in.constants["MC"] = 0;
    ASSERT_TRUE(SimulateDay(in, day, error, false)) << error;
    EXPECT_DOUBLE_EQ(day.tStore[24], 20);
}

// The collectors' efficiency curve, written apart: per m2 of collector at irradiance G (W/m2),
//   q = a0 G - a1 dT - a2 dT |dT|,   dT = store - outdoor (the liquid enters at the store's
// temperature), so the quadratic loss grows with the square of the difference and takes its sign:
// a store colder than the air gains from it through both terms.
// A day of two sunny hours (800 W/m2 from 0 to 2, none after), 4 m2 with a0 = 0.78,
// a1 = 3.5 W/(m2 K), a2 = 0.015 W/(m2 K2), a store of 300 kg (C = 300 x 4186 = 1 255 800 J/K), no
// draw, no room demand, no store loss; each hour the collectors work at the store as it starts the
// hour. By hand:
//   store 40 C, air 10 C. Hour 1: dT = 30: q = 624 - 105 - 13.5 = 505.5 W/m2, 2022 W, the store
//   rises 2022 x 3600 / 1 255 800 = 5.79646 K to 45.79646 C. Hour 2: dT = 35.79646:
//   q = 624 - 125.28763 - 19.22080 = 479.49157 W/m2, 1917.966 W, +5.49823 K to 51.29470 C.
//   store 20 C, air 30 C. Hour 1: dT = -10: q = 624 + 35 + 1.5 = 660.5 W/m2, 2642 W, +7.57382 K to
//   27.57382 C. Hour 2: dT = -2.42618: q = 624 + 8.49164 + 0.08830 = 632.57993 W/m2, 2530.320 W,
//   +7.25366 K to 34.82748 C.
// Without sun the liquid stands still: the store keeps the second hour's temperature to midnight.
// The quadratic term is 13.5 of the 118.5 W/m2 the warm store loses in its first hour.
TEST(EquationDayTest, CollectorsFollowTheirEfficiencyCurveWithBothLossTerms)
{
    const double a0 = 0.78, a1 = 3.5, a2 = 0.015, area = 4, G = 800, C = 300 * 4186.0, hour = 3600;
    auto collector = [&](double store, double outdoor) {
        const double dT = store - outdoor;
        return area * (a0 * G - a1 * dT - a2 * dT * std::fabs(dT)); // W
    };
    struct Row {
        const char* name;
        double store, outdoor;
        double afterHour1, afterHour2; // C, by hand above
    };
    const Row rows[] = {
        {"store warmer than the air", 40, 10, 45.79646, 51.29470},
        {"store colder than the air", 20, 30, 27.57382, 34.82748},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double t1 = row.store + collector(row.store, row.outdoor) * hour / C;
        const double t2 = t1 + collector(t1, row.outdoor) * hour / C;
        ASSERT_NEAR(t1, row.afterHour1, 1e-5);
        ASSERT_NEAR(t2, row.afterHour2, 1e-5);

        DayInput in = constantDay(row.outdoor, row.outdoor, 0, 0);
        in.constants["TW_INIT"] = row.store;
        in.constants["A0_COLL"] = a0;
        in.constants["A1_COLL"] = a1;
        in.constants["A2_COLL"] = a2;
        in.constants["A_COLL"] = area;
        in.expressions["G"] = "linear(THMOD, 0, 2, 2, 24, 800, 800, 0, 0)";
        DaySeries day;
        std::string error;
        ASSERT_TRUE(SimulateDay(in, day, error, false)) << error;
        EXPECT_NEAR(day.tStore[1], t1, 1e-9);
        EXPECT_NEAR(day.tStore[2], t2, 1e-9);
        EXPECT_NEAR(day.tStore[24], t2, 1e-9);
    }
}

// A sunny day with a big field on a small store: the store never heats above 95 C (water below
// boiling), and the collectors' gain beyond what fills it is not taken, so it reaches neither the
// draw nor the store's loss. By hand, a day of constant weather:
//   30 m2 of collectors (a0 = 0.78, a1 = 3.5 W/(m2 K), a2 = 0.015 W/(m2 K2)) under 800 W/m2 with the
//   air at 20 C; a store of 100 kg, C = 100 x 4186 = 418 600 J/K; a draw of 0.01 kg/s heated from
//   15 to 45 C: 0.01 x 4186 x 30 = 1255.8 W, which takes 1255.8 x 3600 / 418 600 = 10.8 K from the
//   store each hour.
//   Even at 95 C the field gives 30 x (624 - 3.5 x 75 - 0.015 x 75^2) = 30 x 277.125 = 8313.75 W,
//   which would warm the store by 71.5 K in an hour: every hour the store is filled to 95 C, then
//   the store (above 45 C) covers the whole draw, 1255.8 Wh, and ends the hour at 95 - 10.8 = 84.2 C.
//   With a loss of UA = 2 W/K towards 20 C: 2 x (95 - 20) = 150 W leave the full store, 150 x 3600 /
//   418 600 = 1.2900 K, before the draw: the hour ends at 95 - 1.2900 - 10.8 = 82.9100 C, and the
//   day loses 24 x 150 = 3600 Wh.
//   Solar heat and loss of the day are what the full store passes on: 24 x 1255.8 = 30 139.2 Wh to
//   the draw, not the field's 24 x 8313.75 Wh or more.
struct FullStoreDay {
    const char* name;
    double lossPerKelvin; // UA_ACC, W/K (0: none)
    double endOfHour;     // store at the end of each hour, C
    double lossPerHour;   // Wh
};

TEST(EquationDayTest, ABigFieldOnASmallStoreFillsItToItsLimitAndNoFurther)
{
    const FullStoreDay days[] = {
        {"store without loss", 0, 84.2, 0},
        {"store losing 2 W/K", 2, 95 - 150 * 3600 / 418600.0 - 10.8, 150},
    };
    for (const FullStoreDay& d : days) {
        SCOPED_TRACE(d.name);
        DayInput in = constantDay(20, 20, 800, 0.01);
        in.constants["A_COLL"] = 30;
        in.constants["MACC"] = 100;
        if (d.lossPerKelvin > 0) {
            in.constants["UA_ACC"] = d.lossPerKelvin;
            in.constants["TAMB_ACC"] = 20;
        }
        DaySeries day;
        std::string error;
        ASSERT_TRUE(SimulateDay(in, day, error)) << error;
        double solar = 0;
        for (int k = 1; k <= 24; ++k) {
            EXPECT_LE(day.tStore[k], 95.0) << k;
            EXPECT_NEAR(day.tStore[k], d.endOfHour, 1e-9) << k;
            EXPECT_NEAR(day.enSolarAcs[k], 1255.8, 1e-9) << k;
            EXPECT_NEAR(day.enCaldAcs[k], 0, 1e-9) << k;
            solar += day.enSolarAcs[k];
        }
        EXPECT_LE(day.tStore[0], 95.0);
        EXPECT_NEAR(solar, 30139.2, 1e-6);
        EXPECT_NEAR(day.storeLoss, 24 * d.lossPerHour, 1e-6);
    }
}

// The day stands for every day of the month: repeated until the store ends it as it began. With
// only a draw and no sun, the store gives its heat away day after day and settles at the cold-water
// temperature, where it no longer covers anything.
TEST(EquationDayTest, TheDayIsRepeatedUntilTheStoreIsPeriodic)
{
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(constantDay(10, 10, 0, 0.01), day, error)) << error;
    EXPECT_GT(day.days, 1);
    EXPECT_NEAR(day.tStore.front(), day.tStore.back(), kPeriodicTolerance);
    EXPECT_NEAR(day.tStore.back(), 15, 0.05);
    double solar = 0;
    for (double e : day.enSolarAcs)
        solar += e;
    EXPECT_LT(solar, 0.01 * 24 * 1255.8);
}

// A day with a varying profile: every hour the room demand is the heat pump's plus the heater's,
// and the draw's need is the solar part plus the heater's.
TEST(EquationDayTest, BalancesCloseEveryHourOfAVaryingDay)
{
    DayInput in = constantDay(0, 20, 0, 0);
    in.expressions["TE"] = "linear(THMOD, 0, 6, 14, 24, -5, -2, 12, 1)";
    in.expressions["TSET"] = "linear(THMOD, 0, 6, 7, 22, 23, 24, 15, 15, 20, 20, 15, 15)";
    in.expressions["G"] = "linear(THMOD, 0, 7, 13, 19, 24, 0, 0, 900, 0, 0)";
    in.expressions["MACS"] = "linear(THMOD, 0, 6.99, 7, 9, 9.01, 24, 0, 0, 0.05, 0.05, 0, 0)";
    in.constants["TW_INIT"] = 30;
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(in, day, error)) << error;
    double heaterTotal = 0, solarTotal = 0;
    for (int k = 1; k <= 24; ++k) {
        EXPECT_NEAR(day.enRichRisc[k], day.enHPRisc[k] + day.enCaldRisc[k], 1e-9) << k;
        EXPECT_NEAR(day.enRichAcs[k], day.enSolarAcs[k] + day.enCaldAcs[k], 1e-9) << k;
        EXPECT_LE(day.enHPRisc[k], 3000 + 1e-9) << k;
        EXPECT_GE(day.enSolarAcs[k], 0) << k;
        heaterTotal += day.enCaldRisc[k];
        solarTotal += day.enSolarAcs[k];
    }
    EXPECT_GT(heaterTotal, 0);
    EXPECT_GT(solarTotal, 0);
}

// The store loses heat through its insulation: UA_ACC (W/K) towards TAMB_ACC, a load on the store
// like the draw. A day of constant sun and draw settles where every hour is the same; its hot-water
// share follows by hand.
//   collectors without losses (A1 = A2 = 0): gain g = 4 m2 x 0.5 x 100 W/m2 = 200 W, whatever the
//   store's temperature; store C = 300 kg x 4186 J/(kg K) = 1 255 800 J/K; hour dt = 3600 s;
//   draw m = 0.002 kg/s heated from Tc = 15 to 45 C: m cp = 8.372 W/K, need 251.16 W;
//   store loss UA = 5 W/K towards Ta = 20 C.
//   Per hour, from the store at T: the gain brings it to T1 = T + g dt / C; the loss to
//   T2 = T1 - UA (T1 - Ta) dt / C; the draw to T3 = T2 - m cp (T2 - Tc) dt / C. A day that repeats
//   itself has T3 = T, so with ku = UA dt / C, kd = m cp dt / C, y = g dt / C:
//     T1 = (y + ku (1 - kd) Ta + kd Tc) / (1 - (1 - ku)(1 - kd))
//   ku = 18000 / 1255800 = 0.0143335, kd = 0.024, y = 0.5733397: T1 = 31.933 C, T2 = 31.762 C;
//   the store gives the draw m cp (T2 - Tc) = 140.33 W of its 251.16 W: a share of 0.5587, where a
//   store that loses nothing gives it all 200 W (0.7963). The loss, 5 x 11.933 = 59.67 W, and the
//   solar part, 140.33 W, add up to the gain.
TEST(EquationDayTest, StoreLossIsALoadOnTheStore)
{
    const double C = 300 * 4186.0, dt = 3600, g = 4 * 0.5 * 100, mcp = 0.002 * 4186, UA = 5, Ta = 20, Tc = 15;
    const double ku = UA * dt / C, kd = mcp * dt / C, y = g * dt / C;
    const double afterGain = (y + ku * (1 - kd) * Ta + kd * Tc) / (1 - (1 - ku) * (1 - kd));
    const double afterLoss = afterGain - ku * (afterGain - Ta);
    const double solar = mcp * (afterLoss - Tc), need = mcp * 30, loss = UA * (afterGain - Ta);
    ASSERT_NEAR(afterGain, 31.933, 1e-3);
    ASSERT_NEAR(solar / need, 0.5587, 1e-4);
    ASSERT_NEAR(loss + solar, g, 1e-9);

    DayInput in = constantDay(20, 20, 100, 0.002);
    in.constants["A0_COLL"] = 0.5;
    in.constants["A1_COLL"] = 0;
    in.constants["A2_COLL"] = 0;
    in.constants["UA_ACC"] = UA;
    in.constants["TAMB_ACC"] = Ta;
    in.constants["TW_INIT"] = afterGain - y; // the store as the repeating day starts it
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(in, day, error)) << error;
    EXPECT_EQ(day.days, 1);
    double solarDay = 0, needDay = 0;
    for (int k = 1; k <= 24; ++k) {
        EXPECT_NEAR(day.enSolarAcs[k], solar, 1e-6) << k;
        EXPECT_NEAR(day.enRichAcs[k], need, 1e-9) << k;
        EXPECT_NEAR(day.tStore[k], afterGain - y, 1e-9) << k;
        solarDay += day.enSolarAcs[k], needDay += day.enRichAcs[k];
    }
    EXPECT_NEAR(solarDay / needDay, solar / need, 1e-9);
    EXPECT_NEAR(day.storeLoss, 24 * loss, 1e-6);

    // The same store without its loss gives the draw the whole gain (to the day's repetition: it
    // stops once the store ends a day within 0.01 K of its start, here at most 0.01 / (1 - 0.976^24)
    // = 0.023 K from the settled store, 0.023 / 30 in the share).
    in.constants.erase("UA_ACC");
    ASSERT_TRUE(SimulateDay(in, day, error)) << error;
    double solarLossless = 0;
    for (int k = 1; k <= 24; ++k)
        solarLossless += day.enSolarAcs[k];
    EXPECT_NEAR(solarLossless / needDay, g / need, 1e-3);
    EXPECT_DOUBLE_EQ(day.storeLoss, 0);
}

// An hour takes its inputs' mean over the hour: a draw that lasts half an hour counts half. The
// draw profile the driver writes (three half-hour draws of v = 200 / 5400 kg/s, each ramped up and
// down within 36 s) draws 3 x 1800 s x v = 200 kg a day, not the one draw an hour's middle sees.
TEST(EquationDayTest, ADrawCountsForTheTimeItLasts)
{
    DayInput in = constantDay(20, 20, 0, 0);
    in.expressions["MACS"] = "linear(THMOD, 0, 7, 7, 7.5, 7.5, 24, 0, 0, 0.02, 0.02, 0, 0)";
    DaySeries day;
    std::string error;
    ASSERT_TRUE(SimulateDay(in, day, error, false)) << error;
    // 7.00 to 7.50 at 0.02 kg/s: 36 kg heated by 30 K, all of it in hour 8.
    const double need = 36 * 4186.0 * 30 / 3600;
    for (int k = 1; k <= 24; ++k)
        EXPECT_NEAR(day.enRichAcs[k], k == 8 ? need : 0.0, 1e-9) << k;

    const std::string v = std::to_string(200.0 / 5400);
    in.expressions["MACS"] = "linear(THMOD, 0, 6.99, 7, 7.49, 7.50, 11.99, 12, 12.49, 12.50, 20.49, 20.50, 20.99, "
                             "21.00, 24, 0, 0, " +
                             v + ", " + v + ", 0, 0, " + v + ", " + v + ", 0, 0, " + v + ", " + v + ", 0, 0)";
    ASSERT_TRUE(SimulateDay(in, day, error, false)) << error;
    double kilograms = 0;
    for (int k = 1; k <= 24; ++k)
        kilograms += day.enRichAcs[k] * 3600 / (4186.0 * 30);
    EXPECT_NEAR(kilograms, 200, 0.5);
}

struct BadDay {
    const char* name;
    const char* entry;
    const char* value; // nullptr: the entry is removed
    const char* message;
};

class EquationDayErrors : public ::testing::TestWithParam<BadDay>
{
};

TEST_P(EquationDayErrors, NameTheEntry)
{
    const BadDay& b = GetParam();
    DayInput in = constantDay(5, 20, 0, 0);
    const bool isExpr = in.expressions.count(b.entry) > 0;
    if (!b.value)
        isExpr ? (void)in.expressions.erase(b.entry) : (void)in.constants.erase(b.entry);
    else if (isExpr)
        in.expressions[b.entry] = b.value;
    else
        in.constants[b.entry] = std::stod(b.value);
    DaySeries day;
    std::string error;
    EXPECT_FALSE(SimulateDay(in, day, error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
}

const BadDay kBadDays[] = {
    {"MissingConstant", "POTHP", nullptr, "constant POTHP is missing"},
    {"MissingExpression", "G", nullptr, "expression G is missing"},
    {"EmptyStore", "MACC", "0", "the store holds no water"},
    {"NegativeStoreLoss", "UA_ACC", "-1", "UA_ACC is negative"},
    {"StoreLossWithoutSurroundings", "UA_ACC", "2", "constant TAMB_ACC is missing"},
    {"UnknownName", "TE", "linear(THMOD, 0, 24, X, 1)", "X"},
    {"OddLinear", "TSET", "linear(THMOD, 0, 24, 20)", "linear"},
    {"DecreasingHours", "TSET", "linear(THMOD, 24, 0, 20, 20)", "decrease"},
};
INSTANTIATE_TEST_SUITE_P(Engine, EquationDayErrors, ::testing::ValuesIn(kBadDays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EquationConstantsTest, AreEvaluatedInOrder)
{
    DayInput in;
    std::string error;
    ASSERT_TRUE(EvaluateConstants({{"A", "2"}, {"B", "A*3+1"}}, in, error)) << error;
    EXPECT_DOUBLE_EQ(in.constants["B"], 7);
    EXPECT_FALSE(EvaluateConstants({{"C", "D+1"}, {"D", "1"}}, in, error));
    EXPECT_NE(error.find("constant C"), std::string::npos) << error;
}

struct LinearCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

class LinearFunction : public ::testing::TestWithParam<LinearCase>
{
};

TEST_P(LinearFunction, InterpolatesAndHoldsTheEnds)
{
    const LinearCase& c = GetParam();
    EXPECT_DOUBLE_EQ(engines::Linear(c.args.data(), static_cast<int>(c.args.size())), c.expected);
}

const LinearCase kLinear[] = {
    {"Middle", {1.5, 1, 2, 10, 20}, 15},
    {"OnAPoint", {2, 1, 2, 3, 10, 20, 40}, 20},
    {"SecondSegment", {2.5, 1, 2, 3, 10, 20, 40}, 30},
    {"BeforeTheFirst", {0, 1, 2, 10, 20}, 10},
    {"AfterTheLast", {9, 1, 2, 10, 20}, 20},
    {"StepAtEqualHours", {7, 0, 7, 7, 24, 0, 0, 5, 5}, 0},
    {"OnePoint", {3, 1, 8}, 8},
    // Three equal hours: at the hour the first segment ends there; past it the segment after the last.
    {"AtThreeEqualHours", {7, 0, 7, 7, 7, 24, 0, 1, 2, 3, 4}, 1},
    {"PastThreeEqualHours", {7.5, 0, 7, 7, 7, 24, 0, 1, 2, 3, 4}, 3 + 0.5 / 17},
    {"LastOfElevenSegments", {9.5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100}, 90.5},
    {"FirstOfElevenSegments", {0.25, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100}, 0.25},
    {"NotANumberTakesTheLastValue", {std::nan(""), 1, 2, 10, 20}, 20},
    {"AnHourThatIsNotANumberIsPassedOver", {2.5, 1, std::nan(""), 2, 3, 10, 15, 20, 30}, 25},
};
INSTANTIATE_TEST_SUITE_P(Engine, LinearFunction, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

// The file run on the shipped heating template: every series of 25 samples, Info Status 1; a file
// whose model fails gets Status 0 and its message but no series; a missing file is not touched.
class EquationFileRun : public ::testing::Test
{
  protected:
    testsupport::TempAppFolder folder;
    std::string copyTemplate(const char* name)
    {
        const auto target = folder.path() / name;
        std::filesystem::copy_file(std::filesystem::path(TOVRA_ENGINES_DIR) / "TovraEq" / name, target);
        return target.string();
    }
};

TEST_F(EquationFileRun, WritesTheSeriesAndInfo)
{
    for (const char* name : {"Input_RISC.xml", "Input_RAFF.xml"}) {
        const std::string path = copyTemplate(name);
        std::string message;
        ASSERT_EQ(RunEquationFile(path, message), kRunOk) << message;
        engines::ExchangeFile file;
        ASSERT_TRUE(file.Load(path, message)) << message;
        const engines::Node* results = engines::FindChild(file.Root(), "PostEvals");
        ASSERT_NE(results, nullptr);
        int series = 0;
        for (const std::unique_ptr<engines::Node>& r : results->children) {
            if (!r->IsElement())
                continue;
            const std::string solution = engines::ChildText(r.get(), "Solution");
            EXPECT_EQ(std::count(solution.begin(), solution.end(), ','), 24) << engines::ChildText(r.get(), "Name");
            ++series;
        }
        EXPECT_EQ(series, 10);
        EXPECT_EQ(engines::ChildText(engines::FindChild(file.Root(), "Info"), "Status"), "1");
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(EquationFileRun, AFailingModelWritesOnlyItsReason)
{
    const std::string path = folder
                                 .write("bad.xml", "<Document><Constants><Constant><Name>MACC</Name><Expr>1/</Expr>"
                                                   "</Constant></Constants><Expressions/></Document>")
                                 .string();
    std::string message;
    EXPECT_EQ(RunEquationFile(path, message), kRunModelFailed);
    engines::ExchangeFile file;
    ASSERT_TRUE(file.Load(path, message));
    EXPECT_EQ(engines::FindChild(file.Root(), "PostEvals"), nullptr);
    const engines::Node* info = engines::FindChild(file.Root(), "Info");
    EXPECT_EQ(engines::ChildText(info, "Status"), "0");
    EXPECT_NE(engines::ChildText(info, "Message").find("MACC"), std::string::npos);
}

TEST_F(EquationFileRun, AnUnreadableFileIsLeftAlone)
{
    std::string message;
    EXPECT_EQ(RunEquationFile((folder.path() / "none.xml").string(), message), kRunFileFailed);
    const std::string path = folder.write("broken.xml", "<Document><Constants>").string();
    EXPECT_EQ(RunEquationFile(path, message), kRunFileFailed);
    EXPECT_EQ(testsupport::TempAppFolder::read(path), "<Document><Constants>");
}

} // namespace
