// Runs the built program as a process from a temporary program folder.

#include "TestSupport.h"
#include "app/TovraApp.h"
#include "catalogue/CommonDb.h"
#include "core/Strings.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

class ProgramRun : public ::testing::Test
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
    }

    // Runs the program with the arguments (shell-quoted here, in the test only); returns its exit
    // status and keeps its standard error.
    int run(const std::string& args, const std::string& environment = "")
    {
        // Without a display: an unattended run needs none, and a start without arguments ends
        // instead of opening windows.
        const std::string cmd = "cd '" + work.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                environment + " '" +
                                (program.path() / "Tovra3D").string() + "' " + args + " > '" +
                                (work.path() / "stdout.txt").string() + "' 2> '" +
                                (work.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stdoutText = TempAppFolder::read(work.path() / "stdout.txt");
        stderrText = TempAppFolder::read(work.path() / "stderr.txt");
        fs::remove(work.path() / "stdout.txt");
        fs::remove(work.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string interactiveLog() const
    {
        // "Log.<computer>.<user>.<n>.txt", not the library's "<log title>_Export_Dravix_100.txt"
        const std::regex name(R"(Log\..*\.[0-9A-F]+\.txt)");
        for (const auto& e : fs::directory_iterator(program.path()))
            if (std::regex_match(e.path().filename().string(), name))
                return TempAppFolder::read(e.path());
        return {};
    }

    TempAppFolder program; // the program folder
    TempAppFolder work;    // the current folder and the user's project folder
    std::string stdoutText;
    std::string stderrText;
};

} // namespace

TEST_F(ProgramRun, BatchRunLogsBesideTheProjectAndFailsOnAnEmptyProject)
{
    const fs::path project = work.write("Plant.tovra", "<document version=\"1.10\"/>");
    EXPECT_EQ(run("/cc '" + project.string() + "'"), 1);
    const std::string log = TempAppFolder::read(work.path() / "Plant.log");
    EXPECT_NE(log.find("Inizializzazione del sistema.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Log name      : Plant.log\r\n"), std::string::npos);
    EXPECT_NE(log.find("GetTickCount - ExitInstance : "), std::string::npos);
    EXPECT_NE(stderrText.find("Plant.tovra"), std::string::npos) << stderrText; // says which project failed
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    // The library's own log, in the run's folder of side files: the project's base name and 16 hex
    // digits naming its full path.
    const std::regex runFolder("Plant-[0-9A-F]{16}");
    int logs = 0;
    for (const auto& e : fs::directory_iterator(program.path() / "Runs"))
        logs += std::regex_match(e.path().filename().string(), runFolder) &&
                fs::exists(e.path() / "Plant.log_Export_Dravix_100.txt");
    EXPECT_EQ(logs, 1);
    EXPECT_FALSE(fs::exists(program.path() / "Plant.log_Export_Dravix_100.txt"));
}

TEST_F(ProgramRun, ProjectThatIsNotTovraIsNeverTouched)
{
    const fs::path notes = work.write("notes.txt", "precious");
    EXPECT_EQ(run("/cc '" + notes.string() + "'"), 2);
    EXPECT_EQ(TempAppFolder::read(notes), "precious");
    EXPECT_NE(stderrText.find("is not a .tovra file"), std::string::npos);
}

TEST_F(ProgramRun, PrintSwitchWithoutFolderEndsBeforeAnyLog)
{
    const fs::path project = work.write("x.tovra", "x");
    EXPECT_EQ(run("/r '" + project.string() + "'"), 2);
    EXPECT_FALSE(fs::exists(work.path() / "x.log"));
}

TEST_F(ProgramRun, UnattendedRunCannotBuildAMissingCatalogue)
{
    fs::remove(program.path() / "Data" / "CommonDb.db");
    const fs::path project = work.write("p.tovra", "x");
    EXPECT_EQ(run("/cc '" + project.string() + "'"), 1);
    EXPECT_FALSE(fs::exists(program.path() / "Data" / "CommonDb.db"));
    EXPECT_NE(stderrText.find("CommonDb.db is missing"), std::string::npos) << stderrText;
}

TEST_F(ProgramRun, ImportSwitchRebuildsTownsAndEnds)
{
    EXPECT_EQ(run("/importTowns"), 0) << stderrText;
    const std::string log = interactiveLog();
    EXPECT_NE(log.find("CommonDb::Import.DbTowns\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(ProgramRun, StatisticsRunWritesStatLog)
{
    work.write("Job/plant.tovra",
               "<document><projects><project><offerList><result><row><col>C1</col></row></result></offerList>"
               "</project></projects></document>");
    EXPECT_EQ(run("/stat '" + work.path().string() + "'"), 0);
    const std::string log = TempAppFolder::read(program.path() / "stat.log");
    EXPECT_NE(log.find("Job\tplant\tC1\t\r\n"), std::string::npos) << log;
    // The listing is the run's result: printed as well, where the one who ran it reads it.
    EXPECT_EQ(stdoutText, "Job\tplant\tC1\t\n");
    EXPECT_EQ(stderrText, "");
}

// A folder whose projects hold no offer list (no quote was run on them, or the projects lie in the
// folder itself rather than in project folders below it) lists nothing: said, with what was read.
TEST_F(ProgramRun, StatisticsRunThatListsNothingSaysSo)
{
    work.write("Job/plant.tovra", "<document><projects><project/></projects></document>");
    work.write("Job/plant_1.tovra", "<document/>"); // a copy of a run: not read
    work.write("loose.tovra", "<document/>");     // not in a project folder
    EXPECT_EQ(run("/stat '" + work.path().string() + "'"), 0);
    EXPECT_EQ(stdoutText, "");
    EXPECT_NE(stderrText.find("no offer row in the 1 project of the project folders of " + work.path().string()),
              std::string::npos)
        << stderrText;
}

// A damaged catalogue is refused before the run reads anything of it, naming what is wrong with
// it and how to get it back; the project and the catalogue are left as they were. Before, five of
// these six ended with a reason that pointed elsewhere ("an interrupted re-import", "the language
// \"ITA\" cannot be read", the project's items).
TEST_F(ProgramRun, DamagedCatalogueIsRefusedForWhatIsWrongWithIt)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* said;
    };
    const auto junk = [](size_t size) {
        std::string bytes(size, '\0');
        unsigned state = 12345;
        for (char& c : bytes)
            c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
        return bytes;
    };
    const Row rows[] = {
        {"Emptied", [](const fs::path& f) { fs::resize_file(f, 0); }, "the file is empty"},
        {"HalfAFile", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "the file is cut short: it holds "},
        {"RandomBytes",
         [&](const fs::path& f) {
             const std::string bytes = junk(fs::file_size(f));
             std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
         },
         "the file is not an SQLite database"},
        // Pages 100 to 129 of the 4 KB pages overwritten: the header is whole.
        {"DamagedPages",
         [&](const fs::path& f) {
             std::string bytes = TempAppFolder::read(f);
             bytes.replace(100 * 4096, 30 * 4096, junk(30 * 4096));
             std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
         },
         "its integrity check finds damaged pages"},
        {"AnotherProgramsDatabase",
         [](const fs::path& f) {
             fs::resize_file(f, 0);
             DbConnection other;
             ASSERT_TRUE(other.OpenWritable(f.string().c_str()));
             other.ExecText(L"CREATE TABLE t (a); INSERT INTO t VALUES (1);");
         },
         "it is a database, but no catalogue: it has no language table"},
        // The items table dropped: the project's items were blamed ("placed item at line 45: ... no
        // such table: objects").
        {"ItemsTableDropped",
         [](const fs::path& f) {
             DbConnection other;
             ASSERT_TRUE(other.OpenWritable(f.string().c_str()));
             ASSERT_TRUE(other.ExecText(L"DROP TABLE objects"));
         },
         "the table 'objects' that the program reads is missing from it"},
    };
    const fs::path catalogue = program.path() / "Data" / "CommonDb.db";
    const std::string whole = TempAppFolder::read(catalogue);
    const std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << whole;
        row.damage(catalogue);
        const std::string damaged = TempAppFolder::read(catalogue);
        const fs::path project = work.write("FlueSystemFull.tovra", sample);
        EXPECT_EQ(run("/cc '" + project.string() + "'"), 1);
        EXPECT_NE(stderrText.find("The catalogue " + program.path().string() + "/Data/CommonDb.db cannot be used: " +
                                  row.said),
                  std::string::npos)
            << stderrText;
        EXPECT_NE(stderrText.find("To get it back, delete it"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("re-import"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("sub-project"), std::string::npos) << stderrText;
        EXPECT_EQ(TempAppFolder::read(catalogue), damaged);
        EXPECT_EQ(TempAppFolder::read(project), sample);
        EXPECT_FALSE(fs::exists(work.path() / "FlueSystemFull-CALC.json"));
    }
}

// A run that checked the whole catalogue marks it, and the next run reads only its language table;
// but pages damaged afterwards, in place and of the same size, are found and refused as on a
// catalogue never checked.
TEST_F(ProgramRun, CatalogueCheckedBeforeIsCheckedAgainOnceDamaged)
{
    const fs::path catalogue = program.path() / "Data" / "CommonDb.db";
    const std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra");
    const fs::path project = work.write("FlueSystemFull.tovra", sample);
    ASSERT_EQ(run("/cc '" + project.string() + "'"), 0) << stderrText;
    ASSERT_TRUE(fs::exists(program.path() / "CommonDb.checked"));
    work.write("FlueSystemFull.tovra", sample);
    EXPECT_EQ(run("/cc '" + project.string() + "'"), 0) << stderrText;
    std::string bytes = TempAppFolder::read(catalogue);
    const size_t size = bytes.size();
    unsigned state = 777;
    for (size_t at = 100 * 4096; at < 130 * 4096; ++at)
        bytes[at] = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(fs::file_size(catalogue), size);
    work.write("FlueSystemFull.tovra", sample);
    fs::remove(work.path() / "FlueSystemFull-CALC.json");
    EXPECT_EQ(run("/cc '" + project.string() + "'"), 1);
    EXPECT_NE(stderrText.find("cannot be used: its integrity check finds damaged pages"), std::string::npos)
        << stderrText;
    EXPECT_EQ(TempAppFolder::read(project), sample);
    EXPECT_FALSE(fs::exists(work.path() / "FlueSystemFull-CALC.json"));
}

TEST_F(ProgramRun, InteractiveStartWithoutWindowsEndsAndSavesNothing)
{
    // Without a display (or in a build without the window layer) no window can open.
    EXPECT_EQ(run(""), 1);
    EXPECT_TRUE(stderrText.find("no display") != std::string::npos ||
                stderrText.find("window layer is not built") != std::string::npos)
        << stderrText;
    // No window: nothing saved, in the user's folder or the program folder.
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("XDG_CONFIG_HOME")) / "tovra" / "config.xml"));
    EXPECT_FALSE(fs::exists(program.path() / "Data" / "Custom"));
}

