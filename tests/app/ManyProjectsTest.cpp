// A folder of projects run on all cores the way the user's guide shows (xargs -P, one process per
// project): every run ends as a run made alone ends and leaves the files a run made alone leaves,
// byte for byte (the log without its clock lines and with the project's own folder in place of its
// path).

#include "TestSupport.h"
#include "app/RunOutputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;
using apptest::outputs;

namespace
{

struct Sample {
    const char* file;
    const char* mode;
};

// The samples of the user's guide, each with the run it was made for.
const Sample kSamples[] = {
    {"FlueSystemFull.tovra", "/cc"},
    {"SolarPlantFull.tovra", "/c"},
    {"EquationPlant.tovra", "/ce"},
    {"FlueAssembly.tovra", "/pc"},
};
constexpr int kCopies = 200;
constexpr int kWorkers = 8;

class ManyProjects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
        testsupport::CopyProgram(TOVRA3D_EXE, program.path());
        fs::copy(built / "Data", program.path() / "Data", fs::copy_options::recursive);
        fs::remove(program.path() / "Data" / "CommonDb.db.log");
        for (const char* file : {"TovraEq", "Input_RISC.xml", "Input_RAFF.xml", "heliqor", "TOVRAPLU.INI"})
            if (fs::exists(built / file))
                fs::copy_file(built / file, program.path() / file);
    }
    fs::path place(const std::string& folder, const Sample& s)
    {
        const fs::path to = work.path() / folder / s.file;
        fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / s.file, to);
        return to;
    }

    TempAppFolder program; // the program folder
    TempAppFolder work;    // the folder of projects
};

} // namespace

TEST_F(ManyProjects, TwoHundredProjectsOnEightWorkersEndAsLoneRunsDo)
{
    // One run of each sample alone: the reference.
    std::map<std::string, std::map<std::string, std::string>> lone;
    for (const Sample& s : kSamples) {
        const fs::path project = place("lone-" + fs::path(s.file).stem().string(), s);
        const std::string cmd = testsupport::ShellQuoted((program.path() / "Tovra3D").string()) + " " + s.mode + " " +
                                testsupport::ShellQuoted(project.string()) + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << s.file;
        lone[s.file] = outputs(project.parent_path());
    }

    // The list of runs, one line each ("<switch> <project>"), as the user's guide's xargs line reads it.
    std::ofstream list(work.path() / "runs.txt");
    for (int k = 0; k < kCopies; ++k) {
        const Sample& s = kSamples[k % std::size(kSamples)];
        list << s.mode << " " << place("p" + std::to_string(k), s).string() << "\n";
    }
    list.close();
    const std::string cmd =
        "cd " + testsupport::ShellQuoted(work.path().string()) + " && xargs -P " + std::to_string(kWorkers) + " -L 1 " +
        testsupport::ShellQuoted((program.path() / "Tovra3D").string()) + " < runs.txt > /dev/null 2> errors.txt";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0)
        << "some run failed (xargs status " << rc << "):\n" << TempAppFolder::read(work.path() / "errors.txt");

    int same = 0;
    for (int k = 0; k < kCopies; ++k) {
        const Sample& s = kSamples[k % std::size(kSamples)];
        const auto got = outputs(work.path() / ("p" + std::to_string(k)));
        const auto& want = lone[s.file];
        EXPECT_EQ(got.size(), want.size()) << "p" << k;
        for (const auto& [name, content] : want) {
            auto it = got.find(name);
            if (it == got.end()) {
                ADD_FAILURE() << "p" << k << " has no " << name;
                continue;
            }
            EXPECT_TRUE(it->second == content) << "p" << k << "/" << name << " differs from a lone run's";
        }
        same += got == want;
    }
    EXPECT_EQ(same, kCopies);
    // Runs that succeeded leave no side files behind.
    std::error_code ec;
    EXPECT_TRUE(!fs::exists(program.path() / "Runs") || fs::is_empty(program.path() / "Runs", ec));
}
