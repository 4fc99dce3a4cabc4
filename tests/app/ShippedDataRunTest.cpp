// The shipped catalogue data through unattended runs of the built program: the figures the
// solution tables print come from the data in the units their headings name.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace {

std::vector<xmlNode*> elementsOf(xmlNode* parent)
{
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            out.push_back(n);
    return out;
}

xmlNode* childNamed(xmlNode* parent, const std::string& name)
{
    for (xmlNode* n : elementsOf(parent))
        if (name == reinterpret_cast<const char*>(n->name))
            return n;
    return nullptr;
}

std::string contentOf(xmlNode* n)
{
    if (!n)
        return {};
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

// The "col" texts of every row of a result table.
std::vector<std::vector<std::string>> tableRows(xmlNode* table)
{
    std::vector<std::vector<std::string>> out;
    for (xmlNode* r : elementsOf(childNamed(table, "result"))) {
        std::vector<std::string> cols;
        for (xmlNode* c : elementsOf(r))
            if (std::string(reinterpret_cast<const char*>(c->name)) == "col")
                cols.push_back(contentOf(c));
        out.push_back(cols);
    }
    return out;
}

class ShippedDataRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::CopyProgram(TOVRA3D_EXE, program.path());
        const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
        fs::copy(built / "Data", program.path() / "Data", fs::copy_options::recursive);
        if (fs::exists(built / "TOVRAPLU.INI"))
            fs::copy_file(built / "TOVRAPLU.INI", program.path() / "TOVRAPLU.INI");
        fs::create_directories(program.path() / "Projects");
    }

    int run(const std::string& args)
    {
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + args + " > stdout.txt 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    TempAppFolder program;
    std::string stderrText;
};

}  // namespace

