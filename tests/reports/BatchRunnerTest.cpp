// The batch runner in the test process, with a stand-in flue driver that leaves chosen case
// results: per-case documents, the result elements they carry, and the files of a completed run.

#include "ProgramContext.h"
#include "reports/batch/BatchRunner.h"
#include "TestSupport.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Xml.h"
#include "document/project/DocumentFiles.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"
#include "reports/batch/BatchServices.h"
#include "solar/SolarDriver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

const char* const kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<document version="1.10" id="00000001-00000002-00000003-00000004">
  <info code="H-1" description="House &amp; garden"/>
  <projects>
    <project id="1" type="pyr-x" view="3d" subprjname="Home" subprjparentname="Fumi">
      <vars><NAME>Impianto</NAME></vars>
      <boiler><vars><powerACS>7</powerACS></vars></boiler>
      <solutionList_pyrx><solutionName><result><row><idrow>0</idrow><col>old</col></row></result></solutionName></solutionList_pyrx>
    </project>
  </projects>
</document>
)";

class BatchRunner : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        OpenLogFileNamed(folder.folder() + L"test.log");
        savedDisciplines = Disciplines();
        Disciplines().clear();
        RegisterCalcDrivers();
        folder.write("Projects/house.tovra", kProject);
    }
    void TearDown() override
    {
        Disciplines() = savedDisciplines;
    }

    // The driver of the discipline the mode calculates becomes a stand-in (a record of its own for
    // the solar plant, which registers from above the reports).
    static void useDriver(UnattendedMode mode, CalcDriverFn driver)
    {
        for (Discipline& d : Disciplines())
            if (d.calcSwitch && d.calcSwitch->mode == mode) {
                d.driver = driver;
                return;
            }
        Discipline standIn;
        standIn.title = L"stand-in calculation";
        standIn.subProjectName = L"solar sub-project";
        standIn.types = {{.key = subtype::kSolar, .unattended = UnattendedReading::EveryRun}};
        standIn.calcSwitch = UnattendedSwitch{mode, L"/c ", L"solar calculation"};
        standIn.solutionTable = SolutionTableKind::SolarYields;
        standIn.calcRatesTemplates = true;
        standIn.driver = driver;
        RegisterDiscipline(standIn);
    }

    fs::path file(const std::string& name) const { return folder.path() / "Projects" / name; }

    // The project variables of the only project element of a saved document.
    static Vars projectVars(const fs::path& path)
    {
        XmlTree tree;
        Vars vars;
        EXPECT_TRUE(tree.Load(Utf8ToWide(path.string())));
        XmlNode* project = XmlNode::FindChild(XmlNode::FindChild(tree.root, L"projects"), L"project");
        vars.ReadXml(XmlNode::FindChild(project, L"vars"));
        tree.Free();
        return vars;
    }

    TempAppFolder folder;
    // No service of the layers above: each run here needs none.
    const BatchServices services;
    const DocumentServices documents;
    std::vector<Discipline> savedDisciplines;
};

// Three cases: each document holds its own case's values only.
bool threeCases(SolarDoc* sub, const RunContext&)
{
    sub->resultMaps.resize(3);
    for (int c = 0; c < 3; ++c) {
        Vars v;
        v.Set(L"VER_GLOBALE", c == 1 ? L"NO" : L"SI");
        v.Set(L"CASE", std::to_wstring(c + 1));
        if (c == 0)
            v.Set(L"ONLY_IN_CASE_1", L"x");
        sub->resultMaps[c].Set(0, v);
    }
    return true;
}

