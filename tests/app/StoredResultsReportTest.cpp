// Every figure a calculation report prints is the one its case document stores, read as the run
// wrote it: the samples of a flue system, an equation plant and a solar plant calculated, then each
// stored result of their case documents (every value the calculation wrote or changed: numbers, a
// check's value and limit, a verdict, a load, a text reference) emptied and written "3,5" one at a
// time, and "/r" run on the document in this process as the program runs it. Each run is refused
// naming the file, the item (or the case's own results), the key and the text as it stands, leaving
// every file beside it as it was, or writes the very report the document gave as
// calculated: a value the report does not read. The results the report prints or judges by (the
// flue checks, verdicts and counts, the equation plant's energies, the solar solver's results and
// the circuits' figures) are never passed. A document edited so was reported with "PW 0.0, Limite
// -2.0" beside "Verificato", a monthly energy of 0 under the year that counts it, a pipe's velocity
// of 3 m/s that warned.

#include "ProgramContext.h"
#include "TestSupport.h"

#include "app/ProgramParts.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "reports/batch/BatchRunner.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace stored_results_report_test
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// One value of a project file: the set it stands in (0 the sub-project's own, else the item's id),
// its key, its text and where the text stands in the file.
struct FileValue {
    int where = 0;
    std::string key, value;
    size_t begin = 0, end = 0;
};

// The values of a project file's sub-project (its <vars>) and of its items (their <varsDbObj> and
// their design object's <vars>, which the file holds apart).
std::vector<FileValue> fileValues(const std::string& text)
{
    std::vector<FileValue> out;
    const std::regex leaf(R"(<([A-Za-z_][A-Za-z0-9_.]*)>([^<]*)</\1>)");
    auto collect = [&](int where, size_t base, const std::string& body) {
        for (auto v = std::sregex_iterator(body.begin(), body.end(), leaf); v != std::sregex_iterator(); ++v)
            out.push_back({where, v->str(1), v->str(2), base + static_cast<size_t>(v->position(2)),
                           base + static_cast<size_t>(v->position(2) + v->length(2))});
    };
    const size_t project = text.find("<project ");
    const size_t vars = text.find("<vars>", project);
    const size_t varsEnd = text.find("</vars>", vars);
    if (project == std::string::npos || vars == std::string::npos || varsEnd == std::string::npos)
        return out;
    collect(0, vars + 6, text.substr(vars + 6, varsEnd - vars - 6));
    const std::regex item(R"re(<solarobject id="(\d+)">)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
        const size_t start = static_cast<size_t>(it->position(0));
        const size_t end = text.find("</solarobject>", start);
        const int id = std::stoi(it->str(1));
        for (const char* set : {"<varsDbObj>", "<vars>"}) {
            const size_t open = text.find(set, start);
            if (open == std::string::npos || open > end)
                continue;
            const size_t body = open + std::string(set).size();
            const size_t close = text.find(std::string("</") + (set + 1), body);
            collect(id, body, text.substr(body, close - body));
        }
    }
    return out;
}

// Whether a stored text is a figure or a coded result a calculation writes: a number, a check's
// value and limit ("5.2<(108.0)"), a verdict ("SI"), a load ("ON 100%") or a language text's
// reference ("#1364").
bool isFigure(const std::string& value)
{
    double number = 0;
    if (ReadNumberText(Utf8ToWide(value), number))
        return true;
    static const std::regex coded(R"(.*[<>=]\(.*\)|SI|ON 100%|ON 30%|OFF|#[0-9]+)");
    return std::regex_match(value, coded);
}

// The stored results of a case document: its figures the calculation wrote, or changed from the
// project it was calculated from (an item's value the same as in the project, where its catalogue
// set or its design object held it, is the designer's).
std::vector<FileValue> storedResults(const std::string& project, const std::string& caseDocument)
{
    std::set<std::tuple<int, std::string, std::string>> designed;
    for (const FileValue& v : fileValues(project))
        designed.insert({v.where, v.key, v.value});
    std::vector<FileValue> out;
    for (const FileValue& v : fileValues(caseDocument))
        if (isFigure(v.value) && !designed.count({v.where, v.key, v.value}))
            out.push_back(v);
    return out;
}

