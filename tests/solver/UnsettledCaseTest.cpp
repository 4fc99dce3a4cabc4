// A load case that does not settle, in every norm: its iteration stops at the pass limit (a
// negative pressure tolerance is never met), and then no verification of the case may pass, the
// error report carries the case's own message and the library log says which case it was.

#include "solver/En13384_1TestRun.h"
#include "solver/norms/En13384_1.h"
#include "solver/norms/En13384_2.h"
#include "solver/norms/Uni10640.h"
#include "solver/norms/Uni10641.h"
#include "solver/norms/Verifications.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace unsettled_case_test {

namespace
{

using namespace dravix;
using namespace solvertest;

using CalcFunction = int (*)(CalcState&, int, std::FILE*, std::FILE*, float, float, float);

struct UnsettledRow {
    const char* name;
    const char* fixture;
    CalcFunction calculate;
    const char* routine;
    int caseIndex; // a case with checks that pass when it settles
};

const UnsettledRow kRows[] = {
    {"EN13384_1TemperatureCase", "en13384_1/natural_draught_non_condensing.xml", CalcEN13384_1, "CalcEN13384_1", 3},
    {"EN13384_1FullLoadCase", "en13384_1/positive_pressure_condensing.xml", CalcEN13384_1, "CalcEN13384_1", 0},
    {"EN13384_2AllAtFullLoad", "en13384_2/three_floors_one_boiler_each.xml", CalcEN13384_2, "CalcEN13384_2", 0},
    {"EN13384_2AllAtLowestLoad", "en13384_2/two_floors_two_boilers_balanced.xml", CalcEN13384_2, "CalcEN13384_2", 1},
    {"UNI10640TemperatureCase", "uni10640/two_floors_balanced.xml", CalcUNI10640, "CalcUNI10640", 3},
    {"UNI10641TemperatureCase", "uni10641/two_floors_balanced.xml", CalcUNI10641, "CalcUNI10641", 3},
    {"UNI10641FullLoadCase", "uni10641/three_floors_unbalanced.xml", CalcUNI10641, "CalcUNI10641", 0},
};

void PrintTo(const UnsettledRow& row, std::ostream* os)
{
    *os << row.name;
}

// Verdicts of the verified records of one case: how many pass and how many there are.
struct Verdicts {
    int verified = 0;
    int passed = 0;
    int failed = 0;
};
Verdicts verdictsOf(const CalcState& s, int caseIndex)
{
    Verdicts v;
    for (int t = 0; t < kVerificationTables; ++t)
        for (int f = 1; f <= s.floorCount; ++f)
            for (int g = 1; g <= s.generatorCount[f]; ++g) {
                const VerificationRecord& r = EntryOf(s, t, caseIndex, f, g);
                if (r.mode == kNotVerified)
                    continue;
                ++v.verified;
                v.passed += r.verdict == 1 ? 1 : 0;
                v.failed += r.verdict == 0 ? 1 : 0;
            }
    return v;
}

class UnsettledCase : public ::testing::TestWithParam<UnsettledRow>
{
};

TEST_P(UnsettledCase, FailsEveryCheckAndNamesTheCase)
{
    const UnsettledRow& row = GetParam();
    SystemRunner runner;
    const SystemRun run = runner.Run(row.fixture);
    ASSERT_EQ(run.answer, 1);
    CalcState& s = State();
    // Settled, the case passes checks of each kind it makes; unsettled, none may pass.
    const Verdicts settled = verdictsOf(s, row.caseIndex);
    ASSERT_GT(settled.verified, 0);
    ASSERT_GT(settled.passed, 0);

    const auto reportPath = runner.folder().path() / "unsettled_errori.txt";
    std::FILE* report = std::fopen(reportPath.string().c_str(), "w+b");
    ASSERT_NE(report, nullptr);
    const int errorsBefore = s.report.errorTotal;
    row.calculate(s, row.caseIndex, report, nullptr, 0.01f, -1.0f, 0.8f);
    std::fclose(report);

    const Verdicts unsettled = verdictsOf(s, row.caseIndex);
    EXPECT_EQ(unsettled.verified, settled.verified);
    EXPECT_EQ(unsettled.failed, unsettled.verified);
    EXPECT_GT(s.report.errorTotal, errorsBefore);

    // The error report: the case header and the case's own message row.
    const std::vector<std::string> lines = ReadLines(reportPath);
    const std::string header = "   CASO              : " + std::to_string(row.caseIndex + 1);
    const std::string label = "Caso " + std::to_string(row.caseIndex + 1);
    int messages = 0;
    bool headerSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        headerSeen = headerSeen || lines[i] == header;
        if (lines[i].find(label) != std::string::npos && lines[i].find("CE111") != std::string::npos) {
            ++messages;
            ASSERT_LT(i + 1, lines.size());
            EXPECT_NE(lines[i + 1].find("non convergente"), std::string::npos) << lines[i + 1];
        }
    }
    EXPECT_TRUE(headerSeen);
    EXPECT_EQ(messages, 1);

