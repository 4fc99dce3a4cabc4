// Unattended runs of the built program as a process, on copies of the sample projects in a
// temporary program folder: the files each mode leaves (names and content), the exit status, and
// the dump and copy files a failed run leaves beside the project.

#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "document/drawing/MetafileBitmap.h"
#include "FlueHandBalance.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

// A parsed XML file (libxml2 directly: the test reads what the program wrote, byte for byte).
class XmlFile
{
  public:
    explicit XmlFile(const fs::path& p) : m_doc(xmlReadFile(p.c_str(), nullptr, XML_PARSE_NONET)) {}
    ~XmlFile() { xmlFreeDoc(m_doc); }
    XmlFile(const XmlFile&) = delete;
    XmlFile& operator=(const XmlFile&) = delete;
    bool ok() const { return m_doc && xmlDocGetRootElement(m_doc); }
    xmlNode* root() const { return xmlDocGetRootElement(m_doc); }

  private:
    xmlDoc* m_doc;
};

std::vector<xmlNode*> elements(xmlNode* parent)
{
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            out.push_back(n);
    return out;
}

xmlNode* child(xmlNode* parent, const std::string& name)
{
    for (xmlNode* n : elements(parent))
        if (name == reinterpret_cast<const char*>(n->name))
            return n;
    return nullptr;
}

std::string textOf(xmlNode* n)
{
    if (!n)
        return {};
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

std::string attr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// The rows of a result table: each row's idrow and its "col" texts.
struct Row {
    int idrow = -1;
    std::vector<std::string> cols;
};

std::vector<Row> rows(xmlNode* table)
{
    std::vector<Row> out;
    for (xmlNode* r : elements(child(table, "result"))) {
        Row row;
        row.idrow = std::atoi(textOf(child(r, "idrow")).c_str());
        for (xmlNode* c : elements(r))
            if (std::string(reinterpret_cast<const char*>(c->name)) == "col")
                row.cols.push_back(textOf(c));
        out.push_back(row);
    }
    return out;
}

xmlNode* projectElement(const XmlFile& f)
{
    return child(child(f.root(), "projects"), "project");
}

class BatchRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(program.path() / "Projects");
        for (const char* sample :
             {"FlueSystem.tovra", "FlueSystemFull.tovra", "SolarPlant.tovra", "SolarPlantFull.tovra",
              "EquationPlant.tovra", "SolarOffer.tovra", "FlueAssembly.tovra", "AirDuct.tovra"})
            fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample, program.path() / "Projects" / sample);
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "tests/fixtures/batch/FlueCaseCalculated.tovra",
                      program.path() / "Projects/FlueCaseCalculated.tovra");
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

    // Files beside the projects whose names match the pattern.
    std::vector<fs::path> matching(const std::string& pattern) const
    {
        std::vector<fs::path> out;
        const std::regex re(pattern);
        for (const auto& e : fs::directory_iterator(projects()))
            if (std::regex_match(e.path().filename().string(), re))
                out.push_back(e.path());
        return out;
    }

    // A failed run keeps the dump (its eleven lines) and the copy, which holds the project as it was.
    void expectDumpAndCopy(const std::string& stem, const std::string& args, int mode, const std::string& original)
    {
        const auto dumps = matching(stem + R"(_\d{8}-\d{6}\.dump)");
        const auto copies = matching(stem + R"(_\d{8}-\d{6}\.copy)");
        ASSERT_EQ(dumps.size(), 1u);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(TempAppFolder::read(copies[0]), original);
        const std::string stamp = dumps[0].filename().string().substr(stem.size() + 1, 15);
        const std::string dump = TempAppFolder::read(dumps[0]);
        const std::string expected = "// Intestazione file di dump\r\nDate     : " + stamp +
                                     "\r\nFileName : " + dumps[0].string() + "\r\nCmd Arg  : " + args +
                                     "\r\nprjName  : " + (projects() / (stem + ".tovra")).string() +
                                     "\r\ntipoCal  : " + std::to_string(mode) + "\r\nrtfPath  : ";
        EXPECT_EQ(dump.rfind(expected, 0), 0u) << dump;
        EXPECT_NE(dump.find("\r\n----------\r\ncopyPrj  : " + copies[0].string() + "\r\n\r\nprocess...\r\n"),
                  std::string::npos)
            << dump;
    }

    std::string log(const std::string& stem) const { return TempAppFolder::read(projects() / (stem + ".log")); }

    TempAppFolder program;
    std::string stderrText;
};

struct FlueSample {
    const char* name;
    std::string stem;
    bool calculable; // the sample holds everything the calculation needs
};

class BatchFlueRun : public BatchRun, public ::testing::WithParamInterface<FlueSample>
{
};

// The flue calculation of a sample: whatever the cases give, the files agree with each other and
// the exit status says whether every case was calculated.
TEST_P(BatchFlueRun, WritesTablesJsonAndOneDocumentPerCase)
{
    const std::string stem = GetParam().stem;
    const std::string original = TempAppFolder::read(projects() / (stem + ".tovra"));
    const std::string args = "/cc Projects/" + stem + ".tovra";
    const int status = run(args);
    ASSERT_TRUE(status == 0 || status == 1) << stderrText;
    // A sample the calculation refuses before any case (the drawn sample lacks its building, its
    // fuel and its chimney's base) writes nothing: no table, results file, case document, dump or
    // copy, and the project stays as it was.
    if (!GetParam().calculable && stderrText.find("no case was calculated") != std::string::npos) {
        EXPECT_EQ(status, 1);
        EXPECT_NE(stderrText.find("nothing was changed"), std::string::npos) << stderrText;
        EXPECT_EQ(TempAppFolder::read(projects() / (stem + ".tovra")), original);
        EXPECT_TRUE(matching(R"(.*\.(dump|copy|json))").empty());
        EXPECT_FALSE(fs::exists(projects() / (stem + "_1.tovra")));
        return;
    }

    // The project: its solution table, one row per case, one data table per case.
    XmlFile project(projects() / (stem + ".tovra"));
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList_pyrx");
    ASSERT_NE(list, nullptr) << log(stem);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_GE(table.size(), 1u);
    EXPECT_EQ(table[0].idrow, 0);
    EXPECT_EQ(table[0].cols,
              (std::vector<std::string>{"X", "id", "textV", "text", "text2", "text2c", "text3", "text4", "text5"}));
    const size_t cases = table.size() - 1;
    bool allValid = true;
    for (size_t i = 1; i <= cases; ++i) {
        EXPECT_EQ(table[i].idrow, static_cast<int>(i));
        ASSERT_EQ(table[i].cols.size(), 9u) << i;
        EXPECT_TRUE(table[i].cols[0] == "valid" || table[i].cols[0] == "warning" || table[i].cols[0] == "error");
        allValid = allValid && table[i].cols[0] != "error";
        EXPECT_EQ(table[i].cols[1], std::to_string(i - 1));
        // The pressure check as the calculation wrote it ("5.2<(108.0)"), "n.d." where it is not made.
        EXPECT_TRUE(table[i].cols[6] == "n.d." ||
                    std::regex_match(table[i].cols[6], std::regex(R"((\(-?[\d.]+\))?[<>]?-?[\d.]+[<>=]\(-?[\d.]+\))")))
            << table[i].cols[6];
        EXPECT_TRUE(std::regex_match(table[i].cols[7], std::regex(R"(-?\d+\.\d\d)"))) << table[i].cols[7];
        EXPECT_TRUE(std::regex_match(table[i].cols[8], std::regex(R"(-?\d+)"))) << table[i].cols[8];
        xmlNode* data = child(list, "dataResult" + std::to_string(i));
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(rows(data).size(), 1u);
    }
    EXPECT_EQ(child(list, "dataResult" + std::to_string(cases + 1)), nullptr);

    // "-CALC.json": valid JSON, one object per case numbered from 1 as its document, with the
    // verdict and the elements the table's row names, every figure a number.
    const std::string jsonText = TempAppFolder::read(projects() / (stem + "-CALC.json"));
    ASSERT_FALSE(jsonText.empty());
    const auto json = nlohmann::ordered_json::parse(jsonText);
    EXPECT_EQ(json["format"], "tovra-flue-results");
    ASSERT_EQ(json["cases"].size(), cases);
    for (size_t i = 0; i < cases; ++i) {
        const auto& one = json["cases"][i];
        EXPECT_EQ(one["case"].get<int>(), static_cast<int>(i + 1));
        EXPECT_EQ(one["document"], stem + "_" + std::to_string(i + 1) + ".tovra");
        EXPECT_EQ(one["passed"].is_boolean() && one["passed"].get<bool>(), table[i + 1].cols[2] == "SI");
        EXPECT_EQ(one["chimney"].is_null() ? "n.d." : one["chimney"].get<std::string>(), table[i + 1].cols[4]);
        EXPECT_EQ(one["connectingPipe"].is_null() ? "n.d." : one["connectingPipe"].get<std::string>(),
                  table[i + 1].cols[5]);
        for (const auto& load : one["loadCases"])
            for (const auto& check : load["checks"]) {
                EXPECT_TRUE(check["value"].is_number()) << check.dump();
                EXPECT_TRUE(check["lowerLimit"].is_number() || check["upperLimit"].is_number()) << check.dump();
            }
    }

    // One document per case, each with the header, the document id of zeros and one project.
    for (size_t c = 1; c <= cases; ++c) {
        XmlFile doc(projects() / (stem + "_" + std::to_string(c) + ".tovra"));
        ASSERT_TRUE(doc.ok()) << c;
        EXPECT_EQ(attr(doc.root(), "version"), "1.10");
        EXPECT_EQ(attr(doc.root(), "id"), "00000000-00000000-00000000-00000000");
        const auto top = elements(doc.root());
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(top[0]->name)), "info");
        EXPECT_EQ(attr(top[0], "code"), "FN-2026-001");
        EXPECT_EQ(elements(top[1]).size(), 1u);
        EXPECT_EQ(attr(projectElement(doc), "type"), "pyr-x");
        EXPECT_NE(log(stem).find("Salvataggio documento '" +
                                 (projects() / (stem + "_" + std::to_string(c) + ".tovra")).string() + "'."),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(projects() / (stem + "_" + std::to_string(cases + 1) + ".tovra")));

    // The status: 0 only when there are cases and none failed; then no dump and no copy are left.
    // A failed calculation keeps both, the copy holding the project as it was.
    const bool completed = cases > 0 && allValid;
    EXPECT_EQ(status, completed ? 0 : 1) << stderrText;
    if (GetParam().calculable) {
        EXPECT_TRUE(completed) << log(stem);
    }
    if (completed) {
        EXPECT_TRUE(matching(R"(.*\.(dump|copy))").empty());
        EXPECT_NE(log(stem).find("GetTickCount - OpenProject(FINISH) : "), std::string::npos);
    } else {
        EXPECT_NE(stderrText.find("flue calculation"), std::string::npos) << stderrText;
        expectDumpAndCopy(stem, args, 9, original);
    }
}

const FlueSample kFlueSamples[] = {
    {"SampleAsDrawn", "FlueSystem", false},
    {"SampleReadyToCalculate", "FlueSystemFull", true},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchFlueRun, ::testing::ValuesIn(kFlueSamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuoteRun {
    const char* name;
    std::string args;
    std::string stem;
    std::string table;
    bool rows; // the catalogue holds rules of the mode's group for the sample's items
};

class BatchQuote : public BatchRun, public ::testing::WithParamInterface<QuoteRun>
{
};

// The quote modes write the offer table of their group into the project, and nothing else.
TEST_P(BatchQuote, WritesTheOfferTableIntoTheProject)
{
    const QuoteRun& q = GetParam();
    ASSERT_EQ(run(q.args), 0) << stderrText << log(q.stem);
    XmlFile project(projects() / (q.stem + ".tovra"));
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(projectElement(project), q.table));
    ASSERT_GE(table.size(), 1u);
    EXPECT_EQ(table.size() > 1, q.rows);
    EXPECT_EQ(table[0].idrow, 0);
    EXPECT_EQ(table[0].cols.size(), 7u);
    EXPECT_EQ(table[0].cols.back(), "pdf");
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(table[i].idrow, static_cast<int>(i));
        ASSERT_EQ(table[i].cols.size(), 7u);
        EXPECT_TRUE(std::regex_match(table[i].cols[4], std::regex(R"(\d+\.\d\d)"))) << table[i].cols[4];
        EXPECT_NEAR(std::stod(table[i].cols[5]), std::stod(table[i].cols[3]) * std::stod(table[i].cols[4]), 0.01);
        EXPECT_FALSE(table[i].cols[0].empty()) << i;
        EXPECT_EQ(table[i].cols[6].rfind(".pdf"), table[i].cols[6].size() - 4) << table[i].cols[6];
    }
    EXPECT_TRUE(matching(R"(.*\.(dump|copy|json))").empty());
    EXPECT_TRUE(matching(q.stem + R"(_\d+\.tovra)").empty());
}

const QuoteRun kQuotes[] = {
    {"FlueSystem", "/p Projects/FlueSystem.tovra", "FlueSystem", "offerList", true},
    {"EquationPlant", "/pe Projects/EquationPlant.tovra", "EquationPlant", "offerList_hybrid", true},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchQuote, ::testing::ValuesIn(kQuotes),
                         [](const auto& info) { return std::string(info.param.name); });

