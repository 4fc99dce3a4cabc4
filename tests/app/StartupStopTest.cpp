// The stop the benchmarks time the program's start with (TOVRA_STOP_AFTER): in a program folder the
// tests made and marked, "settings" ends a run once its settings are read, before it writes
// anything, and "first-frame" ends the window program once it has shown the design of the project
// it opened, its message boxes meanwhile on standard error; either says so and ends with its own
// exit status, never the 0 of a run that completed. A copy of a program folder without the tests'
// mark, and an installed program, run as ever whatever the variable says.

#include "TestSupport.h"
#include "app/VirtualDisplay.h"
#include "core/RunFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <sys/wait.h>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace startup_stop_test {

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

class StartupStop : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgram(TOVRA3D_EXE, program.path());
#ifdef TOVRA3D_WINDOWS_EXE
        testsupport::CopyProgram(TOVRA3D_WINDOWS_EXE, program.path());
#endif
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data", program.path() / "Data", fs::copy_options::recursive);
        fs::remove(program.path() / "Data" / "CommonDb.db.log");
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra", project);
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    // Runs the program from the project's folder with the arguments and the stop asked for, with a
    // home of its own; returns its exit status (-1 when it was ended after limitSeconds) and keeps
    // its standard error.
    int run(const std::string& args, const std::string& stop, const std::string& display = "",
            int limitSeconds = 300)
    {
        const std::string cmd = "cd '" + work.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                                home.string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                                "' TOVRA_STOP_AFTER=" + stop + (display.empty() ? "" : " DISPLAY=" + display) +
                                " timeout -s KILL " + std::to_string(limitSeconds) + " '" +
                                (program.path() / "Tovra3D").string() + "' " + args + " 2> '" +
                                (work.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(work.path() / "stderr.txt");
        return WIFEXITED(rc) && WEXITSTATUS(rc) != 137 ? WEXITSTATUS(rc) : -1;
    }

    // The window program's log in the program folder ("Log.<computer>.<user>.<n>.txt").
    std::string windowLog() const
    {
        const std::regex name(R"(Log\..*\.[0-9A-F]+\.txt)");
        for (const auto& e : fs::directory_iterator(program.path()))
            if (std::regex_match(e.path().filename().string(), name))
                return TempAppFolder::read(e.path());
        return {};
    }

    TempAppFolder program; // the program folder
    TempAppFolder work;    // the current folder, with the project
    const fs::path project = work.path() / "FlueSystemFull.tovra";
    const fs::path home = work.path() / "home";
    std::string stderrText;
};

} // namespace

// "/cc" stopped after its settings in the tests' marked copy: the stop's own exit status (3), said
// on standard error, and nothing written (no log, no results, the project as it was). In the same
// folder without the mark (a program folder a user copied) and in an installed one, the same run
// calculates the project and completes.
TEST_F(StartupStop, SettingsEndAStartBeforeItWritesAnythingOnlyInTheTestsFolder)
{
    ASSERT_TRUE(fs::exists(program.path() / kTestCopyMark));
    const std::string before = TempAppFolder::read(project);
    EXPECT_EQ(run("/cc FlueSystemFull.tovra", "settings"), 3) << stderrText;
    EXPECT_NE(stderrText.find("stopped once the settings were read (TOVRA_STOP_AFTER=settings); nothing was run"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(TempAppFolder::read(project), before);
    EXPECT_FALSE(fs::exists(work.path() / "FlueSystemFull.log"));
    EXPECT_FALSE(fs::exists(work.path() / "FlueSystemFull-CALC.json"));
    EXPECT_FALSE(fs::exists(program.path() / "Runs"));

    struct Folder {
        const char* name;
        std::function<void()> make;
    } const folders[] = {
        {"a copy without the tests' mark", [&] { fs::remove(program.path() / kTestCopyMark); }},
        {"an installed copy", [&] {
             program.write(kTestCopyMark, "");
             program.write(kInstallationMark, "");
         }},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        f.make();
        fs::remove(work.path() / "FlueSystemFull.log");
        fs::remove(work.path() / "FlueSystemFull-CALC.json");
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra", project,
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(run("/cc FlueSystemFull.tovra", "settings"), 0) << stderrText;
        EXPECT_EQ(stderrText.find("TOVRA_STOP_AFTER"), std::string::npos) << stderrText;
        EXPECT_NE(TempAppFolder::read(work.path() / "FlueSystemFull.log").find("Inizializzazione del sistema."),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(work.path() / "FlueSystemFull-CALC.json"));
    }
}

#ifdef TOVRA3D_WINDOWS_EXE
// The window program opens the sample, whose boiler's model is missing, and ends by itself once the
// design is on the screen: the load's box naming the model went to standard error, where nothing
// waits for an answer, and the log says where it ended.
TEST_F(StartupStop, TheWindowProgramEndsOnceItHasShownTheDesignItOpened)
{
    testsupport::VirtualDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "no virtual display (Xvfb, Debian package xvfb) to start the windows on";
    const fs::path model = program.path() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
    ASSERT_TRUE(fs::exists(model));
    fs::remove(model);
    std::error_code ec;
    fs::remove(fs::path(model).replace_extension(".hull"), ec);
    EXPECT_EQ(run("--open FlueSystemFull.tovra", "first-frame", display.name(), 120), 3)
        << stderrText;
    EXPECT_NE(stderrText.find("stopped once the design's first frame was shown"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("Modello non caricato: Fumaria Nord/Dae/aurea.dae"), std::string::npos)
        << stderrText;
    const std::string log = windowLog();
    EXPECT_NE(log.find("Caricamento del documento nel file"), std::string::npos) << log;
    EXPECT_NE(log.find("First frame of the design shown: the program ends here"), std::string::npos) << log;
}
#endif

} // namespace startup_stop_test
