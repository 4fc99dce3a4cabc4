// ExecuteSolver and the wizard's combustion figures through libDravix.so, called as the program
// calls them.

#include "solver/api/Dravix.h"

#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/SolverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace execute_solver_api_test {

namespace
{

using Drvx_AP::CDravix_AP;

Vars fuelOf(const std::string& key);
using solvertest::CountLinesStartingWith;
using solvertest::HasLine;

std::wstring peek(const Vars& v, const std::wstring& name)
{
    const int i = v.IndexOf(name);
    return i >= 0 ? v.values[i] : std::wstring();
}

double number(const Vars& v, const std::wstring& name)
{
    return std::wcstod(peek(v, name).c_str(), nullptr);
}

class ExecuteSolverApi : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(CDravix_AP::InitSolver(m_folder.folder() + L"Run1"), 1); }
    std::vector<std::string> log() const
    {
        return solvertest::ReadLines(m_folder.path() / "Run1_Export_Dravix_100.txt");
    }

    // SetXmlTree, SetSolutore and AllocSolver on a fixture; the case map holds every object.
    void load(const std::string& fixture)
    {
        XmlTree tree;
        ASSERT_TRUE(tree.Load(Utf8ToWide(solvertest::FixturePath(fixture))));
        ASSERT_EQ(CDravix_AP::SetXmlTree(&tree), 1);
        tree.Free();
        ASSERT_EQ(CDravix_AP::SetSolutore(), 1);
        for (int id : {0, 20, 21, 22, 23, 101, 1010, 1011})
            m_objects.Set(id, Vars());
    }

    solvertest::TempFolder m_folder;
    Drvx_AP::VarsMap m_objects;
    Vars m_results;
};

struct VerdictRow {
    const char* name;
    const char* fixture;
    const wchar_t* globale;
};

const VerdictRow kVerdicts[] = {
    {"NaturalDraughtPasses", "en13384_1/natural_draught_non_condensing.xml", L"SI"},
    {"PositivePressurePasses", "en13384_1/positive_pressure_condensing.xml", L"SI"},
    {"ShortChimneyFails", "en13384_1/failing_draught.xml", L""},
};

class ExecuteSolverVerdicts : public ExecuteSolverApi, public ::testing::WithParamInterface<VerdictRow>
{
};

TEST_P(ExecuteSolverVerdicts, CalculatesTheCaseInTheProgramsOrder)
{
    load(GetParam().fixture);
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    EXPECT_EQ(peek(m_results, L"VER_GLOBALE"), GetParam().globale);
    EXPECT_EQ(peek(m_results, L"NUM_CASI"), L"4");
    EXPECT_GT(number(*m_objects.Find(101), L"CALC_QMASS_C1"), 0.0);
    EXPECT_GT(number(*m_objects.Find(1011), L"CALC_TFIN_C4"), 273.15);
    EXPECT_EQ(peek(*m_objects.Find(20), L"CALC_R"), L"288");
    // The report and the trace lie beside the log (the prefix is a full path).
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "Run1_errori.txt"));
    EXPECT_GE(solvertest::ReadLines(m_folder.path() / "Run1_approx.txt").size(), 8u);
    EXPECT_EQ(log().back(), "FINISH - ExecuteSolver ...");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExecuteSolverVerdicts, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecuteSolverApi, ASecondRunOfTheSameCaseGivesTheSameVerdicts)
{
    load("en13384_1/natural_draught_non_condensing.xml");
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    const std::wstring first = peek(m_results, L"VERPRESS_C1_V1");
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    EXPECT_EQ(peek(m_results, L"VERPRESS_C1_V1"), first);
}

// Each call writes the error report and the trace anew (the files stay open between calls): the
// same case gives the same trace, not one appended to the other, and a trace removed between calls
// is made again.
TEST_F(ExecuteSolverApi, EachCallWritesTheReportAndTheTraceAnew)
{
    load("en13384_1/natural_draught_non_condensing.xml");
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    const auto trace = m_folder.path() / "Run1_approx.txt";
    const auto report = m_folder.path() / "Run1_errori.txt";
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    const std::string first = solvertest::ReadBytes(trace);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    EXPECT_EQ(solvertest::ReadBytes(trace), first);
    std::filesystem::remove(trace);
    std::filesystem::remove(report);
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);
    EXPECT_EQ(solvertest::ReadBytes(trace), first);
    EXPECT_TRUE(std::filesystem::exists(report));
}

// Every result key and every object's CALC_ value of one run, in a comparable form.
struct RunResults {
    std::vector<std::pair<std::wstring, std::wstring>> results;
    std::map<int, std::vector<std::pair<std::wstring, std::wstring>>> objects;
    bool operator==(const RunResults&) const = default;
};