// A project of several sub-projects: a quote by the common rules ("/p ") writes its offer under
// every element the run read that those rules price (the flue system's), and under none of a
// discipline with rules of its own (the equation plant's) nor of one the run does not read (the
// chimney's, the air duct's).
TEST_F(BatchRun, CommonQuoteGoesUnderTheElementsTheCommonRulesPrice)
{
    std::string text = TempAppFolder::read(projects() / "FlueSystem.tovra");
    const std::string others = R"(<projects>
    <project id="7" type="equation" view="3d" subprjname="Eq" subprjparentname="Eq"><vars/></project>
    <project id="8" type="zin-do" view="3d" subprjname="Ch" subprjparentname="Ch"><vars/></project>
    <project id="9" type="veltar" view="3d" subprjname="Du" subprjparentname="Du"><vars/></project>)";
    text.replace(text.find("<projects>"), std::string("<projects>").size(), others);
    std::ofstream(projects() / "Mixed.tovra", std::ios::binary) << text;

    ASSERT_EQ(run("/p Projects/Mixed.tovra"), 0) << stderrText << log("Mixed");
    XmlFile project(projects() / "Mixed.tovra");
    ASSERT_TRUE(project.ok());
    std::map<std::string, bool> offered;
    for (xmlNode* element : elements(child(project.root(), "projects")))
        offered[attr(element, "type")] = child(element, "offerList") != nullptr;
    const std::map<std::string, bool> expected = {
        {"equation", false}, {"zin-do", false}, {"veltar", false}, {"pyr-x", true}};
    EXPECT_EQ(offered, expected);
}

// A quote whose rules hold none for the project prices nothing (the solar offer sample holds no
// item the common rules price): the run fails saying so in the user's words, the switch and not
// the rules' group, writes no empty offer table and leaves nothing beside the project.
TEST_F(BatchRun, QuoteWithoutAnyApplicableRuleFailsSayingSo)
{
    const std::string original = TempAppFolder::read(projects() / "SolarOffer.tovra");
    EXPECT_EQ(run("/p Projects/SolarOffer.tovra"), 1);
    EXPECT_NE(stderrText.find("the rules of the quote (\"/p\") price nothing in "), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("OFFER_DESIGN"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "SolarOffer.tovra"), original);
    EXPECT_TRUE(matching(R"(SolarOffer_.*\.(dump|copy))").empty());
}

// Every switch run on a sample it does not fit (a sample that holds none of the sub-projects the
// switch calculates, prices or reports) is refused naming what the project lacks and what was
// asked, in the words of the usage text, and leaves the sample's folder as it was but for the
// run's log: no dump, no copy, no table, the project byte for byte.
struct Misfit {
    const char* sample;
    std::vector<std::string> kinds; // what the sample holds
};

class BatchRunMisfit : public BatchRun, public ::testing::WithParamInterface<Misfit>
{
};

TEST_P(BatchRunMisfit, EverySwitchThatDoesNotFitLeavesTheFolderAsItWas)
{
    // Each switch: what it runs on (any one of them fits) and the refusal of a project without any.
    struct Switch {
        std::string args; // the switch, then the project; "/r " and "/f " with a template set
        std::vector<std::string> fits;
        std::string refusal;
        std::string cascadeRefusal = {}; // of a boiler cascade, kept in a flue sub-project, when it differs
    };
    const std::string solar = "solar sub-project", flue = "flue system", cascade = "boiler cascade",
                      equation = "equation plant", duct = "air duct";
    const Switch switches[] = {
        {"/c {}", {solar}, "holds no solar sub-project for the solar calculation (\"/c\""},
        {"/p {}", {solar, flue, cascade, equation}, "holds no solar sub-project or flue system for the quote (\"/p\")"},
        {"/cg {}", {cascade}, "holds no boiler cascade for the boiler cascade selection (\"/cg\")"},
        {"/pg {}", {cascade}, "holds no boiler cascade for the boiler cascade quote (\"/pg\")"},
        {"/ce {}", {equation}, "holds no equation plant for the equation plant calculation (\"/ce\")"},
        {"/pe {}", {equation}, "holds no equation plant for the equation plant quote (\"/pe\")"},
        {"/pm {}", {duct}, "holds no air duct for the air duct quote (\"/pm\")"},
        {"/cc {}", {flue}, "holds no flue system for the flue calculation (\"/cc\")",
         "holds a boiler cascade and no flue system for the flue calculation (\"/cc\"): a boiler cascade is calculated "
         "with \"/cg\" (boiler cascade selection)"},
        {"/pc {}", {flue}, "holds no flue system for the flue assembly and its quote (\"/pc\")",
         "holds a boiler cascade and no flue system for the flue assembly and its quote (\"/pc\"): a boiler cascade "
         "is quoted with \"/pg\" (boiler cascade quote)"},
        {"/r {} /path Fumi", {solar, flue, cascade, equation},
         "holds no solar sub-project, equation plant or flue system for the calculation report (\"/r\")"},
        {"/f {} /path Offerta", {solar, flue, cascade, equation},
         "holds no solar sub-project, equation plant or flue system for the offer report (\"/f\")"},
    };
    const Misfit& m = GetParam();
    const std::string stem = fs::path(m.sample).stem().string();
    const fs::path folder = program.path() / "Misfit";
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / m.sample);
    int refused = 0;
    for (const Switch& s : switches) {
        if (std::any_of(s.fits.begin(), s.fits.end(), [&](const std::string& kind) {
                return std::find(m.kinds.begin(), m.kinds.end(), kind) != m.kinds.end();
            }))
            continue;
        std::string args = s.args;
        args.replace(args.find("{}"), 2, "Misfit/" + std::string(m.sample));
        SCOPED_TRACE(args);
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / m.sample, folder / m.sample);
        EXPECT_EQ(run(args), 1) << stderrText;
        const bool cascadeSample =
            std::find(m.kinds.begin(), m.kinds.end(), cascade) != m.kinds.end() && !s.cascadeRefusal.empty();
        EXPECT_NE(stderrText.find(cascadeSample ? s.cascadeRefusal : s.refusal), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find("; nothing was changed"), std::string::npos) << stderrText;
        // No key of the program's own: a type, a rule group.
        EXPECT_EQ(stderrText.find("of type"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("OFFER_DESIGN"), std::string::npos) << stderrText;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(folder))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{stem + ".log", m.sample}));
        EXPECT_EQ(TempAppFolder::read(folder / m.sample), original);
        ++refused;
    }
    EXPECT_GT(refused, 0);
}

const Misfit kMisfits[] = {
    {"AirDuct.tovra", {"air duct"}},
    {"BoilerCascade.tovra", {"boiler cascade"}},
    {"BoilerCascadeBuilding.tovra", {"boiler cascade"}},
    {"EquationPlant.tovra", {"equation plant"}},
    {"FlueAssembly.tovra", {"flue system"}},
    {"FlueSystem.tovra", {"flue system"}},
    {"FlueSystemFull.tovra", {"flue system"}},
    {"SimulationPlant.tovra", {"simulation"}},
    {"SimulationRooms.tovra", {"simulation"}},
    {"SolarOffer.tovra", {"solar sub-project"}},
    {"SolarPlant.tovra", {"solar sub-project"}},
    {"SolarPlantFull.tovra", {"solar sub-project"}},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunMisfit, ::testing::ValuesIn(kMisfits), [](const auto& info) {
    return fs::path(info.param.sample).stem().string();
});

// The sweep runs over every sample the program ships.
TEST(BatchRunMisfits, ListEverySample)
{
    std::vector<std::string> shipped, listed;
    for (const auto& e : fs::directory_iterator(fs::path(TOVRA_SOURCE_DIR) / "Projects"))
        if (e.path().extension() == ".tovra")
            shipped.push_back(e.path().filename().string());
    for (const Misfit& m : kMisfits)
        listed.push_back(m.sample);
    std::sort(shipped.begin(), shipped.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, shipped);
}

// "/pm" prices the air-duct sample with the duct maker's rules of the group OFFER_DESIGN_VELTAR and
// its price list, and writes the offer table under the air-duct sub-project. The design: one TD 400
// duct of 12 m, a supply unit and a duct-end fan. Rows by the rules, in the price list's groups:
//   duct             12 m  x   92.50 = 1110.00
//   end cap DN 400    1    x   38.50 =   38.50
//   cable suspension 12 m  x    6.40 =   76.80
//   supply unit 2900  1    x 4980.00 = 4980.00
//   duct-end fan      1    x 1240.00 = 1240.00
//                                total 7445.30
TEST_F(BatchRun, AirDuctQuoteWritesAPricedOffer)
{
    ASSERT_EQ(run("/pm Projects/AirDuct.tovra"), 0) << stderrText << log("AirDuct");
    XmlFile project(projects() / "AirDuct.tovra");
    ASSERT_TRUE(project.ok());
    EXPECT_EQ(attr(projectElement(project), "type"), "veltar");
    const std::vector<Row> table = rows(child(projectElement(project), "offerList_veltar"));
    struct Line {
        const char* code;
        const char* unit;
        double qty, price, amount;
    };
    const Line expected[] = {
        {"TD-400", "m", 12, 92.5, 1110.0},          {"TD-TF-400", "pz", 1, 38.5, 38.5},
        {"TD-KSC", "m", 12, 6.4, 76.8},             {"TD-UTA-2900", "pz", 1, 4980, 4980},
        {"TD-VT-80", "pz", 1, 1240, 1240},
    };
    ASSERT_EQ(table.size(), std::size(expected) + 1);
    double total = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Row& r = table[i + 1];
        SCOPED_TRACE(expected[i].code);
        ASSERT_EQ(r.cols.size(), 7u);
        EXPECT_EQ(r.cols[0], expected[i].code);
        EXPECT_EQ(r.cols[2], expected[i].unit);
        EXPECT_DOUBLE_EQ(std::stod(r.cols[3]), expected[i].qty);
        EXPECT_DOUBLE_EQ(std::stod(r.cols[4]), expected[i].price);
        EXPECT_DOUBLE_EQ(std::stod(r.cols[5]), expected[i].amount);
        total += std::stod(r.cols[5]);
    }
    EXPECT_NEAR(total, 7445.30, 1e-9);
    EXPECT_TRUE(matching(R"(.*\.(dump|copy))").empty());
}

// The variables of a placed item of a project element, read as the file holds them.
std::map<std::string, std::string> itemVars(xmlNode* project, const std::string& group, int nth = 0)
{
    for (xmlNode* item : elements(child(project, "solarobjects"))) {
        std::map<std::string, std::string> vars;
        for (xmlNode* v : elements(child(item, "varsDbObj")))
            vars[reinterpret_cast<const char*>(v->name)] = textOf(v);
        if (vars["GROUP"] == group && nth-- == 0)
            return vars;
    }
    return {};
}

// One offer row as the test expects it: code, quantity, the price list's price, by hand.
struct OfferLine {
    std::string code;
    double qty, price;
};

// The offer table matches the lines: one row each, in order, quantity x price = amount; the
// lines' total.
double ExpectOffer(const std::vector<Row>& table, const std::vector<OfferLine>& expected)
{
    EXPECT_EQ(table.size(), expected.size() + 1);
    double total = 0;
    for (size_t i = 0; i < expected.size() && i + 1 < table.size(); ++i) {
        const Row& r = table[i + 1];
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(r.cols.at(0), expected[i].code);
        EXPECT_DOUBLE_EQ(std::stod(r.cols.at(3)), expected[i].qty);
        EXPECT_DOUBLE_EQ(std::stod(r.cols.at(4)), expected[i].price);
        EXPECT_NEAR(std::stod(r.cols.at(5)), expected[i].qty * expected[i].price, 0.005);
        total += std::stod(r.cols.at(5));
    }
    return total;
}