// The cascade selection of the heating plant (120 kW of MODULA modules): every solution prints the
// primary flow of its modules in m3/h and each module's weight and sizes.
TEST_F(ShippedDataRun, CascadeSolutionsShowPrimaryFlowWeightAndSizes)
{
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "batch" / "Cascade.tovra", program.path() / "Projects/Cascade.tovra");
    ASSERT_EQ(run("/cgProjects/Cascade.tovra"), 0) << stderrText;
    xmlDoc* doc = xmlReadFile((program.path() / "Projects/Cascade.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNode* project = childNamed(childNamed(xmlDocGetRootElement(doc), "projects"), "project");
    xmlNode* list = childNamed(project, "solutionList_tarq");
    const auto solutions = tableRows(childNamed(list, "solutionName"));
    ASSERT_GE(solutions.size(), 2u);
    ASSERT_EQ(solutions[0].size(), 8u);
    EXPECT_NE(solutions[0][6].find("[m\xC2\xB3/h]"), std::string::npos) << solutions[0][6];
    for (size_t i = 1; i < solutions.size(); ++i) {
        const auto& row = solutions[i];
        ASSERT_EQ(row.size(), 8u);
        // "min -> nominal" in kW; the modules are sized for a 20 K rise of the primary water
        // (c = 4.186 kJ/(kg K), 1 kg per litre), so Q = P / (4.186 x 20) l/s = P x 3.6 / 83.72 m3/h.
        const double nominal = std::stod(row[3].substr(row[3].find("->") + 2));
        const double expected = nominal * 3.6 / (4.186 * 20.0);
        const double shown = std::stod(row[6]);
        EXPECT_GT(shown, 0.0) << row[4];
        EXPECT_NEAR(shown, expected, 0.03 * expected + 0.05) << row[4] << ": " << nominal << " kW";

        // The data table: name, powers, weight (kg), width, height, depth (m), one column per model.
        const auto data = tableRows(childNamed(list, "dataResult" + std::to_string(i)));
        ASSERT_EQ(data.size(), 7u);
        for (size_t m = 1; m < data[0].size(); ++m) {
            const double power = std::stod(data[1][m]);
            const double weight = std::stod(data[3][m]);
            EXPECT_GE(weight, 30.0) << data[0][m];  // a wall-hung module of 35 to 100 kW weighs 30 to 100 kg
            EXPECT_LE(weight, 100.0) << data[0][m];
            for (size_t r = 4; r <= 6; ++r) {
                const double size = std::stod(data[r][m]);
                EXPECT_GE(size, 0.3) << data[0][m] << " " << data[r][0];
                EXPECT_LE(size, 1.0) << data[0][m] << " " << data[r][0];
            }
            EXPECT_GE(power, 35.0) << data[0][m];
        }
    }
    xmlFreeDoc(doc);
}

// The cascade quote ("/pg") of a solution: one row per module model with the price-list code, the
// extended and the short description, and as many units as the solution combines.
TEST_F(ShippedDataRun, CascadeQuoteListsTheModulesOfTheSolution)
{
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "batch" / "Cascade.tovra", program.path() / "Projects/Cascade.tovra");
    ASSERT_EQ(run("/cgProjects/Cascade.tovra"), 0) << stderrText;
    xmlDoc* solved = xmlReadFile((program.path() / "Projects/Cascade.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(solved, nullptr);
    const auto solutions = tableRows(childNamed(
        childNamed(childNamed(childNamed(xmlDocGetRootElement(solved), "projects"), "project"), "solutionList_tarq"),
        "solutionName"));
    xmlFreeDoc(solved);
    ASSERT_GE(solutions.size(), 2u);
    const int units = std::stoi(solutions[1][2]);

    ASSERT_EQ(run("/pg Projects/Cascade_1.tovra"), 0) << stderrText;
    xmlDoc* doc = xmlReadFile((program.path() / "Projects/Cascade_1.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const auto quote = tableRows(
        childNamed(childNamed(childNamed(xmlDocGetRootElement(doc), "projects"), "project"), "offerList_tarq"));
    xmlFreeDoc(doc);
    ASSERT_GE(quote.size(), 2u);
    int quoted = 0;
    for (size_t i = 1; i < quote.size(); ++i) {
        const auto& row = quote[i];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0].rfind("FN-MOD", 0), 0u) << row[0];
        // "extended, short": the module's primary flow and sizes, then what it is.
        EXPECT_NE(row[1].find(" l/s "), std::string::npos) << row[1];
        EXPECT_NE(row[1].find(", Modulo a condensazione"), std::string::npos) << row[1];
        quoted += std::stoi(row[3]);
        EXPECT_NEAR(std::stod(row[5]), std::stod(row[3]) * std::stod(row[4]), 0.01);
    }
    EXPECT_EQ(quoted, units);
}

// The boiler cascade sample of Projects/ (140 kW of MODULA modules, the catalogue's tolerance of
// 10 % and at most 4 units): "/cg" lists every cascade the user's guide's table promises, and "/pg"
// quotes the modules of one of them.
//
// By hand: modules of 35, 50, 70 and 100 kW; a cascade lies between 126 and 154 kW, has at most 4
// units and its smallest module is more than 0.3 of its largest. Counting in base 5 with the 35 kW
// module as the lowest digit, the order is 4x35 (140 kW), 1x35+2x50 (135), 3x50 (150),
// 2x35+1x70 (140), 2x70 (140), 1x35+1x100 (135, 35/100 = 0.35), 1x50+1x100 (150); 2x35+1x50 (120),
// 3x35+1x50 (155) and 35+50+70 (155) fall outside, 1x70+1x100 (170) too. The columns are the
// family, the units, minimum -> nominal power of the first module and of the cascade in kW, the
// combination, the width (0.5 m per 35/50 kW module, 0.6 m per 70/100 kW), the primary flow
// (0.42, 0.6, 0.84, 1.2 l/s per module, times 3.6 in m3/h, one decimal) and the price (3900,
// 4600, 5800, 7400 per module).
TEST_F(ShippedDataRun, BoilerCascadeSampleIsSelectedAndQuotedAsCalculatedByHand)
{
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/BoilerCascade.tovra", program.path() / "Projects/BoilerCascade.tovra");
    ASSERT_EQ(run("/cg Projects/BoilerCascade.tovra"), 0) << stderrText;
    xmlDoc* doc = xmlReadFile((program.path() / "Projects/BoilerCascade.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const auto rows = tableRows(childNamed(
        childNamed(childNamed(childNamed(xmlDocGetRootElement(doc), "projects"), "project"), "solutionList_tarq"),
        "solutionName"));
    xmlFreeDoc(doc);
    const std::vector<std::vector<std::string>> expected = {
        {"valid", "MODULA", "4", "7 -> 140", "4x35kW", "2.0", "6.0", "15600.00"},
        {"valid", "MODULA", "3", "7 -> 135", "1x35kW + 2x50kW", "1.5", "5.8", "13100.00"},
        {"valid", "MODULA", "3", "10 -> 150", "3x50kW", "1.5", "6.5", "13800.00"},
        {"valid", "MODULA", "3", "7 -> 140", "2x35kW + 1x70kW", "1.6", "6.0", "13600.00"},
        {"valid", "MODULA", "2", "14 -> 140", "2x70kW", "1.2", "6.0", "11600.00"},
        {"valid", "MODULA", "2", "7 -> 135", "1x35kW + 1x100kW", "1.1", "5.8", "11300.00"},
        {"valid", "MODULA", "2", "10 -> 150", "1x50kW + 1x100kW", "1.1", "6.5", "12000.00"},
    };
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[i + 1], expected[i]) << "cascade " << i + 1;
    EXPECT_TRUE(fs::exists(program.path() / "Projects/BoilerCascade_7.tovra"));
    EXPECT_FALSE(fs::exists(program.path() / "Projects/BoilerCascade_8.tovra"));

    // The quote of the second cascade: one 35 kW and two 50 kW modules at the price list's prices.
    ASSERT_EQ(run("/pg Projects/BoilerCascade_2.tovra"), 0) << stderrText;
    doc = xmlReadFile((program.path() / "Projects/BoilerCascade_2.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const auto quote = tableRows(
        childNamed(childNamed(childNamed(xmlDocGetRootElement(doc), "projects"), "project"), "offerList_tarq"));
    xmlFreeDoc(doc);
    ASSERT_EQ(quote.size(), 3u);
    std::map<std::string, std::vector<double>> byCode; // code -> units, unit price, amount
    for (size_t i = 1; i < quote.size(); ++i)
        byCode[quote[i][0]] = {std::stod(quote[i][3]), std::stod(quote[i][4]), std::stod(quote[i][5])};
    EXPECT_EQ(byCode["FN-MOD35"], (std::vector<double>{1, 3900, 3900}));
    EXPECT_EQ(byCode["FN-MOD50"], (std::vector<double>{2, 4600, 9200}));
}

// The cascade of the heated block of flats (Projects/BoilerCascadeBuilding.tovra): its power is left
// empty, so "/cg" chooses it for the project's hot water and heating, and every case's table says
// so with both figures and their sum.
//
// By hand: the heated building of the catalogue loses UG x SUP_DISP_EDIFICIO = 0.8 W/(m2 K) x
// 2834.8 m2 = 2267.84 W/K (its heat-losing surface from its 2000 m2 of floor:
// 2000 + 2 x 3.3 x 4 x sqrt(2000 / 2) = 2834.8 m2), from 20 C inside down to Milano's design
// temperature of -5 C: 2267.84 x 25 = 56696 W, 56.7 kW. The dwelling's hot water, 200 l a day
// (6200 l in 31 days) from 15 to 45 C, asks (45 - 15) x 200 x 4 x 1.162 / 3600 = 7.746 kW, 7.7 kW.
// Together 64.4 kW; within 10 % (57.96 to 70.84 kW) and 4 units: 2 x 35 kW (70) and 1 x 70 kW (70),
// in the order of the search (the 35 kW module is its lowest digit); 1 x 50, 1 x 35 and any
// three-unit cascade fall outside. The hot water alone would ask 7.7 kW.
TEST_F(ShippedDataRun, HeatedBuildingCascadeIsChosenForHotWaterAndHeating)
{
    const std::string sample = "Projects/BoilerCascadeBuilding.tovra";
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / sample, program.path() / sample);
    const std::string shipped = TempAppFolder::read(program.path() / sample);
    // The building's figures the heating power is worked from, as the sample holds them.
    auto figure = [&shipped](const std::string& name) {
        const size_t at = shipped.find("<" + name + ">");
        return at == std::string::npos ? -1.0 : std::stod(shipped.substr(at + name.size() + 2));
    };
    EXPECT_EQ(figure("UG"), 0.8);
    EXPECT_EQ(figure("SUP_EDIFICIO"), 2000.0);
    EXPECT_NEAR(figure("SUP_DISP_EDIFICIO"), 2000 + 2 * 3.3 * 4 * std::sqrt(2000.0 / 2), 0.05);
    EXPECT_EQ(figure("TEMP_EDIFICIO"), 293.15);
    const double heating = 0.8 * 2834.8 * (293.15 - 268.15) / 1000; // kW, Milano at -5 C
    const double hotWater = (318.15 - 288.15) * (6200.0 / 31) * 4 * 1.162 / 3600;
    ASSERT_NEAR(heating, 56.696, 1e-9);
    ASSERT_NEAR(hotWater, 7.746, 1e-3);

    ASSERT_EQ(run("/cg " + sample), 0) << stderrText;
    xmlDoc* doc = xmlReadFile((program.path() / sample).c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNode* list = childNamed(childNamed(childNamed(xmlDocGetRootElement(doc), "projects"), "project"),
                               "solutionList_tarq");
    const auto rows = tableRows(childNamed(list, "solutionName"));
    const std::vector<std::vector<std::string>> expected = {
        {"valid", "MODULA", "2", "7 -> 70", "2x35kW", "1.0", "3.0", "7800.00"},
        {"valid", "MODULA", "1", "14 -> 70", "1x70kW", "0.6", "3.0", "5800.00"},
    };
    ASSERT_EQ(rows.size(), expected.size() + 1);
    const std::string note = "La potenza della cascata (webPowerTOT) \xC3\xA8 vuota: la cascata \xC3\xA8 scelta per "
                             "l'acqua calda sanitaria e il riscaldamento del progetto, webPowerACS + webPowerRIS = "
                             "7.7 + 56.7 = 64.4 kW.";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i + 1], expected[i]) << "cascade " << i + 1;
        const auto data = tableRows(childNamed(list, "dataResult" + std::to_string(i + 1)));
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back(), (std::vector<std::string>{"Note", note})) << "cascade " << i + 1;
    }
    xmlFreeDoc(doc);
    // The case documents hold the two requirements as the run worked them out.
    const std::string first = TempAppFolder::read(program.path() / "Projects/BoilerCascadeBuilding_1.tovra");
    char text[32];
    std::snprintf(text, sizeof text, "<webPowerRIS>%.1f<", heating);
    EXPECT_NE(first.find(text), std::string::npos) << text;
    std::snprintf(text, sizeof text, "<webPowerACS>%.1f<", hotWater);
    EXPECT_NE(first.find(text), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(program.path() / "Projects/BoilerCascadeBuilding_3.tovra"));
}
