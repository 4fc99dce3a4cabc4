// The program's parts as main() assembles them: every service a lower folder calls is given for the
// modes that need it, and left empty where no driver runs by design. A part dropped from the
// assembly shows here by name, not as an unattended run failing in the field.

#include "app/ProgramParts.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/UnattendedMode.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/DocumentServices.h"
#include "reports/batch/BatchServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

TEST(ProgramParts, FillEverySlotTheModesNeed)
{
    const ProgramServices program = AssembleProgram(L"Tovra3D /cc Projects/FlueSystem.tovra");

    const BatchServices& services = program.batch;
    EXPECT_EQ(services.commandLine, L"Tovra3D /cc Projects/FlueSystem.tovra");
    const std::vector<std::pair<const char*, bool>> batch = {
        {"generateAssembly (\"/pc\")", static_cast<bool>(services.generateAssembly)},
    };
    for (const auto& [name, filled] : batch)
        EXPECT_TRUE(filled) << "the batch service " << name << " is empty";

    // The results window's driver per sub-project type: flue systems (both kinds), air ducts,
    // simulations, equation plants and solar plants calculate there; cascades and solar pre-sizing do
    // not (their sub-projects end with "no results").
    const std::vector<std::pair<const wchar_t*, bool>> types = {
        {L"pyr-x", true},    {L"zin-do", true}, {L"veltar", true}, {L"sim", true},
        {L"equation", true}, {L"solar", true},  {L"tar-q", false}, {L"solar-v", false},
    };
    for (const auto& [type, calculates] : types) {
        const Discipline* discipline = DisciplineOfType(type);
        EXPECT_EQ(discipline && discipline->calculatesInWindows && discipline->driver, calculates) << WideToUtf8(type);
    }

    const DocumentServices& documents = program.documents;
    EXPECT_NE(documents.modelLoader, nullptr) << "the catalogue items' models";
    EXPECT_NE(documents.export2DMetafile, nullptr) << "the 2-D drawing of \"/pc\" and the reports";
    EXPECT_NE(documents.flueAssembly, nullptr) << "the flue assembly of the flue quote";
    EXPECT_NE(documents.flueDesignElements, nullptr) << "the elements the flue report lists as billed";
    // The calculation wizard is the window layer's: an unattended program has none.
    EXPECT_EQ(documents.calcWizard, nullptr);
    EXPECT_TRUE(UnattendedStart(program).batchRunner) << "the unattended runs";
    EXPECT_FALSE(UnattendedStart(program).interactive) << "the windows are the window layer's";
}