// The solar sample calculated ("/c"), then its case document quoted ("/p "): each part of the plant
// once, at the count and length the calculation used, read from the case document and priced by
// hand from the price list (SOLIS F20 690.00, ACCUMULO 300 S1 1190.00, GRUPPO SOLARE 2-12 420.00,
// pipe DN 16 9.50 and DN 20 12.00 a metre):
//   collectors of the field  n x  690.00   (n = 2, the case's numColl1)
//   tank                     1 x 1190.00
//   the circuit's unit       1 x  420.00   (one per circuit, none more "per tank")
//   pipe DN 16              16 x    9.50   (its length in the circuit)
//   pipe DN 20               3 x   12.00
//   total 2 x 690 + 1190 + 420 + 152 + 36 = 3178.00
TEST_F(BatchRun, SolarOfferBillsThePlantAsCalculated)
{
    ASSERT_EQ(run("/c Projects/SolarPlantFull.tovra"), 0) << stderrText << log("SolarPlantFull");
    const fs::path caseFile = projects() / "SolarPlantFull_1.tovra";
    double n = 0, dn16 = 0, dn20 = 0;
    std::string unit;
    {
        XmlFile calculated(caseFile);
        ASSERT_TRUE(calculated.ok());
        xmlNode* project = projectElement(calculated);
        n = std::stod(itemVars(project, "SOLARCOLL")["numColl1"]);
        unit = itemVars(project, "CIRCUNIT")["NAME"];
        for (int k = 0; k < 2; ++k) {
            auto pipe = itemVars(project, "FLEX", k);
            (pipe["INT_DIAMETER"] == "0.016" ? dn16 : dn20) = std::stod(pipe["LENGHT"]);
        }
    }
    ASSERT_EQ(n, 2);
    ASSERT_EQ(unit, "GRUPPO SOLARE 2-12");
    ASSERT_EQ(dn16, 16);
    ASSERT_EQ(dn20, 3);
    ASSERT_EQ(run("/p Projects/SolarPlantFull_1.tovra"), 0) << stderrText << log("SolarPlantFull_1");
    EXPECT_EQ(stderrText, "");
    XmlFile quoted(caseFile);
    ASSERT_TRUE(quoted.ok());
    const double total = ExpectOffer(rows(child(projectElement(quoted), "offerList")),
                                     {{"FN-SOLISF20", n, 690}, {"FN-A300S1", 1, 1190}, {"FN-GS212", 1, 420},
                                      {"FN-TS-016", dn16, 9.5}, {"FN-TS-020", dn20, 12}});
    EXPECT_NEAR(total, 3178.00, 1e-9);
}

// "/pe" bills every part of the equation plant, the heat pump and the back-up boiler among them,
// and writes its offer table under the plant, from the project and from a case of "/ce" alike:
//   AEROS 6 1 x 6350.00, INTEGRA 24 1 x 1980.00, SOLIS F25 2 x 820.00 (the field of 2),
//   ACCUMULO 300 S1 1 x 1190.00, GRUPPO SOLARE 2-12 1 x 420.00 (the maker's group for a tank of a
//   plant that places no circulation unit): 6350 + 1980 + 1640 + 1190 + 420 = 11580.00
TEST_F(BatchRun, EquationOfferBillsEveryPartOfThePlant)
{
    const std::vector<OfferLine> lines = {{"FN-AEROS6", 1, 6350}, {"FN-INTEGRA24", 1, 1980}, {"FN-SOLISF25", 2, 820},
                                          {"FN-A300S1", 1, 1190}, {"FN-GS212", 1, 420}};
    ASSERT_EQ(run("/ce Projects/EquationPlant.tovra"), 0) << stderrText << log("EquationPlant");
    for (const char* stem : {"EquationPlant", "EquationPlant_1"}) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(run(std::string("/pe Projects/") + stem + ".tovra"), 0) << stderrText << log(stem);
        XmlFile quoted(projects() / (std::string(stem) + ".tovra"));
        ASSERT_TRUE(quoted.ok());
        EXPECT_EQ(attr(projectElement(quoted), "type"), "equation");
        EXPECT_NEAR(ExpectOffer(rows(child(projectElement(quoted), "offerList_hybrid")), lines), 11580.00, 1e-9);
    }
}

// A quote that cannot count a part does not bill the plant without it: the solar design before its
// calculation has a field without its count and a pipe without its length; the run fails naming
// both and the value each lacks, and the project stays as it was. "/pe" on a plant that is not an
// equation plant is refused too.
TEST_F(BatchRun, AQuoteThatCannotCountAPartFailsNamingIt)
{
    const std::string before = TempAppFolder::read(projects() / "SolarPlant.tovra");
    EXPECT_EQ(run("/p Projects/SolarPlant.tovra"), 1);
    for (const char* said : {"Il preventivo di ", "SOLIS F20 (FN-SOLISF20): SOLIS F20 non ha il valore numColl1",
                             "Tubo solare inox corrugato DN 20 (FN-TS-020)", "il valore LENGHT",
                             "Il progetto non è stato cambiato."})
        EXPECT_NE(stderrText.find(said), std::string::npos) << said << "\n" << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "SolarPlant.tovra"), before);

    EXPECT_EQ(run("/pe Projects/SolarPlant.tovra"), 1);
    EXPECT_NE(stderrText.find("holds no equation plant for the equation plant quote"), std::string::npos)
        << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "SolarPlant.tovra"), before);
}

// A part the price list does not price is billed at 0 and listed, never dropped: the run completes
// and names it. The equation plant's back-up boiler renamed to a model the list lacks.
TEST_F(BatchRun, APartWithoutAPriceIsListedAndNamed)
{
    std::string text = TempAppFolder::read(projects() / "EquationPlant.tovra");
    for (size_t at = text.find("INTEGRA 24<"); at != std::string::npos; at = text.find("INTEGRA 24<", at))
        text.replace(at, 10, "INTEGRA 28"), at += 10;
    program.write("Projects/EquationPlant.tovra", text);
    ASSERT_EQ(run("/pe Projects/EquationPlant.tovra"), 0) << stderrText;
    EXPECT_NE(stderrText.find("Parti senza prezzo nel listino, quotate a 0: INTEGRA 28"), std::string::npos)
        << stderrText;
    EXPECT_NE(log("EquationPlant").find("WARNING - batch: Parti senza prezzo nel listino"), std::string::npos);
    XmlFile quoted(projects() / "EquationPlant.tovra");
    ASSERT_TRUE(quoted.ok());
    const std::vector<Row> table = rows(child(projectElement(quoted), "offerList_hybrid"));
    EXPECT_NEAR(ExpectOffer(table, {{"INTEGRA 28", 1, 0}, {"FN-AEROS6", 1, 6350}, {"FN-SOLISF25", 2, 820},
                                    {"FN-A300S1", 1, 1190}, {"FN-GS212", 1, 420}}),
                11580.00 - 1980, 1e-9);
}

struct MissingWork {
    const char* name;
    std::string args;
    std::string stem;
    std::string message;
};

class BatchRunWithoutWork : public BatchRun, public ::testing::WithParamInterface<MissingWork>
{
};

// A "/pc" whose project the configuration cannot assemble is a refusal of the project as it
// stands, as one without the sub-project a mode reads is: it says why and leaves nothing beside the
// project (no dump, no copy, no quote, no drawing), the project as it was.
TEST_P(BatchRunWithoutWork, IsRefusedSayingWhyAndLeavesNothingBesideTheProject)
{
    const MissingWork& w = GetParam();
    const fs::path file = projects() / (w.stem + ".tovra");
    const std::string original = TempAppFolder::read(file);
    EXPECT_EQ(run(w.args), 1);
    EXPECT_NE(stderrText.find(w.message), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(file), original);
    EXPECT_TRUE(matching(w.stem + R"(_\d{8}-\d{6}\.(dump|copy))").empty());
    EXPECT_FALSE(fs::exists(projects() / (w.stem + "-OFFER.json")));
    EXPECT_FALSE(fs::exists(projects() / (w.stem + "-export2D.emf")));
}

const MissingWork kMissingWork[] = {
    // The drawn flue sample has no base: no assembly can stand on it, and the reason is given.
    {"FlueAssemblyWithoutBase", "/pc Projects/FlueSystem.tovra", "FlueSystem",
     "failed: the flue design has no base (GROUP PYRX_BASE)"},
    // The full sample before its calculation: its floors are not known yet, and the run says what
    // to do first and which document to quote then.
    {"FlueAssemblyNotCalculated", "/pc Projects/FlueSystemFull.tovra", "FlueSystemFull",
     "has not been calculated yet, so the floors of its chimney are not known: calculate it first (\"/cc "
     "FlueSystemFull.tovra\" writes the case document FlueSystemFull_1.tovra) and make the assembly of the "
     "calculated case (\"/pc FlueSystemFull_1.tovra\"); nothing was changed"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunWithoutWork, ::testing::ValuesIn(kMissingWork),
                         [](const auto& info) { return std::string(info.param.name); });

// The bitmap of a metafile the run wrote, read back: width, height and the pixels (blue, green,
// red, 0; the top row first).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool dark(int x, int y) const
    {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return (p & 0xff) + (p >> 8 & 0xff) + (p >> 16 & 0xff) < 3 * 200;
    }
};

Picture readBitmap(const fs::path& file)
{
    const std::string b = TempAppFolder::read(file);
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(b[at + k]);
        return v;
    };
    Picture p;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le(28, 2) != 32)
        return p;
    p.width = static_cast<int>(le(18, 4));
    const int height = static_cast<int>(le(22, 4));
    p.height = std::abs(height);
    const size_t bits = le(10, 4);
    if (b.size() < bits + static_cast<size_t>(p.width) * p.height * 4)
        return Picture{};
    for (int row = 0; row < p.height; ++row) {
        const int stored = height > 0 ? p.height - 1 - row : row;
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(le(bits + (static_cast<size_t>(stored) * p.width + x) * 4, 4));
    }
    return p;
}