// A sample, calculated by its switch, and what its report must never pass: the results its report
// prints or judges by, by the start of their keys.
struct Sample {
    const char* name;
    const char* project;
    const char* calculation; // the switch that calculates it
    const char* set;
    std::vector<std::string> neverPassed; // key prefixes; "=" before a key: that key exactly
};

void PrintTo(const Sample& sample, std::ostream* os)
{
    *os << sample.name;
}

bool neverPassed(const Sample& sample, const std::string& key)
{
    for (const std::string& prefix : sample.neverPassed)
        if (prefix[0] == '=' ? key == prefix.substr(1) : key.rfind(prefix, 0) == 0)
            return true;
    return false;
}

class StoredResults : public ::testing::TestWithParam<Sample>
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       {"TOVRAPLU.INI", "TovraEq", "heliqor", "Input_RISC.xml", "Input_RAFF.xml"});
        m_strings = LanguageStrings();
        m_language = LanguageCode();
        BatchMode = true;
        SetUi(&m_ui);
        OpenLogFileNamed(program.folder() + L"sweep.log");
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()));
        TheCommonDb().currentTable = L"objects";
        LanguageCode() = L"ITA";
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        m_program.emplace(AssembleProgram(L"Tovra3D"));
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + L"dravix.log"), 1);
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        SetUi(nullptr);
        CurrentDoc() = nullptr;
        BatchMode = false;
        LanguageStrings() = m_strings;
        LanguageCode() = m_language;
        ConfigVars().RemoveAll();
    }

    // A run of the program's unattended mode on a project of the folder, in this process: its exit
    // status (1 completed) and what it said on standard error.
    int Run(const std::string& project, UnattendedMode mode, const std::string& argument, std::string& said)
    {
        ::testing::internal::CaptureStderr();
        const int completed = EseguiBatch(Utf8ToWide("Projects/" + project), mode, Utf8ToWide(argument),
                                          m_program->batch, m_program->documents, testsupport::ProgramContext());
        said = ::testing::internal::GetCapturedStderr();
        return completed;
    }

    // Every file of the projects' folder with its size and time, but the run's own log, its record.
    std::map<std::string, std::string> Listing() const
    {
        auto listing = testsupport::FolderListing(program.path() / "Projects");
        for (auto it = listing.begin(); it != listing.end();)
            it = it->first.size() > 4 && it->first.compare(it->first.size() - 4, 4, ".log") == 0 ? listing.erase(it)
                                                                                                 : std::next(it);
        return listing;
    }

    // A file's bytes, read at once.
    static std::string Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    // The sweep of one sample; the faults found, one line each.
    std::string Sweep(const Sample& sample, int& refused, int& passed)
    {
        const std::string stem = fs::path(sample.project).stem().string();
        const std::string shipped = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample.project);
        program.write("Projects/" + std::string(sample.project), shipped);
        // Calculated as the designer calculates it: by the program.
        const int calculated =
            testsupport::RunShell("cd " + testsupport::ShellQuoted(program.path().string()) + " && ./Tovra3D " +
                                  sample.calculation + " Projects/" + sample.project + " 2>calculation.txt");
        if (calculated != 0)
            return std::string(sample.project) +
                   " was not calculated: " + TempAppFolder::read(program.path() / "calculation.txt") + "\n";
        std::string said;
        const std::string caseFile = stem + "_1.tovra";
        const fs::path casePath = program.path() / "Projects" / caseFile;
        const std::string asCalculated = TempAppFolder::read(casePath);
        if (Run(caseFile, UnattendedMode::CalcReport, sample.set, said) != 1)
            return caseFile + " as calculated was not reported: " + said + "\n";
        const fs::path reportPath = program.path() / "Projects" / (stem + "_1_" + sample.set + ".rtf");
        const std::string report = TempAppFolder::read(reportPath);

        std::string faults;
        const std::vector<FileValue> stored = storedResults(shipped, asCalculated);
        if (stored.size() < 50)
            faults += caseFile + " holds " + std::to_string(stored.size()) + " stored results only\n";
        for (const FileValue& v : stored) {
            for (const std::string edit : {"", "3,5"}) {
                if (edit == v.value)
                    continue;
                std::string text = asCalculated;
                text.replace(v.begin, v.end - v.begin, edit);
                program.write("Projects/" + caseFile, text);
                const auto before = Listing();
                const std::string where = caseFile + ": " + (v.where ? "item " + std::to_string(v.where) : "case") +
                                          " " + v.key + " = \"" + edit + "\" (as calculated \"" + v.value + "\") ";
                const int completed = Run(caseFile, UnattendedMode::CalcReport, sample.set, said);
                if (completed != 1) {
                    ++refused;
                    // The text as it stands, quoted, or (a project's value refused by its range) as
                    // the sentence of the input's check gives it.
                    const bool named = said.find(v.key + " = \"" + edit + "\"") != std::string::npos ||
                                       said.find(v.key + " = " + edit + " ") != std::string::npos;
                    if (!named || said.find(caseFile) == std::string::npos)
                        faults += where + "was refused without naming it: " + said;
                    // Nothing beside the document was written, nothing of it changed.
                    if (Listing() != before)
                        faults += where + "was refused, but the files beside it changed\n";
                    continue;
                }
                ++passed;
                if (neverPassed(sample, v.key))
                    faults += where + "was reported\n";
                else if (Bytes(reportPath) != report)
                    faults += where + "was reported other than as calculated\n";
            }
        }
        program.write("Projects/" + caseFile, asCalculated);
        return faults;
    }

    TempAppFolder program;
    std::optional<ProgramServices> m_program;

  private:
    HeadlessUi m_ui;
    std::vector<std::wstring> m_strings;
    std::wstring m_language;
};