TEST_F(BatchRunner, CalculationWritesTheProjectTheJsonAndOneDocumentPerCase)
{
    useDriver(UnattendedMode::FlueCalc, threeCases);
    ASSERT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 1);

    const auto json = nlohmann::json::parse(TempAppFolder::read(file("house-CALC.json")));
    ASSERT_EQ(json["cases"].size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(json["cases"][c]["case"], c + 1);
        EXPECT_EQ(json["cases"][c]["document"], "house_" + std::to_string(c + 1) + ".tovra");
        EXPECT_EQ(json["cases"][c]["passed"], c != 1);
    }

    for (int c = 1; c <= 3; ++c) {
        const fs::path doc = file("house_" + std::to_string(c) + ".tovra");
        ASSERT_TRUE(fs::exists(doc)) << c;
        Vars vars = projectVars(doc);
        EXPECT_EQ(vars.Get(L"CASE", L""), std::to_wstring(c));
        EXPECT_EQ(vars.Get(L"NAME", L""), L"Impianto");
        EXPECT_EQ(vars.IndexOf(L"ONLY_IN_CASE_1") >= 0, c == 1) << c;

        XmlTree tree;
        ASSERT_TRUE(tree.Load(Utf8ToWide(doc.string())));
        EXPECT_EQ(XmlNode::GetAttribute(tree.root, "id"), L"00000000-00000000-00000000-00000000");
        XmlNode* info = XmlNode::FirstChild(tree.root);
        while (info && !XmlNode::IsElement(info))
            info = XmlNode::Next(info);
        EXPECT_EQ(XmlNode::GetName(info), L"info");
        EXPECT_EQ(XmlNode::GetAttribute(info, "description"), L"House & garden");
        XmlNode* project = XmlNode::FindChild(XmlNode::FindChild(tree.root, L"projects"), L"project");
        // Named as the project's element: the document opens with its tabs, not the type's key.
        EXPECT_EQ(XmlNode::GetAttribute(project, "subprjname"), L"Home");
        EXPECT_EQ(XmlNode::GetAttribute(project, "subprjparentname"), L"Fumi");
        // The collected result elements: the boiler, and the solution table as it was read.
        EXPECT_EQ(
            XmlNode::GetChildText(XmlNode::FindChild(XmlNode::FindChild(project, L"boiler"), L"vars"), L"powerACS"),
            L"7");
        XmlNode* list = XmlNode::FindChild(project, L"solutionList_pyrx");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(XmlNode::FindChild(list, L"dataResult1"), nullptr);
        tree.Free();
    }
    EXPECT_FALSE(fs::exists(file("house_4.tovra")));

    // The project holds the new table; no dump or copy is left.
    XmlTree tree;
    ASSERT_TRUE(tree.Load(Utf8ToWide(file("house.tovra").string())));
    XmlNode* project = XmlNode::FindChild(XmlNode::FindChild(tree.root, L"projects"), L"project");
    EXPECT_NE(XmlNode::FindChild(XmlNode::FindChild(project, L"solutionList_pyrx"), L"dataResult3"), nullptr);
    tree.Free();
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects"))
        EXPECT_EQ(e.path().extension().string().find("dump"), std::string::npos) << e.path();
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_NE(log.find("GetTickCount - OpenProject(FINISH) : "), std::string::npos);
}

TEST_F(BatchRunner, DriverFailureStillWritesTheResultsButFailsAndKeepsTheCopy)
{
    useDriver(UnattendedMode::FlueCalc, [](SolarDoc* sub, const RunContext& context) { return threeCases(sub, context) && false; });
    EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 0);
    EXPECT_TRUE(fs::exists(file("house_3.tovra")));
    int copies = 0;
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects"))
        if (e.path().extension() == ".copy") {
            ++copies;
            EXPECT_EQ(TempAppFolder::read(e.path()), kProject);
        }
    EXPECT_EQ(copies, 1);
}

// A run some of whose cases failed says first why (the first failed case's own reason, such as
// the file a full disk refused), then that the run failed for a case.
TEST_F(BatchRunner, FailedCaseMessageBeginsWithTheCaseReason)
{
    struct Case {
        const char* name;
        CalcDriverFn driver;
        const char* line; // the log's line, whole
    };
    const Case cases[] = {
        {"reason of the second case",
         [](SolarDoc* sub, const RunContext& context) {
             threeCases(sub, context);
             sub->resultMaps[1].Find(0)->Set(L"CALC_DRIVER_ERROR",
                                             L"the file M3.xml could not be written: No space left on device\n");
             sub->resultMaps[2].Find(0)->Set(L"CALC_DRIVER_ERROR", L"a later reason");
             return false;
         },
         "ERROR - batch: the file M3.xml could not be written: No space left on device: the flue calculation "
         "(\"/cc\") of Projects/house.tovra failed for at least one case; the results written show which"},
        {"no reason given",
         [](SolarDoc* sub, const RunContext& context) { return threeCases(sub, context) && false; },
         "ERROR - batch: the flue calculation (\"/cc\") of Projects/house.tovra failed for at least one case; the "
         "results written show which"},
    };
    for (const Case& c : cases) {
        useDriver(UnattendedMode::FlueCalc, c.driver);
        folder.write("Projects/house.tovra", kProject);
        EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents,
                              testsupport::ProgramContext()),
                  0)
            << c.name;
        const std::string log = TempAppFolder::read(folder.path() / "test.log");
        const size_t at = log.rfind("ERROR - batch: ");
        ASSERT_NE(at, std::string::npos) << c.name;
        std::string expected = c.line;
        const std::string file = "Projects/house.tovra";
        expected.replace(expected.find(file), file.size(), WideToUtf8(folder.folder()) + file);
        EXPECT_EQ(log.substr(at, log.find_first_of("\r\n", at) - at), expected) << c.name;
    }
}