// "/pc" on the flue sample made for it: one floor of 3 m on a base 1.55 m high, DN 100, with a
// DN 80 connection pipe of two straight segments (1.15 m and 0.75 m developed) around an elbow.
// By hand: the run under the tee is 1550 - base 400 - tee inlet height 150 = 1000 mm, one 1 m
// piece; above it 3000 - (tee 300 + terminal 300 - 150) = 2550 mm, two 1 m pieces and the
// adjustable piece at 550 mm (300 x 1.02 <= 550 <= 600 x 1.02). The pipe: 1150 - elbow 150 =
// 1000 mm, one 1 m DN 80 piece; 750 - (elbow 150 + reducer 100) = 500 mm, one 0.5 m piece; the
// reducer 80 -> 100 joins the tee's DN 100 inlet. The bracket of the configuration sits on the
// piece under the tee.
TEST_F(BatchRun, FlueAssemblyIsGeneratedQuotedAndDrawn)
{
    const fs::path drawing = projects() / "FlueAssembly-export2D.emf";
    ASSERT_EQ(run("/pc Projects/FlueAssembly.tovra"), 0) << stderrText << log("FlueAssembly");

    const nlohmann::json offer =
        nlohmann::json::parse(TempAppFolder::read(projects() / "FlueAssembly-OFFER.json"), nullptr, false);
    ASSERT_TRUE(offer.is_object()) << TempAppFolder::read(projects() / "FlueAssembly-OFFER.json");
    std::map<std::string, double> quantity;
    for (const auto& row : offer["rows"])
        quantity[row["code"].get<std::string>()] = row["quantity"].get<double>();
    const std::map<std::string, double> elements = {
        {"FN-EBSW-100", 1},      // base element
        {"FN-ELSW-100-1000", 3}, // 1 under the tee, 2 above it
        {"FN-ETSW-100-100", 1},  // tee with the DN 100 inlet
        {"FN-ERSW-100", 1},      // adjustable piece at 550 mm
        {"FN-EESW-100", 1},      // terminal
        {"FN-EFSW-100", 1},      // wall bracket
        {"FN-ELSW-080-1000", 1}, // pipe segment 1
        {"FN-EGSW-080-90", 1},   // elbow
        {"FN-ELSW-080-0500", 1}, // pipe segment 2
        {"FN-EASW-080-100", 1},  // reducer
    };
    for (const auto& [code, qty] : elements)
        EXPECT_EQ(quantity[code], qty) << code;
    EXPECT_EQ(quantity.count("FN-ELSW-100-0250"), 0u);
    EXPECT_EQ(quantity.count("FN-ELSW-100-0500"), 0u);

    // Every part billed once: the offer is the boiler and the design's elements, nothing else (the
    // design's chimney module, base, terminal and pipe are made of those elements, and the brackets
    // the rules count by the chimney's height are the element bracket). By hand from the price
    // list: boiler 1850; base element 140, 3 x 40 of 1 m pieces, tee 44, adjustable piece 36,
    // terminal 85, bracket 9.80; pipe 1 m 36.40, elbow 22.90, 0.5 m 18.20, reducer 60: 2422.30.
    const std::map<std::string, std::pair<double, double>> parts = {
        {"FN-AUREA24B", {1, 1850}},     {"FN-EBSW-100", {1, 140}},      {"FN-ELSW-100-1000", {3, 40}},
        {"FN-ETSW-100-100", {1, 44}},   {"FN-ERSW-100", {1, 36}},       {"FN-EESW-100", {1, 85}},
        {"FN-EFSW-100", {1, 9.8}},      {"FN-ELSW-080-1000", {1, 36.4}}, {"FN-EGSW-080-90", {1, 22.9}},
        {"FN-ELSW-080-0500", {1, 18.2}}, {"FN-EASW-080-100", {1, 60}}};
    std::map<std::string, int> billed;
    for (const auto& row : offer["rows"]) {
        const std::string code = row["code"].get<std::string>();
        ++billed[code];
        const auto part = parts.find(code);
        if (part == parts.end()) {
            ADD_FAILURE() << code << " is billed but is no part of the design";
            continue;
        }
        EXPECT_DOUBLE_EQ(row["quantity"].get<double>(), part->second.first) << code;
        EXPECT_NEAR(row["unitPrice"].get<double>(), part->second.second, 0.005) << code;
        EXPECT_NEAR(row["amount"].get<double>(), part->second.first * part->second.second, 0.005) << code;
    }
    for (const auto& [code, part] : parts)
        EXPECT_EQ(billed[code], 1) << code << " is not billed once";
    EXPECT_NEAR(offer["total"].get<double>(), 2422.30, 0.005);

    // The quote rows are kept in the project (the flue table of "/pc").
    XmlFile project(projects() / "FlueAssembly.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(projectElement(project), "offerList_pyrx"));
    EXPECT_GE(table.size(), elements.size() + 1);
    // The result file holds the table's rows with their figures as numbers, and their total.
    ASSERT_EQ(offer["rows"].size() + 1, table.size());
    double total = 0;
    for (size_t i = 0; i < offer["rows"].size(); ++i) {
        const auto& row = offer["rows"][i];
        SCOPED_TRACE(row.dump());
        ASSERT_EQ(table[i + 1].cols.size(), 7u);
        EXPECT_EQ(row["code"], table[i + 1].cols[0]);
        EXPECT_DOUBLE_EQ(row["unitPrice"].get<double>(), std::stod(table[i + 1].cols[4]));
        EXPECT_DOUBLE_EQ(row["amount"].get<double>(), std::stod(table[i + 1].cols[5]));
        total += std::stod(table[i + 1].cols[5]);
    }
    EXPECT_NEAR(offer["total"].get<double>(), total, 0.005);
    EXPECT_EQ(offer["currency"], "EUR");

    // The drawing's texts: the number of every element (seven of the chimney, four of the pipe;
    // the bracket is an accessory and has none) and the two dimension lines: the whole height
    // 0.4 + 1 + 0.3 + 2 + 0.55 + 0.3 = 4.55 m, and the width: from the terminal's cap (1.6 x the
    // 0.101 m pipe's half width, 0.081 m left of the axis) across the tee's side (0.0505), the
    // reducer (0.1), the 0.5 m piece and the elbow's bend of 0.15 m to the outer wall of the pipe
    // turning down (0.0405): 0.922 m.
    std::vector<std::string> texts;
    {
        const std::string emf = TempAppFolder::read(drawing);
        auto le32 = [&emf](size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(emf[at])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(emf[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(emf[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(emf[at + 3])) << 24;
        };
        for (size_t at = 0; at + 8 <= emf.size();) {
            const uint32_t type = le32(at), size = le32(at + 4);
            ASSERT_GE(size, 8u);
            if (type == 84) { // EMR_EXTTEXTOUTW: characters and the offset of their UTF-16 text
                const uint32_t count = le32(at + 44), offset = le32(at + 48);
                std::string text;
                for (uint32_t k = 0; k < count; ++k)
                    text += emf[at + offset + 2 * k];
                texts.push_back(text);
            }
            at += size;
        }
    }
    for (int number = 1; number <= 11; ++number)
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(number)), texts.end()) << number;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "12"), texts.end());
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[11], "4.55");
    EXPECT_NEAR(std::stod(texts[12]), 0.922, 0.01);

    // The drawing: the chimney stands as one tall column of lines, the pipe leaves it sideways
    // well below its top.
    const fs::path bitmap = program.path() / "export2D.bmp";
    ASSERT_EQ(MetafileToBitmapFile(drawing.string(), bitmap.string()), 1);
    if (const char* keep = std::getenv("TOVRA_KEEP_SHOTS")) {
        fs::create_directories(keep);
        fs::copy_file(bitmap, fs::path(keep) / "pc-export2D.bmp", fs::copy_options::overwrite_existing);
    }
    const Picture picture = readBitmap(bitmap);
    ASSERT_GT(picture.width, 0);
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.dark(x, y))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    ASSERT_GE(right, left) << "the drawing is empty";
    // The chimney's column: the x holding the most dark pixels has them over most of the height.
    int column = left, best = 0;
    for (int x = left; x <= right; ++x) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            count += picture.dark(x, y);
        if (count > best)
            best = count, column = x;
    }
    const int height = bottom - top + 1;
    EXPECT_GT(best, height * 6 / 10) << "column " << column << " of " << left << ".." << right;
    // Total height 0.4 + 1 + 0.3 + 2 + 0.55 + 0.3 = 4.55 m, pipe about 1.75 m across: taller
    // than wide.
    EXPECT_GT(height, (right - left + 1) * 3 / 2) << height << " x " << right - left + 1;
    // Something (the pipe) reaches out from the column at the tee, in the lower half.
    bool pipe = false;
    int pipeRow = 0;
    for (int y = top + height / 4; y <= top + height * 3 / 4 && !pipe; ++y) {
        int run = 0;
        for (int x = left; x <= right; ++x)
            run = picture.dark(x, y) && std::abs(x - column) > 4 ? run + 1 : 0, pipe = pipe || run > height / 10;
        pipeRow = y;
    }
    EXPECT_TRUE(pipe);
    // The elbow turns the pipe by its 90 degrees: beside the column, a leg runs down from the
    // horizontal run towards the appliance (the 1 m segment and the elbow, 1.15 m of 4.55 m).
    int leg = 0;
    for (int x = left; x <= right; ++x) {
        if (std::abs(x - column) <= 20)
            continue;
        int run = 0;
        for (int y = pipeRow; y <= bottom; ++y)
            run = picture.dark(x, y) ? run + 1 : 0, leg = std::max(leg, run);
    }
    EXPECT_GT(leg, height / 8) << "no leg of the pipe turned down at the elbow";
}

// A maker's price of 199,999.99 in the price list is billed to the cent by "/pc", in the quote file
// and in the project's offer table alike: the workbook's price is changed in the test's own program
// folder and its catalogue built again by the catalogue tool, as a maker's new list would be. By
// hand: the flue assembly's parts are 2,422.30 with the appliance at 1,850.00 (see above); with
// the appliance at 199,999.99 they are 2,422.30 - 1,850.00 + 199,999.99 = 200,572.29. Single
// precision bills 199,999.98 and totals 200,572.28.
TEST_F(BatchRun, AMakersPriceIsBilledToTheCentFromTheCatalogue)
{
    const fs::path workbook = program.path() / "Data/Manufacturers/Fumaria Nord/DbCatalog.xml";
    std::string list = TempAppFolder::read(workbook);
    const std::string row = "<Data ss:Type=\"String\">FN-AUREA24B</Data>";
    const size_t at = list.find(row);
    ASSERT_NE(at, std::string::npos);
    const std::string price = "<Data ss:Type=\"Number\">1850</Data>";
    const size_t cell = list.find(price, at);
    ASSERT_LT(cell, list.find("</Row>", at));
    list.replace(cell, price.size(), "<Data ss:Type=\"Number\">199999.99</Data>");
    std::ofstream(workbook, std::ios::binary) << list;
    testsupport::CopyProgram(TOVRA_CATALOGUE_EXE, program.path());
    const std::string build = "'" + (program.path() / fs::path(TOVRA_CATALOGUE_EXE).filename()).string() + "' '" +
                              (program.path() / "Data").string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << "the catalogue was not built again";

    ASSERT_EQ(run("/pc Projects/FlueAssembly.tovra"), 0) << stderrText << log("FlueAssembly");
    const nlohmann::json offer =
        nlohmann::json::parse(TempAppFolder::read(projects() / "FlueAssembly-OFFER.json"), nullptr, false);
    ASSERT_TRUE(offer.is_object());
    std::int64_t sum = 0;
    bool billed = false;
    for (const auto& r : offer["rows"]) {
        sum += std::llround(r["amount"].get<double>() * 100);
        if (r["code"] == "FN-AUREA24B") {
            billed = true;
            EXPECT_EQ(std::llround(r["unitPrice"].get<double>() * 100), 19999999);
            EXPECT_EQ(std::llround(r["amount"].get<double>() * 100), 19999999);
        }
    }
    EXPECT_TRUE(billed);
    EXPECT_EQ(std::llround(offer["total"].get<double>() * 100), 20057229);
    EXPECT_EQ(sum, 20057229);

    // The project's offer table prints the same figures with their two decimals.
    XmlFile project(projects() / "FlueAssembly.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(projectElement(project), "offerList_pyrx"));
    std::int64_t tableSum = 0;
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(table[i].cols.size(), 7u);
        tableSum += std::llround(std::stod(table[i].cols[5]) * 100);
        if (table[i].cols[0] == "FN-AUREA24B") {
            EXPECT_EQ(table[i].cols[4], "199999.99");
            EXPECT_EQ(table[i].cols[5], "199999.99");
        }
    }
    EXPECT_EQ(tableSum, 20057229);
}

// The price of every article of the maker's price list (Data/.../DbCatalog.xml, sheet "Listino",
// columns CODE and PRICE), read from the workbook as shipped.
std::map<std::string, double> priceList(const fs::path& workbook)
{
    std::map<std::string, double> prices;
    const std::string text = TempAppFolder::read(workbook);
    const std::regex row(R"(<Row[^>]*>([\s\S]*?)</Row>)"), cell(R"(<Cell[^>]*>([\s\S]*?)</Cell>)"), tag("<[^>]*>");
    std::vector<std::string> heads;
    for (auto r = std::sregex_iterator(text.begin(), text.end(), row); r != std::sregex_iterator(); ++r) {
        const std::string body = (*r)[1].str();
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(body.begin(), body.end(), cell); c != std::sregex_iterator(); ++c)
            cells.push_back(std::regex_replace((*c)[1].str(), tag, ""));
        if (heads.empty()) {
            heads = cells;
            continue;
        }
        const auto code = std::find(heads.begin(), heads.end(), "CODE") - heads.begin();
        const auto price = std::find(heads.begin(), heads.end(), "PRICE") - heads.begin();
        if (static_cast<size_t>(std::max(code, price)) < cells.size())
            prices[cells[static_cast<size_t>(code)]] = std::stod(cells[static_cast<size_t>(price)]);
    }
    return prices;
}

// The full flue sample quoted unattended: "/pc" on the sample as shipped refuses (the floors of
// its chimney come from its calculation) and changes nothing; calculated ("/cc"), its case
// document is quoted with each physical part billed once. By hand from the sample: a DN 80
// chimney 3 m high on a base 0.55 m high, configuration "Camino standard". The base element is
// 0.4 m and the tee's inlet 0.15 m above its foot: 0.55 m, no piece under the tee. Above it
// 3000 - (tee 300 + terminal 300 - 150) = 2550 mm: two 1 m pieces and the adjustable piece at
// 550 mm (300 x 1.02 <= 550 <= 600 x 1.02); the base stands on no piece, so no bracket. The
// connecting pipe has no layout: it stays billed by the metre, its 1.5 m developed length ("Regola
// Canali da fumo" counts F_SVILUPPO) rounded up to the price list's pack of 1 m: 2 m. The
// appliance once. The design's chimney module, base and terminal are what the elements make:
// none of them is billed. The sample carries no discount: each amount is quantity x list price.
TEST_F(BatchRun, FullFlueSampleIsQuotedFromItsCalculatedCaseEachPartOnce)
{
    const std::string shipped = TempAppFolder::read(projects() / "FlueSystemFull.tovra");
    EXPECT_EQ(run("/pc Projects/FlueSystemFull.tovra"), 1);
    EXPECT_NE(stderrText.find("calculate it first (\"/cc FlueSystemFull.tovra\""), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "FlueSystemFull.tovra"), shipped);
    EXPECT_FALSE(fs::exists(projects() / "FlueSystemFull-OFFER.json"));

    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/pc Projects/FlueSystemFull_1.tovra"), 0) << stderrText << log("FlueSystemFull_1");

    const std::map<std::string, double> prices =
        priceList(program.path() / "Data/Manufacturers/Fumaria Nord/DbCatalog.xml");
    const std::map<std::string, double> parts = {
        {"FN-AUREA24B", 1},      // the appliance
        {"FN-CSW-080", 2},       // the connecting pipe, 1.5 m in whole metres
        {"FN-EBSW-080", 1},      // base element
        {"FN-ETSW-080-080", 1},  // tee with the DN 80 inlet
        {"FN-ELSW-080-1000", 2}, // 1 m pieces above the tee
        {"FN-ERSW-080", 1},      // adjustable piece at 550 mm
        {"FN-EESW-080", 1},      // terminal
    };
    double byHand = 0;
    for (const auto& [code, quantity] : parts) {
        ASSERT_EQ(prices.count(code), 1u) << code << " is not in the price list";
        byHand += quantity * prices.at(code);
    }

    const nlohmann::json offer =
        nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull_1-OFFER.json"), nullptr, false);
    ASSERT_TRUE(offer.is_object());
    std::map<std::string, int> billed;
    double sum = 0;
    for (const auto& row : offer["rows"]) {
        const std::string code = row["code"].get<std::string>();
        ++billed[code];
        sum += row["amount"].get<double>();
        const auto part = parts.find(code);
        if (part == parts.end()) {
            ADD_FAILURE() << code << " is billed but is no part of the design";
            continue;
        }
        EXPECT_DOUBLE_EQ(row["quantity"].get<double>(), part->second) << code;
        EXPECT_NEAR(row["unitPrice"].get<double>(), prices.at(code), 0.005) << code;
        EXPECT_NEAR(row["amount"].get<double>(), part->second * prices.at(code), 0.005) << code;
    }
    for (const auto& [code, quantity] : parts)
        EXPECT_EQ(billed[code], 1) << code << " is not billed once";
    EXPECT_NEAR(offer["total"].get<double>(), byHand, 0.005);
    EXPECT_NEAR(sum, byHand, 0.005);

    // The project's offer table holds the same rows and amounts.
    XmlFile project(projects() / "FlueSystemFull_1.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(projectElement(project), "offerList_pyrx"));
    ASSERT_EQ(table.size(), parts.size() + 1);
    double tableSum = 0;
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(table[i].cols.size(), 7u);
        EXPECT_EQ(parts.count(table[i].cols[0]), 1u) << table[i].cols[0];
        tableSum += std::stod(table[i].cols[5]);
    }
    EXPECT_NEAR(tableSum, byHand, 0.005);

    // "/f" prints offer documents only: on the quoted case it refuses, saying where its quote is,
    // and writes nothing.
    EXPECT_EQ(run("/f Projects/FlueSystemFull_1.tovra /path Offerta"), 1);
    EXPECT_NE(stderrText.find("is in its offer table, not in an offer document"), std::string::npos) << stderrText;
    EXPECT_FALSE(fs::exists(projects() / "FlueSystemFull_1_Offerta.rtf"));
}

