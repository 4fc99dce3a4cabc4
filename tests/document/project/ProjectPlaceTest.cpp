// The project's place reaches every building its sub-projects calculate, with the climate of its
// town from the shipped towns table (Data/DbTowns.xml): Potenza, province PZ, 819 m above the sea,
// mean air temperature 285.83 K, design outside temperature 270.15 K; Milano, MI, 122 m.

#include "document/ProjectTestSupport.h"

#include "catalogue/Towns.h"
#include "core/TextConv.h"
#include "core/texts/TownIsNotIn.h"
#include "document/objects/Object.h"
#include "document/project/ProjectPlace.h"

#include <filesystem>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace project_place_test
{

namespace
{
using namespace projtest;

// A value read ignoring case, as the calculation reads it, and how many spellings of the name the
// set holds.
struct Read {
    std::wstring value;
    int spellings = 0;
};
Read read(const Vars& vars, const std::wstring& name)
{
    Read r;
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (EqualsNoCase(vars.names[i], name)) {
            if (r.spellings++ == 0)
                r.value = vars.values[i];
        }
    return r;
}

SolarObject* building(SolarDoc& sub)
{
    for (SolarObject* item : sub.items)
        if (item && IsPlacedBuilding(*item))
            return item;
    return nullptr;
}

struct PlaceCase {
    const char* name;
    const char* sample;
    AddressData place;                                      // the project's place set in the header
    bool taken;                                             // the buildings take it
    const wchar_t* town;                                    // the building's town afterwards
    const wchar_t* province;                                // ... its province
    std::vector<std::pair<const wchar_t*, double>> figures; // values of the town's row
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProjectPlace : public ShippedCatalogueTest, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(ProjectPlace, ReachesTheBuildingsWithTheTownsClimate)
{
    const PlaceCase& c = GetParam();
    const std::filesystem::path copy = work() / c.sample;
    std::filesystem::copy_file(sample(c.sample), copy);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    SolarDoc& sub = *doc.subProjects[0];
    SolarObject* item = building(sub);
    ASSERT_NE(item, nullptr);
    const Vars before = item->varsDbObj;
    const Vars projectBefore = sub.projectVars;
    sub.panelFlags[2] = true; // calculated for the place before

    doc.info.edificio.place = c.place;
    EXPECT_EQ(ApplyProjectPlace(doc), c.taken);
    if (!c.taken) {
        EXPECT_EQ(item->varsDbObj.names, before.names);
        EXPECT_EQ(item->varsDbObj.values, before.values);
        EXPECT_EQ(sub.projectVars.values, projectBefore.values);
        EXPECT_EQ(sub.resultsOutdated, 0);
        return;
    }
    // Results of the building in its former town are not the project's any more.
    EXPECT_EQ(sub.resultsOutdated, 1);
    EXPECT_FALSE(sub.panelFlags[2]);
    // One spelling of each part of the place, the one the item had.
    for (const wchar_t* name : {L"state", L"country", L"town"})
        EXPECT_EQ(read(item->varsDbObj, name).spellings, 1) << WideToUtf8(name);
    EXPECT_EQ(read(item->varsDbObj, L"town").value, c.town);
    EXPECT_EQ(read(item->varsDbObj, L"country").value, c.province);
    EXPECT_EQ(read(item->varsDbObj, L"state").value, L"Italia");
    for (const auto& [name, value] : c.figures)
        EXPECT_NEAR(ParseLeadingDouble(read(item->varsDbObj, name).value), value, 1e-9) << WideToUtf8(name);
    // The sub-project's own copy of the town follows.
    EXPECT_EQ(read(sub.projectVars, L"TOWN").value, c.town);
    EXPECT_EQ(read(sub.projectVars, L"TOWN").spellings, 1);
    EXPECT_EQ(sub.dataChanged, 1);
}

const PlaceCase kPlaceCases[] = {
    // The flue building holds its altitude and temperatures: Potenza's replace Milano's.
    {"FlueBuildingTakesTheTownAndItsFigures",
     "FlueSystemFull.tovra",
     {L"Italia", L"", L"PZ", L"Potenza", L"", L""},
     true,
     L"Potenza",
     L"PZ",
     {{L"SEA_LEVEL", 819}, {L"AIR_TEMPERATURE", 285.83}, {L"PROJ_TEMP", 270.15}}},
    // A place without its state and province is found by its town.
    {"APlaceNamingItsTownOnly",
     "FlueSystemFull.tovra",
     {L"", L"", L"", L"Potenza", L"", L""},
     true,
     L"Potenza",
     L"PZ",
     {{L"SEA_LEVEL", 819}}},
    // The solar building spells its place in lower case; its climate is worked out from the town
    // before each calculation.
    {"SolarBuildingKeepsItsSpelling",
     "SolarPlantFull.tovra",
     {L"Italia", L"", L"MI", L"Milano", L"", L""},
     true,
     L"Milano",
     L"MI",
     {}},
    // The heated building of the cascade sample, moved from Milano to Aosta (design temperature
    // 263.15 K): its design power follows, 0.8 x 2834.8 x (293.15 - 263.15) = 68035.2 W.
    {"AHeatedBuildingsPowerFollowsTheTown",
     "BoilerCascadeBuilding.tovra",
     {L"Italia", L"", L"AO", L"Aosta", L"", L""},
     true,
     L"Aosta",
     L"AO",
     {{L"proj_temp", 263.15}, {L"POW_HEAT", 68035.2}}},
    // A town the towns table does not hold has no climate to give: the buildings keep theirs.
    {"ATownTheTableDoesNotHold",
     "FlueSystemFull.tovra",
     {L"Italia", L"", L"PZ", L"Lauria", L"", L""},
     false,
     L"",
     L"",
     {}},
    {"NoTown", "FlueSystemFull.tovra", {L"Italia", L"", L"PZ", L"", L"", L""}, false, L"", L"", {}},
};

INSTANTIATE_TEST_SUITE_P(Places, ProjectPlace, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A building is calculated with its town's climate, so a town the towns table lacks (Lauria, in no
// row of Data/DbTowns.xml) is refused, naming it: its building would hold another town's climate.
// A town of the table is found in its state, or in any state when none is named; a town named in
// a state that has no town of that name (Aosta in Svizzera) is not that state's. No town named,
// or a climate typed by hand, leaves the climate the building holds.
struct TownCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> building;
    const wchar_t* refusal; // the sentence's town ("" not refused)
};

void PrintTo(const TownCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildingTown : public ShippedCatalogueTest, public ::testing::WithParamInterface<TownCase>
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        LanguageStrings().resize(33000);
        LanguageStrings()[txt::TownIsNotIn] = L"no climate for %s";
    }
};

TEST_P(BuildingTown, WithoutAClimateIsRefusedNamingIt)
{
    const TownCase& c = GetParam();
    Vars building;
    for (const auto& [name, value] : c.building)
        building.Set(name, value);
    std::wstring sentence;
    EXPECT_EQ(UnknownTownRefusal(building, sentence), c.refusal[0] != 0);
    if (c.refusal[0]) {
        EXPECT_EQ(sentence, L"no climate for " + std::wstring(c.refusal));
    }
}

const TownCase kTownCases[] = {
    {"ATownOfTheTable", {{L"state", L"Italia"}, {L"town", L"Aosta"}}, L""},
    {"ATownOfTheTableWithoutItsState", {{L"town", L"Aosta"}}, L""},
    {"AFlueBuildingsTownInCapitals", {{L"STATE", L"Italia"}, {L"TOWN", L"Milano"}}, L""},
    {"ATownTheTableLacks", {{L"state", L"Italia"}, {L"town", L"Lauria"}}, L"Lauria (Italia)"},
    {"ATownTheTableLacksWithoutState", {{L"town", L"Lauria"}}, L"Lauria"},
    {"ATownOfAnotherState", {{L"state", L"Svizzera"}, {L"town", L"Aosta"}}, L"Aosta (Svizzera)"},
    {"NoTownNamed", {{L"state", L"Italia"}, {L"town", L""}}, L""},
    {"AClimateTypedByHand", {{L"state", L"Italia"}, {L"town", L"Lauria"}, {L"manual", L"true"}}, L""},
};

INSTANTIATE_TEST_SUITE_P(Towns, BuildingTown, ::testing::ValuesIn(kTownCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace project_place_test
