// The solar solver heliqor: the f-chart balance against a hand-worked example, the plane
// irradiation against the closed form of the textbook, the fraction's growth with area and volume,
// and the refusal of inputs that are not what the driver writes.

#include "TestSupport.h"
#include "engines/heliqor/HeliqorModel.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// What a test varies in the input; the rest is a plain one-collector hot-water plant.
struct Plant {
    double latitude = 43.0;
    double tmedK = 273.15; // every month
    double radiazJ = 8e6;  // J/m2 a day, every month
    double tilt = 0;       // degrees
    double azimuth = 0;
    double eta0 = 0.75, a1 = 3.5, a2 = 0.0125;
    double area = 4; // m2
    double tankM3 = 0.3;
    double hotK = 333.15, coldK = 283.15;
    double litresPerDay = 200;
};

std::string repeat(const std::string& v, int n = 12)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += v + (i + 1 < n ? " " : "");
    return s;
}

std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The input as the driver writes it (header, project vars, building and hot-water blocks, plant
// lines with one tank, "end" without a line feed). edit may change any line before it is joined.
std::string inputText(const Plant& p, const std::function<void(std::string&)>& edit = nullptr)
{
    std::string t = "progetto  PROVA\ndata      gg.mm.aaaa\nfile_out  case.out\n\n//Project vars\n";
    t += "statoACS 1\nstatoRIS 0\nmod 1\n";
    t += "//Group:BUILDING idCalc:  id:3\nmetodoCa 6\nstate NULL\nlatitude " + num(p.latitude) + "\n";
    t += "Tmed " + repeat(num(p.tmedK)) + "\nRadiaz " + repeat(num(p.radiazJ)) + "\n";
    t += "edSup 120\nedFabb 0 0 0 0 0 0 0 0 0 0 0 0\n";
    t += "//Group:LOAD_ACS idCalc:  id:4\nplTi " + repeat(num(p.hotK)) + "\nplTr " + repeat(num(p.coldK)) + "\nTcw " +
         repeat(num(p.coldK)) + "\nplMi " + repeat(num(p.litresPerDay)) + "\nacsPerc 60\n";
    t += "//Group:SOLARCOLL idCalc:  id:1\n\n//Group:TANK idCalc:  id:5\n\n";
    t += "nSupColl 1\npaFrTauA " + num(p.eta0) + " \npaFrK1 " + num(p.a1) + " \npaFrK2 " + num(p.a2) +
         " \nsolPrior  \npaA1 0.0 \npaA2 0.0 \nplAc " + num(p.area) + " \npaMc 0.04 \npaDisp 1 \nnRighe 1 \n";
    t += "plBeta " + repeat(num(p.tilt)) + "  \nplGamma " + repeat(num(p.azimuth)) + "  \nplShadow " + repeat("0") +
         "  \nsolACS 1 \nsolRIS 0 \n";
    t += "plAccN 1\nplAccM3 " + num(p.tankM3) + " \nplAccType ACS \nplAccCostrut VERTICALE \n";
    t += "end";
    if (edit)
        edit(t);
    return t;
}

void replaceOnce(std::string& t, const std::string& from, const std::string& to);

std::map<std::string, heliqor::ResultRow> solve(const std::string& text)
{
    std::map<std::string, heliqor::ResultRow> rows;
    for (const heliqor::ResultRow& r : heliqor::Solve(heliqor::ParseInput(text)))
        rows[r.name] = r;
    return rows;
}

// Runs the built program on text; returns its exit code and the results file's text ("" when none).
struct ProgramRun {
    int exitCode = -1;
    bool hasOutput = false;
    std::string output;
};
ProgramRun runProgram(const testsupport::TempAppFolder& dir, const std::string& text, bool leaveOldOutput = false)
{
    const auto in = dir.write("case.in", text);
    const auto out = dir.path() / "case.out";
    if (leaveOldOutput)
        dir.write("case.out", "Facs 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9\n");
    const platform::ProcessResult r =
        platform::RunProcess(HELIQOR_PROGRAM, {"heliqor", in.string(), out.string()}, dir.path().string(), 20000);
    ProgramRun run;
    run.exitCode = r.finished ? r.exitCode : -1;
    run.hasOutput = std::filesystem::exists(out);
    run.output = testsupport::TempAppFolder::read(out);
    return run;
}

// ---- the worked example --------------------------------------------------------------------------

// Hand-worked January of a hot-water system after Klein, Beckman and Duffie's f-chart method (the
// monthly procedure of Duffie and Beckman, "Solar Engineering of Thermal Processes", f-chart
// chapter), with horizontal collectors so that the plane receives exactly the horizontal radiation:
//   collector η0 = 0.75, a1 = 3.5 W/m²K, a2 = 0.0125 W/m²K², A = 4 m²; F'R/FR = 0.95;
//   F'R UL = 0.95 (3.5 + 40·0.0125) = 3.8 W/m²K; F'R(τα)avg = 0.95·0.75·0.96 = 0.684
//   January: H = 8 MJ/m² a day, Ta = −5 °C, N = 31, Δt = 2 678 400 s
//   load: 200 L a day from 10 °C to 60 °C: L = 31·200·4186·50 = 1.29766 GJ
//   X = 3.8·(100 + 5)·2 678 400·4 / 1.29766e9 = 3.294181
//   storage 300 L = 75 L/m²: correction (75/75)^-0.25 = 1
//   hot water: (11.6 + 1.18·60 + 3.86·10 − 2.32·(−5))/(100 + 5) = 132.6/105, Xc = 4.160080
//   Y = 0.684·8e6·31·4 / 1.29766e9 = 0.522886
//   f = 1.029Y − 0.065X − 0.245Y² + 0.0018X² + 0.0215Y³
//     = 0.538049 − 0.270405 − 0.066985 + 0.031151 + 0.003074 = 0.234884
TEST(HeliqorWorkedExample, HotWaterJanuaryByHand)
{
    testsupport::TempAppFolder dir;
    Plant p;
    p.tmedK = 268.15;
    const ProgramRun run = runProgram(dir, inputText(p));
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, std::vector<double>> rows;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        double v;
        while (fields >> v)
            rows[name].push_back(v);
    }
    ASSERT_EQ(rows["Facs"].size(), 13u);
    EXPECT_NEAR(rows["Qacs"][1], 1.29766e9, 1e3);
    EXPECT_NEAR(rows["Facs"][1], 0.234884, 2e-6);
    EXPECT_NEAR(rows["QSacs"][1], 0.234884 * 1.29766e9, 3e3);
    // February differs only by its 28 days, which cancel in X and Y: the same fraction.
    EXPECT_NEAR(rows["Facs"][2], 0.234884, 2e-6);
    EXPECT_NEAR(rows["FPrimRinnacs"][0], rows["Facs"][0], 1e-9);
}