// The assembly sample made a two-floor building: a second chimney object (a copy of item 2, the
// sample's chimney) for floor 2, NUM_PIANI 2.
// Its configuration "Camino standard" has one tee, so floor 2 could not be reached; the run says so
// and leaves the project as it was, instead of assembling a one-floor chimney.
TEST_F(BatchRun, TwoFloorAssemblyWithAOneTeeConfigurationFailsNamingTheFloor)
{
    std::string text = TempAppFolder::read(projects() / "FlueAssembly.tovra");
    auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("<NUM_PIANI>1</NUM_PIANI>", "<NUM_PIANI>2</NUM_PIANI>");
    const size_t first = text.find("<solarobject id=\"2\">");
    ASSERT_NE(first, std::string::npos);
    const size_t end = text.find("</solarobject>", first) + std::string("</solarobject>").size();
    std::string second = text.substr(first, end - first);
    second.replace(second.find("id=\"2\""), 6, "id=\"99\"");
    second.replace(second.find("<CALC_iPiano>1</CALC_iPiano>"), 28, "<CALC_iPiano>2</CALC_iPiano>");
    replace("</solarobjects>", second + "</solarobjects>");
    const fs::path file = projects() / "FlueAssemblyTwoFloors.tovra";
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    EXPECT_EQ(run("/pc Projects/FlueAssemblyTwoFloors.tovra"), 1);
    EXPECT_NE(stderrText.find("the configuration has 1 tee(s) for 2 floors: floor 2 cannot be built"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(TempAppFolder::read(file), text);
}

// The equation plant sample: twelve monthly engine runs, one row of shares and the monthly table.
TEST_F(BatchRun, EquationPlantWritesItsSolutionTable)
{
    ASSERT_EQ(run("/ce Projects/EquationPlant.tovra"), 0) << stderrText << log("EquationPlant");
    XmlFile project(projects() / "EquationPlant.tovra");
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList_hybrid");
    ASSERT_NE(list, nullptr);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[1].cols.size(), 6u);
    EXPECT_EQ(table[1].cols[0], "valid");
    // Shares in per cent with one decimal, the COP with two.
    for (int c = 2; c <= 4; ++c)
        EXPECT_TRUE(std::regex_match(table[1].cols[c], std::regex(R"(\d{1,3}\.\d)"))) << table[1].cols[c];
    EXPECT_TRUE(std::regex_match(table[1].cols[5], std::regex(R"([1-9]\.\d\d)"))) << table[1].cols[5];
    // The monthly table: a year column and twelve months on every energy row; the yearly hot-water
    // need is the months' sum.
    const std::vector<Row> data = rows(child(list, "dataResult1"));
    ASSERT_GE(data.size(), 19u);
    ASSERT_EQ(data[1].cols.size(), 14u);
    EXPECT_EQ(data[1].cols[0], "En. Richiesta ACS [kWh]");
    int months = 0;
    for (int m = 2; m < 14; ++m)
        months += std::atoi(data[1].cols[m].c_str());
    EXPECT_NEAR(std::atoi(data[1].cols[1].c_str()), months, 12);
    for (int m = 0; m < 12; ++m)
        EXPECT_TRUE(fs::exists(projects() / ("EquationPlant_RISC_M" + std::to_string(m) + ".xml"))) << m;
    EXPECT_TRUE(fs::exists(projects() / "EquationPlant_1.tovra"));
    EXPECT_TRUE(matching(R"(.*\.(dump|copy))").empty());
}

// Without its engine the equation plant fails, saying which program is missing; the case's row shows
// the error.
TEST_F(BatchRun, EquationPlantWithoutItsEngineFails)
{
    fs::remove(program.path() / "TovraEq");
    EXPECT_EQ(run("/ce Projects/EquationPlant.tovra"), 1);
    EXPECT_NE(stderrText.find("equation plant calculation"), std::string::npos) << stderrText;
    EXPECT_NE(log("EquationPlant").find("TovraEq is missing"), std::string::npos) << log("EquationPlant");
    XmlFile project(projects() / "EquationPlant.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(child(projectElement(project), "solutionList_hybrid"), "solutionName"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].cols[0], "error");
}

// While an unattended run is under way, the window program can still start in the same program
// folder: the run does not hold the lock of the one interactive instance. The engine the run
// starts looks at the lock while the run waits for it.
TEST_F(BatchRun, UnattendedRunLeavesTheInteractiveLockFree)
{
    if (!fs::exists("/usr/bin/flock"))
        GTEST_SKIP() << "flock(1) is not installed";
    const std::string lock = InstanceLockPath(Utf8ToWide(program.path().string() + "/"));
    const fs::path seen = program.path() / "lock-seen.txt";
    fs::remove(program.path() / "TovraEq");
    {
        std::ofstream engine(program.path() / "TovraEq");
        engine << "#!/bin/sh\n"
               << "if /usr/bin/flock -n -s -E 3 '" << lock << "' true; then echo free; else echo held; fi >> '"
               << seen.string() << "'\nexit 1\n";
    }
    // The probe takes a shared lock: the months' engines run side by side and must not see each
    // other's probes, while an instance holding the lock (exclusively) still makes it fail.
    fs::permissions(program.path() / "TovraEq", fs::perms::owner_all);
    EXPECT_EQ(run("/ce Projects/EquationPlant.tovra"), 1); // the stand-in engine writes no results
    const std::string answers = TempAppFolder::read(seen);
    ASSERT_FALSE(answers.empty()) << stderrText;
    EXPECT_EQ(answers.find("held"), std::string::npos) << answers;
    std::error_code ec;
    fs::remove(lock, ec);
}

// The solar sample sized and calculated with the solver program: the table row of its one case
// meets the hot-water target of 60 %, and the case's document holds the fraction.
TEST_F(BatchRun, SolarSampleMeetsItsHotWaterTarget)
{
    ASSERT_EQ(run("/c Projects/SolarPlantFull.tovra"), 0) << stderrText << log("SolarPlantFull");
    XmlFile project(projects() / "SolarPlantFull.tovra");
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList");
    ASSERT_NE(list, nullptr);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[1].cols.size(), 14u);
    EXPECT_EQ(table[1].cols[0], "valid");
    EXPECT_EQ(table[1].cols[1], "SOLIS F20");
    EXPECT_GE(std::stod(table[1].cols[6]), 60.0);
    EXPECT_LT(std::stod(table[1].cols[6]), 100.0);
    EXPECT_NEAR(std::stod(table[1].cols[3]), 1.85 * std::stod(table[1].cols[2]), 0.06);
    XmlFile doc(projects() / "SolarPlantFull_1.tovra");
    ASSERT_TRUE(doc.ok());
    const std::string text = TempAppFolder::read(projects() / "SolarPlantFull_1.tovra");

    // The circuit columns: the sample's unit covers the drop; its reserve is the pump head at the
    // circuit flow m (P_Q of GRUPPO SOLARE 2-12: 60000 Pa at 0, 52000 Pa at 0.05 kg/s, so
    // 60000 - 160000·m below 0.05) less the circuit's drop.
    EXPECT_EQ(table[0].cols[7], "Gruppo di circolazione");
    EXPECT_EQ(table[1].cols[7], "GRUPPO SOLARE 2-12");
    std::smatch flow;
    ASSERT_TRUE(std::regex_search(text, flow, std::regex("<mArrY>([0-9.]+)</mArrY>")));
    const double mFlow = std::stod(flow[1].str());
    ASSERT_GT(mFlow, 0);
    ASSERT_LT(mFlow, 0.05);
    const double drop = std::stod(table[1].cols[8]);
    EXPECT_GT(drop, 0);
    EXPECT_NEAR(std::stod(table[1].cols[9]), 60000 - 160000 * mFlow - drop, 2);
    // Pressures: filling 6 m·9.80665·rho + 50000 with the 30 % glycol's density by the mixture's law
    // at 20 °C, rho(273.15/293.15) = 1021.9 kg/m3 (below): 110130 Pa = 1.10 bar; the unit's
    // PRESS_MAX 600000 Pa is the safety valve (6.00 bar), 0.9 of it the final pressure (5.40 bar).
    EXPECT_EQ(table[1].cols[10], "1.10");
    EXPECT_EQ(table[1].cols[11], "5.40");
    EXPECT_EQ(table[1].cols[12], "6.00");
    // Vessel: collectors n·0.0013 m3, pipes 16 m·pi/4·0.016² + 3 m·pi/4·0.020² = 0.0032170 + 0.0009425
    // m3 (the DN 16 run and the DN 20 piece of the circuit), coil 0.0101 m3; boiling at (376.15 -
    // 273.15)·(6 + 1)^0.25 + 273.15 = 440.687 K, expansion e of the 30 % glycol from 283.15 K to it;
    // V = (1.1·Vs + e·(Vs + Vp + 0.0101) + 0.1·Vp) / (1 - 210130/640000).
    const double pi = 3.14159265358979;
    const double n = std::stod(table[1].cols[2]), Vs = 0.0013 * n,
                 Vp = 16 * pi / 4 * 0.016 * 0.016 + 3 * pi / 4 * 0.020 * 0.020;
    auto rho = [](double tau) {
        const double g = 0.3;
        return 508.4111 - 182.4082 * g + (965.7651 + 280.2910 * g) * tau - 472.2251 * tau * tau;
    };
    const double Tbc = 103 * std::pow(7.0, 0.25) + 273.15;
    const double e = rho(273.15 / 283.15) / rho(273.15 / Tbc) - 1;
    const double P0 = 6 * 9.80665 * rho(273.15 / 293.15) + 50000;
    EXPECT_NEAR(P0, 110130, 1);
    const double vessel = (1.1 * Vs + e * (Vs + Vp + 0.0101) + 0.1 * Vp) / (1 - (P0 + 100000) / 640000);
    EXPECT_NEAR(std::stod(table[1].cols[13]), vessel * 1000, 0.06);
    const std::smatch m = [&] {
        std::smatch r;
        std::regex_search(text, r, std::regex("<FPrimRinnacsY>([0-9.]+)</FPrimRinnacsY>"));
        return r;
    }();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_GE(std::stod(m[1].str()), 0.6);
    EXPECT_TRUE(matching(R"(.*\.(dump|copy))").empty());
}

// A circuit whose drop no circulation unit can pump (the designer's own unit, whose pump gives 1.5 kPa
// at most, for a circuit that loses more): the circuit is not worked out, so its case is an error
// and the run fails, saying why once.
TEST_F(BatchRun, SolarCircuitThatNoCirculationUnitServesFailsTheRun)
{
    std::string text = TempAppFolder::read(projects() / "SolarPlantFull.tovra");
    const std::pair<std::string, std::string> edits[] = {
        {"<NAME>GRUPPO SOLARE 2-12</NAME>", "<NAME>Gruppo di prova</NAME>"},
        {"<P_Q>(0,60000,0.05,52000,0.1,40000,0.15,24000,0.2,5000)</P_Q>", "<P_Q>(0,1500,0.4,1000)</P_Q>"},
        {"<QMAX>0.2</QMAX>", "<QMAX>0.4</QMAX>"}};
    for (const auto& [from, to] : edits)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    std::ofstream(projects() / "SolarPlantFull.tovra", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(run("/c Projects/SolarPlantFull.tovra"), 1) << stderrText << log("SolarPlantFull");
    EXPECT_NE(stderrText.find("failed for at least one case"), std::string::npos) << stderrText;
    XmlFile project(projects() / "SolarPlantFull.tovra");
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList");
    ASSERT_NE(list, nullptr);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[1].cols[0], "error");
    const std::string tables = textOf(list);
    const std::string message = "Nessun gruppo di circolazione adatto";
    const size_t first = tables.find(message);
    ASSERT_NE(first, std::string::npos) << tables;
    EXPECT_EQ(tables.find(message, first + 1), std::string::npos) << tables;
}

// The solar sample changed in one place: the verdict of its case, a text of the case's message
// row, and the run's status (a case the calculation could not finish fails the run).
struct SolarVariant {
    const char* name;
    std::string from, to; // replaced everywhere in the sample
    std::string verdict;
    std::string message;
    int status;
};

class BatchSolarVariant : public BatchRun, public ::testing::WithParamInterface<SolarVariant>
{
};

TEST_P(BatchSolarVariant, VerdictAndMessages)
{
    const SolarVariant& v = GetParam();
    std::string sample = TempAppFolder::read(projects() / "SolarPlantFull.tovra");
    size_t replaced = 0;
    for (size_t at = sample.find(v.from); at != std::string::npos; at = sample.find(v.from, at + v.to.size()))
        sample.replace(at, v.from.size(), v.to), ++replaced;
    ASSERT_GT(replaced, 0u);
    std::ofstream(projects() / "SolarPlantFull.tovra", std::ios::binary) << sample;
    EXPECT_EQ(run("/c Projects/SolarPlantFull.tovra"), v.status) << stderrText << log("SolarPlantFull");
    XmlFile project(projects() / "SolarPlantFull.tovra");
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList");
    ASSERT_NE(list, nullptr);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].cols[0], v.verdict);
    const std::vector<Row> data = rows(child(list, "dataResult1"));
    std::string note;
    for (const Row& r : data)
        if (r.cols.size() == 2 && r.cols[0] == "Note")
            note = r.cols[1];
    EXPECT_NE(note.find("<li>" + v.message + "</li>"), std::string::npos) << note;
}

