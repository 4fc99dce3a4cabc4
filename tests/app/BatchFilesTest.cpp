// Unattended runs of the built program as a process: which project is read and which files are
// written for command lines with awkward paths, and what is left when a file cannot be written
// (the failure injected through the file layer: TOVRA_TEST_FAIL_WRITES names the file's ending).

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

class BatchFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fs::copy_file(TOVRA3D_EXE, program.path() / "Tovra3D");
        const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
        fs::copy(built / "Data", program.path() / "Data", fs::copy_options::recursive);
        fs::remove(program.path() / "Data" / "CommonDb.db.log");
        if (fs::exists(built / "TOVRAPLU.INI"))
            fs::copy_file(built / "TOVRAPLU.INI", program.path() / "TOVRAPLU.INI");
        // A second project beside the ones the tests name: no run may touch it.
        place("FlueSystemFull.tovra", "Projects/Other.tovra");
    }

    // Copies a sample project to a path under the program folder; returns its content.
    std::string place(const std::string& sample, const std::string& relative)
    {
        const fs::path to = program.path() / relative;
        fs::create_directories(to.parent_path());
        // A sample of Projects/, or a fixture named with its folder.
        const fs::path from = sample.find('/') == std::string::npos ? fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample
                                                                    : fs::path(TOVRA_SOURCE_DIR) / sample;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return TempAppFolder::read(to);
    }

    // Runs the program in its folder (arguments shell-quoted here, in the test only), with the files
    // ending in failing made unwritable when it is not empty.
    int run(const std::string& args, const std::string& failing = "")
    {
        // Without a display: an unattended run needs none, and a start without arguments ends
        // instead of opening windows.
        std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY ";
        if (!failing.empty())
            env += "TOVRA_TEST_FAIL_WRITES='" + failing + "' ";
        const std::string cmd = "cd '" + program.path().string() + "' && " + env + "./Tovra3D " + args +
                                " > /dev/null 2> '" + (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // Every file below Projects/ with its content.
    std::map<fs::path, std::string> projectFiles() const
    {
        std::map<fs::path, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(program.path() / "Projects"))
            if (e.is_regular_file())
                out[fs::relative(e.path(), program.path())] = TempAppFolder::read(e.path());
        return out;
    }

    // The files below Projects/ that are new or changed since before.
    std::vector<fs::path> written(const std::map<fs::path, std::string>& before) const
    {
        std::vector<fs::path> out;
        for (const auto& [path, content] : projectFiles()) {
            const auto old = before.find(path);
            if (old == before.end() || old->second != content)
                out.push_back(path);
        }
        return out;
    }

    // Files a write left behind under a temporary name (".<name>.XXXXXX").
    std::vector<fs::path> temporaries() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(program.path() / "Projects"))
            if (e.is_regular_file() && e.path().filename().string().front() == '.')
                out.push_back(e.path());
        return out;
    }

    std::vector<std::string> named(const std::string& folder, const std::string& ending) const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(program.path() / folder)) {
            const std::string name = e.path().filename().string();
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                out.push_back(name);
        }
        return out;
    }

    TempAppFolder program;
    std::string stderrText;
};

