// Every sample case judged once: calculated as the results window calculates it, its summary
// filled and its Note tab read, and calculated by the unattended run of the built program on a
// copy, whose solution table, notes and results file are read back. Both say the same verdict with
// the same errors and warnings, and the verdict is the one the sample's design gives, worked out
// beside each row. (The boiler cascade is selected by its unattended run alone: the windows do not
// calculate it.)

#include "TestSupport.h"
#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/CaseNotes.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/NoEntries.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarDriver.h"
#include "solar/SolverExchange.h"
#include "solver/api/Dravix.h"
#include "reports/RtfTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/wait.h>

namespace sample_verdicts_test
{

namespace fs = std::filesystem;

struct Judged {
    std::optional<Verdict> verdict; // none: no case was calculated
    std::vector<std::wstring> errors, warnings;
};

struct Row {
    const char* name;
    const char* file;                                       // under Projects/
    std::vector<std::pair<std::string, std::string>> edits; // text replaced in the copy
    const char* unattended;                                 // its switch ("" none: only the windows calculate it)
    std::optional<Verdict> verdict;                         // as the sample's design gives it
    size_t errors;                                          // how many errors that verdict rests on
    const char* report = "";                                // its report set ("" none)
    // A message the case says, whole (a warning when warning), worked out beside the row.
    std::wstring says = L"";
    bool warning = true;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

std::string VerdictName(const std::optional<Verdict>& v)
{
    if (!v)
        return "no case";
    return WideToUtf8(VerdictKeyword(*v));
}

// The items of a list the run's notes give as HTML ("<li>...</li>"), split at the warnings' heading.
void HtmlNotes(const std::wstring& html, Judged& out)
{
    const size_t warningsAt = html.find(L"warning.gif");
    for (size_t at = html.find(L"<li>"); at != std::wstring::npos; at = html.find(L"<li>", at + 4)) {
        const size_t end = html.find(L"</li>", at);
        const std::wstring item = html.substr(at + 4, end - at - 4);
        (warningsAt != std::wstring::npos && at > warningsAt ? out.warnings : out.errors).push_back(item);
    }
}

// The unattended mode of a calculation switch.
UnattendedMode ModeOf(const std::string& calcSwitch)
{
    if (calcSwitch == "/cc")
        return UnattendedMode::FlueCalc;
    if (calcSwitch == "/ce")
        return UnattendedMode::EquationCalc;
    if (calcSwitch == "/cg")
        return UnattendedMode::CascadeCalc;
    return UnattendedMode::SolarCalc;
}

std::vector<std::vector<std::wstring>> TableRows(XmlNode* table)
{
    std::vector<std::vector<std::wstring>> rows;
    XmlNode* result = XmlNode::FindChild(table, L"result");
    for (XmlNode* r = XmlNode::FirstChild(result); r; r = XmlNode::Next(r)) {
        std::vector<std::wstring> cols;
        for (XmlNode* c = XmlNode::FirstChild(r); c; c = XmlNode::Next(c))
            if (XmlNode::GetName(c) == L"col")
                cols.push_back(XmlNode::GetText(c));
        rows.push_back(cols);
    }
    return rows;
}

// What the results window shows of each case of sub, calculated: the summary's picture, and the Note
// tab's errors and warnings of the case ticked alone.
std::vector<Judged> WindowCases(SolarDoc& sub)
{
    const int bit = GetModuleBit(sub.typeKey);
    CGridWnd summary;
    results::CalcResultModel model(&sub, bit);
    model.Attach(&summary, {});
    model.FillSummary();
    std::vector<Judged> cases;
    for (int c = 0; c < model.CaseCount(); ++c) {
        Judged judged;
        const std::wstring picture = summary.Table().Text(c + 1, 2);
        if (picture == results::kTickPicture)
            judged.verdict = Verdict::Passed;
        else if (picture == results::kWarningPicture)
            judged.verdict = Verdict::PassedWithWarnings;
        else if (picture == results::kCrossPicture)
            judged.verdict = Verdict::Failed;
        for (const results::CaseNote& note : results::CaseNotes(sub, bit, c))
            (note.error ? judged.errors : judged.warnings).push_back(note.text);
        cases.push_back(judged);
    }
    return cases;
}

class SampleVerdicts : public ::testing::TestWithParam<Row>
{
  protected:
    void SetUp() override
    {
        // A program folder as the build leaves it (catalogue, engines, templates): the window's
        // calculation runs in this process from it, the unattended run is the program in it.
        testsupport::CopyProgramFolder(
            TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
            {"TOVRAPLU.INI", "TovraEq", "Input_RISC.xml", "Input_RAFF.xml", "heliqor", "TovraEng"});
        fs::create_directories(program.path() / "Projects");
        fs::create_directories(program.path() / "window");
        m_folder = AppFolder();
        m_base = SolarBaseName();
        AppFolder() = program.path().wstring() + L"/";
        SolarBaseName() = (program.path() / "window" / "solarCalc").wstring();
        OpenLogFileNamed((program.path() / "window" / "test.log").wstring());
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()));
        TheCommonDb().currentTable = L"objects";
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        InitUnits();
        m_disciplines = Disciplines();
        RegisterSolarDriver();
        RegisterCalcDrivers();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    }
    void TearDown() override
    {
        Disciplines() = m_disciplines;
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        SolarBaseName() = m_base;
        AppFolder() = m_folder;
    }