#ifdef TOVRA3D_WINDOWS_EXE
TEST_F(ProgramRun, InteractiveStartWithoutTheWindowProgramBesideItSaysSo)
{
    fs::remove(program.path() / fs::path(TOVRA3D_WINDOWS_EXE).filename());
    EXPECT_EQ(run(""), 1);
    EXPECT_NE(stderrText.find("the window program cannot be started"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("No such file or directory"), std::string::npos) << stderrText;
    EXPECT_NE(interactiveLog().find("the window program cannot be started"), std::string::npos);
}

TEST_F(ProgramRun, UnattendedRunsLoadNoWindowLibrary)
{
    // Every batch run would otherwise pay for loading the toolkit it never uses.
    const std::string cmd = "ldd '" + (program.path() / "Tovra3D").string() + "' > '" +
                            (work.path() / "ldd.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string libraries = TempAppFolder::read(work.path() / "ldd.txt");
    EXPECT_NE(libraries.find("libDravix"), std::string::npos) << libraries;
    for (const char* windowLibrary : {"libwx_", "libgtk", "libGL.", "libX11"})
        EXPECT_EQ(libraries.find(windowLibrary), std::string::npos) << windowLibrary << "\n" << libraries;
}
#endif

// The model files' COLLADA library costs every process that links it tens of milliseconds at start,
// and most runs never call it: no program of the folder links it, a run that reads its models'
// nodes alone ("/cc") loads neither the library nor the reader's module, and a run that draws a
// model ("/pc" writes the assembly's drawing) loads the module from the program folder. Without the
// module that run still ends, its log saying why each model's drawing was not read.
TEST_F(ProgramRun, TheModelLibraryIsLoadedOnlyWhenAModelIsDrawn)
{
    std::vector<fs::path> linked = {program.path() / "Tovra3D", program.path() / "libDravix.so"};
#ifdef TOVRA3D_WINDOWS_EXE
    linked.push_back(program.path() / fs::path(TOVRA3D_WINDOWS_EXE).filename());
#endif
    for (const fs::path& file : linked) {
        const std::string cmd = "readelf -d '" + file.string() + "' > '" + (work.path() / "needed.txt").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << file;
        const std::string needed = TempAppFolder::read(work.path() / "needed.txt");
        EXPECT_NE(needed.find("NEEDED"), std::string::npos) << file << "\n" << needed;
        EXPECT_EQ(needed.find("collada"), std::string::npos) << file << "\n" << needed;
    }
    fs::copy_file(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "TOVRAPLU.INI", program.path() / "TOVRAPLU.INI");
    // What the dynamic loader maps in a run (its trace, one file per process).
    const auto loadedBy = [this](const std::string& args) {
        const fs::path trace = work.path() / "trace";
        EXPECT_EQ(run(args, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + trace.string() + "'"), 0) << args << "\n"
                                                                                           << stderrText;
        std::string loads;
        for (const auto& e : fs::directory_iterator(work.path()))
            if (e.path().filename().string().rfind("trace.", 0) == 0) {
                loads += TempAppFolder::read(e.path());
                fs::remove(e.path());
            }
        return loads;
    };
    const std::string module = (program.path() / "libTovraDae.so").string();
    for (const char* name : {"FlueSystemFull.tovra", "FlueAssembly.tovra"})
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / name, work.path() / name);

    // The flue sample names five COLLADA models.
    const std::string calculation = loadedBy("/cc FlueSystemFull.tovra");
    EXPECT_NE(calculation.find("file=libDravix.so"), std::string::npos) << calculation;
    EXPECT_EQ(calculation.find("collada"), std::string::npos) << calculation;
    EXPECT_EQ(calculation.find("libTovraDae"), std::string::npos) << calculation;
    EXPECT_TRUE(fs::exists(work.path() / "FlueSystemFull-CALC.json"));

    const std::string assembly = loadedBy("/pc FlueAssembly.tovra");
    EXPECT_NE(assembly.find("file=" + module + " [0];  dynamically loaded"), std::string::npos) << assembly;
    EXPECT_NE(assembly.find("file=libcollada"), std::string::npos) << assembly;
    EXPECT_EQ(TempAppFolder::read(work.path() / "FlueAssembly.log").find("ERROR - LoadModel"), std::string::npos);
    const uintmax_t drawing = fs::file_size(work.path() / "FlueAssembly-export2D.emf");

    fs::remove(program.path() / "libTovraDae.so");
    fs::remove(work.path() / "FlueAssembly-export2D.emf");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueAssembly.tovra", work.path() / "FlueAssembly.tovra",
                  fs::copy_options::overwrite_existing);
    loadedBy("/pc FlueAssembly.tovra");
    const std::string log = TempAppFolder::read(work.path() / "FlueAssembly.log");
    EXPECT_NE(log.find("ERROR - LoadModel, the COLLADA file " + program.path().string() + "/Data/Manufacturers/"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cannot be read: the model reader's module " + module + " cannot be loaded (" + module +
                       ": cannot open shared object file: No such file or directory)"),
              std::string::npos)
        << log;
    // The drawing without its models' lines.
    ASSERT_TRUE(fs::exists(work.path() / "FlueAssembly-export2D.emf"));
    EXPECT_LT(fs::file_size(work.path() / "FlueAssembly-export2D.emf"), drawing);
}