TEST_P(StoredResults, EveryStoredResultEmptiedOrForeignIsRefusedOrNotRead)
{
    const Sample& sample = GetParam();
    int refused = 0, passed = 0;
    const std::string faults = Sweep(sample, refused, passed);
    EXPECT_EQ(faults, "");
    EXPECT_GT(refused, 100);
    std::cout << sample.project << ": " << refused << " edits refused, " << passed << " reported as calculated\n";
}

const Sample kSamples[] = {
    // The solver's yearly and monthly results, the circuits' heads, flows and velocities.
    {"SolarPlant",
     "SolarPlantFull.tovra",
     "/c",
     "Solare",
     {"Facs", "Qacs", "QSacs", "FPrimRinn", "Fris", "Qris", "Fpsc", "Qpsc", "Qs", "Qp", "Qe", "Hb", "=plAc", "dPArr",
      "=velocityDiam", "=mArr", "=reynolds", "=fAttr"}},
    // The checks of every load case and appliance with their balance and verdicts, the counts of
    // the cases and appliances, and every item's results.
    {"FlueSystem",
     "FlueSystemFull.tovra",
     "/cc",
     "Fumi",
     {"CALC_", "VERPRESS", "VERVELOC", "VERTEMP", "VERPRESG", "VERPRCDF", "ACTIVE_VER", "GLOBAL_VER", "STATOGEN",
      "STATIC_", "VER_GLOBALE", "=VER_INPRESSIONE", "=NUM_CASI", "=NUM_GENXPIANO", "=NUM_PIANI"}},
    // Every energy, share and COP of the balance, of the year and of each month and day.
    {"EquationPlant", "EquationPlant.tovra", "/ce", "Simulazione", {"En", "Perc", "cop", "=Status"}},
};

INSTANTIATE_TEST_SUITE_P(CaseDocuments, StoredResults, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace stored_results_report_test