    // The sample with the row's edits, written where it is calculated.
    void Copy(const Row& row, const fs::path& to)
    {
        std::ifstream in(fs::path(TOVRA_SOURCE_DIR) / "Projects" / row.file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Every occurrence: the item's chosen values and its design object's alike.
        for (const auto& [from, replacement] : row.edits) {
            int replaced = 0;
            for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced)
                text.replace(at, from.size(), replacement);
            ASSERT_GT(replaced, 0) << from;
        }
        std::ofstream(to) << text;
    }

    // What the results window shows of each case: the summary's picture, and the Note tab's
    // errors and warnings of the case ticked alone.
    std::vector<Judged> Window(const Row& row)
    {
        const fs::path copy = program.path() / "window" / row.file;
        Copy(row, copy);
        TovraDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        std::vector<Judged> cases;
        if (doc.subProjects.empty())
            return cases;
        SolarDoc& sub = *doc.subProjects[0];
        std::wstring reason;
        results::RunCalculationForResults(sub, testsupport::ProgramContext(), reason);
        return WindowCases(sub);
    }

    // What the unattended run writes of each case: the word of its row in the solution table and
    // the notes of its data table (solar and equation plants) or of the results file (flue systems).
    std::vector<Judged> Unattended(const Row& row)
    {
        const fs::path copy = program.path() / "Projects" / row.file;
        Copy(row, copy);
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + row.unattended + " 'Projects/" +
                                row.file + "' > run.out 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && (WEXITSTATUS(rc) == 0 || WEXITSTATUS(rc) == 1))
            << testsupport::TempAppFolder::read(program.path() / "run.out");
        return UnattendedOf(row, copy);
    }

    // What an unattended run of row's switch wrote of each case into the project copy.
    std::vector<Judged> UnattendedOf(const Row& row, const fs::path& copy)
    {
        std::vector<Judged> cases;
        XmlTree tree;
        if (!tree.Load(copy.wstring(), false))
            return cases;
        XmlNode* projects = XmlNode::FindChild(tree.root, L"projects");
        const std::wstring suffix = TableSuffixOfMode(ModeOf(row.unattended));
        XmlNode* list = nullptr;
        for (XmlNode* p = XmlNode::FirstChild(projects); p && !list; p = XmlNode::Next(p))
            list = XmlNode::FindChild(p, L"solutionList" + suffix);
        if (!list) {
            tree.Free();
            return cases;
        }
        const auto rows = TableRows(XmlNode::FindChild(list, L"solutionName"));
        for (size_t r = 1; r < rows.size(); ++r) {
            Judged judged;
            const std::wstring word = rows[r].empty() ? L"" : rows[r][0];
            for (Verdict v : {Verdict::Passed, Verdict::PassedWithWarnings, Verdict::Failed})
                if (word == VerdictKeyword(v))
                    judged.verdict = v;
            for (const auto& cols : TableRows(XmlNode::FindChild(list, L"dataResult" + std::to_wstring(r))))
                if (cols.size() > 1 && cols[0] == L"Note")
                    HtmlNotes(cols[1], judged);
            cases.push_back(judged);
        }
        tree.Free();
        const fs::path json = copy.parent_path() / (copy.stem().string() + "-CALC.json");
        if (std::string(row.unattended) == "/cc" && fs::exists(json)) {
            const nlohmann::json results = nlohmann::json::parse(testsupport::TempAppFolder::read(json));
            for (size_t c = 0; c < cases.size() && c < results["cases"].size(); ++c) {
                const nlohmann::json& one = results["cases"][c];
                EXPECT_EQ(one["verdict"].get<std::string>(), VerdictName(cases[c].verdict));
                for (const auto& e : one["errors"])
                    cases[c].errors.push_back(Utf8ToWide(e.get<std::string>()));
                for (const auto& w : one["warnings"])
                    cases[c].warnings.push_back(Utf8ToWide(w.get<std::string>()));
            }
        }
        return cases;
    }

