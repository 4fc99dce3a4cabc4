// What ExecuteSolver hands back: the result keys of every case and of the run, the object results,
// the error report and the trace, and what it does without a container or with refused input.

#include "solver/En13384_1TestRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

using namespace solvertest;

constexpr int kSegment = 101;
constexpr int kPipe = 1011;
constexpr int kBuilding = 20;
constexpr int kBase = 22;
const std::string kSystem = "en13384_1/natural_draught_non_condensing.xml";

bool hasKey(const SystemRun& run, const std::wstring& name)
{
    return run.results.IndexOf(name) >= 0;
}

TEST(RunKeys, OneAppliancePerCaseAndVerification)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem);
    ASSERT_EQ(run.answer, 1);
    EXPECT_EQ(run.Result(L"NUM_CASI"), L"4");
    EXPECT_EQ(run.Result(L"NUM_PIANI"), L"1");
    EXPECT_EQ(run.Result(L"NUM_GENXPIANO"), L"1");
    const wchar_t* states[4] = {L"ON 100%", L"ON 30%", L"ON 100%", L"ON 100%"};
    // Active per case: VERPRESS in 1-3, VERPRESG in 1, VERTEMP and VERVELOC in 4, VERPRCDF never
    // (negative-pressure mode).
    const wchar_t* active[4][5] = {{L"1", L"0", L"0", L"1", L"0"},
                                   {L"1", L"0", L"0", L"0", L"0"},
                                   {L"1", L"0", L"0", L"0", L"0"},
                                   {L"0", L"1", L"1", L"0", L"0"}};
    const wchar_t* names[5] = {L"VERPRESS", L"VERVELOC", L"VERTEMP", L"VERPRESG", L"VERPRCDF"};
    for (int n = 1; n <= 4; ++n) {
        const std::wstring c = L"_C" + std::to_wstring(n);
        EXPECT_EQ(run.Result(L"STATOGEN" + c + L"_V1"), states[n - 1]) << n;
        for (int x = 0; x < 5; ++x) {
            const std::wstring key = names[x] + c + L"_V1";
            EXPECT_EQ(run.Result(L"ACTIVE_" + std::wstring(names[x]) + c), active[n - 1][x]);
            EXPECT_TRUE(hasKey(run, key)) << WideToUtf8(key);
            // Only an active verification carries a verdict; an inactive one an empty text.
            EXPECT_EQ(hasKey(run, key + L"_VALID"), std::wstring(active[n - 1][x]) == L"1") << WideToUtf8(key);
            if (std::wstring(active[n - 1][x]) == L"0") {
                EXPECT_EQ(run.Result(key), L"");
            }
        }
    }
    EXPECT_EQ(run.Result(L"GLOBAL_VERPRESS"), L"1");
    EXPECT_EQ(run.Result(L"GLOBAL_VERPRCDF"), L"-1");
    EXPECT_EQ(run.Result(L"STATIC_TXT_VERPRESS"), L"#1364");
    EXPECT_EQ(run.Result(L"STATIC_DESCADV_VERPRESS"), L"#1375");
    EXPECT_EQ(run.Result(L"STATIC_TXT_VERPRCDF"), L"");
    EXPECT_FALSE(hasKey(run, L"VER_CAVEDIO"));
}

TEST(RunKeys, ObjectResultsCarryTheirPlaceInTheSystem)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem);
    ASSERT_EQ(run.answer, 1);
    const Vars& segment = *run.objects.Find(kSegment);
    const Vars& pipe = *run.objects.Find(kPipe);
    EXPECT_EQ(dravix::vars::Peek(segment, L"CALC_iPiano"), L"1");
    EXPECT_EQ(dravix::vars::Peek(segment, L"CALC_INDEX"), L"1");
    EXPECT_EQ(dravix::vars::Peek(pipe, L"CALC_INDEX"), L"1.1");
    EXPECT_EQ(dravix::vars::Peek(pipe, L"CALC_iGenerato"), L"1");
    for (int n = 1; n <= 4; ++n) {
        const std::wstring c = L"_C" + std::to_wstring(n);
        EXPECT_GT(run.Calc(kSegment, L"CALC_QMASS" + c), 0.0f) << n;
        EXPECT_GT(run.Calc(kBase, L"CALC_TFIN" + c), 0.0f) << n;
    }
    // A plain chimney has neither a secondary nor an air duct to report.
    EXPECT_EQ(dravix::vars::Peek(segment, L"SEC_CALC_QMASS_C1"), L"");
    EXPECT_EQ(dravix::vars::Peek(*run.objects.Find(kBuilding), L"CALC_SE"), L"1.5");
    EXPECT_NEAR(run.Calc(kBuilding, L"CALC_PRESSRIF"), 97000.0 * std::exp(-9.816 * 100 / (288 * 288.15)), 0.5);
}

