// Starting an engine program: one argument whatever the file name holds, the program folder as the
// working folder, and the outcome of every way a run can end.

#include "TestSupport.h"

#include "calc/engines/EngineRun.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

class EngineRunTest : public ::testing::Test
{
  protected:
    void script(const std::string& body)
    {
        std::ofstream(app.path() / "Engine") << "#!/bin/sh\n" << body << "\n";
        fs::permissions(app.path() / "Engine", fs::perms::owner_all);
    }
    TempAppFolder app;
    std::wstring error;
};

TEST_F(EngineRunTest, TheFileIsOneArgumentAndTheProgramFolderTheWorkingFolder)
{
    script("printf '%s|%s|' \"$#\" \"$1\" > args.txt; pwd >> args.txt");
    ASSERT_TRUE(RunEngine(app.folder(), L"Engine", L"Projects/My plant_RISC_M0.xml", 5000, error)) << WideToUtf8(error);
    const std::string args = TempAppFolder::read(app.path() / "args.txt");
    EXPECT_EQ(args.substr(0, args.find('|', 2) + 1), "1|Projects/My plant_RISC_M0.xml|");
    EXPECT_EQ(fs::path(args.substr(args.find('|', 2) + 1, args.size() - args.find('|', 2) - 2)),
              fs::canonical(app.path()));
}

struct Ending {
    const char* name;
    const char* body; // nullptr: no program at all
    const char* message;
    std::string writeFault = {}; // the engine's words for a file the system refused
};

class EngineEndings : public EngineRunTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(EngineEndings, FailWithTheirReason)
{
    if (GetParam().body)
        script(GetParam().body);
    EngineRunFailure failure;
    EXPECT_FALSE(RunEngine(app.folder(), L"Engine", L"x.xml", 300, error, &failure));
    const std::string said = WideToUtf8(error);
    EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
    // A file the system refused is said before the status: that is why the engine stopped.
    if (!GetParam().writeFault.empty()) {
        EXPECT_LT(said.find(GetParam().writeFault), said.find("status")) << said;
    }
    EXPECT_EQ(WideToUtf8(failure.writeFault), GetParam().writeFault);
}

const Ending kEndings[] = {
    {"Missing", nullptr, "is missing"},
    {"Failing", "exit 3", "ended with status 3"},
    {"Crashing", "kill -SEGV $$", "ended with status 139"},
    {"Hanging", "exec sleep 30", "did not finish within 300 ms"},
    // An engine that says something else on its way out is still known by its status.
    {"SayingWhyItFailed", "echo 'Engine: the file has no Constants' >&2; exit 2", "ended with status 2"},
    // The disk the engine writes its results on is full: that is why it stopped, and it is said
    // so first.
    {"RefusedItsResults",
     "echo 'Engine: cannot write x.xml: No space left on device' >&2; exit 2",
     "could not write its results into x.xml: cannot write x.xml: No space left on device (it ended with status 2)",
     "cannot write x.xml: No space left on device"},
};
INSTANTIATE_TEST_SUITE_P(Engines, EngineEndings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// A series of runs answers for each file what RunEngine answers for it alone, whatever the number
// of runs at a time; never more of them run at once than asked for, and the runs dropped by Stop()
// never start.
class EngineSeriesTest : public EngineRunTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EngineSeriesTest, EachRunAnswersAsItWouldAlone)
{
    // The file name says how the run ends; each run marks itself running in a folder of its own
    // while it lasts and writes down how many were running then.
    script("mkdir running.$1 && ls -d running.* | wc -l >> counts.txt\n"
           "case $1 in\n"
           "  fail*) rmdir running.$1; exit 3;;\n"
           "  full*) echo \"Engine: cannot write $1: No space left on device\" >&2; rmdir running.$1; exit 2;;\n"
           "  crash*) rmdir running.$1; kill -SEGV $$;;\n"
           "esac\n"
           "sleep 0.05; rmdir running.$1");
    // (A run at its time limit is ended as RunEngine ends it: EquationDriverTest's hanging month.)
    const std::vector<std::wstring> files = {L"ok0", L"fail1", L"ok2", L"crash3", L"ok4", L"full5", L"ok6", L"fail7"};
    std::vector<std::pair<bool, std::wstring>> alone;
    for (const std::wstring& file : files) {
        std::wstring why;
        const bool ok = RunEngine(app.folder(), L"Engine", file, 10000, why);
        alone.emplace_back(ok, why);
    }
    fs::remove(app.path() / "counts.txt");

    const int atOnce = GetParam();
    EngineRunSeries series(app.folder(), L"Engine", 10000, atOnce);
    for (size_t i = 0; i < files.size(); ++i)
        series.Start(static_cast<int>(i), files[i]);
    for (size_t i = 0; i < files.size(); ++i) {
        std::wstring why;
        const bool ok = series.Wait(static_cast<int>(i), why);
        EXPECT_EQ(ok, alone[i].first) << WideToUtf8(files[i]);
        EXPECT_EQ(why, alone[i].second) << WideToUtf8(files[i]);
    }
    // The run that found its disk full says so, in the series as alone.
    EXPECT_NE(alone[5].second.find(L"cannot write full5: No space left on device"), std::wstring::npos)
        << WideToUtf8(alone[5].second);
    std::istringstream counts(TempAppFolder::read(app.path() / "counts.txt"));
    int runs = 0;
    for (int n; counts >> n; ++runs)
        EXPECT_LE(n, atOnce);
    EXPECT_EQ(runs, static_cast<int>(files.size()));
}

TEST_P(EngineSeriesTest, RunsDroppedByStopNeverStartAndSaySo)
{
    // Each run lasts until the test lets it end (the file "go"): however slowly the machine hands
    // the runs over, none ends, and so none makes room for a queued one, before Stop() drops them.
    script("echo $1 >> started.txt; while [ ! -e go ]; do sleep 0.01; done");
    const int atOnce = GetParam();
    EngineRunSeries series(app.folder(), L"Engine", 5000, atOnce);
    for (int i = 0; i < 6; ++i)
        series.Start(i, L"m" + std::to_wstring(i));
    std::ofstream(app.path() / "go").close();
    series.Stop();
    series.Start(6, L"m6");
    // The runs started are the first ones handed over (those running at once write in any order).
    std::istringstream started(TempAppFolder::read(app.path() / "started.txt"));
    std::set<std::string> names;
    for (std::string name; started >> name;)
        names.insert(name);
    std::set<std::string> first;
    for (int i = 0; i < std::min(atOnce, 6); ++i)
        first.insert("m" + std::to_string(i));
    EXPECT_EQ(names, first);
    for (int i = 0; i < 7; ++i) {
        std::wstring why;
        const bool ran = i < atOnce && i < 6;
        EXPECT_EQ(series.Wait(i, why), ran) << i;
        if (!ran) {
            EXPECT_EQ(why, L"the engine Engine was not started on m" + std::to_wstring(i) + L": the runs were stopped");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtOnce, EngineSeriesTest, ::testing::Values(1, 2, 4, 8));

} // namespace
