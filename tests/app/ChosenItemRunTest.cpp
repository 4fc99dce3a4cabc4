// The unattended equation plant calculation ("/ce") of the shipped sample with the catalogue's
// heated building dropped in beside its own building, as the window program saved a dropped item
// before its page was passed: with nothing of its own but its catalogue reference, the run takes
// the building's figures from its catalogue item (2000 m2, 20 C, 56696 W in Milano) and writes no
// default into the case; a building that lacks a figure or its town is refused naming the building
// and the value, and every file stays as it was.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

const char* const kHeatedQuery = "SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='BUILDING' "
                                 "INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND "
                                 "varvalue='BUILDING_HEATING'";

// The placed heated building as a project file holds it: its catalogue reference, its own values
// (none when ownValues is empty) and its design object.
std::string HeatedBuildingElement(const std::string& ownValues)
{
    std::string element = "<solarobject id=\"99\"><query>" + std::string(kHeatedQuery) +
                          "</query><name_select>Edificio riscaldato</name_select>";
    if (!ownValues.empty())
        element += "<varsDbObj>" + ownValues + "</varsDbObj>";
    return element + "<object><position>8 0 0</position><orientation>0 0 0 1</orientation>"
                     "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 8 0 0 1</matrix><hidden>0</hidden><defined>0</defined>"
                     "<elongation>1</elongation><height>0</height></object></solarobject>";
}

// The own values of item id 99 of a project file, as written ("(no item 99)" when none).
std::string HeatedBuildingValues(const std::string& project)
{
    const size_t at = project.find("<solarobject id=\"99\">");
    if (at == std::string::npos)
        return "(no item 99)";
    const size_t from = project.find("<varsDbObj>", at);
    const size_t to = project.find("</varsDbObj>", at);
    return from == std::string::npos || to == std::string::npos ? std::string() : project.substr(from, to - from);
}

// The value of <name> among them ("" when none).
std::string HeatedBuildingValue(const std::string& project, const std::string& name)
{
    const std::string item = HeatedBuildingValues(project);
    std::smatch m;
    if (std::regex_search(item, m, std::regex("<" + name + ">([^<]*)</" + name + ">")))
        return m[1];
    return "";
}

class ChosenItemRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
        fs::create_directories(projects());
    }

    fs::path projects() const { return program.path() / "Projects"; }

    // The shipped equation plant with the heated building among its items, as Plant.tovra.
    std::string WritePlant(const std::string& ownValues)
    {
        std::string text = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "EquationPlant.tovra");
        const size_t end = text.find("</solarobjects>");
        EXPECT_NE(end, std::string::npos);
        text.insert(end, HeatedBuildingElement(ownValues));
        std::ofstream(projects() / "Plant.tovra", std::ios::binary) << text;
        return text;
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

TEST_F(ChosenItemRun, AHeatedBuildingSavedWithItsCatalogueReferenceAloneIsCalculatedWithItsCatalogueFigures)
{
    WritePlant("");
    ASSERT_EQ(run("/ce Projects/Plant.tovra"), 0) << stderrText;
    const std::string written = TempAppFolder::read(projects() / "Plant_1.tovra");
    ASSERT_FALSE(written.empty());
    // The catalogue's figures (Data/Manufacturers/Generico, "Edificio riscaldato") in the case the
    // run wrote, under the keys the run reads, never beside the catalogue's upper-case spelling.
    EXPECT_EQ(HeatedBuildingValue(written, "SUP_EDIFICIO"), "2000");
    EXPECT_EQ(HeatedBuildingValue(written, "TEMP_EDIFICIO"), "293.15");
    EXPECT_EQ(HeatedBuildingValue(written, "POW_HEAT"), "56696");
    EXPECT_EQ(HeatedBuildingValue(written, "town"), "Milano");
    EXPECT_EQ(HeatedBuildingValue(written, "TOWN"), "");
    EXPECT_EQ(HeatedBuildingValue(written, "PROJ_TEMP"), "");
    // Milano's design temperature, -5 C, from the towns table (Data/DbTowns.xml: 268.15 K).
    EXPECT_EQ(std::atof(HeatedBuildingValue(written, "proj_temp").c_str()), 268.15);
    // Its yearly heating need from the monthly means the run interpolated for Milano: 56696 W over
    // the 25 K of its design point, 2267.84 W/K, in every month more than 3 K below the 20 C
    // inside, for the month's days and hours, in J.
    const std::string tmed = HeatedBuildingValue(written, "Tmed");
    ASSERT_GE(tmed.size(), 2u);
    const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double need = 0;
    int month = 0;
    std::stringstream list(tmed.substr(1, tmed.size() - 2));
    for (std::string item; std::getline(list, item, ',') && month < 12; ++month) {
        const double d = 20.0 - std::atof(item.c_str());
        if (d > 3.0)
            need += d * (56696.0 / 25.0) * days[month] * 24 * 3600;
    }
    EXPECT_EQ(month, 12);
    EXPECT_NEAR(std::atof(HeatedBuildingValue(written, "HEAT_REQ_BUILD").c_str()), need, need * 1e-4);
    // The project's heating requirement, kW with one decimal: 56696 W.
    EXPECT_NE(written.find("<webPowerRIS>56.7</webPowerRIS>"), std::string::npos);
}

// A heated building the run cannot calculate: refused before anything is written, the message
// naming the building and the value it lacks; the project file is the same to the byte.
struct Refused {
    const char* what;
    const char* ownValues;
    const char* named; // what the message names
    const char* key;
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.what;
}

class RefusedBuilding : public ChosenItemRun, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(RefusedBuilding, IsRefusedNamingTheBuildingAndTheValueAndNothingIsWritten)
{
    const Refused& c = GetParam();
    const std::string original = WritePlant(c.ownValues);
    EXPECT_EQ(run("/ce Projects/Plant.tovra"), 1) << c.what;
    EXPECT_NE(stderrText.find(c.named), std::string::npos) << c.what << ": " << stderrText;
    EXPECT_NE(stderrText.find(c.key), std::string::npos) << c.what << ": " << stderrText;
    EXPECT_NE(stderrText.find("nothing was changed"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "Plant.tovra"), original);
    EXPECT_FALSE(fs::exists(projects() / "Plant_1.tovra"));
}

INSTANTIATE_TEST_SUITE_P(
    ChosenItemRun, RefusedBuilding,
    ::testing::Values(
        // A model the catalogue does not hold gives no figures: the first the run reads is named.
        Refused{"a building of a model the catalogue lacks",
                "<NAME>Edificio demolito</NAME><GROUP>BUILDING</GROUP><SOLAR_TYPE>BUILDING_HEATING</SOLAR_TYPE>"
                "<state>Italia</state><town>Milano</town>",
                "Edificio demolito", "SUP_EDIFICIO"},
        // Its own power left empty is the designer's (the catalogue's does not stand in for it).
        Refused{"an empty design power", "<NAME>Edificio riscaldato</NAME><POW_HEAT></POW_HEAT>", "Edificio riscaldato",
                "POW_HEAT"},
        // A building that names no town has no climate.
        Refused{"no town", "<NAME>Edificio riscaldato</NAME><state>Italia</state><town></town>", "Edificio riscaldato",
                "town"}),
    [](const ::testing::TestParamInfo<Refused>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
