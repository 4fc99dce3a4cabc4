// The check of a simulation sub-project against the plants of its document: declarations read
// from the plants' items, compared with the catalogue, differences logged and the plants named.

#include "document/ProjectTestSupport.h"
#include "document/ServicesTestSupport.h"

#include "document/project/PlantCheck.h"

// The file's own names, apart from the other tests compiled with it in one unit.
namespace plant_check_test {

namespace
{

using namespace projtest;
using namespace servicestest;

const char* const kLine = "\tObj(GROUP==TANK), ID(gui:VOLUME<->db:VOLUME_NOM) Value(gui:250!=db:300)";

struct PlantSpec {
    int id;
    std::vector<std::wstring> declarations; // values of CAPACITY_COPYFROM, LEVEL_COPYFROM, ...
    bool offerEnabled = false;
};

struct CheckCase {
    const char* name;
    std::vector<PlantSpec> plants;
    std::wstring simVolume; // VOLUME of the simulation tank
    VarList simExtra;       // more varsDbObj entries of the tank (overriding)
    int result;
    std::vector<uint32_t> ids;
    int differenceLines;
};

class PlantCheckTest : public SmallCatalogueTest, public ::testing::WithParamInterface<CheckCase>
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddItem({{L"NAME", L"Tank300"}, {L"MANUFACTURER", L"Maker"}, {L"GROUP", L"TANK"}, {L"VOLUME_NOM", L"300"}});
    }
    std::string log() { return testsupport::TempAppFolder::read(app.path() / "test.log"); }
    SolarDoc& addSub(const wchar_t* type, int id)
    {
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, type, L"3d", L"S", L"G"));
        doc.subProjects.back()->subDocId = id;
        return *doc.subProjects.back();
    }
    TovraDoc doc;
};

TEST_P(PlantCheckTest, DifferencesNameTheirPlants)
{
    const CheckCase& c = GetParam();
    for (const PlantSpec& spec : c.plants) {
        SolarDoc& plant = addSub(L"plant", spec.id);
        if (spec.offerEnabled)
            plant.projectVars.Set(L"OFFER_PLANT_ENABLE", L"1");
        SolarObject* item = AddPlainItem(plant, 1, {{L"GROUP", L"TANK"}});
        const wchar_t* names[] = {L"CAPACITY_COPYFROM", L"LEVEL_COPYFROM", L"X_COPYFROM_Y"};
        for (size_t i = 0; i < spec.declarations.size(); ++i)
            item->varsDbObj.Set(names[i], spec.declarations[i]);
    }
    SolarDoc& sim = addSub(L"sim", 9);
    SolarObject* tank = AddPlainItem(sim, 1, {{L"GROUP", L"TANK"}});
    AddPlainItem(sim, 2, {{L"GROUP", L"PUMP"}})->varsDbObj =
        MakeVars({{L"NAME", L"Tank300"}, {L"MANUFACTURER", L"Maker"}});
    tank->varsDbObj = MakeVars({{L"NAME", L"Tank300"},
                                {L"MANUFACTURER", L"Maker"},
                                {L"VOLUME_CHECKVALUE", L"VOLUME_NOM"},
                                {L"VOLUME", c.simVolume}});
    for (const auto& [name, value] : c.simExtra)
        tank->varsDbObj.Set(name, value);

    std::vector<uint32_t> ids{77};
    EXPECT_EQ(bCheckProjectValue(sim, ids), c.result);
    EXPECT_EQ(ids, c.ids);
    const std::string text = log();
    int lines = 0;
    for (size_t at = text.find("\tObj("); at != std::string::npos; at = text.find("\tObj(", at + 1))
        ++lines;
    EXPECT_EQ(lines, c.differenceLines) << text;
    if (c.differenceLines > 0) {
        EXPECT_NE(text.find(kLine), std::string::npos) << text;
    }
    EXPECT_TRUE(state.ui.messages.empty());
}

const std::wstring kDecl = L"(sim, GROUP, TANK, VOLUME)";

const CheckCase kCases[] = {
    {"EqualValuesGiveNothing", {{3, {kDecl}}}, L"300", {}, 0, {}, 0},
    {"DifferentValueNamesThePlant", {{3, {kDecl}}}, L"250", {}, 1, {3}, 1},
    {"TwoRowsOfOnePlantNameItOnce", {{3, {kDecl, L"(sim;GROUP;TANK;VOLUME)"}}}, L"250", {}, 1, {3}, 2},
    {"OnlyThePlantWhoseDeclarationDiffers",
     {{3, {L"(sim, GROUP, PUMP, VOLUME)"}}, {4, {kDecl}}},
     L"250",
     {},
     1,
     {4},
     1},
    {"ThreeItemsAreIgnored", {{3, {L"(sim, GROUP, TANK)"}}}, L"250", {}, 0, {}, 0},
    {"PlantAsSourceIsIgnored", {{3, {L"(plant, GROUP, TANK, VOLUME)"}}}, L"250", {}, 0, {}, 0},
    {"UnparenthesisedListIsIgnored", {{3, {L"sim, GROUP, TANK, VOLUME"}}}, L"250", {}, 0, {}, 0},
    {"ItemWithoutNameIsSkipped", {{3, {kDecl}}}, L"250", {{L"NAME", L""}}, 0, {}, 0},
    {"UnknownCatalogueItemIsSkipped", {{3, {kDecl}}}, L"250", {{L"NAME", L"Tank999"}}, 0, {}, 0},
    {"MissingCheckVariableIsSkipped", {{3, {kDecl}}}, L"250", {{L"VOLUME_CHECKVALUE", L""}}, 0, {}, 0},
    {"EnabledPlantIsListedWithoutDifferences", {{3, {kDecl}, true}, {4, {}}}, L"300", {}, 1, {3}, 0},
    // An offer-enabled plant is reported even when no plant declares anything to compare.
    {"EnabledPlantWithoutDeclarationsIsReported", {{3, {}, true}}, L"250", {}, 1, {3}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlantCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PlantCheckTypeTest : public SmallCatalogueTest
{
};

TEST_F(PlantCheckTypeTest, OnlySimulationSubProjectsAreChecked)
{
    TovraDoc doc;
    doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"plant", L"3d", L"P", L"G"));
    doc.subProjects.back()->projectVars.Set(L"OFFER_PLANT_ENABLE", L"1");
    SolarDoc solar(&doc, L"solar", L"3d", L"S", L"G");
    std::vector<uint32_t> ids{5};
    EXPECT_EQ(bCheckProjectValue(solar, ids), 0);
    EXPECT_EQ(ids, std::vector<uint32_t>{5}) << "left untouched";
}

} // namespace

}  // namespace plant_check_test