// Two runs at once of same-named projects in different folders: both complete with the results of a
// run made alone and leave no side files behind. Two that fail at the end (their results file
// cannot be written) keep their side files (the library's log, error report and trace, the export
// file) each in a run folder of its own under Runs/, none in the program folder itself.
TEST_F(BatchFiles, SameNamedProjectsRunAtOnceEachWithItsOwnSideFiles)
{
    const std::vector<std::string> results = {"FlueSystemFull-CALC.json", "FlueSystemFull.tovra",
                                              "FlueSystemFull_1.tovra"};
    place("FlueSystemFull.tovra", "Projects/lone/FlueSystemFull.tovra");
    ASSERT_EQ(run("/cc Projects/lone/FlueSystemFull.tovra"), 0) << stderrText;
    const auto both = [&](const std::string& env) {
        place("FlueSystemFull.tovra", "Projects/a/FlueSystemFull.tovra");
        place("FlueSystemFull.tovra", "Projects/b/FlueSystemFull.tovra");
        const std::string cmd = "cd '" + program.path().string() + "' && { " + "(" + env +
                                " ./Tovra3D /cc Projects/a/FlueSystemFull.tovra > /dev/null 2>&1; echo $? > a.rc) & " +
                                "(" + env +
                                " ./Tovra3D /cc Projects/b/FlueSystemFull.tovra > /dev/null 2>&1; echo $? > b.rc) & " +
                                "wait; }";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    };
    const auto runFolders = [&] {
        std::vector<fs::path> folders;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(program.path() / "Runs", ec))
            if (e.is_directory())
                folders.push_back(e.path());
        return folders;
    };

    both("env");
    EXPECT_EQ(TempAppFolder::read(program.path() / "a.rc"), "0\n");
    EXPECT_EQ(TempAppFolder::read(program.path() / "b.rc"), "0\n");
    for (const std::string& file : results) {
        const std::string lone = TempAppFolder::read(program.path() / "Projects/lone" / file);
        ASSERT_FALSE(lone.empty()) << file;
        EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/a" / file), lone) << file;
        EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/b" / file), lone) << file;
    }
    EXPECT_TRUE(runFolders().empty());

    // One run folder per project, each with a whole library log of its own run.
    both("env TOVRA_TEST_FAIL_WRITES=-CALC.json");
    EXPECT_EQ(TempAppFolder::read(program.path() / "a.rc"), "1\n");
    EXPECT_EQ(TempAppFolder::read(program.path() / "b.rc"), "1\n");
    const std::vector<fs::path> folders = runFolders();
    ASSERT_EQ(folders.size(), 2u);
    for (const fs::path& folder : folders) {
        EXPECT_EQ(folder.filename().string().rfind("FlueSystemFull-", 0), 0u) << folder;
        const std::string log = TempAppFolder::read(folder / "FlueSystemFull.log_Export_Dravix_100.txt");
        EXPECT_NE(log.find("FINISH - ExecuteSolver"), std::string::npos) << folder;
        EXPECT_EQ(log.find("FINISH - ExecuteSolver"), log.rfind("FINISH - ExecuteSolver")) << "one run's log\n" << log;
        EXPECT_TRUE(fs::exists(folder / "FlueSystemFull.log_approx.txt")) << folder;
        EXPECT_TRUE(fs::exists(folder / "FlueSystemFull.logExportPrj_Pyrx-0.xml")) << folder;
    }
    EXPECT_TRUE(named(".", "_Export_Dravix_100.txt").empty());
    EXPECT_TRUE(named(".", ".xml").empty());
}

struct PathRun {
    const char* name;
    std::string sample;               // the sample copied to project
    std::string project;              // where it lies, under the program folder
    std::string args;                 // the command line
    bool calculates;                  // "/cc": the project gains its result table
    std::vector<std::string> outputs; // files that must appear beside the project
};

class AwkwardPaths : public BatchFiles, public ::testing::WithParamInterface<PathRun>
{
};

// The run reads the project that was named and writes only beside it, under its own name: no text
// is cut out of the path, and only the project's ".tovra" extension is replaced.
TEST_P(AwkwardPaths, ReadTheNamedProjectAndWriteOnlyBesideIt)
{
    const PathRun& r = GetParam();
    const std::string original = place(r.sample, r.project);
    const auto before = projectFiles();
    ASSERT_EQ(run(r.args), 0) << stderrText;

    const fs::path project(r.project);
    const fs::path folder = project.parent_path();
    const std::string stem = project.stem().string();
    for (const std::string& out : r.outputs)
        EXPECT_TRUE(fs::exists(program.path() / folder / out)) << out;
    for (const fs::path& changed : written(before)) {
        EXPECT_EQ(changed.parent_path(), folder) << changed;
        EXPECT_EQ(changed.filename().string().rfind(stem, 0), 0u) << changed;
    }
    const std::string now = TempAppFolder::read(program.path() / project);
    if (r.calculates)
        EXPECT_NE(now.find("solutionList_pyrx"), std::string::npos);
    else
        EXPECT_EQ(now, original);
    EXPECT_TRUE(temporaries().empty());
}

