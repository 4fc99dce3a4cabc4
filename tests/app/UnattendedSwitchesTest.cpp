// The unattended switches as the disciplines' records declare them, run as the program starts them
// (the command line read, the program folder's catalogue and settings, the run): every declared
// switch on its sample writes what its work is (the table under its project element, the files
// beside the project), and a switch added to one record of a copy of the list is known to the
// command line, listed by the usage text and run by the runner with its discipline's driver and
// tables.

#include "TestSupport.h"

#include "app/CommandLine.h"
#include "app/ProgramParts.h"
#include "app/TovraApp.h"
#include "calc/drivers/Discipline.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/UiServices.h"
#include "core/Xml.h"
#include "document/project/TovraDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace unattended_switches_test
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// A switch on its sample: the project copied from Projects/, the runs that make the document it
// works on, its command line, and what it writes.
struct SwitchRun {
    const char* name;
    const wchar_t* key;                        // the key its record declares
    const char* sample;                        // the sample, copied into Projects/
    std::vector<std::vector<std::wstring>> before; // the command lines run first
    std::vector<std::wstring> args;            // its own command line
    const char* writes;                        // a file it writes beside the project
    const char* table;                         // the table it writes under a project element ("" none)
};

void PrintTo(const SwitchRun& r, std::ostream* os)
{
    *os << r.name;
}

// The samples of the user's guide, each run as the guide runs it.
const SwitchRun kRuns[] = {
    {"SolarCalculation", L"/c ", "SolarPlantFull.tovra", {}, {L"/c", L"Projects/SolarPlantFull.tovra"},
     "SolarPlantFull_1.tovra", "solutionList"},
    {"Quote", L"/p ", "SolarPlantFull.tovra", {{L"/c", L"Projects/SolarPlantFull.tovra"}},
     {L"/p", L"Projects/SolarPlantFull_1.tovra"}, "SolarPlantFull_1.tovra", "offerList"},
    {"CalculationReport", L"/r ", "FlueSystemFull.tovra", {{L"/cc", L"Projects/FlueSystemFull.tovra"}},
     {L"/r", L"Projects/FlueSystemFull_1.tovra", L"/path", L"Fumi"}, "FlueSystemFull_1_Fumi.rtf", ""},
    {"OfferReport", L"/f ", "SolarOffer.tovra", {}, {L"/f", L"Projects/SolarOffer.tovra", L"/path", L"Offerta"},
     "SolarOffer_Offerta.rtf", ""},
    {"CascadeSelection", L"/cg", "BoilerCascade.tovra", {}, {L"/cg", L"Projects/BoilerCascade.tovra"},
     "BoilerCascade_7.tovra", "solutionList_tarq"},
    {"CascadeQuote", L"/pg", "BoilerCascade.tovra", {{L"/cg", L"Projects/BoilerCascade.tovra"}},
     {L"/pg", L"Projects/BoilerCascade_1.tovra"}, "BoilerCascade_1.tovra", "offerList_tarq"},
    {"EquationPlantCalculation", L"/ce", "EquationPlant.tovra", {}, {L"/ce", L"Projects/EquationPlant.tovra"},
     "EquationPlant_1.tovra", "solutionList_hybrid"},
    {"EquationPlantQuote", L"/pe", "EquationPlant.tovra", {{L"/ce", L"Projects/EquationPlant.tovra"}},
     {L"/pe", L"Projects/EquationPlant_1.tovra"}, "EquationPlant_1.tovra", "offerList_hybrid"},
    {"AirDuctQuote", L"/pm", "AirDuct.tovra", {}, {L"/pm", L"Projects/AirDuct.tovra"}, "AirDuct.tovra",
     "offerList_veltar"},
    {"FlueCalculation", L"/cc", "FlueSystemFull.tovra", {}, {L"/cc", L"Projects/FlueSystemFull.tovra"},
     "FlueSystemFull-CALC.json", "solutionList_pyrx"},
    {"FlueAssemblyQuote", L"/pc", "FlueAssembly.tovra", {}, {L"/pc", L"Projects/FlueAssembly.tovra"},
     "FlueAssembly-OFFER.json", "offerList_pyrx"},
};