TEST(RunKeys, TwoFloorsNumberTheirGeneratorsOneAfterTheOther)
{
    SystemRunner runner;
    const SystemRun run = runner.Run("en13384_1/two_floors_one_boiler_each.xml");
    ASSERT_EQ(run.answer, 1);
    EXPECT_EQ(run.Result(L"NUM_PIANI"), L"2");
    EXPECT_EQ(run.Result(L"NUM_GENXPIANO"), L"1");
    for (int n = 1; n <= 4; ++n) {
        const std::wstring c = L"_C" + std::to_wstring(n);
        // The cases of EN 13384-1 load the appliance of floor 1 only.
        EXPECT_EQ(run.Result(L"STATOGEN" + c + L"_V2"), L"OFF") << n;
        EXPECT_NE(run.Result(L"STATOGEN" + c + L"_V1"), L"OFF") << n;
        EXPECT_FALSE(hasKey(run, L"STATOGEN" + c + L"_V3"));
        // What floor 1 sends up passes floor 2's segment: the idle appliance adds 1e-6 kg/s.
        EXPECT_NEAR(run.Calc(102, L"CALC_QMASS" + c), run.Calc(101, L"CALC_QMASS" + c), 2e-6) << n;
        EXPECT_LT(run.Calc(102, L"CALC_TFIN" + c), run.Calc(101, L"CALC_TFIN" + c)) << n;
    }
    EXPECT_EQ(dravix::vars::Peek(*run.objects.Find(102), L"CALC_iPiano"), L"2");
    EXPECT_EQ(dravix::vars::Peek(*run.objects.Find(2011), L"CALC_INDEX"), L"2.1");
    EXPECT_TRUE(hasKey(run, L"VER_GLOBALE_V2"));
}

TEST(RunKeys, ShaftLayersNotNestedEmptyTheGlobalVerdict)
{
    SystemRunner runner;
    const SystemRun run =
        runner.Run(kSystem, L"SI", true, true, [] { dravix::State().CondottoFumi[1].wallGeometryError = 1; });
    ASSERT_EQ(run.answer, 1);
    EXPECT_EQ(run.Result(L"VER_GLOBALE_V1"), L"SI");
    EXPECT_TRUE(hasKey(run, L"VER_CAVEDIO"));
    EXPECT_EQ(run.Result(L"VER_CAVEDIO"), L"");
    EXPECT_EQ(run.Result(L"VER_GLOBALE"), L"");
}

TEST(RunKeys, RefusedInputCheckWritesNothing)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem, L"SI", true, true, [] { dravix::State().altitude = -1.0f; });
    EXPECT_EQ(run.answer, 0);
    EXPECT_TRUE(run.results.IsEmpty());
    EXPECT_EQ(run.Calc(kSegment, L"CALC_QMASS_C1"), 0.0f);
    EXPECT_TRUE(HasLine(run.log, "\tERROR  (ExecuteSolver) : CheckInpEN13384_1* return error"));
    EXPECT_EQ(CountLinesStartingWith(run.log, "FINISH - ExecuteSolver"), 0);
    // Both files were made and closed: they can be removed and are empty.
    for (const char* name : {"Run_errori.txt", "Run_approx.txt"}) {
        EXPECT_EQ(ReadBytes(runner.folder().path() / name), "") << name;
        EXPECT_TRUE(std::filesystem::remove(runner.folder().path() / name)) << name;
    }
}

TEST(RunKeys, WithoutAResultSetObjectsAreWrittenAndTheAnswerIs0)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem, L"SI", false, true);
    EXPECT_EQ(run.answer, 0);
    EXPECT_TRUE(HasLine(run.log, "\tERROR  (ExecuteSolver) : pResult not found"));
    EXPECT_GT(run.Calc(kSegment, L"CALC_QMASS_C4"), 0.0f);
    EXPECT_EQ(run.trace.size() >= 8, true);
}

