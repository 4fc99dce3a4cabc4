// One case of the EN 13384-1 calculation called directly on a prepared system: the relaxation
// weight of the base flow, the convergence test and its trace, and the verdict of a case that does
// not converge.

#include "solver/En13384_1TestRun.h"
#include "solver/norms/En13384_1.h"
#include "solver/norms/Verifications.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace
{

using namespace dravix;
using namespace solvertest;

struct WeightRow {
    const char* name;
    float area;
    float weight;
};

const WeightRow kWeights[] = {
    {"ClosedOpening", 0.0f, 0.5f},
    {"SmallOpening", 0.005f, 0.725f},
    {"JustBelowTheLimit", 0.0099f, 0.9455f},
    {"LargeOpening", 0.02f, 0.95f},
    {"NegativeAreaTakesTheFallback", -1.0f, 0.8f},
};

class BaseWeight : public ::testing::TestWithParam<WeightRow>
{
};

TEST_P(BaseWeight, FollowsTheOpeningArea)
{
    EXPECT_NEAR(BaseRelaxationWeight(GetParam().area, 0.8f), GetParam().weight, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Areas, BaseWeight, ::testing::ValuesIn(kWeights),
                         [](const auto& info) { return std::string(info.param.name); });

// A system read and calculated once, so that the state holds a prepared run; each test then calls
// the calculation of one case itself.
class En13384_1Case : public ::testing::Test
{
  protected:
    void prepare(const std::string& fixture)
    {
        const SystemRun run = m_runner.Run("en13384_1/" + fixture);
        ASSERT_EQ(run.answer, 1);
    }
    // Lines of the trace written by one call with the given pressure tolerance.
    std::vector<std::string> traceOf(int caseIndex, float pressureTolerance, int* answer = nullptr)
    {
        const auto path = m_runner.folder().path() / "case_trace.txt";
        std::FILE* trace = std::fopen(path.string().c_str(), "wb");
        const int a = CalcEN13384_1(State(), caseIndex, nullptr, trace, 0.01f, pressureTolerance, 0.8f);
        std::fclose(trace);
        if (answer)
            *answer = a;
        return ReadLines(path);
    }
    SystemRunner m_runner;
};

TEST_F(En13384_1Case, TraceLinesCarryTheCaseIterationAndChange)
{
    prepare("natural_draught_non_condensing.xml");
    int answer = -1;
    const auto lines = traceOf(1, 0.001f, &answer);
    EXPECT_EQ(answer, 0);
    ASSERT_GE(lines.size(), 2u); // a case converged in its first pass still runs the final pass
    // "   %4d          %3d          %3d        %25.20f": 1, the case number, the pass, the change.
    const std::regex format(R"( {6}1 {12}2 {10} *\d+ {8} *-?\d+\.\d{20})");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], format)) << lines[i];
        EXPECT_EQ(std::stoi(lines[i].substr(30, 3)), static_cast<int>(i + 1)) << lines[i];
    }
    // The last change is within the tolerance: the case converged.
    EXPECT_LE(std::fabs(std::stod(lines.back().substr(41))), 0.001);
}

TEST_F(En13384_1Case, ZeroToleranceMeansOneHundredth)
{
    prepare("natural_draught_non_condensing.xml");
    const auto withZero = traceOf(0, 0.0f);
    const auto withHundredth = traceOf(0, 0.01f);
    EXPECT_EQ(withZero, withHundredth);
}

TEST_F(En13384_1Case, WithoutTraceFileTheCaseGivesTheSameResult)
{
    prepare("natural_draught_non_condensing.xml");
    ASSERT_EQ(CalcEN13384_1(State(), 0, nullptr, nullptr, 0.01f, 0.001f, 0.8f), 0);
    const float withoutTrace = EntryOf(State(), VERPRESS, 0, 1, 1).value;
    traceOf(0, 0.001f);
    EXPECT_FLOAT_EQ(EntryOf(State(), VERPRESS, 0, 1, 1).value, withoutTrace);
}

// A tolerance no change can meet: the iteration stops at its limit, runs one final pass, and the
// case's pressure check fails whatever the pressure mode.
struct NotConvergedRow {
    const char* name;
    const char* fixture;
};

const NotConvergedRow kNotConverged[] = {
    {"NegativePressureMode", "natural_draught_non_condensing.xml"},
    {"PositivePressureMode", "positive_pressure_condensing.xml"},
};

class NotConverged : public En13384_1Case, public ::testing::WithParamInterface<NotConvergedRow>
{
};

TEST_P(NotConverged, FailsThePressureCheckWithTheSentinelValue)
{
    prepare(GetParam().fixture);
    const auto lines = traceOf(0, -1.0f);
    EXPECT_EQ(lines.size(), static_cast<size_t>(kEN13384_1PassLimit + 1));
    const VerificationRecord& press = EntryOf(State(), VERPRESS, 0, 1, 1);
    EXPECT_EQ(press.value, kNotConvergedPressure);
    EXPECT_EQ(press.verdict, 0);
    // The same case within a reachable tolerance passes.
    traceOf(0, 0.001f);
    EXPECT_EQ(EntryOf(State(), VERPRESS, 0, 1, 1).verdict, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, NotConverged, ::testing::ValuesIn(kNotConverged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(En13384_1Case, FailedSegmentEndsTheCaseWithItsReasonAndFailsItsChecks)
{
    prepare("natural_draught_non_condensing.xml");
    ASSERT_EQ(EntryOf(State(), VERPRESS, 0, 1, 1).verdict, 1);
    // A generic section keeps the area it is given: a negative one gives a negative Reynolds
    // number already in the first, silent pass of the iteration.
    State().CondottoFumi[1].innerShape = kShapeGeneric;
    State().CondottoFumi[1].innerArea = -0.01f;
    State().CondottoFumi[1].innerHydraulicDiameter = 0.13f;
    const auto path = m_runner.folder().path() / "case_report.txt";
    std::FILE* report = std::fopen(path.string().c_str(), "w+b");
    State().report.caseHeaderPending = 1;
    const int answer = CalcEN13384_1(State(), 0, report, nullptr, 0.01f, 0.001f, 0.8f);
    std::fclose(report);
    EXPECT_LT(answer, 0);
    const auto lines = ReadLines(path);
    bool reason = false;
    for (const auto& line : lines)
        reason = reason || (line.rfind("     0", 0) == 0 && line.find("Condotto fumi") != std::string::npos &&
                            line.find("errore       CE040") != std::string::npos);
    EXPECT_TRUE(reason);
    // The previous run's verdicts of this case are not kept.
    EXPECT_EQ(EntryOf(State(), VERPRESS, 0, 1, 1).verdict, 0);
    EXPECT_EQ(EntryOf(State(), VERPRESG, 0, 1, 1).verdict, 0);
    EXPECT_EQ(EntryOf(State(), VERTEMP, 0, 1, 1).verdict, -1); // not verified in this case
}

} // namespace