    // The program run in its folder with the arguments (shell-quoted here, in the test only); its
    // exit status, its output in run.out.
    int Run(const std::string& args)
    {
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + args + " > run.out 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    testsupport::TempAppFolder program;
    projtest::StateGuard state;

  private:
    std::wstring m_folder, m_base;
    std::vector<Discipline> m_disciplines;
};

TEST_P(SampleVerdicts, TheWindowAndTheUnattendedRunSayOneVerdictWithTheSameReasons)
{
    const Row& row = GetParam();
    const std::vector<Judged> window = Window(row);
    const std::optional<Verdict> shown = window.empty() ? std::nullopt : window.front().verdict;
    EXPECT_EQ(VerdictName(shown), VerdictName(row.verdict));
    if (!window.empty()) {
        EXPECT_EQ(window.front().errors.size(), row.errors);
    }
    // The window's Note tab says why every case that did not plainly pass did not.
    for (const Judged& w : window)
        if (w.verdict != Verdict::Passed) {
            EXPECT_FALSE(w.errors.empty() && w.warnings.empty()) << "a verdict without its reason";
        }
    if (!row.unattended[0])
        return;
    const std::vector<Judged> unattended = Unattended(row);
    ASSERT_EQ(unattended.size(), window.size());
    for (size_t c = 0; c < window.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c + 1));
        EXPECT_EQ(VerdictName(unattended[c].verdict), VerdictName(window[c].verdict));
        EXPECT_EQ(unattended[c].errors, window[c].errors);
        EXPECT_EQ(unattended[c].warnings, window[c].warnings);
    }
}

// What a calculation report says of its case: the verdict in words ("Esito", or the flue report's
// "Verifica globale del sistema") and the messages under "Errori" and "Avvisi" (the flue report
// lists both under one heading, errors first: they are read as errors then). The verdict section
// ends every report; "Nessuna voce" is an empty list.
Judged ReportJudged(const fs::path& file, bool& read)
{
    Judged out;
    read = false;
    const rtftest::RtfDocument doc = rtftest::ParseRtf(testsupport::TempAppFolder::read(file));
    EXPECT_TRUE(doc.ok) << file << ": " << doc.error;
    std::vector<std::wstring> lines;
    for (const std::wstring& line : TextLines(doc.unicodeText))
        lines.push_back(line);
    std::vector<std::wstring>* list = nullptr;
    for (const std::wstring& line : lines) {
        const size_t tab = line.find(L'\t');
        const std::wstring label = Trim(line.substr(0, tab));
        if (tab != std::wstring::npos && (label == L"Esito" || label == L"Verifica globale del sistema")) {
            const std::wstring words = Trim(line.substr(tab + 1));
            for (Verdict v : {Verdict::Passed, Verdict::PassedWithWarnings, Verdict::Failed})
                if (Trim(words) == VerdictWords(v) || words.rfind(VerdictWords(v) + L"\t", 0) == 0)
                    out.verdict = v;
            read = true;
            continue;
        }
        if (line == L"Errori" || line == L"Errori e avvisi del calcolo") {
            list = &out.errors;
            continue;
        }
        if (line == L"Avvisi") {
            list = &out.warnings;
            continue;
        }
        if (list && line != GetLanguageString(txt::NoEntries))
            list->push_back(line);
    }
    return out;
}