TEST(RunKeys, WithoutAnObjectMapTheCaseKeysAreWrittenButNoGlobalKey)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem, L"SI", true, false);
    EXPECT_EQ(run.answer, 0);
    EXPECT_TRUE(HasLine(run.log, "\tERROR  (ExecuteSolver) : pObjTmp not found"));
    EXPECT_EQ(run.Result(L"STATOGEN_C4_V1"), L"ON 100%");
    EXPECT_FALSE(hasKey(run, L"VER_GLOBALE"));
    EXPECT_FALSE(hasKey(run, L"NUM_CASI"));
}

TEST(RunLog, OpensWithTheTimeAndClosesWithTheTotalsAndTheResultSet)
{
    SystemRunner runner;
    const SystemRun run = runner.Run(kSystem);
    ASSERT_EQ(run.answer, 1);
    const std::regex start(R"(START - ExecuteSolver \.\.\. : \d\d:\d\d:\d\d - \d\d/\d\d/\d\d)");
    int starts = 0;
    for (const auto& line : run.log)
        starts += std::regex_match(line, start) ? 1 : 0;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tINFO - ExecuteSolver, countErrori  : "), 1);
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tINFO - ExecuteSolver, countWarning : "), 1);
    EXPECT_TRUE(HasLine(run.log, "\tINFO - Export dei risultati Globali / Oggetti"));
    EXPECT_TRUE(HasLine(run.log, "\tINFO (ExecuteSolver) : pResult..."));
    EXPECT_TRUE(HasLine(run.log, "    VER_GLOBALE : SI"));
    EXPECT_EQ(run.log.back(), "FINISH - ExecuteSolver ...");
    // The per-case result log of every case.
    EXPECT_EQ(CountLinesStartingWith(run.log, "\tINFO - ExecuteSolver, LogResult CASO N. "), 4);
}

TEST(RunFiles, WarningsOfTheFinalPassesGoToTheReportUnderTheirCase)
{
    SystemRunner runner;
    // A pressure range that the site's outside pressure lies outside: every density records its
    // warning in the final passes.
    const SystemRun run =
        runner.Run(kSystem, L"SI", true, true, [] { dravix::State().quantities[0].lower = 100000.0f; });
    ASSERT_EQ(run.answer, 1);
    ASSERT_GE(run.report.size(), 2u);
    // The first block with messages (the first pass over the pipes, before any iteration) opens
    // with the case and the column header; the degree sign is the single byte 0xB0.
    EXPECT_EQ(run.report[0], "   CASO              : 1");
    EXPECT_EQ(run.report[1], "     n\xB0mess  condotto            piano    generatore    tipo di mess.   codice");
    EXPECT_EQ(CountLinesStartingWith(run.report, "   CASO"), 1); // once per run
    // The final passes of every case announce their iteration.
    EXPECT_GE(CountLinesStartingWith(run.report, "   N\xB0 ITERAZIONE     : "), 4);
    int entries = 0;
    int warnings = 0;
    for (const auto& line : run.report) {
        entries += line.rfind("     0", 0) == 0 ? 1 : 0;
        warnings += line.find("warning      CA008") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(entries, 4);
    EXPECT_EQ(warnings, entries);
    EXPECT_TRUE(HasLine(run.report, "     \"Massa volumica: pressione fuori dall'intervallo di validit\xE0\""));
}

TEST(RunFiles, LongPathsAreNotCut)
{
    SystemRunner runner;
    // A prefix into folders whose path is far longer than 260 characters.
    std::filesystem::path deep = runner.folder().path();
    std::wstring prefix;
    for (int i = 0; i < 4; ++i) {
        const std::string part(100, static_cast<char>('a' + i));
        deep /= part;
        prefix += Utf8ToWide(part) + L"/";
    }
    std::filesystem::create_directories(deep);
    dravix::PathPrefix() = prefix + L"Run";
    const SystemRun run = runner.Run(kSystem);
    ASSERT_EQ(run.answer, 1);
    EXPECT_GT(deep.string().size(), 400u);
    EXPECT_TRUE(std::filesystem::exists(deep / "Run_errori.txt"));
    EXPECT_GE(ReadLines(deep / "Run_approx.txt").size(), 8u);
}

} // namespace