// The columns of each row of the table named list under any element of the project file (its
// summary table "solutionName" for a solution table, its one table for an offer table); empty when
// there is no such table.
std::vector<std::vector<std::wstring>> TableRows(const fs::path& project, const std::wstring& list)
{
    std::vector<std::vector<std::wstring>> out;
    XmlTree tree;
    if (!tree.Load(project.wstring(), false))
        return out;
    XmlNode* found = nullptr;
    std::function<void(XmlNode*)> find = [&](XmlNode* node) {
        for (XmlNode* c = XmlNode::FirstChild(node); c && !found; c = XmlNode::Next(c))
            if (XmlNode::IsElement(c)) {
                if (XmlNode::GetName(c) == list)
                    found = c;
                else
                    find(c);
            }
    };
    find(tree.root);
    XmlNode* holder = found ? XmlNode::FindChild(found, L"solutionName") : nullptr;
    XmlNode* result = XmlNode::FindChild(holder ? holder : found, L"result");
    for (XmlNode* row = XmlNode::FirstChild(result); row; row = XmlNode::Next(row)) {
        if (!XmlNode::IsElement(row))
            continue;
        std::vector<std::wstring> cols;
        for (XmlNode* col = XmlNode::FirstChild(row); col; col = XmlNode::Next(col))
            if (XmlNode::IsElement(col) && XmlNode::GetName(col) == L"col")
                cols.push_back(XmlNode::GetText(col));
        out.push_back(cols);
    }
    tree.Free();
    return out;
}

class UnattendedSwitchRuns : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(program.path() / "Projects");
        m_savedDisciplines = Disciplines();
        m_savedStrings = LanguageStrings();
        m_savedLanguage = LanguageCode();
        m_services.emplace(AssembleProgram(L"Tovra3D"));
        m_start = UnattendedStart(*m_services);
    }
    void TearDown() override
    {
        Disciplines() = m_savedDisciplines;
        CloseLogFile();
        TheCommonDb().Close();
        ConfigVars().RemoveAll();
        CurrentDoc() = nullptr;
        SetUi(nullptr);
        BatchMode = false;
        TheApp().programFolder.clear();
        LanguageStrings() = m_savedStrings;
        LanguageCode() = m_savedLanguage;
    }

    void copySample(const char* name)
    {
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / name, program.path() / "Projects" / name,
                      fs::copy_options::overwrite_existing);
    }

    // The program started with args from its folder, as main() starts it; its exit status.
    int start(const std::vector<std::wstring>& args)
    {
        testsupport::CurrentFolder here(program.path());
        SetUi(&m_ui);
        CTovraApp& app = TheApp();
        app.programFolder = program.folder();
        const int status = app.InitInstance(args, m_start);
        app.ExitInstance();
        CloseLogFile();
        TheCommonDb().Close();
        return status;
    }

    fs::path project(const std::string& name) const { return program.path() / "Projects" / name; }

    TempAppFolder program;
    HeadlessUi m_ui;
    std::optional<ProgramServices> m_services;
    ProgramStart m_start;
    std::vector<Discipline> m_savedDisciplines;
    LanguageTable m_savedStrings;
    std::wstring m_savedLanguage;
};

class EverySwitch : public UnattendedSwitchRuns, public ::testing::WithParamInterface<SwitchRun>
{
};