// Every sample that gives a case and a failing copy of each discipline, read by every reader that
// shows its verdict: the results window (the summary's picture and the Note tab of the case), its
// report, the project the window saved after Applica, read back by "/r", the same project opened
// again and calculated again in the window (which no longer sizes what the case applied) with its
// report, and that project saved, read back by "/r"; for a discipline the unattended runs
// calculate, the run's table and notes, -CALC.json, "/r" of the case document the run wrote, and
// the unattended calculation of the project the window saved. Each says the verdict and the errors
// and warnings the window says.
class EveryReader : public SampleVerdicts
{
};

TEST_P(EveryReader, SaysTheVerdictAndTheReasonsOfTheWindow)
{
    const Row& row = GetParam();
    ASSERT_TRUE(row.verdict.has_value()) << "a row of this table gives a case";
    struct Said {
        std::string reader;
        Judged judged;
        bool oneList = false;  // errors and warnings in one list (the flue report)
        bool warnings = true;  // its warnings are the window's
    };
    std::vector<Said> said;

    // The window: calculated, case 1 judged and reported, applied, saved.
    const fs::path copy = program.path() / "window" / row.file;
    Copy(row, copy);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    ASSERT_FALSE(doc.subProjects.empty());
    TovraDoc* const current = CurrentDoc();
    CurrentDoc() = &doc;
    SolarDoc& sub = *doc.subProjects[0];
    std::wstring reason;
    results::RunCalculationForResults(sub, testsupport::ProgramContext(), reason);
    const std::vector<Judged> cases = WindowCases(sub);
    ASSERT_FALSE(cases.empty()) << WideToUtf8(reason);
    const Judged window = cases.front();
    CGridWnd summary;
    results::CalcResultModel model(&sub, GetModuleBit(sub.typeKey));
    model.Attach(&summary, {});
    model.FillSummary();
    EXPECT_EQ(VerdictName(window.verdict), VerdictName(row.verdict)) << "the window";
    EXPECT_EQ(window.errors.size(), row.errors) << "the window";
    const std::string stem = fs::path(row.file).stem().string();
    bool read = false;
    if (row.report[0]) {
        std::wstring written, error;
        EXPECT_TRUE(model.MakeReport(Utf8ToWide(row.report), 0, written, error)) << WideToUtf8(error);
        const Judged judged = ReportJudged(fs::path(WideToUtf8(written)), read);
        EXPECT_TRUE(read) << "the window's report says no verdict";
        said.push_back({"the window's report", judged, std::string(row.report) == "Fumi"});
    }
    for (int c = 0; c < model.CaseCount(); ++c)
        summary.Table().SetText(c + 1, 1, c == 0 ? L"1" : L"0");
    ASSERT_EQ(model.ApplyTickedCase(&doc), results::ApplyOutcome::Applied);
    const fs::path saved = program.path() / "Projects" / ("saved_" + std::string(row.file));
    ASSERT_TRUE(doc.OnSaveDocument(saved.wstring()));
    CurrentDoc() = current;

    // The saved project opened again: calculated again in the window, and saved under another name.
    const fs::path reopened = program.path() / "Projects" / ("reopened_" + std::string(row.file));
    {
        TovraDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(saved.wstring())) << WideToUtf8(opened.lastError);
        ASSERT_TRUE(opened.OnSaveDocument(reopened.wstring()));
        CurrentDoc() = &opened;
        SolarDoc& reopenedSub = *opened.subProjects[0];
        results::RunCalculationForResults(reopenedSub, testsupport::ProgramContext(), reason);
        const std::vector<Judged> again = WindowCases(reopenedSub);
        ASSERT_FALSE(again.empty()) << "the reopened project's window: " << WideToUtf8(reason);
        // Calculated again: the case applied fixed what the first calculation chose (the solar
        // field's count, which it no longer sizes); the verdict and every message are the design's.
        said.push_back({"the reopened project's window", again.front()});
        if (row.report[0]) {
            CGridWnd reopenedSummary;
            results::CalcResultModel reopenedModel(&reopenedSub, GetModuleBit(reopenedSub.typeKey));
            reopenedModel.Attach(&reopenedSummary, {});
            reopenedModel.FillSummary();
            std::wstring written, error;
            EXPECT_TRUE(reopenedModel.MakeReport(Utf8ToWide(row.report), 0, written, error)) << WideToUtf8(error);
            const Judged judged = ReportJudged(fs::path(WideToUtf8(written)), read);
            EXPECT_TRUE(read) << "the reopened project's report says no verdict";
            said.push_back({"the reopened project's report", judged, std::string(row.report) == "Fumi"});
        }
        CurrentDoc() = current;
    }
    // "/r" reads what an unattended run calculates; the disciplines calculated in the windows alone
    // are reported from the results window.
    auto reportRun = [&](const fs::path& project, const std::string& reader) {
        if (!row.report[0] || !row.unattended[0])
            return;
        ASSERT_EQ(Run("/r 'Projects/" + project.filename().string() + "' /path " + row.report), 0)
            << reader << ": " << testsupport::TempAppFolder::read(program.path() / "run.out");
        const fs::path written = project.parent_path() / (project.stem().string() + "_" + row.report + ".rtf");
        const Judged judged = ReportJudged(written, read);
        EXPECT_TRUE(read) << reader << " says no verdict";
        said.push_back({reader, judged, std::string(row.report) == "Fumi"});
    };
    reportRun(saved, "\"/r\" of the saved project");
    reportRun(reopened, "\"/r\" of the reopened project");

    // The unattended run, its table, notes and results file, and "/r" of its case document.
    if (row.unattended[0]) {
        const std::vector<Judged> unattended = Unattended(row);
        ASSERT_FALSE(unattended.empty()) << "the run made no case";
        said.push_back({"the unattended run's table", unattended.front()});
        const fs::path caseDocument = program.path() / "Projects" / (stem + "_1.tovra");
        ASSERT_TRUE(fs::exists(caseDocument));
        reportRun(caseDocument, "\"/r\" of the case document");
        // The project the window saved, calculated unattended: what the case applied, calculated
        // again.
        const fs::path applied = program.path() / "Projects" / ("applied_" + std::string(row.file));
        fs::copy_file(saved, applied);
        const int status = Run(std::string(row.unattended) + " 'Projects/" + applied.filename().string() + "'");
        EXPECT_TRUE(status == 0 || status == 1) << testsupport::TempAppFolder::read(program.path() / "run.out");
        const std::vector<Judged> again = UnattendedOf(row, applied);
        ASSERT_FALSE(again.empty()) << "the run of the saved project made no case";
        said.push_back({"the unattended run of the saved project", again.front()});
    }

    if (!row.says.empty()) {
        const std::vector<std::wstring>& list = row.warning ? window.warnings : window.errors;
        EXPECT_NE(std::find(list.begin(), list.end(), row.says), list.end()) << "the window does not say it";
    }
    for (const Said& s : said) {
        SCOPED_TRACE(s.reader);
        EXPECT_EQ(VerdictName(s.judged.verdict), VerdictName(window.verdict));
        if (s.oneList) {
            std::vector<std::wstring> all = window.errors;
            all.insert(all.end(), window.warnings.begin(), window.warnings.end());
            EXPECT_EQ(s.judged.errors, all);
        } else {
            EXPECT_EQ(s.judged.errors, window.errors);
            if (s.warnings) {
                EXPECT_EQ(s.judged.warnings, window.warnings);
            }
        }
    }
}

