// Every discipline's whole cycle unattended, as the window scenarios go through it in the windows:
// the sample calculated, its case quoted, the report written, then all of it once more on the files
// the first round left. The quote's total is the price list's total worked
// out by hand each time, and the second report reads as the first. The simulation has no switch of
// its own (it is calculated in the windows only).

#include "TestSupport.h"
#include "OfferTableSum.h"
#include "reports/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

struct UnattendedCycle {
    const char* name;
    const char* sample;
    const char* calc;    // the calculation's switch ("" none)
    const char* quoted;  // the file the quote runs on, in Projects/
    const char* quote;   // the quote's switch
    double total;        // the quote's total by hand from the price list
    const char* report;  // the report's templates folder ("" none)
};

void PrintTo(const UnattendedCycle& c, std::ostream* os)
{
    *os << c.name;
}

using testsupport::OfferTableSum;

class WholeCycleRun : public ::testing::TestWithParam<UnattendedCycle>
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(projects());
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / GetParam().sample, projects() / GetParam().sample);
    }

    fs::path projects() const { return program.path() / "Projects"; }

    // Runs the program in its folder with the arguments (shell-quoted here, in the test only).
    int run(const std::string& args)
    {
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + args + " > stdout.txt 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // The calculation (when the discipline has one), the quote's total, and the report's table rows.
    void Cycle(double& total, std::vector<std::vector<std::string>>& tables)
    {
        const UnattendedCycle& c = GetParam();
        if (c.calc[0]) {
            ASSERT_EQ(run(std::string(c.calc) + " Projects/" + c.sample), 0) << stderrText;
        }
        ASSERT_EQ(run(std::string(c.quote) + " Projects/" + c.quoted), 0) << stderrText;
        total = OfferTableSum(TempAppFolder::read(projects() / c.quoted));
        if (!c.report[0])
            return;
        ASSERT_EQ(run(std::string("/r Projects/") + c.quoted + " /path " + c.report), 0) << stderrText;
        const fs::path written =
            projects() / (fs::path(c.quoted).stem().string() + "_" + c.report + ".rtf");
        const rtftest::RtfDocument doc = rtftest::ParseRtf(TempAppFolder::read(written));
        ASSERT_TRUE(doc.ok) << written << ": " << doc.error;
        for (const auto& row : doc.tableRows) {
            bool dated = false;
            for (const std::string& cell : row)
                dated = dated || cell.find("Data") != std::string::npos || cell.find("/20") != std::string::npos;
            if (!dated)
                tables.push_back(row);
        }
        EXPECT_FALSE(tables.empty()) << "the report has no table";
    }

    TempAppFolder program;
    std::string stderrText;
};

TEST_P(WholeCycleRun, CalculatedQuotedAndReportedTwiceWithTheSameFigures)
{
    const UnattendedCycle& c = GetParam();
    double first = -1, second = -1;
    std::vector<std::vector<std::string>> report, again;
    Cycle(first, report);
    if (HasFatalFailure())
        return;
    EXPECT_NEAR(first, c.total, 0.005) << "the quote against the price list by hand";
    // Once more on the files the first round wrote.
    Cycle(second, again);
    if (HasFatalFailure())
        return;
    EXPECT_NEAR(second, c.total, 0.005) << "the quote made again";
    EXPECT_EQ(again, report) << "the report written again";
}

