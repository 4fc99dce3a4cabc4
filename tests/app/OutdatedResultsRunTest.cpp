// The report "/r" of a project whose results its design changed after, unattended: the sample of
// each discipline "/r" reports calculated by its switch, the case document of the run reported as
// written, then the same file marked as the windows save a project edited after its case was
// applied (outdated="results" on its sub-project): the run ends with status 1 and one message
// naming the sub-project, saying the results are out of date and to calculate it again, and every
// file of the folder stays byte for byte as it was (the report written before included; no dump,
// no copy). The solar row reports its case document as a project of its own, the other rows the
// case document as the run wrote it.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

struct MarkedReport {
    const char* name;
    const char* sample;     // in Projects/
    const char* calc;       // the switch that calculates it
    const char* caseFile;   // the case document the calculation writes
    const char* reported;   // the name the report runs on (the case document itself, or a project)
    const char* reportSet;  // "/path"
    const char* names;      // the names given to its sub-project with the mark ("" none)
    const char* subProject; // how the message names the sub-project
    bool reportable = true; // unmarked, its report is written (a boiler cascade has none)
};

void PrintTo(const MarkedReport& c, std::ostream* os)
{
    *os << c.name;
}

// A program folder of the test's own with an empty project folder.
class ProjectFolderRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(projects());
    }

    fs::path projects() const { return program.path() / "Projects"; }

    // The program run in its folder with args; its exit status, its standard error in said.
    int run(const std::string& args)
    {
        const fs::path errors = program.path() / "stderr.txt";
        const int status =
            testsupport::RunShell("cd " + testsupport::ShellQuoted(program.path().string()) + " && ./Tovra3D " + args +
                                  " > /dev/null 2> " + testsupport::ShellQuoted(errors.string()));
        said = TempAppFolder::read(errors);
        return status;
    }

    // Every file of the project folder with its bytes.
    std::map<std::string, std::string> folder() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(projects()))
            if (e.path().extension() != ".log")
                files[e.path().filename().string()] = TempAppFolder::read(e.path());
        return files;
    }

    TempAppFolder program;
    std::string said;
};

class OutdatedResultsRun : public ProjectFolderRun, public ::testing::WithParamInterface<MarkedReport>
{
};

class UnknownOutdatedMark : public ProjectFolderRun
{
};

TEST_P(OutdatedResultsRun, IsRefusedNamingTheSubProjectAndWritesNothing)
{
    const MarkedReport& c = GetParam();
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / c.sample, projects() / c.sample);
    ASSERT_EQ(run(std::string(c.calc) + " Projects/" + c.sample), 0) << said;
    if (std::string(c.caseFile) != c.reported)
        fs::copy_file(projects() / c.caseFile, projects() / c.reported);
    const std::string report = std::string("/r Projects/") + c.reported + " /path " + c.reportSet;
    const fs::path written = projects() / (fs::path(c.reported).stem().string() + "_" + c.reportSet + ".rtf");

    // As the run wrote it (a case applied, nothing changed since): reported.
    if (c.reportable) {
        ASSERT_EQ(run(report), 0) << said;
        ASSERT_TRUE(fs::exists(written));
    }

    // Marked out of date as the windows save it after an edit.
    std::string text = TempAppFolder::read(projects() / c.reported);
    const size_t project = text.find("<project ");
    ASSERT_NE(project, std::string::npos);
    ASSERT_EQ(text.find("outdated="), std::string::npos);
    // Names given to the sub-project take the place of those the case document carries.
    if (*c.names)
        for (const char* name : {" subprjname=\"", " subprjparentname=\""}) {
            const size_t at = text.find(name, project);
            ASSERT_NE(at, std::string::npos) << name;
            text.erase(at, text.find('"', at + std::strlen(name)) + 1 - at);
        }
    text.insert(project + 9, std::string(c.names) + "outdated=\"results\" ");
    program.write("Projects/" + std::string(c.reported), text);

    const auto before = folder();
    EXPECT_EQ(run(report), 1) << said;
    EXPECT_NE(said.find(std::string("the results of the sub-project ") + c.subProject), std::string::npos) << said;
    EXPECT_NE(said.find("are out of date"), std::string::npos) << said;
    EXPECT_NE(said.find("calculate it again"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("\"") + c.calc + "\""), std::string::npos) << said;
    EXPECT_NE(said.find("nothing was written"), std::string::npos) << said;
    EXPECT_EQ(folder(), before) << "the refused report changed the project's folder";
}

const MarkedReport kMarked[] = {
    // A project of the designer's, named as its tabs show it.
    {"SolarProject", "SolarPlantFull.tovra", "/c", "SolarPlantFull_1.tovra", "SolarHouse.tovra", "Solare",
     "subprjname=\"Home\" subprjparentname=\"Casa al mare\" ", "\"Home\" of \"Casa al mare\" (solar)"},
    // A case document carries the names of its sub-project as the run gives them to its tab.
    {"EquationPlantCaseDocument", "EquationPlant.tovra", "/ce", "EquationPlant_1.tovra", "EquationPlant_1.tovra",
     "Simulazione", "", "\"Casa\" of \"Impianto ibrido\" (equation)"},
    {"FlueCaseDocument", "FlueSystemFull.tovra", "/cc", "FlueSystemFull_1.tovra", "FlueSystemFull_1.tovra", "Fumi", "",
     "\"Home\" of \"Impianto fumi\" (pyr-x)"},
    // A boiler cascade has no report: marked, it is refused for its results all the same, sent to
    // its own switch (the windows do not calculate it).
    {"CascadeCaseDocument", "BoilerCascade.tovra", "/cg", "BoilerCascade_1.tovra", "BoilerCascade_1.tovra", "Fumi", "",
     "\"Centrale\" of \"Cascata\" (pyr-x)", false},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, OutdatedResultsRun, ::testing::ValuesIn(kMarked),
                         [](const auto& info) { return std::string(info.param.name); });

// A project whose out-of-date mark names a word the program does not know (a later version's, or
// a mistyped one) cannot be told current or not: every run refuses it naming the word, and the
// folder stays as it was.
TEST_F(UnknownOutdatedMark, IsRefusedNamingTheWordByEveryRun)
{
    const MarkedReport& flue = kMarked[2];
    ASSERT_EQ(std::string(flue.name), "FlueCaseDocument");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / flue.sample, projects() / flue.sample);
    ASSERT_EQ(run(std::string(flue.calc) + " Projects/" + flue.sample), 0) << said;
    std::string text = TempAppFolder::read(projects() / flue.caseFile);
    text.insert(text.find("<project ") + 9, "outdated=\"results drawings\" ");
    program.write("Projects/" + std::string(flue.caseFile), text);
    const auto before = folder();
    for (const char* args : {"/r Projects/FlueSystemFull_1.tovra /path Fumi", "/cc Projects/FlueSystemFull_1.tovra",
                             "/pc Projects/FlueSystemFull_1.tovra"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args), 1) << said;
        EXPECT_NE(said.find("its out-of-date mark (\"outdated\") names \"drawings\", a word this program does not "
                            "know"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("FlueSystemFull_1.tovra"), std::string::npos) << said;
        EXPECT_EQ(folder(), before);
    }
}

} // namespace
