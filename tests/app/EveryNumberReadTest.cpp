// Every number a run reads has its range: each numeric value of every sample, set one at a time to
// -1e9 and to 1e30, is either refused by the check of the project's values before anything runs,
// or changes nothing of what the sample's runs give (the calculation's case maps, the quote's rows
// and totals): a value the runs read without a range would be calculated, priced and passed. A key
// the runs read whose every number is a design choice is named below with the reason.

#include "TestSupport.h"
#include "ProgramContext.h"

#include "app/ProgramParts.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/UnattendedMode.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/UiServices.h"
#include "document/objects/SolarObject.h"
#include "document/project/InputRanges.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteGeneration.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <optional>
#include <string>
#include <vector>

namespace every_number_read_test
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// Keys the runs read whose numbers are the designer's to choose, whatever their size.
struct Unbounded {
    const char* group; // the item's GROUP; "" for the sub-project's own variables
    const char* key;
    const char* reason;
};
const Unbounded kUnbounded[] = {
    // Choices written as a language text's number, not quantities: the text 10078 ("yes") says a
    // distance counts to the duct's surface rather than its axis; any other value says no, and is
    // calculated as that choice.
    {"TUBAZIONE", "H_SUOLO_AB", "a yes/no choice (the text 10078 or not), not a number"},
    {"TUBAZIONE", "DIST_PAR_AB", "a yes/no choice (the text 10078 or not), not a number"},
    // The sides a room is calculated for, the text 10034, 10035 or 10036 (both, heating,
    // cooling): the duct calculation refuses any other value itself, naming the room and the value.
    {"AMBIENTE", "TIPO_CALCOLO", "a choice of three texts, refused by the duct calculation when none of them"},
};

bool isUnbounded(const std::string& group, const std::string& key)
{
    for (const Unbounded& u : kUnbounded)
        if (*u.key && group == u.group && EqualsNoCase(Utf8ToWide(key), Utf8ToWide(u.key)))
            return true;
    return false;
}

// One numeric value of a sample file: where its text starts and ends, its key and the GROUP of the
// item that holds it ("" for the sub-project's own variables).
struct NumericValue {
    size_t begin = 0, end = 0;
    std::string key, group;
};

// The numeric values of the variable sets of a project text (<vars> and <varsDbObj>), each with
// the GROUP of its item.
std::vector<NumericValue> numericValues(const std::string& text)
{
    std::vector<NumericValue> out;
    const std::regex set(R"(<(vars|varsDbObj)>([\s\S]*?)</\1>)");
    const std::regex leaf(R"(<([A-Za-z_][A-Za-z0-9_.]*)>([^<]*)</\1>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), set); it != std::sregex_iterator(); ++it) {
        const size_t base = static_cast<size_t>(it->position(2));
        const std::string body = it->str(2);
        // The item's GROUP: the set's own, else the set of the same item before it.
        std::smatch group;
        std::string itemGroup;
        if (std::regex_search(body, group, std::regex("<GROUP>([^<]*)</GROUP>")))
            itemGroup = group[1].str();
        const size_t item = text.rfind("<solarobject ", base);
        const size_t project = text.rfind("<project ", base);
        const bool ofProject = item == std::string::npos || (project != std::string::npos && project > item);
        if (ofProject)
            itemGroup.clear();
        else if (itemGroup.empty()) {
            const std::string head = text.substr(item, base - item);
            if (std::regex_search(head, group, std::regex("<GROUP>([^<]*)</GROUP>")))
                itemGroup = group[1].str();
        }
        for (auto v = std::sregex_iterator(body.begin(), body.end(), leaf); v != std::sregex_iterator(); ++v) {
            double number = 0;
            if (!ReadNumberText(Utf8ToWide(v->str(2)), number))
                continue;
            out.push_back({base + static_cast<size_t>(v->position(2)),
                           base + static_cast<size_t>(v->position(2) + v->length(2)), v->str(1), itemGroup});
        }
    }
    return out;
}

// What the runs of a sample gave: refused with the check's sentence, or the results.
struct Outcome {
    std::wstring refusal;
    std::map<std::wstring, std::wstring> results; // "<what>/<entry>/<name>" -> value
    // The values left empty that the runs take a value of their own for, by key (upper case).
    std::set<std::wstring> defaults;
    // Why a driver refused the design before any case (LastRefusal); "" when none did.
    std::wstring driverRefusal;
};

void addSet(Outcome& out, const std::wstring& where, const Vars& vars)
{
    for (size_t i = 0; i < vars.names.size(); ++i)
        out.results[where + L"/" + ToUpper(vars.names[i])] = vars.values[i];
}

void addRows(Outcome& out, const std::wstring& where, const VarsArray& rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
        addSet(out, where + L"/" + std::to_wstring(r), rows[r]);
}