const UnattendedCycle kCycles[] = {
    // 1850 (boiler) + 2 x 36.40 (pipe, 1.5 m in whole metres) + 124 (base element) + 40.04 (tee)
    // + 2 x 36.40 (1 m pieces) + 32.76 (adjustable piece) + 75 (terminal) = 2267.40
    {"Flue", "FlueSystemFull.tovra", "/cc", "FlueSystemFull_1.tovra", "/pc", 2267.40, "Fumi"},
    // 1850 (boiler) + the chimney's elements 140 + 3 x 40 + 44 + 36 + 85 + 9.80 + the pipe's
    // 36.40 + 22.90 + 18.20 + 60 = 2422.30
    {"Chimney", "FlueAssembly.tovra", "/cc", "FlueAssembly.tovra", "/pc", 2422.30, "Fumi"},
    // 2 x 690 (collectors) + 1190 (tank) + 420 (pump group) + 16 x 9.50 + 3 x 12.00 (pipes) = 3178.00
    {"Solar", "SolarPlantFull.tovra", "/c", "SolarPlantFull_1.tovra", "/p", 3178.00, "Solare"},
    // 6350 (heat pump) + 1980 (boiler) + 2 x 820 (collectors) + 1190 (tank) + 420 (pump group) = 11580.00
    {"EquationPlant", "EquationPlant.tovra", "/ce", "EquationPlant_1.tovra", "/pe", 11580.00, "Simulazione"},
    // 12 m x 92.50 (duct) + 38.50 (end cap) + 12 m x 6.40 (suspension) + 4980 (supply unit)
    // + 1240 (fan) = 7445.30
    {"AirDuct", "AirDuct.tovra", "", "AirDuct.tovra", "/pm", 7445.30, ""},
    // The second cascade of 140 kW: 1 x 3900 (35 kW module) + 2 x 4600 (50 kW modules) = 13100.00
    {"Cascade", "BoilerCascade.tovra", "/cg", "BoilerCascade_2.tovra", "/pg", 13100.00, ""},
    // The heated block of flats: 64.4 kW of heating and hot water; its second cascade is one 70 kW
    // module, 5800.00.
    {"CascadeOfAHeatedBuilding", "BoilerCascadeBuilding.tovra", "/cg", "BoilerCascadeBuilding_2.tovra", "/pg", 5800.00,
     ""},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, WholeCycleRun, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing copy of each discipline's sample through the same cycle: calculated, reported, and all
// of it once more on the files the first round left. Its verdict and its message are the same
// wherever the run shows them: the word of its row in the solution table and the notes of its
// data table, the flue calculation's -CALC.json, and the report's verdict and its errors and
// warnings. A cascade no combination of modules can give is refused, saying why, with no case.
struct FailingCycle {
    const char* name;
    const char* sample;
    std::vector<std::pair<std::string, std::string>> edits; // text replaced in the copy
    const char* calc;     // the calculation's switch
    const char* table;    // its solution table ("solutionList" + the discipline's suffix)
    const char* report;   // the report's templates folder ("" none)
    const char* verdict;  // the table's word: "valid", "warning", "error"; "" a refused run
    const char* words;    // the report's verdict in words
    std::string message;  // an error (or, for a case that passed with warnings, a warning), whole
    std::string part = ""; // a part of another of its messages
};

void PrintTo(const FailingCycle& c, std::ostream* os)
{
    *os << c.name;
}

// A project file's text with the entities of its HTML notes read back.
std::string Unescaped(std::string text)
{
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, entity.size(), character);
    return text;
}

class FailingCycleRun : public ::testing::TestWithParam<FailingCycle>
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(projects());
        std::string text = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / GetParam().sample);
        for (const auto& [from, to] : GetParam().edits) {
            int replaced = 0;
            for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced)
                text.replace(at, from.size(), to);
            ASSERT_GT(replaced, 0) << from;
        }
        std::ofstream(projects() / "Failing.tovra", std::ios::binary) << text;
    }

    fs::path projects() const { return program.path() / "Projects"; }

    int run(const std::string& args)
    {
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + args + " > stdout.txt 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // The calculation, then the report of its first case, each checked for the verdict and the
    // message.
    void Round()
    {
        const FailingCycle& c = GetParam();
        const int status = run(std::string(c.calc) + " Projects/Failing.tovra");
        if (!c.verdict[0]) {
            EXPECT_EQ(status, 1) << "a refused calculation";
            EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
            EXPECT_FALSE(fs::exists(projects() / "Failing_1.tovra")) << "a case document of a refused calculation";
            return;
        }
        ASSERT_EQ(status, 0) << stderrText;
        const std::string project = TempAppFolder::read(projects() / "Failing.tovra");
        // The first data row of the solution table, and the notes of its data table.
        const size_t table = project.find(std::string("<") + c.table + ">");
        ASSERT_NE(table, std::string::npos) << c.table;
        const size_t row = project.find("<idrow>1</idrow>", table);
        ASSERT_NE(row, std::string::npos);
        const size_t col = project.find("<col>", row) + 5;
        EXPECT_EQ(project.substr(col, project.find("</col>", col) - col), c.verdict) << "the solution table";
        // The flue calculation gives its messages in its results file, the others in the notes of
        // the case's data table.
        if (std::string(c.calc) == "/cc") {
            const std::string results = TempAppFolder::read(projects() / "Failing-CALC.json");
            EXPECT_NE(results.find("\"verdict\": \"" + std::string(c.verdict) + "\""), std::string::npos) << results;
            EXPECT_NE(results.find("\"" + c.message + "\""), std::string::npos) << results;
        } else {
            const size_t notes = project.find("<col>Note</col>", table);
            ASSERT_NE(notes, std::string::npos) << "the case's notes";
            const std::string said = Unescaped(project.substr(notes, project.find("</col>", notes + 15) - notes));
            EXPECT_NE(said.find("<li>" + c.message + "</li>"), std::string::npos) << "the notes of the case: " << said;
            EXPECT_NE(said.find(c.part), std::string::npos) << c.part;
        }
        if (!c.report[0])
            return;
        ASSERT_EQ(run(std::string("/r Projects/Failing_1.tovra /path ") + c.report), 0) << stderrText;
        const rtftest::RtfDocument doc =
            rtftest::ParseRtf(TempAppFolder::read(projects() / (std::string("Failing_1_") + c.report + ".rtf")));
        ASSERT_TRUE(doc.ok) << doc.error;
        const std::string text = WideToUtf8(doc.unicodeText);
        const std::string verdictRow =
            std::string(std::string(c.report) == "Fumi" ? "Verifica globale del sistema" : "Esito") + "\t" + c.words + "\t";
        EXPECT_NE(text.find(verdictRow), std::string::npos) << "the report's verdict\n" << text;
        EXPECT_NE(text.find("\n" + c.message + "\n"), std::string::npos) << "the report's messages\n" << text;
        EXPECT_NE(text.find(c.part), std::string::npos) << c.part;
    }

    TempAppFolder program;
    std::string stderrText;
};

