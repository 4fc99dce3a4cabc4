// Unattended runs of the built program as a process: which project is read and which files are
// written for command lines with awkward paths, and what is left when a file cannot be written
// (the failure injected through the file layer: TOVRA_TEST_FAIL_WRITES names the file's ending).

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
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
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path());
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
        const std::string cmd = "cd '" + program.path().string() + "' && " + env + "./Tovra3D " + args + " > '" +
                                (program.path() / "stdout.txt").string() + "' 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stdoutText = TempAppFolder::read(program.path() / "stdout.txt");
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        fs::remove(program.path() / "stdout.txt");
        fs::remove(program.path() / "stderr.txt");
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
    std::string stdoutText;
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
    // Switches are read from the first argument only: a folder named like one is a folder.
    {"FolderNamedLikeTheStatisticsSwitch",
     "FlueSystemFull.tovra",
     "Projects/a /stat b/Plant.tovra",
     "/cc 'Projects/a /stat b/Plant.tovra'",
     true,
     {"Plant-CALC.json", "Plant_1.tovra", "Plant.log"}},
    {"FolderNamedLikeAnImportSwitch",
     "FlueSystemFull.tovra",
     "Projects/importTowns/Plant.tovra",
     "/cc Projects/importTowns/Plant.tovra",
     true,
     {"Plant-CALC.json", "Plant_1.tovra", "Plant.log"}},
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
    if (f.traces) {
        EXPECT_EQ(TempAppFolder::read(program.path() / "Projects" / copies[0]), original);
    }
    EXPECT_TRUE(temporaries().empty());
}

const FailedWrite kFailedWrites[] = {
    {"ProjectSave", "Projects/Plant.tovra", "Plant.tovra could not be saved", true, true},
    {"ResultsJson", "Plant-CALC.json", "Plant-CALC.json could not be written", true, true},
    // The per-case documents are written before the project: the project stays as it was.
    {"PerCaseDocument", "Plant_1.tovra", "Plant_1.tovra could not be saved", true, true},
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

// The equation plant's document model run unattended before its items are placed: the run ends
// with status 1 naming every item the plant lacks with its group, and no case is calculated.
TEST_F(BatchFiles, TheEquationModelWithoutItsItemsNamesThem)
{
    place("Data/DocModels/Impianti/Impianto a equazioni.tovra", "Projects/Plant.tovra");
    EXPECT_EQ(run("/ce Projects/Plant.tovra"), 1);
    EXPECT_NE(stderrText.find("no case was calculated: Equation : Errore nel pre-caricamento dati per il calcolo, "
                              "oggetti mancanti: collettore solare (SOLARCOLL), accumulo (TANK)"),
              std::string::npos)
        << stderrText;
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
    {"UnknownDashSwitch", "--frobnicate Projects/Other.tovra", 2, "unknown switch \"--frobnicate\""},
    {"ImportSwitchWithAnArgument", "/importTowns Projects/Other.tovra", 2, "takes no argument"},
    {"SwitchWithoutProject", "/cc", 2, "needs a project path"},
    {"ReportSetOfTwoWords", "/r Projects/Other.tovra /path Fumi x", 2, "/path"},
    {"StatisticsOfAMissingFolder", "/stat Projects/Nowhere", 1, "Projects/Nowhere\" does not exist"},
    // "-" (standard input to other programs) is no switch this program knows.
    {"DashAlone", "-", 2, "unknown switch \"-\""},
    // A project that is not there: not even the log of its run is left where it would be.
    {"ProjectInAMissingFolder", "/cc Projects/P2/Nothing.tovra", 1, "Projects/P2/Nothing.tovra does not exist"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BadCommandLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// What a Linux user types to learn the program: the usage (or the version) on standard output,
// status 0, and no file written anywhere, not even a log.
TEST_F(BatchFiles, HelpAndVersionPrintAndWriteNothing)
{
    const auto before = projectFiles();
    for (const char* ask : {"--help", "-h", "'/?'"}) {
        EXPECT_EQ(run(ask), 0) << ask << ": " << stderrText;
        EXPECT_NE(stdoutText.find("usage: Tovra3D"), std::string::npos) << ask << ": " << stdoutText;
        EXPECT_NE(stdoutText.find("/importManufacturers"), std::string::npos) << stdoutText;
        EXPECT_NE(stdoutText.find("exit status: 0"), std::string::npos) << stdoutText;
        EXPECT_TRUE(stderrText.empty()) << stderrText;
    }
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(stdoutText.rfind("Tovra3D ", 0), 0u) << stdoutText;
    EXPECT_TRUE(written(before).empty());
    for (const auto& e : fs::directory_iterator(program.path()))
        EXPECT_EQ(e.path().filename().string().rfind("Log.", 0), std::string::npos) << e.path();
}

// A project path alone runs the solar calculation; a flue project has no solar sub-project, so the
// run fails before it writes anything beside the project.
TEST_F(BatchFiles, SolarRunOfAFlueProjectChangesNothing)
{
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    const auto before = projectFiles();
    EXPECT_EQ(run("Projects/Plant.tovra"), 1);
    EXPECT_NE(stderrText.find("no solar sub-project"), std::string::npos) << stderrText;
    EXPECT_TRUE(written(before).empty());
    // With the switch given, only the run's log is written beside it.
    EXPECT_EQ(run("/c Projects/Plant.tovra"), 1);
    const auto changed = written(before);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], fs::path("Projects/Plant.log"));
}

struct EmptyOfItsKind {
    const char* name;
    const char* sample;
    std::string args;
    std::string message;
};

class RunOfAnotherKind : public BatchFiles, public ::testing::WithParamInterface<EmptyOfItsKind>
{
};

// A calculation of a kind the project holds nothing of fails and leaves the project as it was;
// only the run's log is written beside it.
TEST_P(RunOfAnotherKind, ChangesNothing)
{
    const EmptyOfItsKind& c = GetParam();
    place(c.sample, "Projects/Plant.tovra");
    const std::string original = TempAppFolder::read(program.path() / "Projects/Plant.tovra");
    const auto before = projectFiles();
    EXPECT_EQ(run(c.args), 1);
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("nothing was changed"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/Plant.tovra"), original);
    const auto changed = written(before);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], fs::path("Projects/Plant.log"));
}