const SolarVariant kSolarVariants[] = {
    {"CircuitWithoutPipe", "<circuit1>(1,2,7,10,3)</circuit1>", "<circuit1>(1,7,3)</circuit1>", "error",
     "the circuit (1,7,3) has no pipe", 1},
    // The building (object 4) put into the circuit: a member without a pressure-drop curve.
    {"MemberWithoutDropCurve", "<circuit1>(1,2,7,10,3)</circuit1>", "<circuit1>(1,2,7,10,3,4)</circuit1>", "error",
     "the component Edificio residenziale (object 4) has no pressure-drop curve (PRESSURE_DROP or S_PD)", 1},
    {"EqualGivenPressures", "<HEIGHT>6</HEIGHT>",
     "<HEIGHT>6</HEIGHT><P_INITIAL_INPUT>2</P_INITIAL_INPUT><P_FINAL_INPUT>2</P_FINAL_INPUT>", "error",
     "Pressione finale non superiore alla pressione iniziale", 0},
    // The glycol share checked is the one the plant was calculated with, its fluid's: water typed on
    // the fluid page (the unit keeps its own 30 %) in Aosta, whose design temperature is -10 degC.
    {"FluidWithoutGlycol", "<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>", "warning",
     "Fluido senza glicole: rischio di gelo", 0},
    {"FluidWithoutGlycolFreezesInAosta", "<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>", "warning",
     "Rischio di gelo: la temperatura di progetto di Aosta (-10.0 °C) è sotto il punto di congelamento del fluido "
     "(0.0 °C).",
     0},
    {"PipeTooShortForItsHeight", "<HEIGHT>6</HEIGHT>", "<HEIGHT>9</HEIGHT>", "error",
     "Lunghezza del circuito solare inferiore al doppio del dislivello", 0},
};
INSTANTIATE_TEST_SUITE_P(Batch, BatchSolarVariant, ::testing::ValuesIn(kSolarVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing solver fails the run: status 1, the cause in the log, the dump and the copy kept.
TEST_F(BatchRun, FailingSolarSolverFailsTheRun)
{
    fs::remove(program.path() / "heliqor");
    std::ofstream(program.path() / "heliqor") << "#!/bin/sh\nexit 3\n";
    fs::permissions(program.path() / "heliqor", fs::perms::owner_all, fs::perm_options::add);
    const std::string original = TempAppFolder::read(projects() / "SolarPlantFull.tovra");
    EXPECT_EQ(run("/c Projects/SolarPlantFull.tovra"), 1);
    EXPECT_NE(stderrText.find("solar calculation"), std::string::npos) << stderrText;
    EXPECT_NE(log("SolarPlantFull").find("exit status 3"), std::string::npos) << log("SolarPlantFull");
    expectDumpAndCopy("SolarPlantFull", "/c Projects/SolarPlantFull.tovra", 0, original);
}

// A project of the solar wizard is calculated on the shipped templates that match it: one row per
// template, each meeting the hot-water target, one document per template.
TEST_F(BatchRun, SolarWizardProjectRunsOnTheTemplates)
{
    fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Templates", program.path() / "Templates", fs::copy_options::recursive);
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "solar" / "SolarWizardPlant.tovra", projects() / "SolarWizardPlant.tovra");
    ASSERT_EQ(run("/c Projects/SolarWizardPlant.tovra"), 0) << stderrText << log("SolarWizardPlant");
    XmlFile project(projects() / "SolarWizardPlant.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(child(projectElement(project), "solutionList"), "solutionName"));
    ASSERT_EQ(table.size(), 4u);
    const char* templates[] = {"Solare_F20_200", "Solare_F25_300", "Solare_T30_300"};
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(table[i].cols.size(), 9u);
        EXPECT_EQ(table[i].cols[0], "valid");
        EXPECT_EQ(table[i].cols[1], templates[i - 1]);
        EXPECT_GE(std::stod(table[i].cols[7]), 60.0);
        EXPECT_TRUE(fs::exists(projects() / ("SolarWizardPlant_" + std::to_string(i) + ".tovra")));
    }
}

struct ReportRun {
    const char* name;
    std::string args;
    std::string stem;
    std::string report;
};

class BatchReport : public BatchRun, public ::testing::WithParamInterface<ReportRun>
{
};

// "/r " writes the calculation report of the results saved in the project, "/f " the offer report
// of the document; neither saves the project.
TEST_P(BatchReport, IsWrittenBesideTheProject)
{
    const ReportRun& r = GetParam();
    const std::string original = TempAppFolder::read(projects() / (r.stem + ".tovra"));
    ASSERT_EQ(run(r.args), 0) << stderrText << log(r.stem);
    const std::string rtf = TempAppFolder::read(projects() / r.report);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf.substr(0, 40);
    EXPECT_EQ(rtf.back(), '}');
    EXPECT_EQ(TempAppFolder::read(projects() / (r.stem + ".tovra")), original);
    EXPECT_TRUE(matching(R"(.*\.(dump|copy|json))").empty());
}

const ReportRun kReports[] = {
    // A calculated flue case (the document of a case that "/cc" wrote).
    {"CalculationReport", "/r Projects/FlueCaseCalculated.tovra /path Fumi", "FlueCaseCalculated",
     "FlueCaseCalculated_Fumi.rtf"},
    // The offer document sample (the solar plant's items and a generator, as a web front end sends
    // them); a project without offer lists fails (ReportRunTest).
    {"OfferReport", "/f Projects/SolarOffer.tovra /path Offerta", "SolarOffer", "SolarOffer_Offerta.rtf"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchReport, ::testing::ValuesIn(kReports),
                         [](const auto& info) { return std::string(info.param.name); });

// The cascade selection of a heating plant (a fixture: no sample holds cascade items): one row and
// one transposed data table per cascade found, one document per cascade with its generated models.
TEST_F(BatchRun, CascadeSelectionWritesOneRowAndOneDocumentPerCascade)
{
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "batch" / "Cascade.tovra", projects() / "Cascade.tovra");
    ASSERT_EQ(run("/cgProjects/Cascade.tovra"), 0) << stderrText << log("Cascade");
    XmlFile project(projects() / "Cascade.tovra");
    ASSERT_TRUE(project.ok());
    xmlNode* list = child(projectElement(project), "solutionList_tarq");
    ASSERT_NE(list, nullptr);
    const std::vector<Row> table = rows(child(list, "solutionName"));
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[0].cols.size(), 8u);
    const size_t cases = table.size() - 1;
    for (size_t i = 1; i <= cases; ++i) {
        ASSERT_EQ(table[i].cols.size(), 8u) << i;
        EXPECT_EQ(table[i].cols[0], "valid");
        EXPECT_EQ(table[i].cols[1], "MODULA");
        EXPECT_TRUE(std::regex_match(table[i].cols[3], std::regex(R"(\d+ -> 120)"))) << table[i].cols[3];
        EXPECT_TRUE(std::regex_match(table[i].cols[7], std::regex(R"(\d+\.\d\d)"))) << table[i].cols[7];

        // The data table: seven properties, one column per generator model.
        const std::vector<Row> data = rows(child(list, "dataResult" + std::to_string(i)));
        ASSERT_EQ(data.size(), 7u) << i;
        const size_t models = data[0].cols.size() - 1;
        ASSERT_GE(models, 1u);
        for (const Row& r : data)
            EXPECT_EQ(r.cols.size(), models + 1);

        // The document of the cascade: the placeholder and one placed item per model.
        XmlFile doc(projects() / ("Cascade_" + std::to_string(i) + ".tovra"));
        ASSERT_TRUE(doc.ok()) << i;
        xmlNode* items = child(projectElement(doc), "solarobjects");
        EXPECT_EQ(elements(items).size(), 1 + models) << i;
        const std::string listName = textOf(child(child(elements(items)[0], "varsDbObj"), "LIST_NAME"));
        for (size_t m = 1; m <= models; ++m)
            EXPECT_NE(listName.find("\"" + data[0].cols[m] + "\""), std::string::npos) << listName;
    }
    EXPECT_FALSE(fs::exists(projects() / ("Cascade_" + std::to_string(cases + 1) + ".tovra")));
    EXPECT_TRUE(matching(R"(.*\.(dump|copy|json))").empty());
}

