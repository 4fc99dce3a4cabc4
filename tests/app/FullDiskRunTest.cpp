// Runs on a nearly full disk: the run's folder of side files (where "/pc" draws its 2-D drawing,
// the calculation library writes its log and export files) is a small file system the test makes
// and fills to a few tens of kilobytes, in a mount namespace of the test's own (unshare: no change
// to the machine's mounts, root or not). At every amount of room left, the run ends by itself:
// completed (exit status 0) or failed (1) with a message naming a file and a reason; never
// aborted by a signal, and the project stays byte for byte as it was.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

// The size of the small file system, in KB.
constexpr int kDiskKb = 1024;

// Whether this machine lets the test make a file system of its own (a private mount namespace
// with a tmpfs): not in every container.
bool canMountSmallDisks(const fs::path& where)
{
    const std::string cmd = "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + where.string() +
                            "\"' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

struct DiskRun {
    int freeKb;
    int status; // exit status; -1: ended by a signal (its number in signal)
    int signal;
    std::string stderrText;
};

class FullDisk : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path());
        fs::create_directories(program.path() / "Projects");
        fs::create_directories(program.path() / "Runs");
        if (!canMountSmallDisks(program.path() / "Runs"))
            GTEST_SKIP() << "no small file system can be made here (unshare and tmpfs are not allowed)";
    }

    // Runs the program with Runs/ on a file system of kDiskKb with freeKb left.
    DiskRun run(const std::string& mode, const std::string& project, int freeKb)
    {
        const fs::path errors = program.path() / "stderr.txt";
        const std::string script =
            "mount -t tmpfs -o size=" + std::to_string(kDiskKb) + "k tmpfs Runs && head -c " +
            std::to_string((kDiskKb - freeKb) * 1024) + " /dev/zero > Runs/filler 2> /dev/null; ./Tovra3D " + mode + " " +
            project + " > /dev/null 2> '" + errors.string() + "'; status=$?; exit $status";
        const std::string cmd = "cd '" + program.path().string() + "' && unshare -rm sh -c '" +
                                std::regex_replace(script, std::regex("'"), "'\\''") + "'";
        const int rc = std::system(cmd.c_str());
        DiskRun out{freeKb, -1, 0, TempAppFolder::read(errors)};
        if (WIFEXITED(rc)) {
            const int code = WEXITSTATUS(rc);
            // The shell reports a program ended by a signal as 128 + the signal.
            if (code > 128)
                out.signal = code - 128;
            else
                out.status = code;
        }
        return out;
    }

    TempAppFolder program;
};

// "/pc" draws the assembly's 2-D drawing into the run's folder; with a few KB left the metafile
// library's write failed and its exception ended the program (signal 6). At each amount left the
// run ends by itself: completed, the project holding its quote, or failed naming the file that
// could not be written and why, the project byte for byte as it was.
TEST_F(FullDisk, EveryRunEndsWithAStatusAndAReasonAndKeepsTheProject)
{
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueAssembly.tovra");
    int failed = 0;
    bool drawingFailed = false;
    for (int freeKb : {0, 2, 4, 6, 8, 12, 16, 32, 64}) {
        program.write("Projects/FlueAssembly.tovra", original);
        const DiskRun r = run("/pc", "Projects/FlueAssembly.tovra", freeKb);
        SCOPED_TRACE(std::to_string(freeKb) + " KB left: " + r.stderrText);
        EXPECT_EQ(r.signal, 0);
        ASSERT_TRUE(r.status == 0 || r.status == 1);
        const std::string project = TempAppFolder::read(program.path() / "Projects/FlueAssembly.tovra");
        if (r.status == 0) {
            EXPECT_NE(project.find("<offerList_pyrx>"), std::string::npos) << "a completed run without its quote";
            continue;
        }
        ++failed;
        EXPECT_TRUE(project == original) << "a failed run changed the project";
        // One reason, naming the file that could not be written and why.
        EXPECT_TRUE(std::regex_search(r.stderrText, std::regex("could not be (written|completed)|cannot be (written|"
                                                                "created|made)")));
        EXPECT_TRUE(std::regex_search(r.stderrText, std::regex("No space left on device")));
        EXPECT_EQ(r.stderrText.find("()"), std::string::npos) << "an empty reason";
        drawingFailed = drawingFailed ||
                        r.stderrText.find("export2D.emf could not be written: error writing EMF stream (No space "
                                          "left on device)") != std::string::npos;
    }
    EXPECT_GT(failed, 0) << "no run found the disk full";
    EXPECT_TRUE(drawingFailed) << "no run failed at its drawing";
}

} // namespace