const EmptyOfItsKind kOtherKinds[] = {
    {"EquationRunOfAFlueProject", "FlueSystemFull.tovra", "/ce Projects/Plant.tovra", "holds no equation plant"},
    {"FlueRunOfASolarProject", "SolarPlant.tovra", "/cc Projects/Plant.tovra", "holds no flue system"},
};

INSTANTIATE_TEST_SUITE_P(Batch, RunOfAnotherKind, ::testing::ValuesIn(kOtherKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace
{

// A copy of the flue sample with every text old replaced by new.
std::string withReplaced(std::string text, const std::string& old, const std::string& now)
{
    for (size_t at = text.find(old); at != std::string::npos; at = text.find(old, at + now.size()))
        text.replace(at, old.size(), now);
    return text;
}

struct ImpossibleValue {
    const char* name;
    std::string from; // a value of the flue sample (every occurrence replaced)
    std::string to;
    std::string said; // what standard error says
};

class ImpossibleInput : public BatchFiles, public ::testing::WithParamInterface<ImpossibleValue>
{
};

// A number the calculation would read outside its physical range is an input error naming the
// item, the key and the value: the run ends with status 1 before anything is written.
TEST_P(ImpossibleInput, FailsNamingTheValueAndChangesNothing)
{
    const ImpossibleValue& v = GetParam();
    const std::string original = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    program.write("Projects/Plant.tovra", withReplaced(original, v.from, v.to));
    const auto before = projectFiles();
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 1);
    EXPECT_NE(stderrText.find("input error: item \"AUREA 24 B\" (id 1): " + v.said), std::string::npos)
        << stderrText;
    const auto changed = written(before);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], fs::path("Projects/Plant.log"));
}

const ImpossibleValue kImpossibleValues[] = {
    {"FlueGasTemperatureNotANumber", "<TEMP_FUMI_MAX>343.15</TEMP_FUMI_MAX>", "<TEMP_FUMI_MAX>nan</TEMP_FUMI_MAX>",
     "TEMP_FUMI_MAX = nan"},
    {"FlueGasTemperatureBelowAbsoluteZero", "<TEMP_FUMI_MAX>343.15</TEMP_FUMI_MAX>",
     "<TEMP_FUMI_MAX>-500</TEMP_FUMI_MAX>", "TEMP_FUMI_MAX = -500"},
    {"FlueGasTemperatureInfinite", "<TEMP_FUMI_MAX>343.15</TEMP_FUMI_MAX>", "<TEMP_FUMI_MAX>inf</TEMP_FUMI_MAX>",
     "TEMP_FUMI_MAX = inf"},
    {"FlueGasMassFlowBeyondAFloat", "<PORT_FUMI_MAX>0.0115</PORT_FUMI_MAX>", "<PORT_FUMI_MAX>1e308</PORT_FUMI_MAX>",
     "PORT_FUMI_MAX = 1e308"},
    {"NegativeApplianceSize", "<WIDTH>0.42</WIDTH>", "<WIDTH>-0.42</WIDTH>", "WIDTH = -0.42"},
};