// The ids of every object of a fixture's export.
std::vector<int> objectIdsOf(const std::string& fixture)
{
    const std::string text = solvertest::ReadBytes(solvertest::FixturePath(fixture));
    const std::regex id(R"re(<solarobject id="(\d+)")re");
    std::vector<int> ids{0};
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoi((*it)[1]));
    return ids;
}

// ExecuteSolver into fresh containers holding an entry for every object of the fixture.
RunResults execute(const std::string& fixture)
{
    Vars results;
    Drvx_AP::VarsMap objects;
    for (int id : objectIdsOf(fixture))
        objects.Set(id, Vars());
    EXPECT_EQ(CDravix_AP::ExecuteSolver(&results, &objects), 1);
    RunResults run;
    for (size_t i = 0; i < results.names.size(); ++i)
        run.results.emplace_back(results.names[i], results.values[i]);
    for (int id : objectIdsOf(fixture)) {
        const Vars* v = objects.Find(id);
        if (v == nullptr)
            continue;
        for (size_t i = 0; i < v->names.size(); ++i)
            run.objects[id].emplace_back(v->names[i], v->values[i]);
    }
    return run;
}

// Systems of every norm whose cases hand on flows, temperatures, room pressures and sections to
// the next case: a second run would start from what the first left.
struct RepeatRow {
    const char* name;
    const char* fixture;
};
const RepeatRow kRepeats[] = {
    {"EN13384_1TwoFloors", "en13384_1/two_floors_one_boiler_each.xml"},
    {"EN13384_1LowestOutputGoverns", "en13384_1/condensing_at_lowest_output.xml"},
    {"EN13384_2ThreeFloorsUnbalanced", "en13384_2/three_floors_three_boilers_unbalanced.xml"},
    {"UNI10640ThreeFloors", "uni10640/three_floors_unbalanced.xml"},
    {"UNI10641ThreeFloors", "uni10641/three_floors_unbalanced.xml"},
};

void PrintTo(const RepeatRow& row, std::ostream* os)
{
    *os << row.name;
}

class RepeatedRun : public ExecuteSolverApi, public ::testing::WithParamInterface<RepeatRow>
{
};

TEST_P(RepeatedRun, GivesTheSameResultsAsTheFirst)
{
    const std::string fixture = GetParam().fixture;
    load(fixture);
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    const RunResults first = execute(fixture);
    ASSERT_FALSE(first.results.empty());
    const RunResults second = execute(fixture);
    EXPECT_TRUE(second == first);
    EXPECT_EQ(second.results, first.results);
}

// The calculation wizard between the allocation and the run computes with other fuels; the case
// allocated for G20 is calculated as if the wizard had not been called.
TEST_P(RepeatedRun, WizardCallsBeforeTheRunLeaveTheCaseAlone)
{
    const std::string fixture = GetParam().fixture;
    load(fixture);
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    const RunResults untouched = execute(fixture);

    load(fixture);
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    Vars lpg = fuelOf("G31");
    Vars oil = fuelOf("HEL");
    Vars output;
    ASSERT_EQ(CDravix_AP::CalcolaPortataTemperatura(95.0f, 30.0f, 1.0f, 11.0f, &lpg, &output), 1);
    ASSERT_EQ(CDravix_AP::CalcolaCO2(4.0f, &oil, &output), 1);
    const RunResults afterWizard = execute(fixture);
    EXPECT_EQ(afterWizard.results, untouched.results);
    EXPECT_TRUE(afterWizard == untouched);
}

INSTANTIATE_TEST_SUITE_P(Systems, RepeatedRun, ::testing::ValuesIn(kRepeats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecuteSolverApi, RefusesRecordsThatNoSuccessfulAllocationFilled)
{
    load("en13384_1/natural_draught_non_condensing.xml");
    // A new export after a good allocation: the records belong to the previous project.
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    load("en13384_1/failing_draught.xml");
    EXPECT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 0);
    EXPECT_TRUE(m_results.IsEmpty());
    EXPECT_TRUE(
        HasLine(log(), "\tERROR  (ExecuteSolver) : AllocSolver non eseguito con successo sul progetto caricato"));
}

TEST_F(ExecuteSolverApi, MissingContainersAreAnsweredWith0)
{
    load("en13384_1/natural_draught_non_condensing.xml");
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    EXPECT_EQ(CDravix_AP::ExecuteSolver(nullptr, &m_objects), 0);
    EXPECT_EQ(CDravix_AP::ExecuteSolver(&m_results, nullptr), 0);
    EXPECT_TRUE(HasLine(log(), "\tERROR  (ExecuteSolver) : pResult not found"));
    EXPECT_TRUE(HasLine(log(), "\tERROR  (ExecuteSolver) : pObjTmp not found"));
}