// The same month with the store halved to 150 L (37.5 L/m²): X grows by (37.5/75)^-0.25 = 2^0.25,
// Xc = 4.160080·1.189207 = 4.947196, f = 0.538049 − 0.321568 − 0.066985 + 0.044055 + 0.003074
// = 0.196624.
TEST(HeliqorWorkedExample, StorageCorrection)
{
    Plant p;
    p.tmedK = 268.15;
    p.tankM3 = 0.15;
    EXPECT_NEAR(solve(inputText(p))["Facs"].months[0], 0.196624, 2e-6);
}

// The same collectors on a space-heating load, without the hot-water correction: the building needs
// 2 GJ in January, all of it is the load's (ratCop 100 %), the 300 L store serves heating.
//   X = 3.8·(100 + 5)·2 678 400·4 / 2e9 = 2.137363, storage correction 1
//   Y = 0.684·8e6·31·4 / 2e9 = 0.339264
//   f = 0.349103 − 0.138929 − 0.028200 + 0.008223 + 0.000840 = 0.191037
TEST(HeliqorWorkedExample, SpaceHeatingJanuaryByHand)
{
    Plant p;
    p.tmedK = 268.15;
    const std::string t = inputText(p, [](std::string& t) {
        replaceOnce(t, "statoRIS 0", "statoRIS 1");
        replaceOnce(t, "edFabb 0 0 0 0 0 0 0 0 0 0 0 0", "edFabb 2e9 0 0 0 0 0 0 0 0 0 0 0");
        const size_t from = t.find("//Group:LOAD_ACS");
        const size_t to = t.find("//Group:SOLARCOLL");
        t.replace(from, to - from,
                  "//Group:LOAD_RAT idCalc:  id:6\nratTm 318.15\nratTr 303.15\nratGG 1 1 1 1 0 0 0 0 0 1 "
                  "1 1\nratCop 100.000000\n");
        replaceOnce(t, "solACS 1 \nsolRIS 0 ", "solACS 0 \nsolRIS 1 ");
        replaceOnce(t, "plAccType ACS", "plAccType RIS");
    });
    auto rows = solve(t);
    EXPECT_NEAR(rows["Qris"].months[0], 2e9, 1);
    EXPECT_NEAR(rows["Fris"].months[0], 0.191037, 2e-6);
    EXPECT_EQ(rows["Qris"].months[1], 0.0);
    EXPECT_NEAR(rows["Fris"].year, 0.191037, 2e-6);
    EXPECT_EQ(rows["Qacs"].year, 0.0);
}

// The correlation itself at printed points of the f-chart: f(0, 1) = 1.029 − 0.245 + 0.0215 and
// the corner where X and Y give nothing.
TEST(HeliqorWorkedExample, CorrelationAndClamp)
{
    EXPECT_NEAR(heliqor::FChartFraction(0, 1), 1.029 - 0.245 + 0.0215, 1e-12);
    EXPECT_NEAR(heliqor::FChartFraction(2, 1), 1.029 - 0.13 - 0.245 + 0.0072 + 0.0215, 1e-12);
    EXPECT_EQ(heliqor::FChartFraction(10, 0.1), 0.0);                          // negative f is no solar share
    EXPECT_LT(heliqor::FChartFraction(1, 3), 1.0);                             // never the whole load
    EXPECT_EQ(heliqor::FChartFraction(30, 2), heliqor::FChartFraction(18, 2)); // X beyond the range
}

// ---- plane irradiation against the closed form --------------------------------------------------

struct PlaneCase {
    const char* name;
    double latitude, tilt;
    int month;
    double H; // J/m2 a day
};