TEST_P(FailingCycleRun, SaysItsVerdictAndMessageWhereverTheRunShowsThem)
{
    Round();
    if (HasFatalFailure())
        return;
    // Once more on the files the first round wrote.
    Round();
}

const FailingCycle kFailingCycles[] = {
    // The house aiming at 90 % of its hot water: the 300 l store bounds the field at 4 collectors
    // (300 / 37.5 / 1.85 = 4.3), which do not reach it: an error; a target above 80 % is a warning.
    {"SolarMissedTarget",
     "SolarPlantFull.tovra",
     {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"}},
     "/c",
     "solutionList",
     "Solare",
     "error",
     "Non verificato",
     "Obiettivo di copertura dell'acqua calda sanitaria superiore all'80%",
     " %, sotto l'obiettivo (90 %)"},
    // The boiler's fan gives 4 Pa at full load: 4 - 2.0 Pa of the connecting pipe leaves 2 Pa for
    // the +5.2 Pa the chimney needs at its inlet.
    {"FluePressureFailed",
     "FlueSystemFull.tovra",
     {{"<PREVAL_MAX>110</PREVAL_MAX>", "<PREVAL_MAX>4</PREVAL_MAX>"}, {"<PREVAL_MIN>25</PREVAL_MIN>", "<PREVAL_MIN>2</PREVAL_MIN>"}},
     "/cc",
     "solutionList_pyrx",
     "Fumi",
     "error",
     "Non verificato",
     "Condizione 1: Verifica della pressione, apparecchio 1 (ON 100%): 5.2 Pa, oltre il limite massimo (2 Pa)"},
    // Water in the solar loop of the plant in Milano, whose design temperature is -5 C: water
    // freezes at 0 C.
    {"EquationFrost",
     "EquationPlant.tovra",
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>273.15</T_FREEZ_CALC>"}},
     "/ce",
     "solutionList_hybrid",
     "Simulazione",
     "warning",
     "Verificato con avvisi",
     "Rischio di gelo: la temperatura di progetto di Milano (-5.0 \u00B0C) \u00E8 sotto il punto di congelamento del "
     "fluido (0.0 \u00B0C)."},
    // 60 % of propylene glycol: above the 50 % a loop may hold.
    {"EquationGlycol",
     "EquationPlant.tovra",
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0.6</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>222.15</T_FREEZ_CALC>"}},
     "/ce",
     "solutionList_hybrid",
     "Simulazione",
     "error",
     "Non verificato",
     "Percentuale di glicole superiore al 50%"},
    // 900 kW from at most 4 modules of 50 kW at most (200 kW): no cascade, no case.
    {"CascadeBeyondItsModules",
     "BoilerCascade.tovra",
     {{"<webPowerTOT>140</webPowerTOT>", "<webPowerTOT>900</webPowerTOT>"}},
     "/cg",
     "solutionList_tarq",
     "",
     "",
     "",
     "nessuna cascata entro la tolleranza del 10 % per 900 kW con al massimo 4 generatori"},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, FailingCycleRun, ::testing::ValuesIn(kFailingCycles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