// A relative project path is the shell's: the project under the current folder is calculated, and
// a project of the same name under the program folder is neither read nor written.
TEST_F(ProgramRun, RelativeProjectPathIsTakenFromTheCurrentFolder)
{
    fs::copy_file(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "TOVRAPLU.INI", program.path() / "TOVRAPLU.INI");
    const std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra");
    const fs::path mine = work.write("Projects/FlueSystemFull.tovra", sample);
    // The program folder's copy: the same name, another project (one without results to write).
    const fs::path other = program.write("Projects/FlueSystemFull.tovra", "<document version=\"1.10\"/>");
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    EXPECT_TRUE(fs::exists(work.path() / "Projects/FlueSystemFull-CALC.json"));
    EXPECT_TRUE(fs::exists(work.path() / "Projects/FlueSystemFull_1.tovra"));
    EXPECT_NE(TempAppFolder::read(mine).find("solutionList_pyrx"), std::string::npos);
    EXPECT_EQ(TempAppFolder::read(other), "<document version=\"1.10\"/>");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(program.path() / "Projects"))
        ++files;
    EXPECT_EQ(files, 1u) << "nothing written beside the program folder's project";

    // "./" and a folder above the current one, as the shell passes them.
    fs::create_directories(work.path() / "sub");
    const std::string cmd = "cd '" + (work.path() / "sub").string() + "' && '" + (program.path() / "Tovra3D").string() +
                            "' /cc ../Projects/FlueSystemFull.tovra > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