// A run whose process ends with it (the program's unattended run) leaves its objects to the
// system: its log says what taking them apart says, and it leaves the same files, the dump of a
// failed run whole, as a run that takes them apart.
TEST_F(BatchRunner, ARunWhoseProcessEndsWithItLogsAndLeavesWhatARunTakingItsObjectsApartDoes)
{
    struct Case {
        const char* name;
        CalcDriverFn driver;
        int completed;
    };
    const Case cases[] = {
        {"completed", threeCases, 1},
        {"driver failed", [](SolarDoc* sub, const RunContext& context) { return threeCases(sub, context) && false; }, 0},
    };
    // The log lines of the last run (its timings masked) and its files beside the project, the
    // dump's and copy's dated names masked, with their bytes (the dump's dates masked).
    const auto lastRun = [&] {
        std::string log = TempAppFolder::read(folder.path() / "test.log");
        log = log.substr(log.rfind("GetTickCount - OpenProject : "));
        std::string lines;
        for (size_t at = 0; at < log.size();) {
            const size_t end = std::min(log.find('\n', at), log.size());
            const std::string line = log.substr(at, end - at);
            lines += line.find("GetTickCount") == 0 ? line.substr(0, line.find(':')) : line;
            lines += "\n";
            at = end + 1;
        }
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder.path() / "Projects")) {
            const std::string name = e.path().filename().string(), ext = e.path().extension().string();
            const bool dated = ext == ".dump" || ext == ".copy";
            std::string bytes = TempAppFolder::read(e.path());
            if (ext == ".dump")
                bytes = std::to_string(bytes.size()) + " bytes";
            files.push_back((dated ? "house_<date>" + ext : name) + ": " + bytes);
        }
        std::sort(files.begin(), files.end());
        return std::make_pair(lines, files);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useDriver(UnattendedMode::FlueCalc, c.driver);
        std::pair<std::string, std::vector<std::string>> runs[2];
        for (const bool processEnds : {false, true}) {
            fs::remove_all(folder.path() / "Projects");
            folder.write("Projects/house.tovra", kProject);
            BatchServices ending;
            ending.processEndsAfterRun = processEnds;
            EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", ending, documents,
                                  testsupport::ProgramContext()),
                      c.completed);
            runs[processEnds] = lastRun();
        }
        EXPECT_NE(runs[0].first.find("~SolarDoc()"), std::string::npos) << runs[0].first;
        EXPECT_EQ(runs[1].first, runs[0].first);
        EXPECT_EQ(runs[1].second, runs[0].second);
    }
}

// Only the extension is replaced: a folder named like a project keeps its name.
TEST_F(BatchRunner, FolderNamedLikeAProjectKeepsItsName)
{
    folder.write("Projects/old.tovra.d/house.tovra", kProject);
    useDriver(UnattendedMode::FlueCalc, threeCases);
    ASSERT_EQ(EseguiBatch(L"Projects/old.tovra.d/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 1);
    const fs::path dir = folder.path() / "Projects" / "old.tovra.d";
    EXPECT_TRUE(fs::exists(dir / "house-CALC.json"));
    EXPECT_TRUE(fs::exists(dir / "house_3.tovra"));
}

// A driver that calculated no case: the run fails with the driver's own reason, whether the driver
// said it failed or not.
TEST_F(BatchRunner, RunWithoutCasesGivesTheDriversReason)
{
    for (const bool driverResult : {false, true}) {
        // A new run of the same second would find the copy of the first one: start afresh.
        fs::remove_all(folder.path() / "Projects");
        folder.write("Projects/house.tovra", kProject);
        static bool result;
        result = driverResult;
        useDriver(UnattendedMode::FlueCalc, [](SolarDoc*, const RunContext&) {
            WriteLogText(L"INFO - stand-in: reading the chimney");
            WriteLogText(L"WARNING - stand-in: no chimney model in the query");
            WriteLogText(L"INFO - stand-in: done");
            return result;
        });
        EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 0);
    }
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    const std::string said = "no case was calculated: WARNING - stand-in: no chimney model in the query (the flue "
                             "calculation";
    int times = 0;
    for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1))
        ++times;
    EXPECT_EQ(times, 2) << log;
    EXPECT_EQ(log.find("the results written show which"), std::string::npos) << log;
}

