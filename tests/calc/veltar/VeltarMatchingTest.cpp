// The pressure matching's decisions, pass by pass.

#include "calc/veltar/VeltarDriver.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Outcome = VeltarPressureMatching::Outcome;

struct MatchingCase {
    const char* name;
    std::vector<std::pair<float, float>> passes; // (Pc, Pr) of each pass
    std::vector<Outcome> outcomes;
};

class VeltarMatching : public ::testing::TestWithParam<MatchingCase>
{
};

TEST_P(VeltarMatching, DecidesEachPass)
{
    VeltarPressureMatching match(0.95f);
    const MatchingCase& c = GetParam();
    ASSERT_EQ(c.passes.size(), c.outcomes.size());
    for (size_t i = 0; i < c.passes.size(); ++i)
        EXPECT_EQ(match.Step(c.passes[i].first, c.passes[i].second), c.outcomes[i]) << "pass " << i + 1;
}

const MatchingCase kMatching[] = {
    // 290 Pa is within 5 % of 300 Pa: the first pass is kept.
    {"WithinFivePercent", {{290, 300}}, {VeltarPressureMatching::Accept}},
    // 400 then 280 for 300: the second pass overshoots after a lowering pass; it is the closer one.
    {"OvershootKeepsTheCloserPass",
     {{400, 300}, {280, 300}},
     {VeltarPressureMatching::NextPass, VeltarPressureMatching::StopThis}},
    // 320 then 250 for 300: the overshoot lands further away than the pass before, which is kept.
    {"OvershootFurtherAwayKeepsThePassBefore",
     {{320, 300}, {250, 300}},
     {VeltarPressureMatching::NextPass, VeltarPressureMatching::StopPrevious}},
    // Still below after raising the factor: raise it again.
    {"StillBelowGoesOn",
     {{100, 300}, {200, 300}, {290, 300}},
     {VeltarPressureMatching::NextPass, VeltarPressureMatching::NextPass, VeltarPressureMatching::Accept}},
    {"NoRequiredPressure", {{100, 0}}, {VeltarPressureMatching::Fail}},
    {"NoDuctPressure", {{0, 300}}, {VeltarPressureMatching::Fail}},
};

INSTANTIATE_TEST_SUITE_P(Veltar, VeltarMatching, ::testing::ValuesIn(kMatching),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VeltarMatchingFactor, TheFactorScalesWithTheRootOfThePressureRatio)
{
    // The duct's pressure goes with the square of the hole velocity: K' = K sqrt(Pr / Pc).
    VeltarPressureMatching match(0.95f);
    ASSERT_EQ(match.Step(75.0f, 300.0f), VeltarPressureMatching::NextPass);
    EXPECT_NEAR(match.K(), 0.95 * 2.0, 1e-5);
    EXPECT_EQ(match.Direction(), 1);
}

TEST(VeltarMatchingFactor, APressureThatNeverComesCloseFailsAtThePassLimit)
{
    VeltarPressureMatching match(0.95f);
    for (int pass = 1; pass < kVeltarMaxMatchingPasses; ++pass)
        ASSERT_EQ(match.Step(100.0f, 300.0f), VeltarPressureMatching::NextPass) << pass;
    LanguageTable saved = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 31200));
    LanguageStrings()[31137] = L"T31137(%s|%s|%s)";
    EXPECT_EQ(match.Step(100.0f, 300.0f), VeltarPressureMatching::Fail);
    LanguageStrings() = saved;
    EXPECT_NE(match.Why().find(L"passes"), std::wstring::npos);
    // For the designer: the duct's last pressure, the unit's and the passes, in the program's words.
    EXPECT_EQ(match.Message(), L"T31137(100.0|300.0|" + std::to_wstring(kVeltarMaxMatchingPasses) + L")");
}

} // namespace
