// Hostile projects run unattended, as a new user would try them: catalogue queries that take
// minutes to compile or one step of seconds each, numbers no design of any discipline can have
// (each refused by the switch that calculates or prices it), texts and
// files beyond what a project holds. Each run ends with exit status 1 and one message naming the
// project, the item, key and value or the query and the bound, in a bounded memory, and leaves the
// project byte for byte as it was, with no result, dump or copy beside it. A run that hangs fails
// by the test's time limit (TIMEOUT in CMakeLists.txt).

#include "TestSupport.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

// How a run of the program went: its exit status (-1 when a signal ended it), its standard error
// and the most memory it held.
struct ProcessRun {
    int status = -1;
    int signal = 0;
    std::string stderrText;
    long maxResidentMb = 0;
};

ProcessRun runProgram(const fs::path& folder, const std::vector<std::string>& args)
{
    ProcessRun out;
    const fs::path errors = folder / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> argv;
        const std::string program = (folder / "Tovra3D").string();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    out.maxResidentMb = usage.ru_maxrss / 1024;
    if (WIFEXITED(status))
        out.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        out.signal = WTERMSIG(status);
    out.stderrText = TempAppFolder::read(errors);
    return out;
}

// The placed items of a project text, each with its GROUP.
struct ItemSpan {
    size_t begin, end;
    std::string group;
};

std::vector<ItemSpan> items(const std::string& project)
{
    std::vector<ItemSpan> out;
    const std::regex item(R"(<solarobject id="\d+">[\s\S]*?</solarobject>)");
    for (auto it = std::sregex_iterator(project.begin(), project.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string body = it->str();
        std::smatch group;
        std::regex_search(body, group, std::regex("<GROUP>([^<]*)</GROUP>"));
        out.push_back(
            {static_cast<size_t>(it->position()), static_cast<size_t>(it->position() + it->length()), group[1].str()});
    }
    return out;
}

// Every value of key in the items of group set to value (in the catalogue set and the design
// object's set alike); a key the item lacks is added to both sets.
std::string setItemValue(const std::string& project, const std::string& group, const std::string& key,
                         const std::string& value)
{
    std::string out = project;
    const auto all = items(project);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->group != group)
            continue;
        std::string body = out.substr(it->begin, it->end - it->begin);
        const std::regex element("<" + key + ">[^<]*</" + key + ">");
        if (std::regex_search(body, element))
            body = std::regex_replace(body, element, "<" + key + ">" + value + "</" + key + ">");
        else
            body = std::regex_replace(body, std::regex("<GROUP>" + group + "</GROUP>"),
                                      "<GROUP>" + group + "</GROUP><" + key + ">" + value + "</" + key + ">");
        out.replace(it->begin, it->end - it->begin, body);
    }
    return out;
}

// Every stored catalogue query replaced by text.
std::string setQueries(const std::string& project, const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return std::regex_replace(project, std::regex("<query>[^<]*</query>"), "<query>" + escaped + "</query>");
}

// A query of thirty WITH clauses each naming the one before twice (1.9 KB; SQLite expands it to a
// billion copies while it compiles it).
std::string chainedWith(bool notMaterialized)
{
    const std::string as = notMaterialized ? " AS NOT MATERIALIZED (" : " AS (";
    std::string text = "SELECT * FROM (WITH t0(x)" + as + "SELECT 1)";
    for (int i = 1; i <= 30; ++i)
        text += ", t" + std::to_string(i) + "(x)" + as + "SELECT (SELECT x FROM t" + std::to_string(i - 1) +
                ")+(SELECT x FROM t" + std::to_string(i - 1) + "))";
    return text + " SELECT x FROM t30)";
}

std::string repeatedTerms(const std::string& term, int count)
{
    std::string text = "SELECT ";
    for (int i = 0; i < count; ++i)
        text += (i ? "+" : "") + term;
    return text;
}

struct HostileCase {
    const char* name;
    const char* sample;
    const char* mode;
    std::function<std::string(const std::string&)> edit;
    std::vector<std::string> said; // what standard error says, each part
    std::vector<std::string> saidOneOf = {}; // and at least one of these
};

// A program folder of its own, with the project folder the runs read and write.
class ProjectFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(program.path() / "Projects");
    }

    // The folder's files, each with its bytes (read whole: a hostile project is tens of MB).
    std::map<std::string, std::string> projectFolder() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(program.path() / "Projects")) {
            if (e.path().extension() == ".log") // the run's own log is its record
                continue;
            std::string bytes(fs::file_size(e.path()), '\0');
            std::ifstream(e.path(), std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            files[e.path().filename().string()] = std::move(bytes);
        }
        return files;
    }

    TempAppFolder program;
};

class HostileProject : public ProjectFolderTest, public ::testing::WithParamInterface<HostileCase>
{
};

