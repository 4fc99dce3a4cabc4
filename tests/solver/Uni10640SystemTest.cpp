// UNI 10640 systems calculated end to end (export, layout, input allocation, ExecuteSolver):
// collective branched flues of two and three floors with open appliances whose draught diverters
// draw dilution air from the room.

#include "solver/NormRunSupport.h"
#include "solver/norms/Uni10640.h"
#include "solver/norms/Verifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

using namespace solvertest;

struct SystemRow {
    const char* name;
    const char* file;
    int floors;
};

const SystemRow kSystems[] = {
    {"TwoFloorsBalanced", "two_floors_balanced.xml", 2},
    {"ThreeFloorsUnbalanced", "three_floors_unbalanced.xml", 3},
};

void PrintTo(const SystemRow& row, std::ostream* os)
{
    *os << row.name;
}

// The trace lines of case c (from 1): "   1   case   iteration   change".
std::vector<double> traceOfCase(const SystemRun& run, int c)
{
    std::vector<double> changes;
    for (const std::string& line : run.trace) {
        const std::vector<double> n = NumbersOf(Utf8ToWide(line));
        if (n.size() == 4 && static_cast<int>(n[1]) == c)
            changes.push_back(n[3]);
    }
    return changes;
}

class Uni10640System : public ::testing::TestWithParam<SystemRow>
{
  protected:
    void SetUp() override { m_run = m_runner.Run(std::string("uni10640/") + GetParam().file); }
    SystemRunner m_runner;
    SystemRun m_run;
};

// The four cases converge; VERPRESS is the draught at each floor's flue pipe against the
// appliance's available pressure and the room pressure.
TEST_P(Uni10640System, CalculatesEveryLoadCase)
{
    const SystemRow& row = GetParam();
    ASSERT_EQ(m_run.allocated, 1);
    ASSERT_EQ(m_run.answer, 1);
    ASSERT_EQ(CasesOf(m_run), 4);
    EXPECT_EQ(CountLinesStartingWith(m_run.log, "\tERROR"), 0);
    for (int c = 1; c <= 4; ++c) {
        const std::vector<double> changes = traceOfCase(m_run, c);
        ASSERT_GE(changes.size(), 2u) << c;
        EXPECT_LT(static_cast<int>(changes.size()), 101) << c;
        for (int f = 1; f <= row.floors; ++f) {
            const std::wstring text = m_run.Result(L"VERPRESS" + CaseSuffix(c, f));
            if (text.empty())
                continue;
            SCOPED_TRACE(WideToUtf8(CaseSuffix(c, f)));
            EXPECT_NEAR(ValueOf(text), m_run.Calc(1000 * f + 11, L"CALC_PS_C" + std::to_wstring(c)), 0.06);
        }
    }
    // The first case checks against the room pressure of the input (4 Pa); the next start from the
    // room pressure that the combustion air of the case before needs through the opening.
    EXPECT_NEAR(LimitOf(m_run.Result(L"VERPRESS" + CaseSuffix(1, 1))), 4.0, 1e-9);
    const double next = LimitOf(m_run.Result(L"VERPRESS" + CaseSuffix(2, 1)));
    EXPECT_GT(next, 0.0);
    EXPECT_LT(next, 4.0);
}

// The secondary duct's velocity goes into its own table beside the primary's.
TEST_P(Uni10640System, SecondaryVelocityTableHoldsTheSecondaryDuct)
{
    const dravix::CalcState& s = dravix::State();
    for (int f = 1; f <= GetParam().floors; ++f) {
        const dravix::VerificationRecord& secondary = dravix::EntryOf(s, dravix::kSecondaryVelocityTable, 3, f, 1);
        const dravix::VerificationRecord& primary = dravix::EntryOf(s, dravix::VERVELOC, 3, f, 1);
        EXPECT_FLOAT_EQ(secondary.value, s.CondottoFumiSec[f].outletVelocity) << f;
        EXPECT_FLOAT_EQ(primary.value, s.CondottoFumi[f].outletVelocity) << f;
        EXPECT_NE(secondary.value, primary.value) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Uni10640System, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemRow>& info) { return info.param.name; });

// Diverters that draw much more air with a little more draught make the dilution air swing from
// pass to pass: the full-load case runs its 100 passes and the final one, every VERPRESS entry of
// the case gets -100 and fails; the trace's change is never negative.
TEST(Uni10640NotConverged, FailsEveryPressureCheckOfTheCase)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_oscillating_dilution.xml");
    ASSERT_EQ(run.answer, 1);
    const std::vector<double> changes = traceOfCase(run, 1);
    EXPECT_EQ(changes.size(), 101u);
    for (int f = 1; f <= 2; ++f) {
        EXPECT_EQ(ValueOf(run.Result(L"VERPRESS" + CaseSuffix(1, f))), -100.0) << f;
        EXPECT_EQ(run.Result(L"VERPRESS" + CaseSuffix(1, f) + L"_VALID"), L"0") << f;
    }
    EXPECT_EQ(run.Result(L"VER_GLOBALE"), L"");
    for (const std::string& line : run.trace) {
        const std::vector<double> n = NumbersOf(Utf8ToWide(line));
        ASSERT_EQ(n.size(), 4u) << line;
        EXPECT_GE(n[3], 0.0) << line;
    }
}

struct WeightRow {
    const char* name;
    float airDraft, expected;
};
const WeightRow kWeightRows[] = {
    {"NoDiverter", 0.0f, 0.5f},
    {"SmallDiverter", 0.01f, 0.8f},
    {"AtTheBend", 0.015f, 0.95f},
    {"LargeDiverter", 0.02f, 0.95f},
    {"NegativeTakesTheFallback", -0.01f, 0.7f},
};
class Uni10640Weight : public ::testing::TestWithParam<WeightRow>
{
};
TEST_P(Uni10640Weight, FollowsTheDiverterOpening)
{
    EXPECT_NEAR(dravix::DilutionRelaxationWeight(GetParam().airDraft, 0.7f), GetParam().expected, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Rows, Uni10640Weight, ::testing::ValuesIn(kWeightRows),
                         [](const ::testing::TestParamInfo<WeightRow>& info) { return info.param.name; });

} // namespace