INSTANTIATE_TEST_SUITE_P(Batch, ImpossibleInput, ::testing::ValuesIn(kImpossibleValues),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A run whose side files (the calculation library's log, the export files) cannot be written
// fails before it changes the project, and says why.
TEST_F(BatchFiles, SideFilesThatCannotBeWrittenLeaveTheProjectAsItWas)
{
    const std::string original = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    const auto before = projectFiles();
    EXPECT_EQ(run("/cc Projects/Plant.tovra", ".tovra-write-test"), 1);
    EXPECT_NE(stderrText.find("the side files of the run cannot be written"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/Plant.tovra"), original);
    const auto changed = written(before);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], fs::path("Projects/Plant.log"));
}

// The variable with which the tests make the program fail a write is theirs alone: a program folder
// copied as a user copies the build's (everything but the tests' mark) writes as without it, where
// it reported a "Permission denied" that was not there. In the tests' own copy the same run fails.
TEST_F(BatchFiles, TheTestsWriteFaultIsNotHonouredInAProgramFolderAUserCopied)
{
    const std::string original = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    EXPECT_EQ(run("/cc Projects/Plant.tovra", "-CALC.json"), 1);
    EXPECT_FALSE(fs::exists(program.path() / "Projects/Plant-CALC.json"));
    program.write("Projects/Plant.tovra", original);

    fs::remove(program.path() / kTestCopyMark);
    EXPECT_EQ(run("/cc Projects/Plant.tovra", "-CALC.json"), 0) << stderrText;
    EXPECT_EQ(stderrText, "");
    EXPECT_TRUE(fs::exists(program.path() / "Projects/Plant-CALC.json"));
}

// A side file that fails on the way (the export of a case) is a fault of the machine, not of the
// design: the run fails naming the file and the system's reason, and writes no result. The
// project stays as it was (before, it was rewritten with an "error" case and "n.d." values, the
// cause in the log only).
TEST_F(BatchFiles, CaseWhoseExportCannotBeWrittenLeavesTheProjectAsItWas)
{
    const std::string original = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    const auto before = projectFiles();
    EXPECT_EQ(run("/cc Projects/Plant.tovra", "ExportPrj_Pyrx-0.xml"), 1);
    EXPECT_NE(stderrText.find("the calculation's export file could not be written: "), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("ExportPrj_Pyrx-0.xml: "), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("the project is left as it was"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/Plant.tovra"), original);
    for (const fs::path& file : written(before)) {
        const std::string name = file.filename().string();
        EXPECT_TRUE(name == "Plant.log" || name.find(".dump") != std::string::npos ||
                    name.find(".copy") != std::string::npos)
            << name;
    }
}

// Sixteen runs of one project at once: each either completes or says that another run of the
// project is in progress, and the project ends whole with its results.
TEST_F(BatchFiles, RunsOfOneProjectAtOnceCompleteOrSayAnotherIsInProgress)
{
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    std::string script = "cd '" + program.path().string() + "' && for i in $(seq 1 16); do "
                         "( env -u DISPLAY ./Tovra3D /cc Projects/Plant.tovra > /dev/null 2> err.$i.txt; "
                         "echo $? > status.$i.txt ) & done; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    int completed = 0;
    for (int i = 1; i <= 16; ++i) {
        const std::string status = TempAppFolder::read(program.path() / ("status." + std::to_string(i) + ".txt"));
        const std::string err = TempAppFolder::read(program.path() / ("err." + std::to_string(i) + ".txt"));
        if (status == "0\n") {
            ++completed;
            continue;
        }
        EXPECT_EQ(status, "1\n") << err;
        EXPECT_NE(err.find("another run of the project Projects/Plant.tovra is in progress"), std::string::npos)
            << err;
    }
    EXPECT_GE(completed, 1);
    const std::string project = TempAppFolder::read(program.path() / "Projects/Plant.tovra");
    EXPECT_NE(project.find("solutionList_pyrx"), std::string::npos);
    EXPECT_NE(project.find("</document>"), std::string::npos);
    EXPECT_TRUE(named("Projects", ".dump").empty());
    EXPECT_TRUE(temporaries().empty());
}

// A failed run made again within the same second fails for its own reason again, and keeps its
// own dump and copy beside the first ones.
TEST_F(BatchFiles, FailedRunMadeAgainWithinTheSecondKeepsItsOwnTraces)
{
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(run("/cc Projects/Plant.tovra", "Plant-CALC.json"), 1);
        EXPECT_NE(stderrText.find("Plant-CALC.json could not be written"), std::string::npos) << stderrText;
    }
    EXPECT_EQ(named("Projects", ".dump").size(), 3u);
    EXPECT_EQ(named("Projects", ".copy").size(), 3u);
}

// The hidden temporary file a killed run left beside the project goes with the next run; one that
// a writer still holds stays.
TEST_F(BatchFiles, TemporaryFilesOfAKilledRunAreRemovedByTheNext)
{
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    program.write("Projects/.Plant.tovra.Ab12Cd", "half a project");
    program.write("Projects/.Plant_1.tovra.Xy98Zw", "half a document");
    program.write("Projects/.Other.tovra.Qq11Qq", "another project's");
    const fs::path held = program.write("Projects/.Plant-CALC.json.Hh00Hh", "being written");
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 0) << stderrText;
    ::close(fd);
    EXPECT_FALSE(fs::exists(program.path() / "Projects/.Plant.tovra.Ab12Cd"));
    EXPECT_FALSE(fs::exists(program.path() / "Projects/.Plant_1.tovra.Xy98Zw"));
    EXPECT_TRUE(fs::exists(program.path() / "Projects/.Other.tovra.Qq11Qq"));
    EXPECT_TRUE(fs::exists(held));
}

// A malformed model among a maker's models (an unknown element and a tag left open) is refused as
// not well-formed: the run goes on without the model, and the log holds a few lines about it.
TEST_F(BatchFiles, MalformedModelIsRefusedWithoutFillingTheLog)
{
    const fs::path model = program.path() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "tests/fuzz/crashes/collada/unknown_element_and_a_tag_left_open.dae",
                  model, fs::copy_options::overwrite_existing);
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    // A run that works through the model instead of refusing it is ended by the test's time limit
    // (tests/app/CMakeLists.txt).
    const int status = run("/cc Projects/Plant.tovra");
    EXPECT_TRUE(status == 0 || status == 1) << stderrText;
    const std::string log = TempAppFolder::read(program.path() / "Projects/Plant.log");
    EXPECT_NE(log.find("aurea.dae is not well-formed XML"), std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(log.size(), 100000u);
}

// A maker's model with one coordinate beyond single precision (a line to 1e308 mm, which the DXF
// converter wrote without a word) blanked the whole 3-D view, and a run logged nothing about it:
// the model is refused as a malformed one is, named in the log with the point, and the run goes
// on without it.
TEST_F(BatchFiles, ModelBeyondSinglePrecisionIsRefusedAndLogged)
{
    const fs::path model = program.path() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
    std::string text = TempAppFolder::read(model);
    const std::string outline = "count=\"24\">-210 0 0 210 ";
    ASSERT_NE(text.find(outline), std::string::npos) << "the boiler's outline is not where the test looks";
    text.replace(text.find(outline), outline.size(), "count=\"24\">-210 0 0 1e308 ");
    program.write("Data/Manufacturers/Fumaria Nord/Dae/aurea.dae", text);
    place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 0) << stderrText;
    const std::string log = TempAppFolder::read(program.path() / "Projects/Plant.log");
    EXPECT_NE(log.find("aurea.dae: a point of line-outline lies at 1e+305 m, beyond the 3.40282e+38 m a model can "
                       "hold"),
              std::string::npos)
        << log.substr(0, 4000);
    EXPECT_TRUE(fs::exists(program.path() / "Projects/Plant-CALC.json"));
}

// A maker's model whose outline runs from x = -3.3e38 m to 3.3e38 m, each end within single
// precision but 6.6e38 m apart: the runs ended with status 0 and not a line about it (the windows
// showed a blank view). The model is refused as one beyond single precision is: each run names it
// with its extent in the log and goes on without it.
TEST_F(BatchFiles, ModelWiderThanADesignIsRefusedAndLoggedByEveryRun)
{
    const fs::path model = program.path() / "Data/Manufacturers/Fumaria Nord/Dae/aurea.dae";
    std::string text = TempAppFolder::read(model);
    const std::string outline = "count=\"24\">-210 0 0 210 ";
    ASSERT_NE(text.find(outline), std::string::npos) << "the boiler's outline is not where the test looks";
    text.replace(text.find(outline), outline.size(), "count=\"24\">-3.3e41 0 0 3.3e41 ");
    program.write("Data/Manufacturers/Fumaria Nord/Dae/aurea.dae", text);
    struct Run {
        const char* before; // the run that makes the document this one reads, or none
        const char* command;
        const char* sample;
        const char* log;
        const char* output; // a file the run writes beside the project
    } const runs[] = {
        {nullptr, "/cc Projects/Plant.tovra", "FlueSystemFull.tovra", "Plant.log", "Plant-CALC.json"},
        {nullptr, "/pc Projects/Plant.tovra", "FlueAssembly.tovra", "Plant.log", "Plant-OFFER.json"},
        // The report of a calculated case reads the case's own document, whose design holds the item.
        {"/cc Projects/Plant.tovra", "/r Projects/Plant_1.tovra /path Fumi", "FlueSystemFull.tovra", "Plant_1.log",
         "Plant_1_Fumi.rtf"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.command);
        place(r.sample, "Projects/Plant.tovra");
        if (r.before) {
            ASSERT_EQ(run(r.before), 0) << stderrText;
        }
        fs::remove(program.path() / "Projects" / r.log);
        EXPECT_EQ(run(r.command), 0) << stderrText;
        const std::string log = TempAppFolder::read(program.path() / "Projects" / r.log);
        EXPECT_NE(log.find("ERROR - LoadModel,"), std::string::npos) << log.substr(0, 4000);
        EXPECT_NE(log.find("aurea.dae spans 6.6e+38 m in x, from -3.3e+38 m to 3.3e+38 m, beyond the 9999 m a model "
                           "may span"),
                  std::string::npos)
            << log.substr(0, 4000);
        EXPECT_TRUE(fs::exists(program.path() / "Projects" / r.output));
    }
}

// A text value of 50 MB in a project is refused at once, naming the element and the limit; it
// took over a minute and a gigabyte to work through before.
TEST_F(BatchFiles, HugeTextValueIsRefusedAtOnce)
{
    std::string text = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    const std::string family = "<FAMILY>AUREA</FAMILY>";
    text.replace(text.find(family), family.size(), family + "<NOTE>" + std::string(50u << 20, 'x') + "</NOTE>");
    program.write("Projects/Plant.tovra", text);
    text.clear();
    // A run that works through the text is ended by the test's time limit (tests/app/CMakeLists.txt).
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 1);
    EXPECT_NE(stderrText.find("the text of <NOTE> at line"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("beyond the 2097152 a text may have"), std::string::npos) << stderrText;
}

// A text of more than 10,000,000 bytes of letters beyond ASCII: the XML library stops at it and
// wrote its own lines on standard error ("parser error : xmlSAX2Characters: huge text node" and a
// line of the text), then the run said only that the project cannot be read. The run names the
// text in its own sentence, and nothing of the library's reaches standard error.
TEST_F(BatchFiles, TextTheXmlLibraryStopsAtIsNamedInTheProgramsWords)
{
    std::string text = place("FlueSystemFull.tovra", "Projects/Plant.tovra");
    const std::string family = "<FAMILY>AUREA</FAMILY>";
    std::string note;
    for (int i = 0; i < 5100000; ++i)
        note += "\xc3\xb1"; // a 2-byte letter: 10.2 MB
    text.replace(text.find(family), family.size(), family + "<NOTE>" + note + "</NOTE>");
    program.write("Projects/Plant.tovra", text);
    const std::string before = TempAppFolder::read(program.path() / "Projects/Plant.tovra");
    EXPECT_EQ(run("/cc Projects/Plant.tovra"), 1);
    EXPECT_NE(stderrText.find("Plant.tovra: the text of <NOTE> at line "), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("has more than 10000000 bytes, beyond the 2097152 a text may have"), std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("huge text node"), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("parser error"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(program.path() / "Projects/Plant.tovra"), before);
}