const PathRun kPathRuns[] = {
    {"FolderNamedLikeAProject",
     "FlueSystemFull.tovra",
     "Projects/x.tovra/Plant.tovra",
     "/cc Projects/x.tovra/Plant.tovra",
     true,
     {"Plant-CALC.json", "Plant_1.tovra", "Plant.log"}},
    {"ReportInAFolderNamedLikeAProject",
     "tests/fixtures/batch/FlueCaseCalculated.tovra",
     "Projects/x.tovra/Plant.tovra",
     "/r Projects/x.tovra/Plant.tovra /path Fumi",
     false,
     {"Plant_Fumi.rtf", "Plant.log"}},
    {"PathWordInAFolderName",
     "tests/fixtures/batch/FlueCaseCalculated.tovra",
     "Projects/pathology/Plant.tovra",
     "/r Projects/pathology/Plant.tovra /path Fumi",
     false,
     {"Plant_Fumi.rtf"}},
    {"ProjectNamedLikeItsSet",
     "tests/fixtures/batch/FlueCaseCalculated.tovra",
     "Projects/Fumi/Fumi.tovra",
     "/r Projects/Fumi/Fumi.tovra /path Fumi",
     false,
     {"Fumi_Fumi.rtf", "Fumi.log"}},
    {"BlankPathWordInAFolderName",
     "tests/fixtures/batch/FlueCaseCalculated.tovra",
     "Projects/a /path b/Plant.tovra",
     "/r 'Projects/a /path b/Plant.tovra' /path Fumi",
     false,
     {"Plant_Fumi.rtf"}},
    {"SwitchJoinedToThePath",
     "FlueSystemFull.tovra",
     "Projects/Joined.tovra",
     "/ccProjects/Joined.tovra",
     true,
     {"Joined-CALC.json", "Joined_1.tovra"}},
};