// Closed form for a south-facing plane in the northern hemisphere (Duffie and Beckman eq. 2.19.3,
// Klein 1977) with the Erbs monthly diffuse share, isotropic sky and ground reflectance 0.2.
double closedFormPlane(const PlaneCase& c)
{
    const int n = heliqor::MeanDay(c.month);
    const double d = 23.45 * std::sin((284 + n) * 2 * kPi / 365) * kPi / 180;
    const double p = c.latitude * kPi / 180, b = c.tilt * kPi / 180;
    const double ws = std::acos(-std::tan(p) * std::tan(d));
    const double wsp = std::min(ws, std::acos(-std::tan(p - b) * std::tan(d)));
    const double Rb = (std::cos(p - b) * std::cos(d) * std::sin(wsp) + wsp * std::sin(p - b) * std::sin(d)) /
                      (std::cos(p) * std::cos(d) * std::sin(ws) + ws * std::sin(p) * std::sin(d));
    const double H0 = 24 * 3600 * 1367 / kPi * (1 + 0.033 * std::cos(2 * kPi * n / 365)) *
                      (std::cos(p) * std::cos(d) * std::sin(ws) + ws * std::sin(p) * std::sin(d));
    const double K = c.H / H0;
    const double share = ws * 180 / kPi <= 81.4 ? 1.391 - 3.560 * K + 4.189 * K * K - 2.137 * K * K * K
                                                : 1.311 - 3.022 * K + 3.427 * K * K - 1.821 * K * K * K;
    return c.H * ((1 - share) * Rb + share * (1 + std::cos(b)) / 2 + 0.2 * (1 - std::cos(b)) / 2);
}

class HeliqorPlane : public ::testing::TestWithParam<PlaneCase>
{
};

TEST_P(HeliqorPlane, SouthFacingMatchesClosedForm)
{
    const PlaneCase& c = GetParam();
    EXPECT_NEAR(heliqor::PlaneDaily(c.H, c.latitude, c.tilt, 0, heliqor::MeanDay(c.month)), closedFormPlane(c),
                closedFormPlane(c) * 2e-4);
}

const PlaneCase kPlaneCases[] = {
    {"MadisonJanuaryTilt60", 43.1, 60, 0, 6.44e6}, {"MadisonJulyTilt60", 43.1, 60, 6, 22.0e6},
    {"AostaMarchTilt45", 45.7, 45, 2, 12.0e6},     {"PalermoDecemberTilt30", 38.1, 30, 11, 7.0e6},
    {"SteepNovemberTilt90", 50.0, 90, 10, 3.5e6},
};
INSTANTIATE_TEST_SUITE_P(Months, HeliqorPlane, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeliqorPlaneProperties, EastAndWestMirrorAndHorizontalIsUnchanged)
{
    const int n = heliqor::MeanDay(3);
    EXPECT_NEAR(heliqor::PlaneDaily(15e6, 45, 30, -40, n), heliqor::PlaneDaily(15e6, 45, 30, 40, n), 1e-3);
    EXPECT_NEAR(heliqor::PlaneDaily(15e6, 45, 0, 70, n), 15e6, 1.0);
    EXPECT_LT(heliqor::PlaneDaily(15e6, 45, 30, 90, n), heliqor::PlaneDaily(15e6, 45, 30, 0, n));
}

// ---- properties of the balance --------------------------------------------------------------------

TEST(HeliqorProperties, FractionRisesWithArea)
{
    double previous = -1;
    for (double area : {1.0, 2.0, 4.0, 8.0, 12.0}) {
        Plant p;
        p.area = area;
        p.tankM3 = 0.3;
        const double f = solve(inputText(p))["Facs"].year;
        EXPECT_GT(f, previous) << "area " << area;
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
        previous = f;
    }
}

TEST(HeliqorProperties, FractionRisesWithVolume)
{
    double previous = -1;
    for (double volume : {0.15, 0.2, 0.3, 0.5, 0.8}) {
        Plant p;
        p.tankM3 = volume;
        const double f = solve(inputText(p))["Facs"].year;
        EXPECT_GT(f, previous) << "volume " << volume;
        previous = f;
    }
}

TEST(HeliqorProperties, DeterministicBytes)
{
    testsupport::TempAppFolder dir;
    Plant p;
    p.tilt = 45;
    p.azimuth = -20;
    const ProgramRun a = runProgram(dir, inputText(p));
    const ProgramRun b = runProgram(dir, inputText(p));
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.output, b.output);
}

// ---- the loop's flow -------------------------------------------------------------------------------

// The collector loop carries each row's own panels at the collector's specific flow. The driver
// writes paMc as the flow of the longest row and nCollDisp as the panels of every row; a field of
// 3 + 2 panels of 1.85 m2 at 0.0111 kg/(s m2), worked by hand:
//   paMc = 0.0111 * 1.85 * 3 = 0.061605 kg/s (the row of three)
//   mArr = 0.0111 * 1.85 * (3 + 2) = 0.102675 kg/s (not 2 rows * 0.061605 = 0.12321)
// Two collector lines add up: a second line of one row of 2 panels (paMc 0.04107) adds 0.04107.
struct LoopFlow {
    const char* name;
    const char* lines; // the lines of paMc, nRighe and nCollDisp as the driver writes them
    double expected;   // kg/s, by hand
};

void PrintTo(const LoopFlow& c, std::ostream* os)
{
    *os << c.name;
}

class HeliqorLoopFlow : public ::testing::TestWithParam<LoopFlow>
{
};

