// Runs on a nearly full disk: the run's folder of side files (where "/pc" draws its 2-D drawing,
// "/r" the drawing of its report, the calculation library writes its log and export files) is a
// small file system the test makes and fills to a few tens of kilobytes, in a mount namespace of
// the test's own (unshare: no change to the machine's mounts, root or not). At every amount of
// room left, the run ends by itself: completed (exit status 0) with every file it wrote whole, or
// failed (1) with a message naming a file and the device's reason; never aborted by a signal, and
// a failed run leaves the project byte for byte as it was.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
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

// What is wrong with a file a run wrote, judged by its kind as a reader would; "" when it is whole.
// An enhanced metafile: its header's size is the file's and it ends with the end record (type 14);
// a project or document: well-formed XML; a JSON file: one object, its braces and brackets
// balanced outside strings; an RTF report: one group, balanced, with the drawing its template
// asks for.
std::string notWhole(const std::string& name, const std::string& bytes)
{
    auto ends = [&name](const char* tail) {
        return name.size() >= std::strlen(tail) &&
               name.compare(name.size() - std::strlen(tail), std::string::npos, tail) == 0;
    };
    auto word = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    if (ends(".emf")) {
        if (bytes.size() < 108 || word(0) != 1 || word(40) != 0x464D4520)
            return "no metafile header";
        if (word(48) != bytes.size())
            return "holds " + std::to_string(bytes.size()) + " of its " + std::to_string(word(48)) + " bytes";
        return word(bytes.size() - 20) == 14 ? "" : "no end record";
    }
    if (ends(".tovra")) {
        xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        const bool parsed = doc != nullptr;
        xmlFreeDoc(doc);
        return parsed ? "" : "not well-formed XML";
    }
    if (ends(".json") || ends(".rtf")) {
        int depth = 0;
        bool inString = false;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (ends(".rtf") && c == '\\') {
                ++i; // an escaped character
                continue;
            }
            if (ends(".json") && inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (ends(".json") && c == '"')
                inString = true;
            else if (c == '{' || (ends(".json") && c == '['))
                ++depth;
            else if (c == '}' || (ends(".json") && c == ']'))
                --depth;
            if (depth == 0 && c != '}' && c != ']' && c != ' ' && c != '\r' && c != '\n' && i > 0)
                return "something after its end";
        }
        if (depth != 0 || bytes.empty())
            return "cut off";
        if (ends(".rtf") && bytes.find("\\pict") == std::string::npos)
            return "without its drawing";
        return "";
    }
    return "";
}

// Whether this machine lets the test make a file system of its own (a private mount namespace
// with a tmpfs): not in every container.
bool canMountSmallDisks(const fs::path& where)
{
    const std::string cmd =
        "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + where.string() + "\"' > /dev/null 2>&1";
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
        // With the engines and the equation plant's templates, which lie beside the program.
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(program.path() / "Projects");
        fs::create_directories(program.path() / "Runs");
        if (!canMountSmallDisks(program.path() / "Runs"))
            GTEST_SKIP() << "no small file system can be made here (unshare and tmpfs are not allowed)";
    }

    // Runs the program with Runs/ on a file system of kDiskKb with freeKb left.
    DiskRun run(const std::string& mode, const std::string& project, int freeKb)
    {
        const std::string script = "mount -t tmpfs -o size=" + std::to_string(kDiskKb) + "k tmpfs Runs && head -c " +
                                   std::to_string((kDiskKb - freeKb) * 1024) +
                                   " /dev/zero > Runs/filler 2> /dev/null; ./Tovra3D " + mode + " " + project +
                                   " > /dev/null 2> stderr.txt; status=$?; exit $status";
        return runScript(script, freeKb);
    }
    // Runs the program with Projects/ on a file system of kDiskKb holding the files of Staged/ and
    // freeKb left; what the run leaves in Projects/ is copied back into Staged/ (the small file
    // system goes with the run's mount namespace).
    DiskRun runOnAFullProjectDisk(const std::string& mode, const std::string& project, int freeKb)
    {
        const std::string script = "mount -t tmpfs -o size=" + std::to_string(kDiskKb) +
                                   "k tmpfs Projects && cp Staged/* Projects/ && "
                                   "head -c $(( " +
                                   std::to_string((kDiskKb - freeKb) * 1024) +
                                   " - $(du -sb Projects | cut -f1) )) "
                                   "/dev/zero > Projects/filler 2> /dev/null; ./Tovra3D " +
                                   mode + " " + project +
                                   " > /dev/null 2> stderr.txt; status=$?; rm -f Staged/* Projects/filler; cp "
                                   "Projects/* Staged/; exit $status";
        return runScript(script, freeKb);
    }
    DiskRun runScript(const std::string& script, int freeKb)
    {
        const fs::path errors = program.path() / "stderr.txt";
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

    // The files beside the projects (the runs' logs apart: the log is appended to, line by line).
    std::map<std::string, std::string> projectFiles(const char* folder = "Projects") const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(program.path() / folder))
            if (e.path().extension() != ".log")
                files[e.path().filename().string()] = TempAppFolder::read(e.path());
        return files;
    }
    // Empties folder (under the program folder) of what an earlier run left.
    void emptyFolder(const char* folder)
    {
        for (const auto& e : fs::directory_iterator(program.path() / folder))
            fs::remove_all(e.path());
    }
    // The flue sample calculated ("/cc", with room enough): its first case's document, which the
    // report ("/r") reads; "" (and a failure) when the calculation did not complete.
    std::string calculatedFlueCase()
    {
        program.write("Projects/FlueSystemFull.tovra",
                      TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra"));
        const DiskRun r = run("/cc", "Projects/FlueSystemFull.tovra", kDiskKb - 16);
        EXPECT_EQ(r.status, 0) << r.stderrText;
        return r.status == 0 ? TempAppFolder::read(program.path() / "Projects/FlueSystemFull_1.tovra") : "";
    }
    // Every file of a completed run is whole.
    void expectWhole(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(notWhole(name, bytes), "") << name;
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
            // The drawing of 8 KB left was cut at 8,192 of its 10,820 bytes, and the run completed.
            const auto files = projectFiles();
            EXPECT_EQ(files.count("FlueAssembly-export2D.emf"), 1u);
            expectWhole(files);
            for (const auto& [name, bytes] : files)
                if (name.find(".emf") != std::string::npos)
                    fs::remove(program.path() / "Projects" / name);
            continue;
        }
        ++failed;
        EXPECT_TRUE(project == original) << "a failed run changed the project";
        // One reason, naming the file that could not be written and why.
        EXPECT_TRUE(std::regex_search(r.stderrText, std::regex("could not be (written|completed)|cannot be (written|"
                                                               "created|made)")));
        EXPECT_TRUE(std::regex_search(r.stderrText, std::regex("No space left on device")));
        EXPECT_EQ(r.stderrText.find("()"), std::string::npos) << "an empty reason";
        EXPECT_NE(r.stderrText.find("is left as it was"), std::string::npos) << "not said that the project is kept";
        drawingFailed =
            drawingFailed || r.stderrText.find("export2D.emf could not be written: error writing EMF stream (No space "
                                               "left on device)") != std::string::npos;
    }
    EXPECT_GT(failed, 0) << "no run found the disk full";
    EXPECT_TRUE(drawingFailed) << "no run failed at its drawing";
}