    // The library log names the case in words.
    const std::vector<std::string> log = ReadLines(runner.folder().path() / "T_Export_Dravix_100.txt");
    // The temperature case of the four-case norms is calculated at the lowest output first: that
    // calculation is the first not to settle, and the line says so.
    const bool lowestFirst = row.caseIndex == 3 && row.calculate != CalcEN13384_2;
    const std::string line = std::string("\tERROR  (") + row.routine + ") : il caso " +
                             std::to_string(row.caseIndex + 1) + " non converge" +
                             (lowestFirst ? " al carico minimo: " : ": ");
    EXPECT_EQ(CountLinesStartingWith(log, line), 1);
}

INSTANTIATE_TEST_SUITE_P(Norms, UnsettledCase, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<UnsettledRow>& info) { return info.param.name; });

// The whole run of a system whose full-load case swings from pass to pass (the draught diverters'
// dilution air): every check of that case fails, the global verdict is "no", and the log says it.
TEST(UnsettledRun, OscillatingDilutionFailsTheWholeCase)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("uni10640/two_floors_oscillating_dilution.xml");
    ASSERT_EQ(run.answer, 1);
    const Verdicts v = verdictsOf(State(), 0);
    ASSERT_GT(v.verified, 0);
    EXPECT_EQ(v.failed, v.verified);
    EXPECT_EQ(run.Result(L"VER_GLOBALE"), L"");
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tERROR  (CalcUNI10640) : il caso 1 non converge: 101 iterazioni"), 1);
    int rows = 0;
    for (const std::string& line : run.report)
        rows += line.find("CE111") != std::string::npos && line.find("Caso 1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(rows, 1);
}

// A verification whose value or limit is not a finite number never passes, whatever its mode.
struct NonFiniteRow {
    const char* name;
    int mode;
    float value, lower, upper;
};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const NonFiniteRow kNonFinite[] = {
    {"NotAboveWithMinusInfinity", -2, -kInf, 0.0f, 100.0f},
    {"BelowWithMinusInfinity", -1, -kInf, 0.0f, 100.0f},
    {"AtLeastWithInfinity", 2, kInf, 0.0f, 0.0f},
    {"AboveWithInfinity", 1, kInf, 0.0f, 0.0f},
    {"RangeWithInfiniteUpperLimit", 4, 50.0f, 0.0f, kInf},
    {"RangeWithNaNValue", 4, kNaN, 0.0f, 100.0f},
    {"AtLeastWithNaNLimit", 2, 5.0f, kNaN, 0.0f},
    {"EqualWithNaN", 0, kNaN, 0.0f, kNaN},
};

class NonFiniteVerification : public ::testing::TestWithParam<NonFiniteRow>
{
};

TEST_P(NonFiniteVerification, Fails)
{
    const NonFiniteRow& row = GetParam();
    VerificationRecord r{row.value, row.lower, row.upper, row.mode, 1, {}};
    EvaluateVerification(r);
    EXPECT_EQ(r.verdict, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, NonFiniteVerification, ::testing::ValuesIn(kNonFinite),
                         [](const ::testing::TestParamInfo<NonFiniteRow>& info) { return info.param.name; });

} // namespace

}  // namespace unsettled_case_test