// A solar wizard project is calculated through the template projects: without any, nothing was
// calculated and the run says so instead of completing.
TEST_F(BatchRunner, WizardRunWithoutTemplatesSaysNoCaseWasCalculated)
{
    std::string wizard = kProject;
    const std::string type = "type=\"pyr-x\"", name = "<NAME>Impianto</NAME>";
    wizard.replace(wizard.find(type), type.size(), "type=\"solar\"");
    wizard.replace(wizard.find(name), name.size(), name + "<templateid>vantor_sol_wiz</templateid>");
    folder.write("Projects/house.tovra", wizard);
    useDriver(UnattendedMode::SolarCalc, [](SolarDoc*, const RunContext&) { return true; });
    EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::SolarCalc, L"", services, documents, testsupport::ProgramContext()), 0);
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_NE(log.find("no case was calculated: no template project"), std::string::npos) << log;
}

// An output that cannot be synced to the disk (an I/O error at the end of a three-case run): the
// files before it are in place, it and every one after it are not, the project is left as it was
// (its copy kept) and the log names the file.
struct UnsyncedOutput {
    const char* name;
    const char* file;                 // the output whose sync fails
    std::vector<std::string> written; // the outputs in place after the run
};

class BatchRunnerUnsynced : public BatchRunner, public ::testing::WithParamInterface<UnsyncedOutput>
{
};

std::string& unsyncedName()
{
    static std::string name;
    return name;
}