TEST_P(HeliqorLoopFlow, IsTheSpecificFlowOfEveryPanel)
{
    Plant p;
    const LoopFlow& c = GetParam();
    const auto rows = solve(inputText(p, [&](std::string& t) {
        replaceOnce(t, "paMc 0.04 \npaDisp 1 \nnRighe 1 \n", c.lines);
        if (std::string(c.name).find("TwoLines") != std::string::npos) {
            replaceOnce(t, "nSupColl 1", "nSupColl 2");
            for (const char* line : {"paFrTauA 0.75 ", "paFrK1 3.5 ", "paFrK2 0.0125 ", "plAc 4 ", "solACS 1 ",
                                     "solRIS 0 "})
                replaceOnce(t, line, std::string(line) + std::string(line).substr(std::string(line).find(' ') + 1));
            for (const char* line : {"plBeta ", "plGamma ", "plShadow "}) {
                const size_t at = t.find(line), end = t.find('\n', at);
                const std::string values = t.substr(at + std::string(line).size(), end - at - std::string(line).size());
                t.insert(end, values);
            }
            replaceOnce(t, "solPrior  ", "solPrior   ");
            replaceOnce(t, "paA1 0.0 ", "paA1 0.0 0.0 ");
            replaceOnce(t, "paA2 0.0 ", "paA2 0.0 0.0 ");
        }
    }));
    ASSERT_TRUE(rows.count("mArr"));
    EXPECT_NEAR(rows.at("mArr").year, c.expected, 1e-9);
    for (double month : rows.at("mArr").months)
        EXPECT_NEAR(month, c.expected, 1e-9);
}