// A flue calculation ("/cc") writes its export files and the calculation library's files in its
// folder of side files. With 0 to 54 KB left its export could not be written, and the run stored
// an "error" case with "n.d." values and a results file saying the design failed, the cause in
// the log only: a fault of the machine passed for one of the design. Now such a run fails naming
// the file and the device's reason, and the project, its documents and results are as they were;
// a run that completes wrote every file whole.
TEST_F(FullDisk, AFlueCalculationThatCannotWriteItsSideFilesLeavesTheProjectAsItWas)
{
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra");
    int failed = 0, completed = 0;
    for (int freeKb : {0, 8, 16, 32, 48, 64, 128}) {
        emptyFolder("Projects");
        program.write("Projects/FlueSystemFull.tovra", original);
        const DiskRun r = run("/cc", "Projects/FlueSystemFull.tovra", freeKb);
        SCOPED_TRACE(std::to_string(freeKb) + " KB left: " + r.stderrText);
        EXPECT_EQ(r.signal, 0);
        ASSERT_TRUE(r.status == 0 || r.status == 1);
        const auto files = projectFiles();
        if (r.status == 0) {
            ++completed;
            EXPECT_EQ(files.count("FlueSystemFull-CALC.json"), 1u);
            EXPECT_EQ(files.count("FlueSystemFull_1.tovra"), 1u);
            EXPECT_EQ(files.at("FlueSystemFull.tovra").find("<col>error</col>"), std::string::npos);
            expectWhole(files);
            continue;
        }
        ++failed;
        EXPECT_EQ(files.at("FlueSystemFull.tovra"), original) << "a failed run changed the project";
        EXPECT_EQ(files.count("FlueSystemFull-CALC.json"), 0u) << "a failed run wrote results";
        EXPECT_EQ(files.count("FlueSystemFull_1.tovra"), 0u) << "a failed run wrote a case's document";
        EXPECT_NE(r.stderrText.find("ExportPrj_Pyrx-0.xml: No space left on device"), std::string::npos);
        EXPECT_NE(r.stderrText.find("the project is left as it was"), std::string::npos);
    }
    EXPECT_GT(failed, 0) << "no run found the disk full";
    EXPECT_GT(completed, 0) << "no run had room enough";
}