// A flue system without cascade items: the selection refuses it saying what it lacks, and the
// refusal writes nothing: the project stays byte for byte as it was, without a table of no cascade,
// and no dump, copy or case document is left beside it.
TEST_F(BatchRun, CascadeSelectionWithoutCascadeItemsFails)
{
    const std::string original = TempAppFolder::read(projects() / "FlueSystem.tovra");
    const std::string args = "/cgProjects/FlueSystem.tovra";
    EXPECT_EQ(run(args), 1);
    // What the project lacks, in the user's words (a cascade, whose boilers or satellite units a
    // flue sub-project holds), not the groups of its items.
    EXPECT_NE(stderrText.find("holds no boiler cascade for the boiler cascade selection (\"/cg\"); nothing was changed"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("BOILER_TARQ"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "FlueSystem.tovra"), original);
    EXPECT_TRUE(matching(R"(.*\.(dump|copy|json))").empty());
    EXPECT_TRUE(matching(R"(FlueSystem_\d+\.tovra)").empty());
}

// The flue sample with its pipe taken off the boiler's outlet (the two records of that joint gone,
// as a pipe dropped beside the outlet is saved): the run names the pipe in the designer's words,
// not the calculation library's refusal, and changes nothing.
TEST_F(BatchRun, FlueCalculationNamesAPipeNotJoinedAtBothEnds)
{
    std::string text = TempAppFolder::read(projects() / "FlueSystemFull.tovra");
    for (const std::string joint : {"<joint object1=\"1,1\" object2=\"2,1\">", "<joint object1=\"2,1\" object2=\"1,1\">"}) {
        const size_t from = text.find(joint);
        ASSERT_NE(from, std::string::npos) << joint;
        const size_t to = text.find("</joint>", from);
        ASSERT_NE(to, std::string::npos);
        text.erase(from, to + std::string("</joint>").size() - from);
    }
    const fs::path file = program.write("Projects/Unjoined.tovra", text);
    EXPECT_EQ(run("/cc Projects/Unjoined.tovra"), 1);
    EXPECT_NE(stderrText.find("Il calcolo non può partire: il tubo di collegamento «Canale Inox parete singola DN 80» "
                              "(elemento 2) non è collegato da entrambe le parti"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("SetSolutore"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("nothing was changed"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(file), text);
    EXPECT_TRUE(matching(R"(Unjoined(_.*|-CALC\.json))").empty());
}

struct BadProject {
    const char* name;
    std::string content; // written over a copy of the flue sample
};

class BatchRunBadProject : public BatchRun, public ::testing::WithParamInterface<BadProject>
{
};

TEST_P(BatchRunBadProject, FailsAndLeavesTheProjectWithItsDumpAndCopy)
{
    const std::string content = GetParam().content;
    const fs::path file = program.write("Projects/Bad.tovra", content);
    const std::string args = "/cc Projects/Bad.tovra";
    EXPECT_EQ(run(args), 1);
    EXPECT_FALSE(stderrText.empty());
    EXPECT_EQ(TempAppFolder::read(file), content);
    expectDumpAndCopy("Bad", args, 9, content);
    EXPECT_TRUE(matching(R"(Bad(_\d+\.tovra|-CALC\.json))").empty());
    EXPECT_NE(log("Bad").find("ERROR - batch: "), std::string::npos);
}

const BadProject kBadProjects[] = {
    {"WrongVersion", "<?xml version=\"1.0\"?>\n<document version=\"1.00\"><projects><project id=\"1\" "
                     "type=\"pyr-x\"/></projects></document>\n"},
    {"DamagedXml", "<?xml version=\"1.0\"?>\n<document version=\"1.10\"><projects><project id=\"1\""},
    {"ProjectWithoutType", "<document version=\"1.10\"><projects><project id=\"1\"/></projects></document>"},
};

INSTANTIATE_TEST_SUITE_P(Batch, BatchRunBadProject, ::testing::ValuesIn(kBadProjects),
                         [](const auto& info) { return std::string(info.param.name); });

// The ready sample is a sound design: its fan-assisted condensing boiler pushes the flue gas
// through a stainless chimney run at positive pressure, where condensation is allowed. Each of the
// five checks is run in some case and passes, so the run's verdict and the table's row say yes.
// A boiler whose fan pressure is taken for a draught it needs, or a wet chimney checked against the
// dew point, turns this verdict to a failure.
TEST_F(BatchRun, ReadyFlueSampleIsASoundDesignThatPassesEveryCheck)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;

    const auto json = nlohmann::ordered_json::parse(TempAppFolder::read(projects() / "FlueSystemFull-CALC.json"));
    ASSERT_EQ(json["cases"].size(), 1u);
    EXPECT_EQ(json["cases"][0]["passed"], true) << json.dump();

    XmlFile doc(projects() / "FlueSystemFull_1.tovra");
    ASSERT_TRUE(doc.ok());
    xmlNode* results = child(projectElement(doc), "vars");
    EXPECT_EQ(textOf(child(results, "METHOD_IDCALC")), "EN_13384-1p");
    EXPECT_EQ(textOf(child(results, "VER_GLOBALE")), "SI");
    EXPECT_EQ(textOf(child(results, "VER_GLOBALE_V1")), "SI");
    for (const char* check :
         {"GLOBAL_VERPRESS", "GLOBAL_VERVELOC", "GLOBAL_VERTEMP", "GLOBAL_VERPRESG", "GLOBAL_VERPRCDF"})
        EXPECT_EQ(textOf(child(results, check)), "1") << check;
}

// The result file of the flue sample read through the JSON library: every figure a number in the
// unit its key names, equal to the calculated value of the case's document converted by hand
// (kg/s x 1000 = g/s, K - 273.15 = °C; pressures above the outside air positive in the sample's
// positive-pressure mode, the library's static pressure being draught positive), the checks with
// value and limits as the library compared them, the pressure balance adding up to its check.
TEST_F(BatchRun, FlueResultFileHoldsTypedFiguresOfEveryLoadCase)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull-CALC.json"));
    EXPECT_EQ(json["pressureMode"], "positive");
    EXPECT_EQ(json["standard"], "UNI EN 13384-1");
    ASSERT_EQ(json["cases"].size(), 1u);
    const auto& one = json["cases"][0];
    // The sample runs above the outside air pressure: its chimney inlet stands at +5.2 Pa at the
    // first load case (positive-pressure mode, above the outside air positive).
    ASSERT_EQ(one["loadCases"][0]["checks"][0]["check"], "VERPRESS");
    EXPECT_GT(one["loadCases"][0]["checks"][0]["value"].get<double>(), 0.0);
    EXPECT_EQ(one["pressurised"], true);

    XmlFile doc(projects() / "FlueSystemFull_1.tovra");
    ASSERT_TRUE(doc.ok());
    xmlNode* project = projectElement(doc);
    xmlNode* results = child(project, "vars");
    auto value = [](xmlNode* vars, const std::string& name) {
        xmlNode* n = child(vars, name);
        EXPECT_NE(n, nullptr) << name;
        return n ? std::stod(textOf(n)) : 0.0;
    };
    std::map<int, xmlNode*> items;
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE)
            items[std::stoi(attr(o, "id"))] = child(o, "varsDbObj");

    ASSERT_EQ(one["loadCases"].size(), 4u);
    int elementsChecked = 0, balances = 0;
    for (const auto& load : one["loadCases"]) {
        const std::string n = std::to_string(load["loadCase"].get<int>());
        for (const auto& e : load["elements"]) {
            xmlNode* vars = items.at(e["id"].get<int>());
            SCOPED_TRACE(e.dump());
            EXPECT_NEAR(e["massFlow_g_s"].get<double>(), value(vars, "CALC_QMASS_C" + n) * 1000, 1e-4);
            EXPECT_NEAR(e["meanVelocity_m_s"].get<double>(), value(vars, "CALC_VMED_C" + n), 1e-5);
            EXPECT_NEAR(e["inletPressure_Pa"].get<double>(), -value(vars, "CALC_PS_C" + n), 1e-5);
            EXPECT_NEAR(e["gasInletTemperature_degC"].get<double>(), value(vars, "CALC_TFIN_C" + n) - 273.15, 1e-4);
            EXPECT_NEAR(e["gasOutletTemperature_degC"].get<double>(), value(vars, "CALC_TFOUT_C" + n) - 273.15, 1e-4);
            EXPECT_NEAR(e["dewPoint_degC"].get<double>(), value(vars, "CALC_TR_C" + n) - 273.15, 1e-4);
            ++elementsChecked;
        }
        for (const auto& check : load["checks"]) {
            SCOPED_TRACE(check.dump());
            const std::string key = check["check"].get<std::string>();
            const std::string text = textOf(child(results, key + "_C" + n + "_V1"));
            // By EN 13384-1 every check but velocity and temperature compares pressures.
            const std::map<std::string, std::string> units = {{"VERPRESS", "Pa"},       {"VERVELOC", "m/s"},
                                                              {"VERTEMP", "\xC2\xB0" "C"}, {"VERTEMPALTRO", "\xC2\xB0" "C"},
                                                              {"VERPRESG", "Pa"},       {"VERPRCDF", "Pa"}};
            EXPECT_EQ(check["unit"], units.at(key));
            std::smatch m;
            if (std::regex_match(text, m, std::regex(R"(^(-?[0-9.]+)<\((-?[0-9.]+)\)$)"))) {
                EXPECT_DOUBLE_EQ(check["value"].get<double>(), std::stod(m[1]));
                EXPECT_DOUBLE_EQ(check["upperLimit"].get<double>(), std::stod(m[2]));
                EXPECT_TRUE(check["lowerLimit"].is_null());
            } else if (std::regex_match(text, m, std::regex(R"(^\((-?[0-9.]+)\)<(-?[0-9.]+)<\((-?[0-9.]+)\)$)"))) {
                EXPECT_DOUBLE_EQ(check["lowerLimit"].get<double>(), std::stod(m[1]));
                EXPECT_DOUBLE_EQ(check["value"].get<double>(), std::stod(m[2]));
                EXPECT_DOUBLE_EQ(check["upperLimit"].get<double>(), std::stod(m[3]));
            } else {
                ADD_FAILURE() << text;
            }
            EXPECT_TRUE(check["passed"].get<bool>());
            if (!check.contains("balance"))
                continue;
            const auto& b = check["balance"];
            EXPECT_NEAR(b["draught_Pa"].get<double>(), value(results, key + "_C" + n + "_V1_PH"), 1e-5);
            // PR - PH is the pressure at the chimney inlet and PW - PFV - PB - PL the limit; both as
            // the check printed them to one decimal.
            const double pz = b["chimneyResistance_Pa"].get<double>() - b["draught_Pa"].get<double>();
            EXPECT_NEAR(b["chimneyInletPressure_Pa"].get<double>(), pz, 1e-4);
            EXPECT_NEAR(pz, check["value"].get<double>(), 0.05);
            const double limit = b["appliance_Pa"].get<double>() - b["pipeResistance_Pa"].get<double>() -
                                 b["airResistance_Pa"].get<double>() - b["roomUnderPressure_Pa"].get<double>();
            EXPECT_NEAR(b["limit_Pa"].get<double>(), limit, 1e-4);
            EXPECT_NEAR(limit, check["upperLimit"].get<double>(), 0.05);
            ++balances;
        }
    }
    EXPECT_GE(elementsChecked, 12); // pipe, base and chimney in each of the four load cases
    EXPECT_EQ(balances, 3);         // the pressure check runs in load cases 1 to 3
}

// The ready sample's run against the hand calculation of its two loads, read from the case's
// document the run wrote. The sample's inputs: a 24 kW fan-assisted boiler (full load 0.0115 kg/s
// at 9 % CO2 with 110 Pa of fan pressure, lowest output 0.00223 kg/s at 8.6 % CO2 with 25 Pa), a
// DN 80 pipe (1.5 m long, 1 m high, zeta 0.4) into a DN 80 chimney segment 3 m high under an open
// terminal (zeta 1), positive pressure; Milan at 122 m, 15 degC outside, no room under-pressure.
// Load case 1 is the full load, load case 2 the lowest output, both at the outside temperature.
TEST_F(BatchRun, ReadyFlueSampleMatchesTheHandCalculationAtBothLoads)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    XmlFile doc(projects() / "FlueSystemFull_1.tovra");
    ASSERT_TRUE(doc.ok());
    xmlNode* project = projectElement(doc);
    xmlNode* results = child(project, "vars");
    std::map<int, xmlNode*> items;
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE)
            items[std::stoi(attr(o, "id"))] = child(o, "varsDbObj");
    const fluehand::Calculated calc = [&](int id, const std::wstring& name) {
        xmlNode* n = items.count(id) ? child(items[id], WideToUtf8(name)) : nullptr;
        EXPECT_NE(n, nullptr) << id << " " << WideToUtf8(name);
        return n ? std::stod(textOf(n)) : NAN;
    };
    const auto text = [&](const std::string& name) { return Utf8ToWide(textOf(child(results, name))); };

    fluehand::Design d;
    d.chimneyId = 3, d.pipeId = 2;
    d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
    d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
    d.outletD = 0.08, d.terminalZeta = 1;
    d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 0, d.positive = true;
    const fluehand::Load loads[] = {{L"_C1", 0.0115, 0.09, -110}, {L"_C2", 0.00223, 0.086, -25}};
    for (const fluehand::Load& load : loads) {
        const std::string c = WideToUtf8(load.suffix);
        SCOPED_TRACE(c);
        const fluehand::Balance hand = fluehand::pressureBalance(calc, d, load);
        // Within 0.6 % or 0.1 Pa: the hand calculation takes the reported mean temperatures.
        EXPECT_NEAR(calc(3, L"CALC_PS" + load.suffix), hand.chimneyInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)));
        // The pipe's pressure at its inlet: the chimney's where the pipe joins it plus the pipe's
        // own change (its draught less its losses, the hand balance's pipeInlet).
        EXPECT_NEAR(calc(2, L"CALC_PS" + load.suffix), hand.chimneyInlet + hand.pipeInlet,
                    std::max(0.1, 0.006 * std::fabs(hand.chimneyInlet)) +
                        std::max(0.1, 0.006 * std::fabs(hand.pipeInlet)));
        const auto [value, limit] = fluehand::comparison(text("VERPRESS" + c + "_V1"));
        EXPECT_NEAR(value, hand.value, 0.15);
        EXPECT_NEAR(limit, hand.limit, 0.15);
        EXPECT_EQ(textOf(child(results, "VERPRESS" + c + "_V1_VALID")), hand.passes ? "1" : "0");
        for (const auto& [id, L] : {std::pair{2, 1.5}, std::pair{3, 3.0}}) {
            const fluehand::Cooling cool = fluehand::cooling(calc, id, load.suffix, 0.08, L, 288.15);
            EXPECT_NEAR(calc(id, L"CALC_TFOUT" + load.suffix), cool.outlet, 0.05) << id;
            EXPECT_NEAR(calc(id, L"CALC_TPUINT" + load.suffix), cool.wall, 0.05) << id;
        }
    }
    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull-CALC.json"));
    EXPECT_EQ(json["cases"][0]["passed"], true);
}