// Whatever the project holds, the run says what it refused and why in one message, under half a
// gigabyte, and changes nothing beside the project.
TEST_P(HostileProject, IsRefusedNamingTheBoundAndChangesNothing)
{
    const HostileCase& c = GetParam();
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / c.sample);
    const std::string hostile = c.edit(original);
    ASSERT_NE(hostile, original) << "the edit changed nothing";
    program.write(std::string("Projects/") + c.sample, hostile);
    const auto before = projectFolder();

    const ProcessRun run = runProgram(program.path(), {c.mode, std::string("Projects/") + c.sample});

    EXPECT_EQ(run.signal, 0) << run.stderrText;
    EXPECT_EQ(run.status, 1) << run.stderrText;
    for (const std::string& part : c.said)
        EXPECT_NE(run.stderrText.find(part), std::string::npos) << "missing \"" << part << "\" in\n" << run.stderrText;
    if (!c.saidOneOf.empty()) {
        EXPECT_TRUE(std::any_of(c.saidOneOf.begin(), c.saidOneOf.end(),
                                [&](const std::string& part) { return run.stderrText.find(part) != std::string::npos; }))
            << "none of the bounds named in\n" << run.stderrText;
    }
    EXPECT_NE(run.stderrText.find(c.sample), std::string::npos) << run.stderrText;
    // One message, a line of a reasonable length (a stopped query is quoted by its start).
    EXPECT_LT(run.stderrText.size(), 2000u) << run.stderrText;
    // Gigabytes without the bounds.
    EXPECT_LT(run.maxResidentMb, 512);
    EXPECT_EQ(projectFolder(), before);
}

// A sample and the switch that calculates or prices it.
struct SampleRun {
    const char* sample;
    const char* mode;
};
constexpr SampleRun kFlue{"FlueSystemFull.tovra", "/cc"};
constexpr SampleRun kDuctQuote{"AirDuct.tovra", "/pm"};
constexpr SampleRun kSolar{"SolarPlantFull.tovra", "/c"};
constexpr SampleRun kEquation{"EquationPlant.tovra", "/ce"};
constexpr SampleRun kCascade{"BoilerCascade.tovra", "/cg"};
constexpr SampleRun kCascadeQuote{"BoilerCascade.tovra", "/pg"};
constexpr SampleRun kEquationQuote{"EquationPlant.tovra", "/pe"};
constexpr SampleRun kFlueAssemblyQuote{"FlueAssembly.tovra", "/pc"};
constexpr SampleRun kSolarQuote{"SolarPlantFull.tovra", "/p"};

// The value set in a sample's items of a group, run with the switch that reads it, and what the
// message must say of it.
HostileCase itemValue(const char* name, SampleRun run, const char* group, const char* key, const char* value,
                      const char* range)
{
    return HostileCase{name,
                       run.sample,
                       run.mode,
                       [=](const std::string& p) { return setItemValue(p, group, key, value); },
                       {"input error: item \"", std::string(key) + " = " + value, range, "nothing was changed"}};
}

// The value of key in a sample's items of a group left empty (or blank), run with the switch that
// reads it: no 0 is calculated or billed, the run is refused naming the item and the key.
HostileCase emptyValue(const char* name, SampleRun run, const char* group, const char* key, const char* value = "")
{
    return HostileCase{name,
                       run.sample,
                       run.mode,
                       [=](const std::string& p) { return setItemValue(p, group, key, value); },
                       {"input error: item \"", std::string(key) + " = \"" + value + "\" is empty: a number is required",
                        "nothing was changed"}};
}

// The first child key of a placed item's "object" element holding was set to value instead.
std::function<std::string(const std::string&)> placement(const std::string& key, const std::string& was,
                                                        const std::string& value)
{
    return [=](const std::string& p) {
        std::string out = p;
        const std::string from = "<" + key + ">" + was + "</" + key + ">";
        const size_t at = out.find(from);
        if (at != std::string::npos)
            out.replace(at, from.size(), "<" + key + ">" + value + "</" + key + ">");
        return out;
    };
}

// The first text was of a project replaced by value.
std::function<std::string(const std::string&)> firstText(const std::string& was, const std::string& value)
{
    return [=](const std::string& p) {
        std::string out = p;
        const size_t at = out.find(was);
        if (at != std::string::npos)
            out.replace(at, was.size(), value);
        return out;
    };
}

// The flue sample as edit makes it, calculated, and what the message must say.
HostileCase flueEdit(const char* name, std::function<std::string(const std::string&)> edit,
                     std::vector<std::string> said, std::vector<std::string> saidOneOf = {})
{
    return HostileCase{name, kFlue.sample, kFlue.mode, std::move(edit), std::move(said), std::move(saidOneOf)};
}

// What stops a query that SQLite expands while it compiles it: the time bound on a slower machine,
// the memory bound on a faster one, whichever it reaches first.
const std::vector<std::string> kTimeOrMemoryBound = {
    " ms: it takes longer than the 1000 ms a catalogue query may take",
    ": it needs more than the 256 MB of memory a catalogue query may take"};

// A chimney height and what the message says of it.
HostileCase chimneyHeight(const char* name, const char* value, const char* said = "(a length from 0.01 m to 500 m)")
{
    return itemValue(name, kFlue, "PYRX_CHIMNEY", "ALTEZZA", value, said);
}