class EveryNumberRead : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       {"TOVRAPLU.INI", "TovraEq", "TovraEng", "heliqor", "Input_RISC.xml",
                                        "Input_RAFF.xml"});
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Templates", program.path() / "Templates",
                 fs::copy_options::recursive);
        m_strings = LanguageStrings();
        m_language = LanguageCode();
        BatchMode = true;
        SetUi(&m_ui);
        OpenLogFileNamed(program.folder() + L"walk.log");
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

    // The sample's text run as the runs of its discipline take it: checked, prepared, calculated
    // by its driver, then priced by its quote (the flue system's through its design).
    Outcome Run(const std::string& name, const std::string& text)
    {
        Outcome out;
        const fs::path file = program.write("Projects/" + name, text);
        TovraDoc doc(m_program->documents);
        if (!doc.OnOpenDocument(file.wstring())) {
            out.refusal = L"not opened: " + doc.lastError;
            return out;
        }
        CurrentDoc() = &doc;
        for (size_t s = 0; s < doc.subProjects.size(); ++s) {
            SolarDoc& sub = *doc.subProjects[s];
            const Discipline* discipline = DisciplineOfSubProject(sub);
            if (!discipline)
                continue;
            const std::wstring error = FindInputRangeError(sub);
            if (!error.empty()) {
                out.refusal = error;
                break;
            }
            for (const InputDefault& taken : FindInputDefaults(sub))
                out.defaults.insert(ToUpper(taken.key));
            const std::wstring where = std::to_wstring(s);
            sub.PreparaDatiBatch(false, testsupport::ProgramContext());
            if (discipline->driver) {
                ClearRefusal();
                const bool ran = discipline->driver(&sub, testsupport::ProgramContext());
                out.results[where + L"/ran"] = ran ? L"1" : L"0";
                if (!ran && sub.resultMaps.empty())
                    out.driverRefusal = LastRefusal();
                for (size_t c = 0; c < sub.resultMaps.size(); ++c)
                    sub.resultMaps[c].ForEach([&](int key, Vars& vars) {
                        addSet(out, where + L"/case" + std::to_wstring(c) + L"/" + std::to_wstring(key), vars);
                    });
            }
            if (discipline->quoteAssemblesDesign) {
                SolarDoc design(nullptr, subtype::kPyrx, L"2d", L"#1524", L"");
                design.services = m_program->documents;
                std::wstring reason;
                const bool made = GenerateAssemblyUnattended(&sub, &design, reason, testsupport::ProgramContext());
                out.results[where + L"/design"] = made ? L"1" : L"0: " + reason;
                addRows(out, where + L"/designquote", design.quoteRows);
                addSet(out, where + L"/designvars", design.projectVars);
            } else if (discipline->quoteSwitch) {
                quote::QuoteRunReport report;
                quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, discipline->quoteGroup, &report);
                out.results[where + L"/quote"] = report.completed ? L"1" : L"0";
            }
            addRows(out, where + L"/quote", sub.quoteRows);
            addSet(out, where + L"/project", sub.projectVars);
        }
        CurrentDoc() = nullptr;
        return out;
    }

    TempAppFolder program;
    std::optional<ProgramServices> m_program;

  private:
    HeadlessUi m_ui;
    std::vector<std::wstring> m_strings;
    std::wstring m_language;
};

// What differs between two outcomes, leaving out the walked key's own value wherever the runs
// copied it and the entries that differ between two runs of the sample as it ships (times).
std::vector<std::wstring> differences(const Outcome& base, const Outcome& walked, const std::set<std::wstring>& volatileNames,
                                      const std::wstring& key)
{
    std::vector<std::wstring> out;
    auto skip = [&](const std::wstring& name) {
        const size_t slash = name.rfind(L'/');
        const std::wstring last = name.substr(slash + 1);
        return last == ToUpper(key) || volatileNames.count(name);
    };
    for (const auto& [name, value] : base.results) {
        if (skip(name))
            continue;
        const auto it = walked.results.find(name);
        if (it == walked.results.end())
            out.push_back(name + L" gone");
        else if (it->second != value)
            out.push_back(name + L": " + value + L" -> " + it->second);
    }
    for (const auto& [name, value] : walked.results)
        if (!skip(name) && !base.results.count(name))
            out.push_back(name + L" = " + value + L" new");
    return out;
}

const char* const kSamples[] = {"FlueSystemFull.tovra", "FlueSystem.tovra",     "FlueAssembly.tovra",
                                "BoilerCascade.tovra",  "SolarPlantFull.tovra", "SolarPlant.tovra",
                                "SolarOffer.tovra",     "EquationPlant.tovra",  "AirDuct.tovra",
                                "SimulationRooms.tovra", "SimulationPlant.tovra", "BoilerCascadeBuilding.tovra"};