// Every unattended mode that calculates or prices a sub-project finds one discipline with what the
// mode takes from it, and every sub-project type is claimed once, under the module bit the rest of
// the program gives it: a record that lacks a part fails here, not in a run in the field.
TEST(ProgramParts, EveryModeFindsAWholeDiscipline)
{
    AssembleProgram(L"Tovra3D");

    // Each switch of the command line is one mode and one key, three characters from '/': the
    // report switches and the eleven the disciplines declare.
    const std::vector<UnattendedSwitch> switches = UnattendedSwitches();
    EXPECT_EQ(switches.size(), 11u);
    std::set<int> numbers;
    std::set<std::wstring> keys;
    for (const UnattendedSwitch& s : switches) {
        EXPECT_TRUE(numbers.insert(static_cast<int>(s.mode)).second) << "mode " << static_cast<int>(s.mode) << " twice";
        EXPECT_TRUE(keys.insert(s.key).second) << WideToUtf8(s.key) << " twice";
        EXPECT_TRUE(s.key.size() == 3 && s.key[0] == L'/') << WideToUtf8(s.key);
        EXPECT_FALSE(s.usage.empty()) << WideToUtf8(s.key) << " has no line in the usage text";
    }

    for (const UnattendedSwitch& s : switches) {
        const UnattendedMode mode = s.mode;
        const std::string key = WideToUtf8(s.key);
        int claims = 0;
        for (const Discipline& d : Disciplines())
            claims += (d.calcSwitch && d.calcSwitch->mode == mode) + (d.quoteSwitch && d.quoteSwitch->mode == mode);
        if (IsReportMode(mode)) {
            EXPECT_EQ(claims, 0) << key;
            continue;
        }
        EXPECT_EQ(claims, 1) << key << " is claimed by " << claims << " disciplines";
        const Discipline* discipline = DisciplineOfMode(mode);
        ASSERT_NE(discipline, nullptr) << key;
        EXPECT_FALSE(discipline->types.empty()) << key;
        if (IsCalcMode(mode)) {
            EXPECT_NE(discipline->driver, nullptr) << key << " has no driver";
            EXPECT_FALSE(discipline->title.empty()) << key << " has no title for its messages";
            EXPECT_FALSE(discipline->subProjectName.empty()) << key << " cannot name what a project lacks";
            EXPECT_NE(discipline->judge, nullptr) << key << " has no judge of its cases";
        }
        if (IsQuoteMode(mode)) {
            EXPECT_EQ(discipline->quoteGroup.rfind(L"OFFER_DESIGN", 0), 0u) << key << " prices with no rule group";
        }
    }

    std::set<std::wstring> claimed;
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types) {
            EXPECT_TRUE(claimed.insert(type.key).second) << WideToUtf8(type.key) << " is claimed twice";
            EXPECT_NE(GetModuleBit(type.key), 0) << WideToUtf8(type.key) << " has no module bit";
            EXPECT_FALSE(type.titleWord.empty()) << WideToUtf8(type.key) << " has no word in the window's title";
        }
    // Disciplines whose types share a module bit share the calculation report's texts: a case of
    // one reads the other's as its own.
    for (const Discipline& a : Disciplines())
        for (const Discipline& b : Disciplines())
            for (const SubProjectType& ta : a.types)
                for (const SubProjectType& tb : b.types)
                    if (GetModuleBit(ta.key) == GetModuleBit(tb.key)) {
                        EXPECT_EQ(a.reportTexts.what, b.reportTexts.what) << WideToUtf8(ta.key) << WideToUtf8(tb.key);
                        EXPECT_EQ(a.reportTexts.prefixes, b.reportTexts.prefixes) << WideToUtf8(ta.key);
                    }
}

// What the results window takes from the record of a discipline it calculates: a view that fills
// its grids and, per type, a layout that the program's Data/Gui holds. Types that share a module
// bit share the window's rules, since the window finds them by the bit.
TEST(ProgramParts, EveryDisciplineCalculatedInWindowsHasItsResultsWindow)
{
    AssembleProgram(L"Tovra3D");
    const std::filesystem::path gui = std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "Gui";

    int calculating = 0;
    for (const Discipline& d : Disciplines()) {
        if (!d.calculatesInWindows || !d.driver)
            continue;
        ++calculating;
        const std::string title = WideToUtf8(d.title);
        EXPECT_NE(d.resultsKind, ResultsKind::None) << title << " has no results view";
        EXPECT_NE(d.judge, nullptr) << title << " has no judge of the cases its window shows";
        for (const SubProjectType& type : d.types) {
            const std::string key = WideToUtf8(type.key);
            ASSERT_FALSE(type.resultLayout.empty()) << key << " of " << title << " names no results layout";
            const std::string layout = WideToUtf8(type.resultLayout);
            EXPECT_TRUE(std::filesystem::exists(gui / (layout + ".xml")) ||
                        std::filesystem::exists(gui / (layout + "_0.xml")))
                << "the results layout " << layout << " of " << key << " is not in Data/Gui";
        }
    }
    // Flue systems, solar plants, equation plants, simulations and air ducts.
    EXPECT_EQ(calculating, 5);

    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types) {
            const Discipline* byBit = DisciplineOfModuleBit(GetModuleBit(type.key));
            ASSERT_NE(byBit, nullptr) << WideToUtf8(type.key);
            EXPECT_EQ(byBit->resultsKind, d.resultsKind) << WideToUtf8(type.key) << " of " << WideToUtf8(d.title);
            EXPECT_EQ(byBit->resultsChart, d.resultsChart) << WideToUtf8(type.key);
            EXPECT_EQ(byBit->resultSetsPerObject, d.resultSetsPerObject) << WideToUtf8(type.key);
            // The window finds the judge by the bit, the report and the unattended runs by the type
            // and the switch: types of one bit are judged alike.
            EXPECT_EQ(byBit->judge, d.judge) << WideToUtf8(type.key);
            EXPECT_EQ(byBit->resultLayoutBySide, d.resultLayoutBySide) << WideToUtf8(type.key);
        }
}