const HostileCase kCases[] = {
    // Catalogue queries stored in every item: bounded while compiled and while run.
    flueEdit("ChainedWithClauses", [](const std::string& p) { return setQueries(p, chainedWith(false)); },
             {"the query was stopped", "SELECT * FROM (WITH t0(x)", "characters)"}, kTimeOrMemoryBound),
    flueEdit("ChainedWithClausesNotMaterialized", [](const std::string& p) { return setQueries(p, chainedWith(true)); },
             {"the query was stopped"}, kTimeOrMemoryBound),
    // 140 terms making a text of 16 MB each: refused at the first value.
    flueEdit(
        "ValuesOfSixteenMegabytes",
        [](const std::string& p) { return setQueries(p, repeatedTerms("upper(printf('%.*c', 16000000, 'a'))", 140)); },
        {"a value it makes is longer than the 65536 bytes a catalogue value may have"}),
    // Searches of long texts in one row, each the product of two lengths (seconds each), no step
    // between them: stopped at the deadline.
    flueEdit("SearchesOfSecondsInOneStep",
             [](const std::string& p) {
                 std::string terms;
                 for (int i = 0; i < 50; ++i)
                     terms += std::string(i ? "+" : "") + "instr(a, b) + (a LIKE p) + length(trim(a, b))";
                 return setQueries(
                     p, "SELECT * FROM (WITH s(a, b, p) AS (SELECT printf('%.*c', 65000, 'a'), "
                        "printf('%.*c', 32000, 'a') || 'b', '%' || printf('%.*c', 990, 'a') || 'b') SELECT " +
                            terms + " FROM s)");
             },
             {"the query was stopped after ", "takes longer than the 1000 ms"}),
    // Numbers no flue system can have, each read by the calculation.
    chimneyHeight("ChimneyBelowGround", "-3"),
    chimneyHeight("ChimneyWithoutHeight", "0"),
    chimneyHeight("ChimneyOfOneMillimetre", "0.001"),
    chimneyHeight("ChimneyOfTenKilometres", "10000"),
    chimneyHeight("ChimneyOfTenToTheThirtyMetres", "1e30"),
    // Read as their leading number they were a chimney of 3 m, silently.
    chimneyHeight("ChimneyHeightWithADecimalComma", "3,5", "is not a number"),
    chimneyHeight("ChimneyHeightWithLettersAfterIt", "3abc", "is not a number"),
    itemValue("ConnectingPipeGoingDown", kFlue, "PYRX_CONN_PIPE", "ALTEZZA", "-1", "(a length from 0 m to 500 m)"),
    itemValue("FlueGasAtOneKelvin", kFlue, "PYRX_BOILER", "TEMP_FUMI_MAX", "1", "273.15 K to 1273.15 K"),
    itemValue("FlueGasBeyondAFloat", kFlue, "PYRX_BOILER", "TEMP_FUMI_MAX", "1e308",
              "is larger than 3.4e38, the largest number the calculation can hold"),
    // The sample's boiler gives 343.15 K at its highest load.
    itemValue("FlueGasHotterAtTheLowestLoad", kFlue, "PYRX_BOILER", "TEMP_FUMI_MIN", "400",
              "is above TEMP_FUMI_MAX = 343.15"),
    itemValue("NegativeCalorificValue", kFlue, "PYRX_FUEL", "PCI", "-50", "(a calorific value above 0, up to 150)"),
    itemValue("NegativeFuelFraction", kFlue, "PYRX_FUEL", "FRACTION", "(CH4,-100)", "gives CH4 the share -100"),
    itemValue("NegativeRoughness", kFlue, "PYRX_CONN_PIPE", "RUGOSITY_INT", "-1", "(a roughness from 0 m to 0.1 m)"),
    itemValue("NoFlueGasFlow", kFlue, "PYRX_BOILER", "PORT_FUMI_MIN", "0", "(a flue-gas mass flow above 0 kg/s"),
    itemValue("NoNominalPower", kFlue, "PYRX_BOILER", "POWER_NOM", "0", "(a power above 0 W"),
    itemValue("NegativeFuelDensity", kFlue, "PYRX_FUEL", "DENSITA", "-0.5", "(a density from 0 to 2000 kg/m3)"),
    itemValue("SiteFarBelowSeaLevel", kFlue, "PYRX_BUILDING", "sea_level", "-90000", "from -500 to 9000 m"),
    itemValue("ChimneyWithoutInnerDiameter", kFlue, "PYRX_CHIMNEY", "DIAM_INT", "0", "(a size above 0 m, up to 10 m)"),
    // The sample's chimney is 81 mm across outside.
    itemValue("ChimneyInnerDiameterLargerThanTheOuter", kFlue, "PYRX_CHIMNEY", "DIAM_INT", "0.2",
              "is above DIAM_EXT = 0.081 (the inner diameter is not larger than the outer)"),
    // A terminal that pushed the flue gas out gave -129.9 Pa of loss and a check passed.
    itemValue("TerminalLossCoefficientNegative", kFlue, "PYRX_TERMINAL", "COEFF", "-50",
              "(a loss coefficient from 0 to 100)"),
    // Every other discipline's numbers, refused by the switch that calculates or prices them.
    itemValue("AirDuctOfMinusTenMetresQuoted", kDuctQuote, "TUBAZIONE", "L_CANALE", "-10",
              "(a length above 0 m, up to 500 m)"),
    itemValue("AirDuctWithoutDiameterQuoted", kDuctQuote, "TUBAZIONE", "INT_DIAMETER", "0",
              "(a diameter above 0 m, up to 5 m)"),
    itemValue("SolarCircuitOfMinusTenMetres", kSolar, "FLEX", "LENGHT", "-10", "(a length from 0 m to 1000 m)"),
    itemValue("SolarGlycolOfFiveHundredPercent", kSolar, "CIRCUNIT", "PERCGLICOLE", "500", "(a share from 0 to 100 %)"),
    itemValue("SolarHotWaterAtMinusFiveHundredKelvin", kSolar, "LOAD_ACS", "tempACS", "-500",
              "(a water temperature from 273.15 K to 373.15 K"),
    itemValue("SolarBuildingAtMinusFiveHundredKelvin", kSolar, "BUILDING", "TEMP_EDIFICIO", "-500",
              "(a room temperature from 273.15 K to 323.15 K"),
    itemValue("EquationSupplyAtMinusFiveHundredKelvin", kEquation, "LOAD_RBT", "tempMandata", "-500",
              "(a water temperature from 273.15 K to 373.15 K"),
    itemValue("EquationHotWaterAtMinusFiveHundredKelvin", kEquation, "LOAD_ACS", "tempACS", "-500",
              "(a water temperature from 273.15 K to 373.15 K"),
    // Values left empty or blank, which a run would read as 0: a hot-water solar share of 22 % of an
    // equation plant of a building at 0 K, collectors billed "pz 0", a chimney quoted one element
    // short, a duct without its end cap, a month without hot water.
    emptyValue("EquationBuildingTemperatureEmpty", kEquation, "BUILDING", "TEMP_EDIFICIO"),
    emptyValue("EquationHotWaterTemperatureBlank", kEquation, "LOAD_ACS", "tempACS", "  "),
    emptyValue("EquationBuildingAreaEmpty", kEquation, "BUILDING", "SUP_EDIFICIO"),
    emptyValue("EquationCollectorsEmptyCalculated", kEquation, "SOLARCOLL", "numColl1"),
    emptyValue("EquationCollectorsEmptyQuoted", kEquationQuote, "SOLARCOLL", "numColl1"),
    emptyValue("EquationCollectorsBlankQuoted", kEquationQuote, "SOLARCOLL", "numColl1", " "),
    emptyValue("FlueBaseHeightEmptyQuoted", kFlueAssemblyQuote, "PYRX_BASE", "ALTEZZA_BASE"),
    emptyValue("AirDuctDiameterEmptyQuoted", kDuctQuote, "TUBAZIONE", "INT_DIAMETER"),
    emptyValue("AirDuctDiameterBlankQuoted", kDuctQuote, "TUBAZIONE", "INT_DIAMETER", "   "),
    // A collector count the calculation would size, left empty in the project: nothing to bill.
    emptyValue("SolarCollectorsEmptyQuoted", kSolarQuote, "SOLARCOLL", "numColl1"),
    emptyValue("SolarCollectorsBlankQuoted", kSolarQuote, "SOLARCOLL", "numColl1", " "),
    emptyValue("SolarMonthlyHotWaterEmpty", kSolar, "LOAD_ACS", "gennaio"),
    emptyValue("SolarCollectorTiltEmpty", kSolar, "SOLARCOLL", "inclinazColl1"),
    emptyValue("SolarCollectorAzimuthEmpty", kSolar, "SOLARCOLL", "supAngAzim1"),
    emptyValue("EquationCollectorTiltEmpty", kEquation, "SOLARCOLL", "inclinazColl1"),
    emptyValue("CascadePowerEmpty", kCascade, "BOILER_TARQ", "webPowerTOT"),
    emptyValue("CascadeToleranceBlank", kCascade, "BOILER_TARQ", "TOLLGEN", " "),
    emptyValue("CascadeUnitsEmpty", kCascade, "BOILER_TARQ", "NMAXGEN"),
    itemValue("CascadeOfMinusThreeUnits", kCascade, "BOILER_TARQ", "NMAXGEN", "-3", "(a whole number from 1 to 10)"),
    itemValue("CascadeOfABillionUnits", kCascade, "BOILER_TARQ", "NMAXGEN", "1e9", "(a whole number from 1 to 10)"),
    itemValue("CascadeToleranceNegative", kCascade, "BOILER_TARQ", "TOLLGEN", "-10", "(a tolerance from 0 to 50 %)"),
    itemValue("CascadePowerNegativeQuoted", kCascadeQuote, "BOILER_TARQ", "webPowerTOT", "-140",
              "(a power from 0 to 100000 kW)"),
    // The chimney's stretch (3 in the sample), read whole as every number of a file: "3,5" and
    // "0x3" were read as 3, an empty one as 1, and calculated and written so. The text is quoted
    // as it stands.
    flueEdit("ElongationWithADecimalComma", placement("elongation", "3", "3,5"),
             {"placed item", "its elongation \"3,5\" is not a number"}),
    flueEdit("ElongationHexadecimal", placement("elongation", "3", "0x3"), {"its elongation \"0x3\" is not a number"}),
    flueEdit("ElongationEmpty", placement("elongation", "3", ""), {"its elongation \"\" is empty"}),
    flueEdit("DefinedNaN", placement("defined", "1", "NaN"), {"its defined \"NaN\" is not a number"}),
    flueEdit("JointMatrixWithADecimalComma",
             placement("matrix1", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "1 0 0 0 0 1 0 0 0 0 1 0 0 1,5 0 1"),
             {"the joint at line ", "its matrix1 \"1 0 0 0 0 1 0 0 0 0 1 0 0 1,5 0 1\" holds \"1,5\""}),
    // The pipe's control points, read whole as the placement's numbers: "1,5" was read as 1, a
    // missing number as 0 (the pipe drawn and calculated through points the file does not hold).
    flueEdit("PipePointWithADecimalComma", firstText("<points>0 0 0; 0 0.25 0; 0 1.53 0;", "<points>0 0 0; 0 0.25 0; 0 1,53 0;"),
             {"placed item", "its control point 3 \"0 1,53 0\" holds \"1,53\", which is not a number"}),
    flueEdit("PipePointOfTwoNumbers", firstText("<points>0 0 0; 0 0.25 0;", "<points>0 0 0; 0 0.25;"),
             {"its control point 2 \"0 0.25\" holds 2 numbers, where 3 are required"}),
    // Texts under the limit of one text, beyond the limit of a file's texts together.
    flueEdit("ThirtyTextsOfNearlyTwoMegabytes",
             [](const std::string& p) {
                 std::string texts;
                 for (int i = 0; i < 30; ++i)
                     texts += "<NOTE" + std::to_string(i) + ">" + std::string(1900 * 1024, 'x') + "</NOTE" +
                              std::to_string(i) + ">";
                 std::string out = p;
                 out.insert(out.find("<statoACS>"), texts);
                 return out;
             },
             {"its texts hold ", "beyond the 16777216 a file of its kind may hold"}),
    // Thirty-four million empty elements (136 MB): a parsed tree of more than four gigabytes (128
    // bytes a node: 34e6 * 128 + 136e6 = 4,488e6 bytes, 4,280 MB with the sample's own 41 KB and
    // 1,680 tags), refused before it is made.
    flueEdit("ThirtyFourMillionElements",
             [](const std::string& p) {
                 std::string out = p;
                 std::string many;
                 many.reserve(34'000'000 * 4);
                 for (int i = 0; i < 34'000'000; ++i)
                     many += "<a/>";
                 out.insert(out.find("<statoACS>"), "<x>" + many + "</x>");
                 return out;
             },
             {"reading it would take about 4280 MB", "beyond the 4096 MB a file of its kind may take"}),
};