// Each switch on its sample completes, writes its file and, where it has one, its table, whose
// rows (after the heading) each begin as the work has them: a verdict per case, a code per part.
TEST_P(EverySwitch, RunsOnItsSampleAndWritesItsWork)
{
    const SwitchRun& r = GetParam();
    ASSERT_TRUE(SwitchOfMode(ParseArguments(r.args).mode)) << "the command line does not know " << r.name;
    EXPECT_EQ(BatchSwitchKey(ParseArguments(r.args).mode), r.key);
    copySample(r.sample);
    for (const auto& before : r.before)
        ASSERT_EQ(start(before), 0) << WideToUtf8(before[0]);
    ASSERT_EQ(start(r.args), 0) << "see the log beside the project";
    EXPECT_TRUE(fs::exists(project(r.writes))) << r.writes;
    // A quote switch writes its offer table, never a document: the offer report is "/f "'s.
    if (std::string(r.table).rfind("offerList", 0) == 0) {
        for (const auto& e : fs::directory_iterator(program.path() / "Projects")) {
            EXPECT_NE(e.path().extension(), ".rtf") << "a document written by " << r.name << ": " << e.path();
        }
    }
    if (!*r.table)
        return;
    const auto rows = TableRows(program.path() / WideToUtf8(r.args[1]), Utf8ToWide(r.table));
    ASSERT_GE(rows.size(), 2u) << r.table << " has no row after its heading";
    const bool solution = std::string(r.table).rfind("solutionList", 0) == 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_FALSE(rows[i].empty());
        const std::wstring& first = rows[i][0];
        if (solution)
            EXPECT_TRUE(first == L"valid" || first == L"warning" || first == L"error") << WideToUtf8(first);
        else
            EXPECT_FALSE(first.empty()) << "a part without its code in " << r.table;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, EverySwitch, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The table above runs every switch the program declares, and only those.
TEST_F(UnattendedSwitchRuns, EveryDeclaredSwitchRunsOnASample)
{
    std::vector<std::wstring> declared, sampled;
    for (const UnattendedSwitch& s : UnattendedSwitches())
        declared.push_back(s.key);
    for (const SwitchRun& r : kRuns)
        sampled.push_back(r.key);
    std::sort(declared.begin(), declared.end());
    std::sort(sampled.begin(), sampled.end());
    EXPECT_EQ(declared, sampled);
}

// The air ducts, priced unattended and calculated in the windows only, get a calculation switch in
// their record and nowhere else ("/cm", mode 11), and their type is read by the report runs too:
// the command line takes it, the usage text lists it beside their quote, and the runner calculates
// the sample with the ducts' driver, writes their table (a verdict per case) and a document per
// case, whose report "/r" then writes with the ducts' set. Without the record's switch the same line
// is refused as an unknown switch.
TEST_F(UnattendedSwitchRuns, ASwitchAddedToOneRecordIsRunAsItsDisciplineSays)
{
    const UnattendedMode added{11};
    std::vector<Discipline> copy = Disciplines();
    bool ducts = false;
    for (Discipline& d : copy)
        if (DisciplineClaims(d, subtype::kVeltar)) {
            d.calcSwitch = UnattendedSwitch{added, L"/cm", L"air duct calculation"};
            d.types.front().unattended = UnattendedReading::ItsSwitchesAndReports;
            ducts = true;
        }
    ASSERT_TRUE(ducts);
    copySample("AirDuct.tovra");
    const std::vector<std::wstring> line = {L"/cm", L"Projects/AirDuct.tovra"};
    EXPECT_EQ(ParseArguments(line).kind, StartupCommand::Kind::Refused) << "a switch no record declares";

    Disciplines() = copy;
    const StartupCommand cmd = ParseArguments(line);
    EXPECT_EQ(cmd.kind, StartupCommand::Kind::Batch);
    EXPECT_TRUE(cmd.knownSwitch);
    EXPECT_EQ(static_cast<int>(cmd.mode), 11);
    EXPECT_NE(UsageText().find(L"  /cm  air duct calculation              /pm  air duct quote\n"), std::wstring::npos)
        << WideToUtf8(UsageText());

    ASSERT_EQ(start(line), 0) << "see the log beside the project";
    // The ducts' record names no table of their own: each case's verdict alone, under the heading
    // "X", and none of another discipline's columns.
    const auto rows = TableRows(project("AirDuct.tovra"), L"solutionList_veltar");
    ASSERT_GE(rows.size(), 2u) << "no table of the ducts";
    EXPECT_EQ(rows[0], std::vector<std::wstring>{L"X"});
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 1u) << WideToUtf8(rows[i].back());
        EXPECT_TRUE(rows[i][0] == L"valid" || rows[i][0] == L"warning" || rows[i][0] == L"error")
            << WideToUtf8(rows[i][0]);
    }
    ASSERT_TRUE(fs::exists(project("AirDuct_1.tovra")));
    EXPECT_FALSE(fs::exists(project("AirDuct-CALC.json"))) << "the flue systems' results file";

    ASSERT_EQ(start({L"/r", L"Projects/AirDuct_1.tovra", L"/path", L"Veltar"}), 0);
    EXPECT_TRUE(fs::exists(project("AirDuct_1_Veltar.rtf")));
}

} // namespace unattended_switches_test