const Row kRows[] = {
    // The house in Aosta aims at 60 % of its hot water: the field grows until it is reached,
    // within the collector's bound of 8 and the store's 300 l, and nothing is outside advice.
    {"SolarHotWaterAtSixty", "SolarPlantFull.tovra", {}, "/c", Verdict::Passed, 0},
    // The same house aiming at 90 %: the 300 l store keeps the f-chart method within its range up to
    // 4 collectors (at least 37.5 l per m2 of 1.85 m2 collectors: 300 / 37.5 / 1.85 = 4.3), which do
    // not reach 90 %: the share below its target fails the case (one error); the bound and the
    // advice against a target above 80 % are warnings. (The window's cross and the table's word
    // once differed here: "error" in both now.)
    {"SolarHotWaterAtNinety",
     "SolarPlantFull.tovra",
     {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"}},
     "/c",
     Verdict::Failed,
     1},
    // With a 500 l store (500 / 37.5 / 1.85 = 7.2 collectors) the field grows to 6 and reaches 90 %:
    // passed, with the warnings of a target above 80 % and of the method outside its range.
    {"SolarHotWaterAtNinetyWithALargerStore",
     "SolarPlantFull.tovra",
     {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"},
      {"ACCUMULO 300 S1", "ACCUMULO 500 S2"},
      {"<VOL_TANK>0.3</VOL_TANK>", "<VOL_TANK>0.5</VOL_TANK>"}},
     "/c",
     Verdict::PassedWithWarnings,
     0},
    // Solar samples without a building and a load: neither the window nor the run makes a case.
    {"SolarPlantWithoutBuildingOrLoad", "SolarPlant.tovra", {}, "/c", std::nullopt, 0},
    {"SolarOfferWithoutBuildingOrLoad", "SolarOffer.tovra", {}, "/c", std::nullopt, 0},
    // The full flue sample: +5.2 Pa at the chimney inlet against its 108.0 Pa limit, and every other
    // check within its limits.
    {"FlueSystemFull", "FlueSystemFull.tovra", {}, "/cc", Verdict::Passed, 0},
    {"FlueAssembly", "FlueAssembly.tovra", {}, "/cc", Verdict::Passed, 0},
    // The flue sample that lacks its building, fuel and chimney base: no case anywhere.
    {"FlueSystemWithoutItsBase", "FlueSystem.tovra", {}, "/cc", std::nullopt, 0},
    // The hybrid plant: the engine runs every month to its end (status 1) and no curve has limits.
    {"EquationPlant", "EquationPlant.tovra", {}, "/ce", Verdict::Passed, 0},
    // Calculated in the windows only. Two rooms cooling from 20 C towards 5 C outdoors for a day,
    // T = TE + (T0 - TE) exp(-UA t / C): room 1 (UA 40) ends at 278.15 + 15 exp(-2.304) = 279.65 K
    // (6.50 C), below its warning minimum of 16 C; room 2 (UA 80) at 278.15 + 15 exp(-4.608) =
    // 278.30 K (5.15 C), below its error minimum of 5.5 C: one error fails the case.
    {"SimulationRooms", "SimulationRooms.tovra", {}, "", Verdict::Failed, 1},
    // The room with its plant: 1000 W into 40 W/K hold it at -5 + 1000 / 40 = 20 C, where it
    // starts: passed.
    {"SimulationPlant", "SimulationPlant.tovra", {}, "", Verdict::Passed, 0},
    // The meeting room's duct in cooling: 82.0 Pa of static pressure against the duct-end fan's
    // 80 Pa and a reference velocity of 0.35 m/s against the comfort velocity of 0.25 m/s.
    {"AirDuct", "AirDuct.tovra", {}, "", Verdict::Failed, 2},
};

INSTANTIATE_TEST_SUITE_P(Samples, SampleVerdicts, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kReaderRows[] = {
    {"SolarHotWaterAtSixty", "SolarPlantFull.tovra", {}, "/c", Verdict::Passed, 0, "Solare"},
    // 84.29 % of the hot water against its 90 % target: one error (the rows above work it out).
    // Why: four collectors, the most with which the 300 l store stays within the f-chart method's
    // range (300 / (4 x 1.85) = 40.5 l/m2; five would leave 32.4), said alike by the run that
    // sized the field and by every reader of the field applied.
    {"SolarHotWaterAtNinety",
     "SolarPlantFull.tovra",
     {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"}},
     "/c",
     Verdict::Failed,
     1,
     "Solare",
     L"Obiettivo di copertura non raggiunto (84.3 %): 4 collettori, il massimo con cui l'accumulo di 300 l resta nel "
     L"campo del metodo f-chart (almeno 37.5 l per m\u00B2 di collettore); un obiettivo pi\u00F9 alto chiede un "
     L"accumulo pi\u00F9 grande"},
    // Water in the collectors' loop in Aosta, whose design temperature is -10 C: the frost risk and
    // the advice against a fluid without glycol are warnings; the target of 60 % is reached.
    {"SolarWithWaterInAosta",
     "SolarPlantFull.tovra",
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>273.15</T_FREEZ_CALC>"},
      {"<PERCGLICOLE>30</PERCGLICOLE>", "<PERCGLICOLE>0</PERCGLICOLE>"}},
     "/c",
     Verdict::PassedWithWarnings,
     0,
     "Solare"},
    {"FlueSystemFull", "FlueSystemFull.tovra", {}, "/cc", Verdict::Passed, 0, "Fumi"},
    // The boiler's fan gives 2 to 4 Pa instead of 25 to 110: the +5.2 Pa the flue needs at its
    // inlet is beyond the limit in both conditions that check the pressure (two errors).
    {"FluePressureFailed",
     "FlueSystemFull.tovra",
     {{"<PREVAL_MAX>110</PREVAL_MAX>", "<PREVAL_MAX>4</PREVAL_MAX>"},
      {"<PREVAL_MIN>25</PREVAL_MIN>", "<PREVAL_MIN>2</PREVAL_MIN>"}},
     "/cc",
     Verdict::Failed,
     2,
     "Fumi"},
    {"EquationPlant", "EquationPlant.tovra", {}, "/ce", Verdict::Passed, 0, "Simulazione"},
    // Water in Milano (design temperature -5 C): no glycol and the frost risk, two warnings.
    {"EquationPlantWithWaterInMilano",
     "EquationPlant.tovra",
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>273.15</T_FREEZ_CALC>"}},
     "/ce",
     Verdict::PassedWithWarnings,
     0,
     "Simulazione"},
    // 60 % of propylene glycol (freezing at -51 C): above the 50 % a loop may hold, one error.
    {"EquationPlantWithSixtyPerCentGlycol",
     "EquationPlant.tovra",
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0.6</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>222.15</T_FREEZ_CALC>"}},
     "/ce",
     Verdict::Failed,
     1,
     "Simulazione"},
    {"SimulationRooms", "SimulationRooms.tovra", {}, "", Verdict::Failed, 1, "Simulazione"},
    // 45 C outdoors: T = TE + (T0 - TE) exp(-UA t / C) warms room 1 (UA 40) to 318.15 - 25 exp(-2.304)
    // = 315.65 K (42.5 C) and room 2 (UA 80) to 318.15 - 25 exp(-4.608) = 317.90 K (44.8 C), both
    // over their error maximum of 35 C: two errors.
    {"SimulationRoomsInTheHeat",
     "SimulationRooms.tovra",
     {{"TE,278.15", "TE,318.15"}},
     "",
     Verdict::Failed,
     2,
     "Simulazione"},
    {"SimulationPlant", "SimulationPlant.tovra", {}, "", Verdict::Passed, 0, "Simulazione"},
    // The room losing 60 W/K with the same 1000 W settles at -5 + 1000 / 60 = 11.67 C; from 20 C it
    // reaches in a day 284.817 + 8.333 exp(-60 x 86400 / 1500000) = 284.817 + 8.333 x 0.03156 =
    // 285.080 K (11.93 C), below its warning minimum of 16 C and above its error minimum of 5 C.
    {"SimulationPlantRoomLosingMore",
     "SimulationPlant.tovra",
     {{"<PARAMETER_UA>40</PARAMETER_UA>", "<PARAMETER_UA>60</PARAMETER_UA>"}},
     "",
     Verdict::PassedWithWarnings,
     0,
     "Simulazione"},
    // The meeting room's duct: 82.0 Pa of static pressure against the fan's 80 Pa and a reference
    // velocity of 0.35 m/s against 0.25 m/s of comfort (the rows above).
    {"AirDuct", "AirDuct.tovra", {}, "", Verdict::Failed, 2, "Veltar"},
};

INSTANTIATE_TEST_SUITE_P(Samples, EveryReader, ::testing::ValuesIn(kReaderRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace sample_verdicts_test