TEST_P(BatchRunnerUnsynced, LeavesTheProjectAsItWas)
{
    unsyncedName() = "/" + std::string(GetParam().file);
    platform::SetWriteFaultHook([](const std::string& path, platform::WriteStep step) {
        const std::string& name = unsyncedName();
        return step == platform::WriteStep::Sync && path.size() >= name.size() &&
               path.compare(path.size() - name.size(), name.size(), name) == 0;
    });
    useDriver(UnattendedMode::FlueCalc, threeCases);
    const int completed = EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext());
    platform::SetWriteFaultHook(nullptr);
    EXPECT_EQ(completed, 0);

    EXPECT_EQ(TempAppFolder::read(file("house.tovra")), kProject);
    std::vector<std::string> outputs, copies, hidden;
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects")) {
        const std::string name = e.path().filename().string();
        if (name.front() == '.')
            hidden.push_back(name);
        else if (e.path().extension() == ".copy")
            copies.push_back(name);
        else if (name != "house.tovra" && e.path().extension() != ".dump")
            outputs.push_back(name);
    }
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, GetParam().written);
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_TRUE(hidden.empty()) << hidden.front();
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_NE(log.find(GetParam().file + std::string(" could not be written (cannot write ")), std::string::npos)
        << log;
    EXPECT_EQ(log.find("GetTickCount - OpenProject(FINISH)"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchRunnerUnsynced,
    ::testing::Values(UnsyncedOutput{"Results", "house-CALC.json", {}},
                      UnsyncedOutput{"SecondDocument", "house_2.tovra", {"house-CALC.json", "house_1.tovra"}},
                      UnsyncedOutput{"Project", "house.tovra",
                                     {"house-CALC.json", "house_1.tovra", "house_2.tovra", "house_3.tovra"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A project read in pieces that is not XML far into the file (past the pieces its start is read in)
// is refused as a project that is not XML, as one read whole is: the project stays, its dump and
// copy tell of the run.
TEST_F(BatchRunner, ProjectBrokenFarIntoTheFileIsRefusedAsNotXml)
{
    std::string project = kProject;
    std::string rows;
    for (int i = 0; i < 5000; ++i)
        rows += "<row><idrow>" + std::to_string(i) + "</idrow><col>old</col></row>";
    project.insert(project.find("</result>"), rows);
    project.replace(project.find("</document>"), 11, "</documen>");
    ASSERT_GT(project.size(), 200000u);
    folder.write("Projects/house.tovra", project);
    useDriver(UnattendedMode::FlueCalc, threeCases);
    EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 0);
    EXPECT_EQ(TempAppFolder::read(file("house.tovra")), project);
    EXPECT_FALSE(fs::exists(file("house-CALC.json")));
    EXPECT_FALSE(fs::exists(file("house_1.tovra")));
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_NE(log.find("cannot be read or is not a valid XML document"), std::string::npos) << log;
    int copies = 0;
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects"))
        if (e.path().extension() == ".copy") {
            ++copies;
            EXPECT_EQ(TempAppFolder::read(e.path()), project);
        }
    EXPECT_EQ(copies, 1);
}

struct RefusedPath {
    const char* name;
    std::wstring path;
};

class BatchRunnerRefusal : public BatchRunner, public ::testing::WithParamInterface<RefusedPath>
{
};

// Every output name replaces ".tovra": a path without it would name the project itself.
TEST_P(BatchRunnerRefusal, WritesNothing)
{
    folder.write("Projects/house.xml", kProject);
    useDriver(UnattendedMode::FlueCalc, threeCases);
    EXPECT_EQ(EseguiBatch(GetParam().path, UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext()), 0);
    EXPECT_EQ(TempAppFolder::read(file("house.xml")), kProject);
    EXPECT_EQ(TempAppFolder::read(file("house.tovra")), kProject);
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

const RefusedPath kRefused[] = {
    {"NotATovraFile", L"Projects/house.xml"},
    {"MissingProject", L"Projects/other.tovra"},
    {"TovraOnlyInsideTheName", L"Projects/house.tovra.xml"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunnerRefusal, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// The memory bound of reading a project holds for what is made of the file, not only for the
// estimate taken before it is parsed. The project's values carry a text of 1.5 MB: the file's
// estimate (its 1.5 MB plus 128 bytes for each of its few elements) is under 4 MB, while the value
// made of it is a wide string of 4 bytes a letter, 6 MB. Under a bound of 4 MB the run is refused
// at the next element (the boiler) naming the bound, and nothing is written; under 16 MB it runs.
struct LoadBound {
    const char* name;
    size_t boundMb;
    bool refused;
};

class BatchRunnerLoadBound : public BatchRunner, public ::testing::WithParamInterface<LoadBound>
{
  protected:
    void TearDown() override
    {
        ProjectLoadMemoryLimit() = kProjectLoadMemoryByteLimit;
        BatchRunner::TearDown();
    }
};

TEST_P(BatchRunnerLoadBound, HoldsForTheValuesMadeOfTheFile)
{
    std::string project = kProject;
    const std::string name = "<NAME>Impianto</NAME>";
    project.insert(project.find(name) + name.size(), "<NOTE>" + std::string(1536 * 1024, 'x') + "</NOTE>");
    folder.write("Projects/house.tovra", project);
    useDriver(UnattendedMode::FlueCalc, threeCases);
    ProjectLoadMemoryLimit() = GetParam().boundMb << 20;
    const int completed = EseguiBatch(L"Projects/house.tovra", UnattendedMode::FlueCalc, L"", services, documents, testsupport::ProgramContext());
    ProjectLoadMemoryLimit() = kProjectLoadMemoryByteLimit;

    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_EQ(log.find("reading it would take about"), std::string::npos) << "refused by the estimate";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder.path() / "Projects"))
        files.push_back(e.path().filename().string());
    if (!GetParam().refused) {
        EXPECT_EQ(completed, 1) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        EXPECT_TRUE(fs::exists(file("house-CALC.json")));
        return;
    }
    EXPECT_EQ(completed, 0);
    EXPECT_NE(log.find("the element \"boiler\" at line "), std::string::npos) << log;
    EXPECT_NE(log.find("reading the project takes more than the 4 MB of memory a project may take"),
              std::string::npos)
        << log;
    EXPECT_EQ(files, std::vector<std::string>{"house.tovra"});
    EXPECT_EQ(TempAppFolder::read(file("house.tovra")), project);
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunnerLoadBound,
                         ::testing::Values(LoadBound{"BeyondTheBound", 4, true}, LoadBound{"WithinTheBound", 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace
{

// A mode run on a project of a type it does not read, or reads but does not calculate or price:
// refused before anything is written, naming what the project lacks.
struct OtherType {
    const char* name;
    const char* type; // the type of the project's one sub-project
    UnattendedMode mode;
    const char* said; // what the run says after the project's path
};

class BatchRunnerOtherType : public BatchRunner, public ::testing::WithParamInterface<OtherType>
{
};

TEST_P(BatchRunnerOtherType, IsRefusedNamingWhatTheProjectLacks)
{
    const OtherType& c = GetParam();
    RegisterSolarDriver();
    std::string project = kProject;
    const std::string type = "type=\"pyr-x\"";
    project.replace(project.find(type), type.size(), std::string("type=\"") + c.type + "\"");
    folder.write("Projects/house.tovra", project);
    const std::string before = TempAppFolder::read(file("house.tovra"));

    EXPECT_EQ(EseguiBatch(L"Projects/house.tovra", c.mode, L"", services, documents, testsupport::ProgramContext()), 0);
    const std::string log = TempAppFolder::read(folder.path() / "test.log");
    EXPECT_NE(log.find(std::string("house.tovra ") + c.said), std::string::npos) << log;
    EXPECT_EQ(TempAppFolder::read(file("house.tovra")), before);
    // Nothing beside the project: no dump, no copy, no result.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(file("house.tovra").parent_path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"house.tovra"});
}

const OtherType kOtherTypes[] = {
    {"SolarCalculationOfAFlueSystem", "pyr-x", UnattendedMode::SolarCalc,
     "holds no solar sub-project for the solar calculation (\"/c\", also run for a project path without a switch); "
     "nothing was changed"},
    {"FlueCalculationOfASolarPlant", "solar", UnattendedMode::FlueCalc,
     "holds no flue system for the flue calculation (\"/cc\"); nothing was changed"},
    {"EquationCalculationOfAFlueSystem", "pyr-x", UnattendedMode::EquationCalc,
     "holds no equation plant for the equation plant calculation (\"/ce\"); nothing was changed"},
    {"EquationQuoteOfASolarPlant", "solar", UnattendedMode::EquationQuote,
     "holds no equation plant for the equation plant quote (\"/pe\"); nothing was changed"},
    // Types the mode does not read at all: named by what the mode needs, in the user's words.
    {"SolarCalculationOfAChimney", "zin-do", UnattendedMode::SolarCalc,
     "holds no solar sub-project for the solar calculation (\"/c\", also run for a project path without a switch); "
     "nothing was changed"},
    {"CascadeSelectionOfACascadeType", "tar-q", UnattendedMode::CascadeCalc,
     "holds no boiler cascade for the boiler cascade selection (\"/cg\"); nothing was changed"},
    {"FlueCalculationOfAnAirDuct", "veltar", UnattendedMode::FlueCalc,
     "holds no flue system for the flue calculation (\"/cc\"); nothing was changed"},
    {"OfferReportOfAnAirDuct", "veltar", UnattendedMode::OfferReport,
     "holds no solar sub-project, equation plant or flue system for the offer report (\"/f\"); nothing was changed"},
    {"AirDuctQuoteOfASimulation", "sim", UnattendedMode::AirDuctQuote,
     "holds no air duct for the air duct quote (\"/pm\"); nothing was changed"},
    {"AirDuctQuoteOfAMisspeltType", "Veltar", UnattendedMode::AirDuctQuote,
     "holds no air duct for the air duct quote (\"/pm\"); nothing was changed"},
    // Types the mode reads but does not price: a quote by rules of its own, or one that assembles
    // its design, refuses another design.
    {"AirDuctQuoteOfAFlueSystem", "pyr-x", UnattendedMode::AirDuctQuote,
     "holds no air duct for the air duct quote (\"/pm\"); nothing was changed"},
    {"CascadeQuoteOfAFlueSystemWithoutCascade", "pyr-x", UnattendedMode::CascadeQuote,
     "holds no boiler cascade for the boiler cascade quote (\"/pg\"); nothing was changed"},
    {"FlueAssemblyOfASolarPlant", "solar", UnattendedMode::FlueAssemblyQuote,
     "holds no flue system for the flue assembly and its quote (\"/pc\"); nothing was changed"},
    {"CommonQuoteOfAnAirDuct", "veltar", UnattendedMode::Quote,
     "holds no solar sub-project or flue system for the quote (\"/p\"); nothing was changed"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunnerOtherType, ::testing::ValuesIn(kOtherTypes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