const LoopFlow kLoopFlows[] = {
    {"ThreePlusTwo", "paMc 0.061605 \npaDisp 1 \nnRighe 2 \nnCollDisp 3 2 \n", 0.0111 * 1.85 * 5},
    {"OneRowOfFive", "paMc 0.102675 \npaDisp 1 \nnRighe 1 \nnCollDisp 5 \n", 0.0111 * 1.85 * 5},
    {"ThreeEqualRows", "paMc 0.04107 \npaDisp 1 \nnRighe 3 \nnCollDisp 2 2 2 \n", 0.0111 * 1.85 * 6},
    {"TwoLinesThreePlusTwoAndTwo", "paMc 0.061605 0.04107 \npaDisp 1 1 \nnRighe 2 1 \nnCollDisp 3 2 2 \n",
     0.0111 * 1.85 * 7},
    {"WithoutPanelsRowsTimesTheRowFlow", "paMc 0.04 \npaDisp 1 \nnRighe 2 \n", 0.08},
};
INSTANTIATE_TEST_SUITE_P(Fields, HeliqorLoopFlow, ::testing::ValuesIn(kLoopFlows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- refusal --------------------------------------------------------------------------------------

struct BadInput {
    const char* name;
    std::function<void(std::string&)> edit;
};

void replaceOnce(std::string& t, const std::string& from, const std::string& to)
{
    const size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
}

class HeliqorRefuses : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(HeliqorRefuses, NonZeroExitAndNoResults)
{
    testsupport::TempAppFolder dir;
    const ProgramRun run = runProgram(dir, inputText(Plant{}, GetParam().edit), true);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.exitCode, -1) << "the program did not end";
    EXPECT_FALSE(run.hasOutput) << "an old results file must not survive a refused run";
}

const BadInput kBadInputs[] = {
    {"Empty", [](std::string& t) { t.clear(); }},
    {"CarriageReturns", [](std::string& t) { replaceOnce(t, "\n", "\r\n"); }},
    {"WrongFirstLine", [](std::string& t) { replaceOnce(t, "progetto  PROVA", "progetto PROVA"); }},
    {"LineFeedAfterEnd", [](std::string& t) { t += "\n"; }},
    {"NoEnd", [](std::string& t) { t.resize(t.size() - 3); }},
    {"NoPlantLines", [](std::string& t) { replaceOnce(t, "nSupColl 1", "nSupKoll 1"); }},
    {"NoBuilding", [](std::string& t) { replaceOnce(t, "//Group:BUILDING", "//Group:HOUSE"); }},
    {"RadiationNotPerDay", [](std::string& t) { replaceOnce(t, "Radiaz 8000000 ", "Radiaz 80000000 "); }},
    {"CelsiusTemperature", [](std::string& t) { replaceOnce(t, "plTi 333.15", "plTi 60"); }},
    {"HotNotAboveCold", [](std::string& t) { replaceOnce(t, "plTi 333.15", "plTi 283.15"); }},
    {"InfiniteDraw", [](std::string& t) { replaceOnce(t, "plMi 200", "plMi inf"); }},
    {"ElevenMonths", [](std::string& t) { replaceOnce(t, "Tmed 273.15 ", "Tmed "); }},
    {"NoLossCoefficient",
     [](std::string& t) {
         replaceOnce(t, "paFrK1 3.5", "paFrK1 0");
         replaceOnce(t, "paFrK2 0.0125", "paFrK2 0");
     }},
    {"EfficiencyMissing", [](std::string& t) { replaceOnce(t, "paFrTauA 0.75 ", "paFrTauA  "); }},
    {"TiltAboveVertical", [](std::string& t) { replaceOnce(t, "plBeta 0 ", "plBeta 95 "); }},
    {"NoStorage", [](std::string& t) { replaceOnce(t, "plAccM3 0.3", "plAccM3 0"); }},
    {"UnknownStorageUse", [](std::string& t) { replaceOnce(t, "plAccType ACS", "plAccType DHW"); }},
    {"LineWithoutName", [](std::string& t) { replaceOnce(t, "mod 1\n", " mod 1\n"); }},
    {"PanelsOfFewerRowsThanTheRows",
     [](std::string& t) { replaceOnce(t, "nRighe 1 \n", "nRighe 2 \nnCollDisp 3 \n"); }},
};
INSTANTIATE_TEST_SUITE_P(Inputs, HeliqorRefuses, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A refusal of a value of the plant says it again in a code the driver reads, with the block, the
// line and the figures in place ("kind;..."), so that the designer is told what was refused in the
// program's language; a refusal of the file's form has none. The code is written on the solver's
// standard error before its English text: "heliqor: <input>: [<code>] <text>".
struct RefusalCode {
    const char* name;
    std::function<void(std::string&)> edit;
    const char* code; // the whole code, or its start when it ends with '*'; "" none
};

class HeliqorRefusalCodes : public ::testing::TestWithParam<RefusalCode>
{
};

TEST_P(HeliqorRefusalCodes, NameTheValueRefused)
{
    const RefusalCode& c = GetParam();
    std::string code = "(accepted)";
    try {
        heliqor::Solve(heliqor::ParseInput(inputText(Plant{}, c.edit)));
    } catch (const heliqor::InputError& e) {
        code = e.code;
    }
    const std::string expected = c.code;
    if (!expected.empty() && expected.back() == '*')
        EXPECT_EQ(code.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << code;
    else
        EXPECT_EQ(code, expected);
}

const RefusalCode kRefusalCodes[] = {
    {"CelsiusTemperature", [](std::string& t) { replaceOnce(t, "plTi 333.15", "plTi 60"); },
     "range;LOAD_ACS;plTi;60;200;450"},
    {"InfiniteDraw", [](std::string& t) { replaceOnce(t, "plMi 200", "plMi inf"); }, "number;LOAD_ACS;plMi;inf"},
    {"ElevenMonths", [](std::string& t) { replaceOnce(t, "Tmed 273.15 ", "Tmed "); }, "count;BUILDING;Tmed;11;12"},
    // 80 MJ/m2 a day is beyond any month's radiation (the solver's bound is 50); 30 MJ/m2 in
    // January is within it but above the extraterrestrial at 43 degrees north (some 15 MJ/m2).
    {"RadiationBeyondAnyMonth", [](std::string& t) { replaceOnce(t, "Radiaz 8000000 ", "Radiaz 80000000 "); },
     "range;BUILDING;Radiaz;8e+07;0;5e+07"},
    {"RadiationAboveTheExtraterrestrial", [](std::string& t) { replaceOnce(t, "Radiaz 8000000 ", "Radiaz 30000000 "); },
     "radiation;1;30.00;*"},
    {"HotNotAboveCold", [](std::string& t) { replaceOnce(t, "plTi 333.15", "plTi 283.15"); },
     "hotWater;1;283.15;283.15"},
    {"NoStorage", [](std::string& t) { replaceOnce(t, "plAccM3 0.3", "plAccM3 0"); }, "noStorage;acs"},
    {"WrongFirstLine", [](std::string& t) { replaceOnce(t, "progetto  PROVA", "progetto PROVA"); }, ""},
};
INSTANTIATE_TEST_SUITE_P(Inputs, HeliqorRefusalCodes, ::testing::ValuesIn(kRefusalCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- heat exchangers, store losses and the correlation's range ------------------------------------

// The equations of the method, written apart from the solver (Duffie and Beckman, "Solar Engineering
// of Thermal Processes": f-chart chapter; heat exchanger factor eq. 10.3.5; effectiveness of a
// counterflow exchanger; logarithmic mean temperature difference).
namespace fchart
{
double f(double X, double Y)
{
    return 1.029 * Y - 0.065 * X - 0.245 * Y * Y + 0.0018 * X * X + 0.0215 * Y * Y * Y;
}
// UA of an exchanger rated at power P with primary water ṁ entering at Tpi, secondary Tsi -> Tso.
double ratedUA(double P, double m, double Tpi, double Tsi, double Tso)
{
    const double Tpo = Tpi - P / (m * 4186);
    const double d1 = Tpi - Tso, d2 = Tpo - Tsi;
    return P * std::log(d1 / d2) / (d1 - d2);
}
double epsCounterflow(double ntu, double cr)
{
    return (1 - std::exp(-ntu * (1 - cr))) / (1 - cr * std::exp(-ntu * (1 - cr)));
}
// F'R / FR = 1 / (1 + (Ac FR UL / Cc)(Cc / (ε Cmin) - 1)).
double exchangerFactor(double AcFrUl, double Cc, double eps, double Cmin)
{
    return 1 / (1 + AcFrUl / Cc * (Cc / (eps * Cmin) - 1));
}
} // namespace fchart

struct EffectivenessCase {
    const char* name;
    double ntu, cr, expected;
};
class HeliqorEffectiveness : public ::testing::TestWithParam<EffectivenessCase>
{
};
TEST_P(HeliqorEffectiveness, FollowsTheCounterflowRelation)
{
    EXPECT_NEAR(heliqor::CounterflowEffectiveness(GetParam().ntu, GetParam().cr), GetParam().expected, 1e-6);
}
// A coil in a store (Cr = 0): 1 - e^-NTU; balanced (Cr = 1): NTU / (1 + NTU); between,
// NTU 2, Cr 0.5: (1 - e^-1) / (1 - 0.5 e^-1) = 0.632121 / 0.816060.
const EffectivenessCase kEffectiveness[] = {
    {"CoilInAStore", 3, 0, 1 - std::exp(-3.0)},
    {"Balanced", 2, 1, 2.0 / 3.0},
    {"HalfCapacitance", 2, 0.5, 0.632121 / 0.816060},
    {"NoExchanger", 0, 0.5, 0},
};
INSTANTIATE_TEST_SUITE_P(Exchangers, HeliqorEffectiveness, ::testing::ValuesIn(kEffectiveness),
                         [](const auto& info) { return std::string(info.param.name); });

// The coil of the sample tank rated 24.8 kW with 0.25 kg/s of water at 80 C heating hot water from
// 10 to 45 C: the primary leaves at 353.15 - 24800 / (0.25 x 4186) = 329.452 K; ΔT1 = 35 K,
// ΔT2 = 46.302 K, LMTD = 40.382 K, UA = 614.1 W/K.
TEST(HeliqorExchangers, RatedUAByTheLogMeanTemperatureDifference)
{
    EXPECT_NEAR(heliqor::RatedUA(24800, 0.25, 353.15, 283.15, 318.15), fchart::ratedUA(24800, 0.25, 353.15, 283.15, 318.15),
                1e-6);
    EXPECT_NEAR(heliqor::RatedUA(24800, 0.25, 353.15, 283.15, 318.15), 614.1, 0.1);
    // Equal differences: the mean is the difference itself.
    EXPECT_NEAR(heliqor::RatedUA(4186, 0.1, 343.15, 293.15, 303.15), 4186.0 / 40, 1e-6);
    // Ratings that describe no exchanger.
    EXPECT_LT(heliqor::RatedUA(0, 0.25, 353.15, 283.15, 318.15), 0);
    EXPECT_LT(heliqor::RatedUA(24800, 0.25, 353.15, 318.15, 283.15), 0); // secondary not heated
    EXPECT_LT(heliqor::RatedUA(24800, 0.05, 353.15, 283.15, 318.15), 0); // primary below the inlet
    // The factor and the load exchanger correction at printed points.
    EXPECT_NEAR(heliqor::CollectorExchangerFactor(16, 160, 0.8, 160), 1 / (1 + 0.1 * 0.25), 1e-12);
    EXPECT_NEAR(heliqor::LoadExchangerFactor(1), 0.39 + 0.65 * std::exp(-0.139), 1e-12);
    EXPECT_NEAR(heliqor::LoadExchangerFactor(0.5), 0.39 + 0.65 * std::exp(-0.278), 1e-12);
}

// The hot-water January of the worked example with the driver's exchanger and store data: the coil
// above in the store, the collector loop 0.04 kg/s of water, the store losing 2 W/K. By hand:
//   Cc = 0.04 x 4186 = 167.44 W/K; a coil in a store: ε = 1 - e^(-UA / Cc); Ac FR UL = 4 x 4.0;
//   F'R/FR = 1 / (1 + 16 / Cc (1/ε - 1)) = 0.9976;
//   the store at the hot water's 60 C outdoors at -5 C (no building temperature given):
//   2 x 65 x 2 678 400 = 0.348197 GJ a load beside the draw's 1.297660 GJ;
//   X and Y as in the worked example with F'R/FR and L = 1.645857 GJ, f of the draw and loss.
TEST(HeliqorExchangers, CoilAndStoreLossEnterXAndY)
{
    Plant p;
    p.tmedK = 268.15;
    const auto withCoil = [](std::string& t) {
        replaceOnce(t, "plAccCostrut VERTICALE \n",
                    "plAccCostrut VERTICALE \nplAcc 2 \nplAccNexc 1 \nplAccPow 24800 \nplAccQ 0.25 \n"
                    "plAccTinPri 353.15 \nplAccTinSec 283.15 \nplAccToutSec 318.15 \n");
    };
    const double Cc = 0.04 * 4186, AcFrUl = 4 * (3.5 + 40 * 0.0125);
    const double eps = 1 - std::exp(-fchart::ratedUA(24800, 0.25, 353.15, 283.15, 318.15) / Cc);
    const double factor = fchart::exchangerFactor(AcFrUl, Cc, eps, Cc);
    ASSERT_NEAR(factor, 0.9976, 1e-4);
    const double seconds = 31 * 86400.0, draw = 31 * 200 * 4186.0 * 50, loss = 2 * 65 * seconds;
    const double L = draw + loss;
    const double X = factor * 4.0 * 105 * seconds * 4 / L * 132.6 / 105;
    const double Y = factor * 0.75 * 0.96 * 8e6 * 31 * 4 / L;
    std::vector<std::string> warnings;
    auto rows = [&](const std::function<void(std::string&)>& edit) {
        std::map<std::string, heliqor::ResultRow> out;
        for (const heliqor::ResultRow& r : heliqor::Solve(heliqor::ParseInput(inputText(p, edit)), &warnings))
            out[r.name] = r;
        return out;
    };
    auto withData = rows(withCoil);
    EXPECT_NEAR(withData["Facs"].months[0], fchart::f(X, Y), 2e-6);
    EXPECT_NEAR(withData["Qacs"].months[0], draw, 1);
    EXPECT_NEAR(withData["QSacs"].months[0], fchart::f(X, Y) * draw, 10);
    EXPECT_TRUE(warnings.empty());
    // The store inside a building at 20 C loses 2 x 40 K only; without any of these lines the
    // worked example's customary 0.95 and a store that loses nothing.
    auto indoors = rows([&](std::string& t) {
        withCoil(t);
        replaceOnce(t, "edSup 120\n", "edSup 120\nedTemp 293.15\n");
    });
    const double Lin = draw + 2 * 40 * seconds;
    EXPECT_NEAR(indoors["Facs"].months[0], fchart::f(X * L / Lin, Y * L / Lin), 2e-6);
    EXPECT_NEAR(rows(nullptr)["Facs"].months[0], 0.234884, 2e-6);
}

// An exchanger outside the store takes the place of the coil: its rating (10 kW, 0.2 kg/s at 70 C,
// secondary 20 to 40 C) gives UA, the store side runs at 10000 / 20 = 500 W/K, the loop at
// 167.44 W/K: Cmin = Cc, Cr = 0.33488, ε of counterflow.
TEST(HeliqorExchangers, OutsideExchangerTakesThePlaceOfTheCoil)
{
    Plant p;
    p.tmedK = 268.15;
    const std::string coil = "plAccNexc 1 \nplAccPow 24800 \nplAccQ 0.25 \nplAccTinPri 353.15 \nplAccTinSec 283.15 "
                             "\nplAccToutSec 318.15 \n";
    const std::string exchanger = "excN 1\necxType 1 \nexcPowPri 10000 \nexcQPri 0.2 \nexcTinPri 343.15 \n"
                                  "excTinSec 293.15 \nexcToutSec 313.15 \nexcAccM2 1.2 \nexcAcc 0.5 \n";
    const double Cc = 0.04 * 4186, Cs = 10000.0 / 20;
    const double eps = fchart::epsCounterflow(fchart::ratedUA(10000, 0.2, 343.15, 293.15, 313.15) / Cc, Cc / Cs);
    const double factor = fchart::exchangerFactor(16, Cc, eps, Cc);
    const double L = 31 * 200 * 4186.0 * 50, seconds = 31 * 86400.0;
    const double X = factor * 4.0 * 105 * seconds * 4 / L * 132.6 / 105;
    const double Y = factor * 0.75 * 0.96 * 8e6 * 31 * 4 / L;
    const auto rows = solve(inputText(p, [&](std::string& t) {
        replaceOnce(t, "plAccCostrut VERTICALE \n", "plAccCostrut VERTICALE \n" + coil + exchanger);
    }));
    EXPECT_NEAR(rows.at("Facs").months[0], fchart::f(X, Y), 2e-6);
}

// The space-heating January with the building's indoor 20 C and lowest mean minimum -10 C: the
// radiators (supply 45 C) give εL·Cmin / (UA)h = (20 + 10) / (45 - 20) = 1.2, so
// Yc / Y = 0.39 + 0.65 e^(-0.139 / 1.2); X = 2.137363 and Y = 0.339264 of the worked example.
TEST(HeliqorExchangers, LoadExchangerCorrectsTheHeatingY)
{
    Plant p;
    p.tmedK = 268.15;
    const auto heating = [](std::string& t, const std::string& building) {
        replaceOnce(t, "statoRIS 0", "statoRIS 1");
        replaceOnce(t, "edFabb 0 0 0 0 0 0 0 0 0 0 0 0", "edFabb 2e9 0 0 0 0 0 0 0 0 0 0 0" + building);
        const size_t from = t.find("//Group:LOAD_ACS");
        const size_t to = t.find("//Group:SOLARCOLL");
        t.replace(from, to - from,
                  "//Group:LOAD_RAT idCalc:  id:6\nratTm 318.15\nratTr 303.15\nratGG 1 1 1 1 0 0 0 0 0 1 "
                  "1 1\nratCop 100.000000\n");
        replaceOnce(t, "solACS 1 \nsolRIS 0 ", "solACS 0 \nsolRIS 1 ");
        replaceOnce(t, "plAccType ACS", "plAccType RIS");
    };
    const double corrected = 0.339264 * (0.39 + 0.65 * std::exp(-0.139 / 1.2));
    auto rows = solve(inputText(p, [&](std::string& t) {
        heating(t, "\nedTemp 293.15\nTn_med 263.15 264 268 273 278 282 285 284 280 275 269 264.15");
    }));
    EXPECT_NEAR(rows["Fris"].months[0], fchart::f(2.137363, corrected), 2e-6);
    // Emitters so small against the building's loss that the ratio leaves the range: taken at 0.5.
    std::vector<std::string> warnings;
    const std::string t = inputText(p, [&](std::string& t) {
        heating(t, "\nedTemp 293.15\nTn_med 288.15 288.15 288.15 288.15 288.15 288.15 288.15 288.15 288.15 288.15 "
                   "288.15 288.15");
        replaceOnce(t, "ratTm 318.15", "ratTm 353.15");
    });
    std::map<std::string, heliqor::ResultRow> small;
    for (const heliqor::ResultRow& r : heliqor::Solve(heliqor::ParseInput(t), &warnings))
        small[r.name] = r;
    // Ti - Td = 5 K, Ts - Ti = 60 K: 0.083, below 0.5.
    EXPECT_NEAR(small["Fris"].months[0], fchart::f(2.137363, 0.339264 * (0.39 + 0.65 * std::exp(-0.139 / 0.5))), 2e-6);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("outside the load heat exchanger correction's range 0.5 .. 50"), std::string::npos)
        << warnings[0];
}

// Beyond the correlation's storage range (37.5 ... 300 L/m2) the store is taken at the end of the
// range and a warning says so: 0.1 m3 on 4 m2 (25 L/m2) gives the fraction of 150 L (the worked
// example's 0.196624), 2 m3 (500 L/m2) that of 1.2 m3. A load so small that X leaves the range
// is warned about too. The program writes its warnings on standard error and still succeeds.
TEST(HeliqorRange, StorageBeyondTheRangeIsTakenAtItsEndWithAWarning)
{
    Plant p;
    p.tmedK = 268.15;
    struct Store {
        double m3, sameAsM3;
        const char* words;
    };
    for (const Store& s : {Store{0.1, 0.15, "25 L of store per m2"}, Store{2.0, 1.2, "500 L of store per m2"}}) {
        p.tankM3 = s.m3;
        std::vector<std::string> warnings;
        const double f = heliqor::Solve(heliqor::ParseInput(inputText(p)), &warnings)[0].months[0];
        Plant end = p;
        end.tankM3 = s.sameAsM3;
        EXPECT_NEAR(f, solve(inputText(end))["Facs"].months[0], 1e-12) << s.m3;
        ASSERT_EQ(warnings.size(), 1u) << s.m3;
        EXPECT_NE(warnings[0].find(s.words), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("outside the f-chart storage range 37.5 .. 300 L/m2"), std::string::npos);
    }
    p.tankM3 = 0.3;
    EXPECT_NEAR(solve(inputText(p))["Facs"].months[0], 0.234884, 2e-6);

    p.litresPerDay = 5;
    p.tankM3 = 0.3;
    testsupport::TempAppFolder dir;
    const auto in = dir.write("case.in", inputText(p));
    const auto out = dir.path() / "case.out", err = dir.path() / "case.err";
    const platform::ProcessResult r = platform::RunProcess(HELIQOR_PROGRAM, {"heliqor", in.string(), out.string()},
                                                           dir.path().string(), 20000, err.string());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    const std::string errors = testsupport::TempAppFolder::read(err);
    // Each warning begins with its code and figures, for the caller to say it in its language.
    EXPECT_NE(errors.find("heliqor: warning: [beyondX;acs;"), std::string::npos) << errors;
    EXPECT_NE(errors.find("] the hot-water load's X is beyond 18"), std::string::npos) << errors;
}

TEST(HeliqorProgram, WrongArgumentsAndMissingInput)
{
    testsupport::TempAppFolder dir;
    const auto out = (dir.path() / "x.out").string();
    platform::ProcessResult r = platform::RunProcess(HELIQOR_PROGRAM, {"heliqor", out}, "", 20000);
    EXPECT_EQ(r.exitCode, 2);
    r = platform::RunProcess(HELIQOR_PROGRAM, {"heliqor", (dir.path() / "none.in").string(), out}, "", 20000);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace

namespace
{

// Damaged inputs (bytes changed, lines dropped or doubled, numbers replaced) are either refused
// with a reason or solved with fractions in [0, 1) and finite energies; nothing else escapes.
TEST(HeliqorRobustness, DamagedInputsAreRefusedOrSolvedSoundly)
{
    const std::string base = inputText(Plant{45.0, 275.0, 9e6, 35, -15});
    std::mt19937 rng(20261212);
    const char* replacements[] = {"-1", "0", "1e308", "nan", "-inf", "", "99999", "0.5", "abc"};
    int solved = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string t = base;
        switch (round % 3) {
        case 0: // one byte changed
            t[rng() % t.size()] = static_cast<char>(rng() % 128);
            break;
        case 1: { // one number replaced
            size_t at = t.find_first_of("0123456789", rng() % t.size());
            if (at == std::string::npos)
                at = t.find_first_of("0123456789");
            const size_t end = t.find_first_not_of("0123456789.e+-", at);
            t.replace(at, end - at, replacements[rng() % std::size(replacements)]);
            break;
        }
        default: { // one line dropped or doubled
            const size_t start = t.rfind('\n', rng() % t.size());
            const size_t from = start == std::string::npos ? 0 : start + 1;
            const size_t to = t.find('\n', from);
            if (to == std::string::npos)
                break;
            const std::string line = t.substr(from, to - from + 1);
            if (rng() % 2)
                t.erase(from, line.size());
            else
                t.insert(from, line);
        }
        }
        try {
            for (const heliqor::ResultRow& r : heliqor::Solve(heliqor::ParseInput(t))) {
                ASSERT_TRUE(std::isfinite(r.year)) << r.name << " round " << round;
                for (double v : r.months)
                    ASSERT_TRUE(std::isfinite(v)) << r.name << " round " << round;
                if (r.name[0] == 'F')
                    for (double v : r.months) {
                        ASSERT_GE(v, 0.0) << r.name << " round " << round;
                        ASSERT_LT(v, 1.0) << r.name << " round " << round;
                    }
            }
            ++solved;
        } catch (const heliqor::InputError& e) {
            EXPECT_FALSE(e.message.empty());
            ++refused;
        }
    }
    EXPECT_GT(solved, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