INSTANTIATE_TEST_SUITE_P(Batch, AwkwardPaths, ::testing::ValuesIn(kPathRuns),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailedWrite {
    const char* name;
    std::string failing; // the ending of the file that cannot be written
    std::string message; // what standard error says
    bool projectKept;    // the project is byte for byte as before
    bool traces;         // the dump and the copy are left beside it
};

class UnwritableFile : public BatchFiles, public ::testing::WithParamInterface<FailedWrite>
{
};

// A file of the run that cannot be written fails the run with a message naming it; no file is left
// half written and the project is never broken.
TEST_P(UnwritableFile, FailsTheRunAndLosesNothing)
{
    const FailedWrite& f = GetParam();
    const std::string original = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    EXPECT_EQ(run("/cc Projects/Plant.tovra", f.failing), 1);
    EXPECT_NE(stderrText.find(f.message), std::string::npos) << stderrText;
    const std::string now = TempAppFolder::read(program.path() / "Projects" / "Plant.tovra");
    if (f.projectKept)
        EXPECT_EQ(now, original);
    else
        EXPECT_NE(now.find("solutionList_pyrx"), std::string::npos); // saved whole before the failure
    EXPECT_EQ(named("Projects", ".dump").size(), f.traces ? 1u : 0u);
    const auto copies = named("Projects", ".copy");
    ASSERT_EQ(copies.size(), f.traces ? 1u : 0u);
    if (f.traces)
        EXPECT_EQ(TempAppFolder::read(program.path() / "Projects" / copies[0]), original);
    EXPECT_TRUE(temporaries().empty());
}

const FailedWrite kFailedWrites[] = {
    {"ProjectSave", "Projects/Plant.tovra", "Plant.tovra could not be saved", true, true},
    {"ResultsJson", "Plant-CALC.json", "Plant-CALC.json could not be written", true, true},
    {"PerCaseDocument", "Plant_1.tovra", "Plant_1.tovra could not be saved", false, true},
    {"DumpBesideTheProject", ".dump", "dump file", true, false},
    {"CopyBesideTheProject", ".copy", ".copy cannot be made", true, false},
    {"LogBesideTheProject", "Plant.log", "Plant.log cannot be written", true, false},
};

INSTANTIATE_TEST_SUITE_P(Batch, UnwritableFile, ::testing::ValuesIn(kFailedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportWrite {
    const char* name;
    std::string sample;
    std::string args;
    std::string report;
};

class UnwritableReport : public BatchFiles, public ::testing::WithParamInterface<ReportWrite>
{
};

// A report that cannot be written fails the run and leaves the earlier report as it was.
TEST_P(UnwritableReport, KeepsTheEarlierOne)
{
    const ReportWrite& r = GetParam();
    place(r.sample, "Projects/Plant.tovra");
    const fs::path report = program.path() / "Projects" / r.report;
    std::ofstream(report) << "{\\rtf1 earlier}";
    EXPECT_EQ(run(r.args, r.report), 1);
    EXPECT_EQ(TempAppFolder::read(report), "{\\rtf1 earlier}");
    EXPECT_TRUE(temporaries().empty());
}

const ReportWrite kReportWrites[] = {
    {"CalculationReport", "FlueSystem.tovra", "/r Projects/Plant.tovra /path Fumi", "Plant_Fumi.rtf"},
    {"OfferReport", "SolarPlant.tovra", "/f Projects/Plant.tovra /path Offerta", "Plant_Offerta.rtf"},
};

INSTANTIATE_TEST_SUITE_P(Batch, UnwritableReport, ::testing::ValuesIn(kReportWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// A project path that names a folder is refused as what it is.
TEST_F(BatchFiles, ProjectThatIsAFolderIsNotAFile)
{
    fs::create_directories(program.path() / "Projects" / "Dir.tovra");
    EXPECT_EQ(run("/cc Projects/Dir.tovra"), 1);
    EXPECT_NE(stderrText.find("Dir.tovra is not a file"), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("does not exist"), std::string::npos) << stderrText;
}

// A flue system missing what the calculation needs: the run says that no case was calculated.
TEST_F(BatchFiles, RunWithoutCasesSaysSo)
{
    place("FlueSystem.tovra", "Projects/Plant.tovra");
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 1);
    // The reason is the flue driver's own: the sample has no building.
    EXPECT_NE(stderrText.find("no case was calculated: Pyrx : Errore nel pre-caricamento dati per il calcolo"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("the results written show which"), std::string::npos) << stderrText;
}

// A catalogue built at start goes into place only whole: a build that fails leaves none that the
// next start would take as built.
TEST_F(BatchFiles, CatalogueBuiltAtStartIsPutInPlaceOnlyWhole)
{
    const fs::path data = program.path() / "Data";
    fs::remove(data / "CommonDb.db");
    const std::string units = TempAppFolder::read(data / "DbUnits.xml");
    std::ofstream(data / "DbUnits.xml") << "<Workbook";
    EXPECT_EQ(run(""), 1);
    EXPECT_FALSE(fs::exists(data / "CommonDb.db"));
    EXPECT_FALSE(fs::exists(data / "CommonDb.db.partial"));

    std::ofstream(data / "DbUnits.xml", std::ios::binary | std::ios::trunc) << units;
    run(""); // interactive: builds the catalogue, then ends without a display
    EXPECT_TRUE(fs::exists(data / "CommonDb.db")) << stderrText;
    EXPECT_FALSE(fs::exists(data / "CommonDb.db.partial"));
}

struct BadLine {
    const char* name;
    std::string args;
    int status;
    std::string message;
};

class BadCommandLine : public BatchFiles, public ::testing::WithParamInterface<BadLine>
{
};

// Command lines that cannot run end with their status and a message, and touch no project.
TEST_P(BadCommandLine, EndsWithAMessageAndTouchesNothing)
{
    const BadLine& b = GetParam();
    const auto before = projectFiles();
    EXPECT_EQ(run(b.args), b.status);
    EXPECT_NE(stderrText.find(b.message), std::string::npos) << stderrText;
    EXPECT_TRUE(written(before).empty());
}

const BadLine kBadLines[] = {
    {"UnknownSwitch", "/qq Projects/Other.tovra", 2, "unknown switch \"/qq\""},
    {"SwitchWithoutProject", "/cc", 2, "needs a project path"},
    {"ReportSetOfTwoWords", "/r Projects/Other.tovra /path Fumi x", 2, "/path"},
    {"StatisticsOfAMissingFolder", "/stat Projects/Nowhere", 1, "Projects/Nowhere\" does not exist"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BadCommandLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
