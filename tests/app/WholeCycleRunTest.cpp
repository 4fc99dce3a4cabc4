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
};

INSTANTIATE_TEST_SUITE_P(Disciplines, WholeCycleRun, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