TEST_F(EveryNumberRead, IsRefusedOrLeavesEveryResultAsItWas)
{
    int walked = 0, refused = 0, unread = 0;
    std::wstring faults;
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        const std::string text = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample);
        const Outcome base = Run(sample, text);
        ASSERT_EQ(WideToUtf8(base.refusal), "");
        // What two runs of the sample as it ships give differently (a time, a run's own folder).
        const Outcome again = Run(sample, text);
        std::set<std::wstring> volatileNames;
        for (const auto& [name, value] : base.results) {
            const auto it = again.results.find(name);
            if (it == again.results.end() || it->second != value)
                volatileNames.insert(name);
        }
        for (const NumericValue& v : numericValues(text)) {
            if (isUnbounded(v.group, v.key))
                continue;
            for (const char* value : {"-1e9", "1e30"}) {
                ++walked;
                std::string edited = text;
                edited.replace(v.begin, v.end - v.begin, value);
                const Outcome run = Run(sample, edited);
                if (!run.refusal.empty()) {
                    ++refused;
                    continue;
                }
                const std::vector<std::wstring> changed =
                    differences(base, run, volatileNames, Utf8ToWide(v.key));
                if (changed.empty()) {
                    ++unread;
                    continue;
                }
                faults += Utf8ToWide(std::string(sample) + ": " + (v.group.empty() ? "project" : v.group) + " " +
                                     v.key + " = " + value + " was run: ") +
                          changed.front() + (changed.size() > 1 ? L" (and " + std::to_wstring(changed.size() - 1) +
                                                                      L" more)"
                                                                : L"") +
                          L"\n";
            }
        }
    }
    EXPECT_EQ(WideToUtf8(faults), "");
    // The walk reached the samples' numbers: some refused, some no run reads.
    EXPECT_GT(refused, 0);
    EXPECT_GT(unread, 0);
    EXPECT_EQ(walked, refused + unread + static_cast<int>(std::count(faults.begin(), faults.end(), L'\n')));
    RecordProperty("walked", walked);
    RecordProperty("refused", refused);
    RecordProperty("unread", unread);
    std::cout << "walked " << walked << " values of " << std::size(kSamples) << " samples: " << refused
              << " refused, " << unread << " read by no run; " << std::size(kUnbounded)
              << " keys unbounded by choice\n";
}

// Every number a run reads left empty, or blank, one at a time: it is no 0. Each run is refused
// by the check of the project's values naming the key emptied ("<key> = "" is empty: a number is
// required"), or by its calculation naming the key (a second air-handling unit without the pressure
// the duct is balanced against, a solar circuit without its fluid), or the check says what the
// calculation takes for it (a solar field's count it sizes, a cascade's power of the project's
// requirements ...), or nothing any run gives changes (a number no run reads). The blank is tried
// on every third value, the empty text on each; the keys whose values are choices, not numbers
// (kUnbounded), are left out as the walk above leaves them.
TEST_F(EveryNumberRead, LeftEmptyIsRefusedNamingItsKeyOrItsDefaultIsSaid)
{
    int walked = 0, refused = 0, taken = 0, unread = 0;
    std::wstring faults;
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        const std::string text = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample);
        const Outcome base = Run(sample, text);
        ASSERT_EQ(WideToUtf8(base.refusal), "");
        const Outcome again = Run(sample, text);
        std::set<std::wstring> volatileNames;
        for (const auto& [name, value] : base.results) {
            const auto it = again.results.find(name);
            if (it == again.results.end() || it->second != value)
                volatileNames.insert(name);
        }
        int index = 0;
        for (const NumericValue& v : numericValues(text)) {
            if (isUnbounded(v.group, v.key))
                continue;
            ++index;
            for (const char* value : {"", "  "}) {
                if (*value && index % 3 != 0)
                    continue;
                ++walked;
                std::string edited = text;
                edited.replace(v.begin, v.end - v.begin, value);
                const Outcome run = Run(sample, edited);
                const std::string where = std::string(sample) + ": " + (v.group.empty() ? "project" : v.group) + " " +
                                          v.key + " = \"" + value + "\" ";
                if (!run.refusal.empty()) {
                    const std::string named = v.key + " = \"" + value + "\" is empty: a number is required";
                    if (WideToUtf8(run.refusal).find(named) == std::string::npos)
                        faults += Utf8ToWide(where + "was refused without naming it: ") + run.refusal + L"\n";
                    ++refused;
                    continue;
                }
                // A sample its calculation refuses as it ships (a flue system without its building)
                // is refused the same way whatever is emptied: that is no refusal of the value.
                if (!run.driverRefusal.empty() && run.driverRefusal != base.driverRefusal) {
                    if (WideToUtf8(run.driverRefusal).find(v.key) == std::string::npos)
                        faults += Utf8ToWide(where + "was refused by its calculation without naming it: ") +
                                  run.driverRefusal + L"\n";
                    ++refused;
                    continue;
                }
                if (run.defaults.count(ToUpper(Utf8ToWide(v.key)))) {
                    ++taken;
                    continue;
                }
                const std::vector<std::wstring> changed = differences(base, run, volatileNames, Utf8ToWide(v.key));
                if (changed.empty()) {
                    ++unread;
                    continue;
                }
                faults += Utf8ToWide(where + "was run as 0: ") + changed.front() +
                          (changed.size() > 1 ? L" (and " + std::to_wstring(changed.size() - 1) + L" more)" : L"") +
                          L"\n";
            }
        }
    }
    EXPECT_EQ(WideToUtf8(faults), "");
    EXPECT_GT(refused, 0);
    EXPECT_GT(unread, 0);
    std::cout << "walked " << walked << " values left empty or blank: " << refused << " refused, " << taken
              << " taken as said, " << unread << " read by no run\n";
}

} // namespace every_number_read_test