INSTANTIATE_TEST_SUITE_P(Runs, HostileProject, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The case documents a calculation writes are read by the quote and the report switches as the
// project is: a cascade model's units set to what no cascade has, or a value emptied, in the first
// case document is refused by "/pg" and "/r " naming the item and the key, and every file of the
// folder stays as it was.
class CaseDocument : public ProjectFolderTest
{
};

TEST_F(CaseDocument, EditedAfterItsRunIsRefusedByTheQuoteAndTheReport)
{
    program.write("Projects/BoilerCascade.tovra",
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "BoilerCascade.tovra"));
    const ProcessRun calculated = runProgram(program.path(), {"/cg", "Projects/BoilerCascade.tovra"});
    ASSERT_EQ(calculated.status, 0) << calculated.stderrText;
    const fs::path caseFile = program.path() / "Projects" / "BoilerCascade_1.tovra";
    const std::string asWritten = TempAppFolder::read(caseFile);
    ASSERT_NE(asWritten.find("<NUMGEN>"), std::string::npos);
    // As written, the case document is quoted.
    const ProcessRun quoted = runProgram(program.path(), {"/pg", "Projects/BoilerCascade_1.tovra"});
    ASSERT_EQ(quoted.status, 0) << quoted.stderrText;

    struct Edit {
        const char* mode;
        const char* key;
        const char* value;
        const char* said;
    };
    const Edit edits[] = {
        {"/pg", "NUMGEN", "-1e9", "NUMGEN = -1e9 is outside its range (a whole number from 0 to 100)"},
        {"/pg", "NUMGEN", "-3", "NUMGEN = -3 is outside its range (a whole number from 0 to 100)"},
        {"/pg", "NUMGEN", "1e9", "NUMGEN = 1e9 is outside its range"},
        {"/pg", "NUMGEN", "1e30", "NUMGEN = 1e30 is outside its range"},
        {"/pg", "NUMGEN", "0x3", "NUMGEN = 0x3 is not a number"},
        {"/pg", "NUMGEN", "", "NUMGEN = \"\" is empty: a number is required"},
        {"/pg", "NUMGEN", "  ", "NUMGEN = \"  \" is empty: a number is required"},
    };
    // Every model's units (the cascade's own item keeps its 0).
    const std::regex numgen("<NUMGEN>([1-9][0-9]*)</NUMGEN>");
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.mode) + " " + e.key + " = \"" + e.value + "\"");
        const std::string edited = std::regex_replace(asWritten, numgen, std::string("<NUMGEN>") + e.value + "</NUMGEN>");
        ASSERT_NE(edited, asWritten);
        program.write("Projects/BoilerCascade_1.tovra", edited);
        const auto before = projectFolder();
        const ProcessRun run = runProgram(program.path(), {e.mode, "Projects/BoilerCascade_1.tovra"});
        EXPECT_EQ(run.status, 1) << run.stderrText;
        EXPECT_NE(run.stderrText.find("input error: item \"MODULA"), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(e.said), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("BoilerCascade_1.tovra; nothing was changed"), std::string::npos)
            << run.stderrText;
        EXPECT_EQ(projectFolder(), before);
    }

    // The calculation report of a flue system's case document whose chimney's height was emptied
    // after its run: no report of a chimney 0 m high.
    program.write("Projects/FlueSystemFull.tovra",
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra"));
    ASSERT_EQ(runProgram(program.path(), {"/cc", "Projects/FlueSystemFull.tovra"}).status, 0);
    const std::string flueCase = TempAppFolder::read(program.path() / "Projects" / "FlueSystemFull_1.tovra");
    for (const char* value : {"", " "}) {
        SCOPED_TRACE(std::string("/r ALTEZZA = \"") + value + "\"");
        program.write("Projects/FlueSystemFull_1.tovra", setItemValue(flueCase, "PYRX_CHIMNEY", "ALTEZZA", value));
        const auto before = projectFolder();
        const ProcessRun run =
            runProgram(program.path(), {"/r", "Projects/FlueSystemFull_1.tovra", "/path", "Fumi"});
        EXPECT_EQ(run.status, 1) << run.stderrText;
        EXPECT_NE(run.stderrText.find("input error: item \""), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(std::string("ALTEZZA = \"") + value + "\" is empty: a number is required"),
                  std::string::npos)
            << run.stderrText;
        EXPECT_EQ(projectFolder(), before);
    }
}