// ---- Wizard figures ------------------------------------------------------------------------------

// The variables of a fuel of fuels.xml (its varsDbObj children), with DHC 1 as the wizard needs.
Vars fuelOf(const std::string& key)
{
    const std::string text = solvertest::ReadBytes(solvertest::FixturePath("fuels.xml"));
    const size_t start = text.find("<fuel key=\"" + key + "\">");
    const size_t end = text.find("</varsDbObj>", start);
    Vars fuel;
    const std::regex item(R"(<([A-Za-z0-9_]+)>([^<]*)</\1>)");
    const std::string body = text.substr(start, end - start);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), item); it != std::sregex_iterator(); ++it)
        fuel.Set(Utf8ToWide((*it)[1]), Utf8ToWide((*it)[2]));
    fuel.Set(L"DHC", L"1");
    return fuel;
}

// Methane burnt with air of 1 mole O2 to 3.76 moles N2 to a dry CO2 fraction c: per mole CH4
// 1 CO2, 2 H2O, 2 e O2 and 3.76 (2 + 2 e) N2, with 1/c = 1 + 2 e + 7.52 (1 + e).
struct MethaneGas {
    double N, M, water;
};
MethaneGas methane(double c)
{
    const double e = (1.0 / c - 1.0 - 7.52) / 9.52;
    const double moles[4] = {1.0, 2.0 * e, 2.0, 7.52 * (1.0 + e)};
    const double molar[4] = {44.0095, 31.9988, 18.01528, 28.0134};
    MethaneGas g{};
    for (double m : moles)
        g.N += m;
    for (int j = 0; j < 4; ++j)
        g.M += moles[j] / g.N * molar[j];
    g.water = 2.0 / g.N;
    return g;
}

struct Co2Row {
    const char* name;
    const char* fuel;
    float o2;
    double co2;
};

// Methane: CO2max = 100 / (1 + 3.76 * 2) = 11.74 %. Heating oil: carbon mass fraction 0.86 gives
// x = 0.86 / 0.14 / 12 = 0.5119 with y = 1 and CO2max = 100 x / (x + 4.76 (x + 1/4) - 1/4 ... )
// as DryCO2 writes it: 100 x / (N - y/2), N = y/2 + x + (y/4 + x) 3.76.
double oilCO2()
{
    const double x = 0.86 / 0.14 / 12.0;
    const double N = 0.5 + x + (0.25 + x) * 3.76;
    return x / (N - 0.5);
}

const Co2Row kCo2[] = {
    {"MethaneWithoutOxygen", "G20", 0.0f, 1.0 / 8.52},
    {"MethaneAtHalfTheAirOxygen", "G20", 10.5f, 0.5 / 8.52},
    {"MethaneAtAirOxygen", "G20", 21.0f, 0.0},
    {"HeatingOilByItsCarbonMassFraction", "HEL", 0.0f, oilCO2()},
};

class WizardCO2 : public ExecuteSolverApi, public ::testing::WithParamInterface<Co2Row>
{
};

TEST_P(WizardCO2, FollowsTheOxygenContent)
{
    Vars fuel = fuelOf(GetParam().fuel);
    Vars output;
    ASSERT_EQ(CDravix_AP::CalcolaCO2(GetParam().o2, &fuel, &output), 1);
    EXPECT_NEAR(number(output, L"CO2"), GetParam().co2, 2e-4);
    // The limit is the stoichiometric dry CO2 of the fuel passed in.
    if (std::string(GetParam().fuel) == "G20")
        EXPECT_NEAR(number(output, L"LIMITE_SUP_CO2"), 1.0 / 8.52, 2e-4);
    else
        EXPECT_GT(number(output, L"LIMITE_SUP_CO2"), 0.14);
}

INSTANTIATE_TEST_SUITE_P(Fuels, WizardCO2, ::testing::ValuesIn(kCo2),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecuteSolverApi, WizardFlowMatchesTheCombustionBalance)
{
    Vars fuel = fuelOf("G20");
    Vars output;
    ASSERT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 9.0f, &fuel, &output), 1);
    const MethaneGas g = methane(0.09);
    // s = (N / M_fuel) M_g / PCI / 1000 kg per kJ; flow = P s / (eta / 100).
    const double s = g.N / 16.0 * g.M / 50.03 / 1000.0;
    EXPECT_NEAR(number(output, L"PORT_FUMI"), 24.0 * s / 0.92, 0.002 * 24.0 * s / 0.92);
    EXPECT_NEAR(number(output, L"M_MOL_MEDIA"), g.M, 0.01);
    EXPECT_NEAR(number(output, L"LIMITE_SUP_REND"), 55.57 / 50.03, 1e-4);
    const double x = g.water;
    const double dew = 171.9 * x + 30.47 - 141.85 * x * x + 273.0 - 273.15;
    EXPECT_NEAR(number(output, L"TEMP_SAT_FUMI"), dew, 0.05);
    EXPECT_EQ(number(output, L"CONDENSATO"), 0.0); // eta + L below 100: nothing condenses
    // The 6 % lost heat the flue gas: T = T_0 + 0.06 / (s c_p) with c_p about 1.05 to 1.25 kJ/(kg K).
    const double rise = 0.06 / s;
    EXPECT_GT(number(output, L"TEMP_FUMI"), 293.15 + rise / 1.25);
    EXPECT_LT(number(output, L"TEMP_FUMI"), 293.15 + rise / 1.05);
}