struct MissingCase {
    const char* name;
    const char* args;
    const char* typed; // the path as the message names it
};

class MissingProject : public ProgramRun, public ::testing::WithParamInterface<MissingCase>
{
};

// A project that is not there: the run ends with status 1 naming the path as typed, and writes
// nothing: no log beside where the project would be, nothing in the program folder.
TEST_P(MissingProject, FailsNamingThePathAsTypedAndWritesNothing)
{
    const MissingCase& c = GetParam();
    fs::create_directories(work.path() / "Projects");
    const auto before = [](const fs::path& root) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto programBefore = before(program.path());
    EXPECT_EQ(run(c.args), 1);
    EXPECT_NE(stderrText.find(std::string("project ") + c.typed + " does not exist"), std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find((work.path() / c.typed).string()), std::string::npos) << stderrText;
    // run() has read and removed its own output files: the folder holds what it held before.
    EXPECT_EQ(before(work.path()), (std::vector<std::string>{(work.path() / "Projects").string()}));
    EXPECT_EQ(before(program.path()), programBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MissingProject,
    ::testing::Values(MissingCase{"FlueCalculation", "/cc Projects/Nope.tovra", "Projects/Nope.tovra"},
                      MissingCase{"Report", "/r Projects/Nope_1.tovra /path Fumi", "Projects/Nope_1.tovra"},
                      MissingCase{"BarePath", "Projects/Nope.tovra", "Projects/Nope.tovra"},
                      MissingCase{"JoinedSwitch", "/cgProjects/Nope.tovra", "Projects/Nope.tovra"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window program of a user is one per program folder: the lock is a file in the user's runtime
// folder, so another user (another runtime folder) is never refused, and it is gone when the
// program ends. The test process holds the lock a running window program of the user "a" holds.
TEST_F(ProgramRun, SecondWindowProgramOfTheSameUserIsRefused)
{
    // What the refused start says, in the program's language (the workbook's Italian row).
    const std::string alreadyOpen = "Tovra 3D è già aperto per questo utente";
    const fs::path userA = work.path() / "run-a";
    const fs::path userB = work.path() / "run-b";
    for (const fs::path& folder : {userA, userB}) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", userA.c_str(), 1);
    const std::string lock = InstanceLockPath(Utf8ToWide(program.path().string() + "/"));
    ASSERT_EQ(fs::path(lock).parent_path(), userA);
    ASSERT_TRUE(platform::AcquireInstanceLock(lock));
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(run("", "XDG_RUNTIME_DIR='" + userA.string() + "'"), 1);
    EXPECT_NE(stderrText.find(alreadyOpen), std::string::npos) << stderrText;

    // Another user: not refused (the start ends only for want of a display).
    EXPECT_EQ(run("", "XDG_RUNTIME_DIR='" + userB.string() + "'"), 1);
    EXPECT_EQ(stderrText.find(alreadyOpen), std::string::npos) << stderrText;
    EXPECT_FALSE(fs::exists(userB / fs::path(lock).filename())) << "the ended start left its lock file";

    platform::ReleaseInstanceLock();
    EXPECT_FALSE(fs::exists(lock));
    // Once the first one ended, the user's next window program starts.
    EXPECT_EQ(run("", "XDG_RUNTIME_DIR='" + userA.string() + "'"), 1);
    EXPECT_EQ(stderrText.find(alreadyOpen), std::string::npos) << stderrText;
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder of the user's own (one another user owns or may enter, or a link), the
// per-user folder under the temporary folder is used; one that is not the user's own is refused.
TEST(UserRuntimeFolder, OnlyAFolderOfTheUserAlone)
{
    TempAppFolder work;
    const fs::path open = work.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const fs::path tmp = work.path() / "tmp";
    fs::create_directories(tmp);
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string runtimeValue = savedRuntime ? savedRuntime : "", tmpValue = savedTmp ? savedTmp : "";
    ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string own = tmp.string() + "/tovra-" + std::to_string(::getuid()) + "/";
    EXPECT_EQ(platform::UserRuntimeFolder(), own);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    // A link put where the folder would be is never followed.
    fs::remove(own);
    fs::create_directory_symlink(open, tmp / ("tovra-" + std::to_string(::getuid())));
    std::string why;
    EXPECT_EQ(platform::UserRuntimeFolder(&why), "");
    EXPECT_NE(why.find("is no folder"), std::string::npos) << why;
    EXPECT_EQ(InstanceLockPath(L"/opt/tovra/"), "");
    if (savedRuntime)
        ::setenv("XDG_RUNTIME_DIR", runtimeValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (savedTmp)
        ::setenv("TMPDIR", tmpValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// The build's program folder copied elsewhere (as a user copies it to a machine of its own) runs
// there: its programs find the calculation library beside themselves through the run path
// $ORIGIN, never through a path into the build.
TEST(CopiedProgramFolder, RunsTheFlueCalculationFromItsNewPlace)
{
    TempAppFolder copy;
    TempAppFolder work;
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    for (const auto& entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        // Not the build system's own files, nor what runs left there.
        if (name == "CMakeFiles" || name == "Projects" || name == "Runs" || entry.path().extension() == ".a" ||
            entry.path().extension() == ".cmake" || name.rfind("Log.", 0) == 0)
            continue;
        fs::copy(entry.path(), copy.path() / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    const fs::path program = copy.path() / "Tovra3D";
    const fs::path ldd = work.path() / "ldd.txt";
    ASSERT_EQ(std::system(("ldd '" + program.string() + "' > '" + ldd.string() + "'").c_str()), 0);
    EXPECT_NE(TempAppFolder::read(ldd).find("libDravix.so => " + (copy.path() / "libDravix.so").string()),
              std::string::npos)
        << TempAppFolder::read(ldd);
    const fs::path dynamic = work.path() / "dynamic.txt";
    ASSERT_EQ(std::system(("readelf -d '" + program.string() + "' > '" + dynamic.string() + "'").c_str()), 0);
    EXPECT_NE(TempAppFolder::read(dynamic).find("Library runpath: [$ORIGIN]"), std::string::npos)
        << TempAppFolder::read(dynamic);
    EXPECT_EQ(TempAppFolder::read(dynamic).find(built.string()), std::string::npos) << "a path into the build";

    work.write("FlueSystemFull.tovra", TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra"));
    const std::string cmd = "cd '" + work.path().string() + "' && '" + program.string() +
                            "' /cc FlueSystemFull.tovra > /dev/null 2> '" + (work.path() / "stderr.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << TempAppFolder::read(work.path() / "stderr.txt");
    EXPECT_NE(TempAppFolder::read(work.path() / "FlueSystemFull-CALC.json").find("\"passed\": true"), std::string::npos);
}