// An equation plant calculation ("/ce") writes its twelve month files beside the project, and the
// equation engine writes each month's results over its file. With 64 to 128 KB left the engine
// could not write its results, and the run named the engine's exit status first ("the engine
// TovraEq ended with status 2"), the full disk only after it, for the case's document. At each
// amount of room left the run now completes, or fails saying first that the disk is full (the
// device's reason, never an engine's status before it), and leaves the project as it was.
TEST_F(FullDisk, AnEquationPlantOnAFullDiskSaysTheDiskIsFullFirst)
{
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/EquationPlant.tovra");
    fs::create_directories(program.path() / "Staged");
    int failed = 0, completed = 0;
    for (int freeKb : {32, 64, 96, 128, 160, 512}) {
        emptyFolder("Staged");
        program.write("Staged/EquationPlant.tovra", original);
        const DiskRun r = runOnAFullProjectDisk("/ce", "Projects/EquationPlant.tovra", freeKb);
        SCOPED_TRACE(std::to_string(freeKb) + " KB left: " + r.stderrText);
        EXPECT_EQ(r.signal, 0);
        ASSERT_TRUE(r.status == 0 || r.status == 1);
        const auto files = projectFiles("Staged");
        if (r.status == 0) {
            ++completed;
            EXPECT_NE(files.at("EquationPlant.tovra").find("solutionList_hybrid"), std::string::npos);
            expectWhole(files);
            continue;
        }
        ++failed;
        const std::string& said = r.stderrText;
        const size_t full = said.find("No space left on device");
        ASSERT_NE(full, std::string::npos) << "the full disk is not said";
        EXPECT_EQ(said.find("status"), std::string::npos) << "an engine's status is said for a full disk";
        EXPECT_LT(full, said.find('\n')) << "the full disk is not the first thing said";
        EXPECT_EQ(files.at("EquationPlant.tovra"), original) << "a failed run changed the project";
        EXPECT_EQ(files.count("EquationPlant_1.tovra"), 0u) << "a failed run wrote a case's document";
    }
    EXPECT_GT(failed, 0) << "no run found the disk full";
    EXPECT_GT(completed, 0) << "no run had room enough";
}

// A calculation report ("/r") of the calculated flue sample with a disk nearly full. At each amount
// of room left the run completes with a whole report, or fails with no report, naming the file that
// could not be written and the device's reason; the case's document is as it was.
struct FullDiskReportCase {
    const char* name;
    bool projectDiskFull; // the project's own folder is on the full disk, else the run's side files
    std::vector<int> freeKb;
    std::vector<std::string> reasons; // what a failed run's message must match, each
};

class FullDiskReport : public FullDisk, public ::testing::WithParamInterface<FullDiskReportCase>
{
};

TEST_P(FullDiskReport, CompletesWholeOrFailsSayingWhyAndKeepsTheCase)
{
    const FullDiskReportCase& c = GetParam();
    const std::string calculated = calculatedFlueCase();
    ASSERT_FALSE(calculated.empty());
    const char* folder = c.projectDiskFull ? "Staged" : "Projects";
    fs::create_directories(program.path() / folder);
    int failed = 0, completed = 0;
    for (int freeKb : c.freeKb) {
        emptyFolder(folder);
        program.write(std::string(folder) + "/FlueSystemFull_1.tovra", calculated);
        const std::string args = "Projects/FlueSystemFull_1.tovra /path Fumi";
        const DiskRun r = c.projectDiskFull ? runOnAFullProjectDisk("/r", args, freeKb) : run("/r", args, freeKb);
        SCOPED_TRACE(std::to_string(freeKb) + " KB left: " + r.stderrText);
        EXPECT_EQ(r.signal, 0);
        ASSERT_TRUE(r.status == 0 || r.status == 1);
        const auto files = projectFiles(folder);
        EXPECT_EQ(files.at("FlueSystemFull_1.tovra"), calculated);
        if (r.status == 0) {
            ++completed;
            ASSERT_EQ(files.count("FlueSystemFull_1_Fumi.rtf"), 1u);
            expectWhole(files);
            continue;
        }
        ++failed;
        EXPECT_EQ(files.count("FlueSystemFull_1_Fumi.rtf"), 0u) << "a failed run left a report";
        for (const std::string& reason : c.reasons)
            EXPECT_TRUE(std::regex_search(r.stderrText, std::regex(reason))) << reason;
        EXPECT_EQ(r.stderrText.find("()"), std::string::npos) << "an empty reason";
        EXPECT_EQ(r.stderrText.find("failed: \n"), std::string::npos) << "an empty reason";
    }
    EXPECT_GT(failed, 0) << "no run found the disk full";
    EXPECT_GT(completed, 0) << "no run had room enough";
}

const FullDiskReportCase kFullDiskReports[] = {
    // The report draws the system into the run's folder of side files. With no room left the
    // drawing was an empty file, and the run completed with a report without its drawing.
    {"ItsDrawingCannotBeWritten",
     false,
     {0, 4, 8, 16, 32, 64},
     {"report2D\\.emf could not be written", "No space left on device"}},
    // The project's own folder is full: the report could not be written whole and the run failed
    // with an empty reason. The file that could not be written and why, in one sentence.
    {"ItsOwnFolderIsFull",
     true,
     {0, 16, 64, 100, 120, 140, 300},
     {"(cannot be (made|created|written)|could not be written) \\(cannot write [^)]*: No space left on device\\)"}},
};
INSTANTIATE_TEST_SUITE_P(Reports, FullDiskReport, ::testing::ValuesIn(kFullDiskReports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