TEST_F(ExecuteSolverApi, WizardCondensateGrowsWithTheShareAboveTheLowerHeatingValue)
{
    Vars fuel = fuelOf("G20");
    Vars output;
    ASSERT_EQ(CDravix_AP::CalcolaPortataTemperatura(104.0f, 24.0f, 1.0f, 9.0f, &fuel, &output), 1);
    const double H = 100.0 * 55.57 / 50.03 - 100.0;
    EXPECT_NEAR(number(output, L"CONDENSATO"), 5.0 / H * number(output, L"CONDENSATOMAX"), 1e-6);
}

struct RefusalRow {
    const char* name;
    float efficiency, power, losses, co2;
};

const RefusalRow kRefusals[] = {
    {"AboveTheHigherHeatingValue", 105.0f, 24.0f, 7.0f, 9.0f},
    {"NoEfficiency", 0.0f, 24.0f, 2.0f, 9.0f},
    {"NoPower", 92.0f, 0.0f, 2.0f, 9.0f},
    {"NegativeCO2", 92.0f, 24.0f, 2.0f, -1.0f},
    {"CO2AboveTheFuelsMaximum", 92.0f, 24.0f, 2.0f, 12.0f},
};

class WizardRefusals : public ExecuteSolverApi, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(WizardRefusals, WriteOnlyTheLimits)
{
    const RefusalRow& row = GetParam();
    Vars fuel = fuelOf("G20");
    Vars output;
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(row.efficiency, row.power, row.losses, row.co2, &fuel, &output), 0);
    EXPECT_EQ(output.names, (std::vector<std::wstring>{L"LIMITE_SUP_CO2", L"LIMITE_SUP_REND"}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, WizardRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecuteSolverApi, WizardLimitIsTheFuelsOwnNotTheLastCalculations)
{
    Vars lpg = fuelOf("G31");
    Vars methaneFuel = fuelOf("G20");
    Vars output;
    ASSERT_EQ(CDravix_AP::CalcolaCO2(0.0f, &lpg, &output), 1);
    const double lpgLimit = number(output, L"LIMITE_SUP_CO2");
    EXPECT_NEAR(lpgLimit, 3.0 / (3.0 + 3.76 * 5.0), 2e-4); // C3H8: 3 CO2 with 18.8 N2
    ASSERT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 9.0f, &methaneFuel, &output), 1);
    EXPECT_NEAR(number(output, L"LIMITE_SUP_CO2"), 1.0 / 8.52, 2e-4);
    // 12 % is below propane's limit but above methane's: refused for methane.
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 12.0f, &methaneFuel, &output), 0);
}

TEST_F(ExecuteSolverApi, WizardWithoutHigherHeatingValueLimitsTheEfficiencyTo100)
{
    Vars fuel = fuelOf("G20");
    fuel.Set(L"PCS", L"0");
    Vars output;
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(99.0f, 24.0f, 2.0f, 9.0f, &fuel, &output), 0);
    EXPECT_EQ(peek(output, L"LIMITE_SUP_REND"), L"1");
}

TEST_F(ExecuteSolverApi, WizardWithoutContainersLogsAndAnswers0)
{
    Vars fuel = fuelOf("G20");
    Vars output;
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 9.0f, &fuel, nullptr), 0);
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 9.0f, nullptr, &output), 0);
    EXPECT_EQ(CDravix_AP::CalcolaCO2(5.0f, &fuel, nullptr), 0);
    EXPECT_EQ(CDravix_AP::CalcolaCO2(-1.0f, &fuel, &output), 0);
    EXPECT_TRUE(output.IsEmpty());
    const auto lines = log();
    for (const char* line :
         {"\tERROR (CalcolaPortataTemperatura) : pReturnValue* non valido",
          "\tERROR (CalcolaPortataTemperatura) : pCombusti* non valido",
          "\tERROR (CalcolaCO2) : pReturnValue* non valido", "\tERROR (CalcolaCO2) : percO2 non valido"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
}

} // namespace

}  // namespace execute_solver_api_test