// The solar sample's case document with its collector count or a stored result emptied or edited
// into no number after its run: the quote ("/p") and the report ("/r ... /path Solare") refuse it
// naming the file, the item (or the case's own results) and the key, quoting the text as the file
// holds it, and every file of the folder stays as it was. The quote billed an empty count as 0
// collectors and a blank one as 20, the report printed an empty count or fraction beside the
// case's verdict; a quote never says that "the calculation sizes the collector field", as only a
// calculation sizes it.
TEST_F(CaseDocument, SolarCaseEmptiedIsRefusedByItsQuoteAndItsReport)
{
    program.write("Projects/SolarPlantFull.tovra",
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra"));
    ASSERT_EQ(runProgram(program.path(), {"/c", "Projects/SolarPlantFull.tovra"}).status, 0);
    const std::string caseFile = "Projects/SolarPlantFull_1.tovra";
    const std::string asWritten = TempAppFolder::read(program.path() / caseFile);
    const std::vector<std::string> quote = {"/p", caseFile};
    const std::vector<std::string> report = {"/r", caseFile, "/path", "Solare"};
    ASSERT_EQ(runProgram(program.path(), quote).status, 0);
    ASSERT_EQ(runProgram(program.path(), report).status, 0);

    struct Edit {
        const char* name;
        std::vector<std::string> args;
        const char* key;
        const char* value;
        const char* said;
    };
    const Edit edits[] = {
        {"QuotedCountEmpty", quote, "numColl1", "", "input error: item \"SOLIS F20\" (id 1): numColl1 = \"\" is empty"},
        {"QuotedCountBlank", quote, "numColl1", " ", "input error: item \"SOLIS F20\" (id 1): numColl1 = \" \" is empty"},
        {"ReportedCountEmpty", report, "numColl1", "", "numColl1 = \"\" is empty: a number is required"},
        {"ReportedFractionEmpty", report, "FacsY", "", "stored result: the case's own results: FacsY = \"\" is empty"},
        {"ReportedFractionBlank", report, "FacsY", " ", "FacsY = \" \" is empty: a number is required"},
        {"ReportedFractionWithComma", report, "FacsY", "0,7", "FacsY = \"0,7\" is not a number"},
        {"ReportedAreaEmpty", report, "plAc", "",
         "stored result: the results of item \"SOLIS F20\" (id 1): plAc = \"\" is empty"},
        {"ReportedMonthlyFractionEmpty", report, "FacsC", "", "FacsC = \"\" is empty: a number is required"},
        {"ReportedMonthlyDemandHexadecimal", report, "QacsA", "0x3", "QacsA = \"0x3\" is not a number"},
        {"ReportedYearlyYieldEmpty", report, "QsY", "", "QsY = \"\" is empty: a number is required"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const std::regex element(std::string("<") + e.key + ">[^<]*</" + e.key + ">");
        const std::string edited =
            std::regex_replace(asWritten, element, std::string("<") + e.key + ">" + e.value + "</" + e.key + ">");
        ASSERT_NE(edited, asWritten);
        program.write(caseFile, edited);
        const auto before = projectFolder();
        const ProcessRun run = runProgram(program.path(), e.args);
        EXPECT_EQ(run.status, 1) << run.stderrText;
        EXPECT_NE(run.stderrText.find(e.said), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("SolarPlantFull_1.tovra"), std::string::npos) << run.stderrText;
        EXPECT_EQ(run.stderrText.find("sizes the collector field"), std::string::npos) << run.stderrText;
        EXPECT_EQ(projectFolder(), before);
    }
}

// A stored result of a case document emptied or written "3,5" after its run, in each discipline
// "/r" reports and in each kind of result: the run is refused (status 1) in one sentence naming the
// file, the item or the case's own results, the key and the text as it stands, and every file of
// the folder stays as it was. The flue report printed "PW 0.0, Limite -2.0" beside "Verificato", a
// blank verdict and "3.00,5.00" limits; the equation plant's a monthly energy of 0 under a year that
// counts it; the solar plant's a false warning of a pipe's velocity or the pump's residual head. A
// boiler cascade has no report at all, and its quote ("/pg") bills 1 to its NMAXGEN modules only:
// 100 modules were billed 390,000.00, 5 over an NMAXGEN of 4.
struct StoredEdit {
    const char* name;
    const char* sample;
    const char* calculation;      // the switch that writes the case document
    std::vector<std::string> run; // what is run on it, the document's path first
    const char* group;            // the item's GROUP; "" the case's own results
    const char* key;
    const char* value;
    std::vector<std::string> said;
    // The sentence names the document (a refusal of its values); a cascade's document is refused
    // for what it is, whatever it holds.
    bool namesFile = true;
};

void PrintTo(const StoredEdit& e, std::ostream* os)
{
    *os << e.name;
}

class StoredResultEdited : public ProjectFolderTest, public ::testing::WithParamInterface<StoredEdit>
{
};

TEST_P(StoredResultEdited, IsRefusedNamingFileItemKeyAndText)
{
    const StoredEdit& e = GetParam();
    program.write(std::string("Projects/") + e.sample,
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / e.sample));
    ASSERT_EQ(runProgram(program.path(), {e.calculation, std::string("Projects/") + e.sample}).status, 0);
    const std::string caseFile = "Projects/" + fs::path(e.sample).stem().string() + "_1.tovra";
    const std::string asWritten = TempAppFolder::read(program.path() / caseFile);
    std::vector<std::string> args = {e.run.front(), caseFile};
    args.insert(args.end(), e.run.begin() + 1, e.run.end());
    const std::string element = std::string("<") + e.key + ">[^<]*</" + e.key + ">";
    const std::string replacement = std::string("<") + e.key + ">" + e.value + "</" + e.key + ">";
    std::string edited;
    if (*e.group) {
        edited = setItemValue(asWritten, e.group, e.key, e.value);
    } else {
        // The case's own results: the sub-project's variables, before its first item.
        const size_t items = asWritten.find("<solarobject ");
        edited = std::regex_replace(asWritten.substr(0, items), std::regex(element), replacement,
                                    std::regex_constants::format_first_only) +
                 (items == std::string::npos ? std::string() : asWritten.substr(items));
    }
    ASSERT_NE(edited, asWritten) << e.key;
    program.write(caseFile, edited);
    const auto before = projectFolder();
    const ProcessRun run = runProgram(program.path(), args);
    EXPECT_EQ(run.status, 1) << run.stderrText;
    for (const std::string& part : e.said)
        EXPECT_NE(run.stderrText.find(part), std::string::npos) << "missing \"" << part << "\" in\n" << run.stderrText;
    if (e.namesFile) {
        EXPECT_NE(run.stderrText.find(fs::path(caseFile).filename().string()), std::string::npos) << run.stderrText;
    }
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    EXPECT_EQ(projectFolder(), before);
}

const std::vector<std::string> kFlueReport = {"/r", "/path", "Fumi"};
const std::vector<std::string> kEquationReport = {"/r", "/path", "Simulazione"};
const std::vector<std::string> kSolarReport = {"/r", "/path", "Solare"};

const StoredEdit kStoredEdits[] = {
    {"FlueBalanceTermEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "VERPRESS_C1_V1_PW",
     "",
     {"stored result: the case's own results: VERPRESS_C1_V1_PW = \"\" is empty: a number is required"}},
    {"FlueCheckWithComma",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "VERPRESS_C1_V1",
     "3,5",
     {"VERPRESS_C1_V1 = \"3,5\" is not a check's value and limit as the calculation writes them"}},
    {"FlueCheckSwitchWithComma",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "ACTIVE_VERPRESS_C1",
     "3,5",
     {"ACTIVE_VERPRESS_C1 = \"3,5\" is not a switch"}},
    {"FlueCheckVerdictEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "VERPRESS_C1_V1_VALID",
     "",
     {"VERPRESS_C1_V1_VALID = \"\" is not a check's verdict"}},
    {"FlueSystemVerdictEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "VER_GLOBALE",
     "",
     {"VER_GLOBALE = \"\" is not the verdict of the system: every appliance passed"}},
    {"FlueLoadCasesWithComma",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "NUM_CASI",
     "3,5",
     {"NUM_CASI = \"3,5\" is not a number"}},
    {"FlueAppliancesEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "NUM_GENXPIANO",
     "",
     {"NUM_GENXPIANO = \"\" is empty"}},
    {"FlueGlobalCheckEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "",
     "GLOBAL_VERPRESS",
     "",
     {"GLOBAL_VERPRESS = \"\" is not a check's verdict over every load case"}},
    // An element's result emptied: the run's preparation would take the catalogue item's values in
    // its place and the report print the section without it.
    {"FlueChimneyVelocityEmptied",
     "FlueSystemFull.tovra",
     "/cc",
     kFlueReport,
     "PYRX_CHIMNEY",
     "CALC_VMED_C1",
     "",
     {"stored result: the results of item \"", "CALC_VMED_C1 = \"\" is empty: a number is required"}},
    {"EquationYearlyHotWaterWithComma",
     "EquationPlant.tovra",
     "/ce",
     kEquationReport,
     "",
     "EnRichAcsAA",
     "3,5",
     {"stored result: the case's own results: EnRichAcsAA = \"3,5\" is not a number"}},
    {"EquationBoilersMonthEmptied",
     "EquationPlant.tovra",
     "/ce",
     kEquationReport,
     "",
     "EnCaldTotMM_0",
     "",
     {"EnCaldTotMM_0 = \"\" is empty: a number is required"}},
    {"EquationRenewableShareEmptied",
     "EquationPlant.tovra",
     "/ce",
     kEquationReport,
     "",
     "PercRinnTotAA",
     "",
     {"PercRinnTotAA = \"\" is empty"}},
    {"EquationEngineStateEmptied",
     "EquationPlant.tovra",
     "/ce",
     kEquationReport,
     "",
     "Status",
     "",
     {"Status = \"\" is not the state of an engine's run that gave results (1)"}},
    {"SolarResidualHeadEmptied",
     "SolarPlantFull.tovra",
     "/c",
     kSolarReport,
     "CIRCUNIT",
     "dPArrRES",
     "",
     {"stored result: the results of item \"", "dPArrRES = \"\" is empty: a number is required"}},
    {"SolarPipeVelocityWithComma",
     "SolarPlantFull.tovra",
     "/c",
     kSolarReport,
     "FLEX",
     "velocityDiam",
     "3,5",
     {"velocityDiam = \"3,5\" is not a number"}},
    {"SolarMonthlyShareWithComma",
     "SolarPlantFull.tovra",
     "/c",
     kSolarReport,
     "",
     "FPrimRinnacsF",
     "3,5",
     {"stored result: the case's own results: FPrimRinnacsF = \"3,5\" is not a number"}},
    // A boiler cascade's case document: no report, whatever it holds, and no quote of a cascade its
    // selection could not have chosen.
    {"CascadeReportOfAPriceEmptied",
     "BoilerCascade.tovra",
     "/cg",
     {"/r", "/path", "Fumi"},
     "PYRX_BOILER",
     "TOT_PRICE_CASC",
     "",
     {"is a boiler cascade, for which no calculation report is written"},
     false},
    {"CascadeOfFiveModulesOverFour",
     "BoilerCascade.tovra",
     "/cg",
     {"/pg"},
     "PYRX_BOILER",
     "NUMGEN",
     "5",
     {"input error: item \"MODULA 35\" (id 2): NUMGEN = 5 is outside its range (a whole number from 1 to 4, the "
      "cascade's NMAXGEN)",
      "; nothing was changed"}},
    {"CascadeOfAHundredModules",
     "BoilerCascade.tovra",
     "/cg",
     {"/pg"},
     "PYRX_BOILER",
     "NUMGEN",
     "100",
     {"NUMGEN = 100 is outside its range (a whole number from 1 to 4, the cascade's NMAXGEN)"}},
    {"CascadeOfNoModule",
     "BoilerCascade.tovra",
     "/cg",
     {"/pg"},
     "PYRX_BOILER",
     "NUMGEN",
     "0",
     {"NUMGEN = 0 is outside its range (a whole number from 1 to 4"}},
};

INSTANTIATE_TEST_SUITE_P(CaseDocuments, StoredResultEdited, ::testing::ValuesIn(kStoredEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// The flue sample's case document whose chimney's stretch (3, as calculated) was edited after its
// run: its report refuses it, naming the file, the item and the key and quoting the text, and
// every file of the folder stays as it was. "3,5" and "0x3" were read as 3, an empty one as 1.
TEST_F(CaseDocument, PlacementNumberNotReadWholeIsRefusedByTheReport)
{
    program.write("Projects/FlueSystemFull.tovra",
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra"));
    ASSERT_EQ(runProgram(program.path(), {"/cc", "Projects/FlueSystemFull.tovra"}).status, 0);
    const std::string caseFile = "Projects/FlueSystemFull_1.tovra";
    const std::string asWritten = TempAppFolder::read(program.path() / caseFile);
    const std::vector<std::string> report = {"/r", caseFile, "/path", "Fumi"};
    for (const char* value : {"3,5", "0x3", "", " ", "nan"}) {
        SCOPED_TRACE(std::string("elongation = \"") + value + "\"");
        const std::string edited = placement("elongation", "3", value)(asWritten);
        ASSERT_NE(edited, asWritten);
        program.write(caseFile, edited);
        const auto before = projectFolder();
        const ProcessRun run = runProgram(program.path(), report);
        EXPECT_EQ(run.status, 1) << run.stderrText;
        EXPECT_NE(run.stderrText.find("FlueSystemFull_1.tovra"), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("placed item "), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(std::string("its elongation \"") + value + "\""), std::string::npos)
            << run.stderrText;
        EXPECT_EQ(projectFolder(), before);
    }
}

// A calculation that refuses the design before any case writes nothing: the project and the case
// documents of its last run stay byte for byte as they were (no empty table, no "error" row).
TEST_F(CaseDocument, RefusedCalculationLeavesTheProjectAndItsCaseDocuments)
{
    program.write("Projects/BoilerCascade.tovra",
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "BoilerCascade.tovra"));
    ASSERT_EQ(runProgram(program.path(), {"/cg", "Projects/BoilerCascade.tovra"}).status, 0);
    // The cascade asks for nothing: no power of its own, none of the project.
    const std::string project = TempAppFolder::read(program.path() / "Projects" / "BoilerCascade.tovra");
    const std::string nothingAsked =
        std::regex_replace(project, std::regex("<webPowerTOT>[^<]*</webPowerTOT>"), "<webPowerTOT>0</webPowerTOT>");
    ASSERT_NE(nothingAsked, project);
    program.write("Projects/BoilerCascade.tovra", nothingAsked);
    const auto before = projectFolder();
    ASSERT_TRUE(before.count("BoilerCascade_1.tovra"));
    const ProcessRun run = runProgram(program.path(), {"/cg", "Projects/BoilerCascade.tovra"});
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_NE(run.stderrText.find("no case was calculated"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("nothing was changed"), std::string::npos) << run.stderrText;
    EXPECT_EQ(projectFolder(), before);
}

// A project file beyond the size a project may have is refused before it is read (a sparse file:
// it takes no room on the disk).
TEST(HostileProjectFile, BeyondItsSizeIsRefusedUnread)
{
    TempAppFolder program;
    testsupport::CopyProgram(TOVRA3D_EXE, program.path());
    fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data", program.path() / "Data", fs::copy_options::recursive);
    const fs::path project = program.write("Projects/Huge.tovra", "<document version=\"1.10\">");
    // One byte beyond 1 GiB (2^30 = 1,073,741,824 bytes).
    fs::resize_file(project, (1ull << 30) + 1);
    const ProcessRun run = runProgram(program.path(), {"/cc", "Projects/Huge.tovra"});
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_NE(run.stderrText.find("it has 1073741825 bytes, beyond the 1073741824 a file of its kind may have"),
              std::string::npos)
        << run.stderrText;
    EXPECT_LT(run.maxResidentMb, 128);
    EXPECT_EQ(fs::file_size(project), (1ull << 30) + 1);
}

} // namespace