// The ready sample saved for EN 13384-2 (the method and the boiler's curves changed in its file:
// pressure curve -4110 + 4000 x^2 Pa, x the flow over the nominal one, at both loads; flue gas at
// 70 degC, 62 degC at the lowest output) and run unattended: the case's document against the hand
// calculation of the EN 13384-2 balance of its one floor at both loads.
TEST_F(BatchRun, ReadyFlueSampleByEN13384_2MatchesTheHandCalculationAtBothLoads)
{
    const std::string text =
        fluehand::FlueSampleByEN13384_2(TempAppFolder::read(projects() / "FlueSystemFull.tovra"), -4110);
    ASSERT_FALSE(text.empty()) << "the flue sample no longer holds a value the EN 13384-2 edit replaces";
    std::ofstream(projects() / "FlueSystemTwo.tovra", std::ios::binary) << text;
    ASSERT_EQ(run("/cc Projects/FlueSystemTwo.tovra"), 0) << stderrText;
    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemTwo-CALC.json"));
    ASSERT_EQ(json["cases"].size(), 1u);

    XmlFile doc(projects() / "FlueSystemTwo_1.tovra");
    ASSERT_TRUE(doc.ok());
    xmlNode* project = projectElement(doc);
    xmlNode* results = child(project, "vars");
    EXPECT_EQ(textOf(child(results, "METHOD_IDCALC")), "EN_13384-2p");
    std::map<int, xmlNode*> items;
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE)
            items[std::stoi(attr(o, "id"))] = child(o, "varsDbObj");
    const fluehand::Calculated calc = [&](int id, const std::wstring& name) {
        xmlNode* n = items.count(id) ? child(items[id], WideToUtf8(name)) : nullptr;
        EXPECT_NE(n, nullptr) << id << " " << WideToUtf8(name);
        return n ? std::stod(textOf(n)) : NAN;
    };
    fluehand::Design d;
    d.chimneyId = 3, d.pipeId = 2;
    d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
    d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
    d.outletD = 0.08, d.terminalZeta = 1;
    d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 0, d.positive = true;
    // The flow is the one the curve gives at both loads (a case ends once the flows have settled as
    // well as the pressures), and so is the flow check's verdict.
    for (const auto& [load, tolerance] : {std::pair{fluehand::Load{L"_C1", 0.0115, 0.09, -110}, 0.001},
                                          std::pair{fluehand::Load{L"_C2", 0.00223, 0.086, -25}, 0.001}}) {
        const std::string c = WideToUtf8(load.suffix);
        SCOPED_TRACE(c);
        const double flow = fluehand::flowOnTheCurve(load.flow, -4110, 4000, calc(2, L"CALC_PS" + load.suffix));
        EXPECT_NEAR(calc(2, L"CALC_QMASS" + load.suffix), flow, tolerance * flow);
        EXPECT_EQ(textOf(child(results, "VERPRESG" + c + "_V1_VALID")), flow >= load.flow ? "1" : "0")
            << flow << " against " << load.flow;
        // The result file gives that check as the flow it is, in g/s (kg/s x 1000), against the flow
        // the boiler's state needs; the library writes the flows to 4 decimals of kg/s.
        bool flowChecked = false;
        for (const auto& lc : json["cases"][0]["loadCases"])
            for (const auto& check : lc["checks"])
                if (check["check"] == "VERPRESG" && "_C" + std::to_string(lc["loadCase"].get<int>()) == c) {
                    SCOPED_TRACE(check.dump());
                    EXPECT_EQ(check["unit"], "g/s");
                    EXPECT_NEAR(check["value"].get<double>(), flow * 1000, tolerance * flow * 1000 + 0.05);
                    EXPECT_NEAR(check["lowerLimit"].get<double>(), load.flow * 1000, 0.05);
                    EXPECT_TRUE(check["upperLimit"].is_null());
                    flowChecked = true;
                }
        EXPECT_TRUE(flowChecked);
        fluehand::Load carried = load;
        carried.flow = calc(3, L"CALC_QMASS" + load.suffix);
        const double ps = fluehand::chimneyInletOneFloor(calc, d, carried);
        EXPECT_NEAR(calc(3, L"CALC_PS" + load.suffix), ps, std::max(0.1, 0.006 * std::fabs(ps)));
        const auto [value, limit] = fluehand::comparison(Utf8ToWide(textOf(child(results, "VERPRESS" + c + "_V1"))));
        EXPECT_NEAR(value, -ps, 0.15);
        EXPECT_NEAR(limit, 200.0, 1e-9);
        EXPECT_EQ(textOf(child(results, "VERPRESS" + c + "_V1_VALID")), -ps <= 200.0 ? "1" : "0");
        for (const auto& [id, L] : {std::pair{2, 1.5}, std::pair{3, 3.0}}) {
            const fluehand::Cooling cool = fluehand::cooling(calc, id, load.suffix, 0.08, L, 288.15);
            EXPECT_NEAR(calc(id, L"CALC_TFOUT" + load.suffix), cool.outlet, 0.05) << id;
            EXPECT_NEAR(calc(id, L"CALC_TPUINT" + load.suffix), cool.wall, 0.05) << id;
        }
    }
}

// The ready sample for EN 13384-2 with a boiler whose fan has nothing in hand: pressure curve
// -4000 + 4000 x^2 Pa (x the flow over the nominal one) gives the nominal flow only with no
// overpressure at its outlet. Against the static pressure p (draught positive) at the pipe's inlet
// it reaches x = sqrt((p + 4000) / 4000) of its flow: the flow check (reached >= nominal) passes
// where p >= 0 and fails where the positive-pressure chimney leaves the pipe's inlet above the
// outside pressure (p < 0), as at full load. The result file says false for each failed check and
// for the case, true for each passed one.
TEST_F(BatchRun, FlueResultFileSaysFalseForAFailedCheckAndItsCase)
{
    const std::string text =
        fluehand::FlueSampleByEN13384_2(TempAppFolder::read(projects() / "FlueSystemFull.tovra"), -4000);
    ASSERT_FALSE(text.empty()) << "the flue sample no longer holds a value the EN 13384-2 edit replaces";
    std::ofstream(projects() / "FlueNoReserve.tovra", std::ios::binary) << text;
    ASSERT_EQ(run("/cc Projects/FlueNoReserve.tovra"), 0) << stderrText;

    XmlFile doc(projects() / "FlueNoReserve_1.tovra");
    ASSERT_TRUE(doc.ok());
    xmlNode* project = projectElement(doc);
    xmlNode* results = child(project, "vars");
    xmlNode* pipe = nullptr;
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE && attr(o, "id") == "2")
            pipe = child(o, "varsDbObj");
    ASSERT_NE(pipe, nullptr);

    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueNoReserve-CALC.json"));
    ASSERT_EQ(json["cases"].size(), 1u);
    const auto& one = json["cases"][0];
    // The sample runs above the outside air pressure: its chimney inlet stands at +5.2 Pa at the
    // first load case (positive-pressure mode, above the outside air positive).
    ASSERT_EQ(one["loadCases"][0]["checks"][0]["check"], "VERPRESS");
    EXPECT_GT(one["loadCases"][0]["checks"][0]["value"].get<double>(), 0.0);
    EXPECT_EQ(one["pressurised"], true);
    int failed = 0, passed = 0;
    for (const auto& load : one["loadCases"]) {
        const std::string n = std::to_string(load["loadCase"].get<int>());
        for (const auto& check : load["checks"]) {
            SCOPED_TRACE(check.dump());
            ASSERT_TRUE(check["passed"].is_boolean());
            EXPECT_EQ(check["passed"].get<bool>() ? "1" : "0",
                      textOf(child(results, check["check"].get<std::string>() + "_C" + n + "_V1_VALID")));
            if (check["check"] != "VERPRESG")
                continue;
            const double p = std::stod(textOf(child(pipe, "CALC_PS_C" + n)));
            if (std::fabs(p) < 0.05)
                continue; // too near the nominal flow for its verdict to be sure by hand
            EXPECT_EQ(check["passed"], p > 0.0) << p;
            (p > 0.0 ? passed : failed) += 1;
        }
    }
    EXPECT_GE(failed, 1);
    EXPECT_GE(passed, 1); // the lowest output leaves the pipe's inlet below the outside pressure
    EXPECT_EQ(one["passed"], false) << one.dump();
    EXPECT_EQ(textOf(child(results, "VER_GLOBALE")), "");
}

// An absolute project path is taken as it is: every file of the run lands beside that project.
TEST_F(BatchRun, AbsoluteProjectPathWritesBesideThatProject)
{
    TempAppFolder elsewhere;
    const fs::path file = elsewhere.path() / "Job" / "Plant.tovra";
    fs::create_directories(file.parent_path());
    fs::copy_file(projects() / "FlueSystemFull.tovra", file);
    ASSERT_EQ(run("/cc " + file.string()), 0) << stderrText;
    EXPECT_TRUE(fs::exists(file.parent_path() / "Plant-CALC.json"));
    EXPECT_TRUE(fs::exists(file.parent_path() / "Plant_1.tovra"));
    EXPECT_TRUE(fs::exists(file.parent_path() / "Plant.log"));
    EXPECT_FALSE(fs::exists(projects() / "Plant-CALC.json"));
}

// The report of a calculated flue case carries the verdicts of its checks: the program joins the
// calculation's result texts to the report.
TEST_F(BatchRun, CalculationReportOfACalculatedFlueCaseShowsItsVerdicts)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 0) << stderrText;
    const std::string rtf = TempAppFolder::read(projects() / "FlueSystemFull_1_Fumi.rtf");
    ASSERT_FALSE(rtf.empty());
    // The verdict words of the catalogue's language texts 1373, 1374 and 1387.
    EXPECT_TRUE(std::regex_search(rtf, std::regex("Verificato|Non verificato|Non determinato")))
        << rtf.substr(0, 2000);
}

// The element text of the project element whose subprjname is name, as the file holds it.
std::string projectElementText(const std::string& file, const std::string& name)
{
    const size_t at = file.find("subprjname=\"" + name + "\"");
    if (at == std::string::npos)
        return {};
    const size_t start = file.rfind("<project ", at);
    const size_t end = file.find("</project>", at);
    return start == std::string::npos || end == std::string::npos ? std::string() : file.substr(start, end - start);
}

// The assembly sample as the windows save it after their quote made its 3-D design: the design is
// a second project element of the same type ("#1523", elements of its own numbered from 1 as the
// project's items are, joined on their own points). The calculation reads the project, not the
// design: it gives the sample's own figures, and the design stays in the file as it was.
TEST_F(BatchRun, AProjectSavedWithItsQuotedDesignIsCalculatedAsTheProjectAlone)
{
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "batch/AssemblyWithQuotedDesign.tovra",
                  projects() / "AssemblyWithQuotedDesign.tovra");
    const std::string before = TempAppFolder::read(projects() / "AssemblyWithQuotedDesign.tovra");
    const std::string design = projectElementText(before, "#1523");
    ASSERT_NE(design.find("<solarobject id=\"1\">"), std::string::npos) << "the fixture's design overlaps no id";
    ASSERT_EQ(run("/cc Projects/AssemblyWithQuotedDesign.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/cc Projects/FlueAssembly.tovra"), 0) << stderrText;

    const auto withDesign =
        nlohmann::json::parse(TempAppFolder::read(projects() / "AssemblyWithQuotedDesign-CALC.json"));
    const auto alone = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueAssembly-CALC.json"));
    ASSERT_EQ(withDesign["cases"].size(), alone["cases"].size());
    for (size_t c = 0; c < alone["cases"].size(); ++c) {
        EXPECT_EQ(withDesign["cases"][c]["passed"], alone["cases"][c]["passed"]) << c;
        EXPECT_EQ(withDesign["cases"][c]["loadCases"], alone["cases"][c]["loadCases"]) << c;
    }
    const std::string after = TempAppFolder::read(projects() / "AssemblyWithQuotedDesign.tovra");
    EXPECT_EQ(projectElementText(after, "#1523"), design);
    // The results belong to the project's element, not the design's.
    EXPECT_EQ(design.find("solutionList_pyrx"), std::string::npos);
    EXPECT_EQ(projectElementText(after, "#1523").find("solutionList_pyrx"), std::string::npos);
    EXPECT_NE(projectElementText(after, "Home").find("solutionList_pyrx"), std::string::npos);
}

// The full flue sample without its fuel: the library refuses the case. The result file says the
// case failed and why, with no figure of it; the solution table's row has no velocity or outlet
// temperature (never the -273 °C of a temperature the case lacks).
TEST_F(BatchRun, ACaseTheLibraryRefusedSaysWhyInTheResultFileAndShowsNoFigure)
{
    std::string text = TempAppFolder::read(projects() / "FlueSystemFull.tovra");
    const size_t fuel = text.find("<GROUP>PYRX_FUEL</GROUP>");
    ASSERT_NE(fuel, std::string::npos);
    const size_t start = text.rfind("<solarobject ", fuel);
    const size_t end = text.find("</solarobject>", fuel) + std::string("</solarobject>").size();
    text.erase(start, end - start);
    program.write("Projects/NoFuel.tovra", text);
    EXPECT_EQ(run("/cc Projects/NoFuel.tovra"), 1);

    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "NoFuel-CALC.json"));
    ASSERT_EQ(json["cases"].size(), 1u);
    const auto& one = json["cases"][0];
    EXPECT_EQ(one["passed"], false);
    ASSERT_TRUE(one["reason"].is_string()) << one.dump();
    EXPECT_NE(one["reason"].get<std::string>().find("PYRX_FUEL"), std::string::npos) << one.dump();
    EXPECT_TRUE(one["chimney"].is_null());
    EXPECT_TRUE(one["loadCases"].empty());

    XmlFile project(projects() / "NoFuel.tovra");
    ASSERT_TRUE(project.ok());
    const std::vector<Row> table = rows(child(child(projectElement(project), "solutionList_pyrx"), "solutionName"));
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[1].cols.size(), 9u);
    EXPECT_EQ(table[1].cols[0], "error");
    EXPECT_EQ(table[1].cols[7], "n.d.");
    EXPECT_EQ(table[1].cols[8], "n.d.");
}

TEST_F(BatchRun, MissingProjectFailsBeforeAnyFileIsWritten)
{
    EXPECT_EQ(run("/cc Projects/Nothing.tovra"), 1);
    EXPECT_NE(stderrText.find("Nothing.tovra does not exist"), std::string::npos) << stderrText;
    EXPECT_TRUE(matching(R"(Nothing.*\.(dump|copy|json|tovra))").empty());
    // Not even the run's log: nothing was run.
    EXPECT_TRUE(matching(R"(Nothing.*)").empty());
}

} // namespace
