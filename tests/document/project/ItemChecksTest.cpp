// What a catalogue item brings to a design and what a calculation refuses in an item, on the
// shipped catalogue: the heated building dropped into the solar sample (in Aosta) holds its
// catalogue figures under the keys the pages read and stands in Aosta, its design power worked out
// from Aosta's design temperature; the rules the run and the pages share refuse a building without
// its town or its figures, a collector without its tilt or (in an equation plant) its count, a
// store without water, naming the key; every shipped catalogue item can be placed.

#include "document/ProjectTestSupport.h"

#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "document/objects/ItemCatalogue.h"
#include "document/objects/Object.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectPlace.h"

#include <filesystem>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace item_checks_test
{

namespace
{
using namespace projtest;

const wchar_t* const kHeatedQuery =
    L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='BUILDING' "
    L"INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND "
    L"varvalue='BUILDING_HEATING'";

// How many entries of vars spell name, in any case, and the first one's value.
std::pair<int, std::wstring> Spelt(const Vars& vars, const std::wstring& name)
{
    std::pair<int, std::wstring> out{0, L""};
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (EqualsNoCase(vars.names[i], name) && out.first++ == 0)
            out.second = vars.values[i];
    return out;
}

class ItemChecks : public ShippedCatalogueTest
{
};

// The heated building of the catalogue: 2000 m2, 2834.8 m2 losing heat at 0.8 W/(m2 K), 20 C
// inside, dropped into the solar sample whose project stands in Aosta (-10 C design temperature,
// Data/DbTowns.xml 263.15 K): it loses 0.8 x 2834.8 x (293.15 - 263.15) = 68035.2 W there.
TEST_F(ItemChecks, AHeatedBuildingDroppedIntoTheSolarSampleHoldsItsFiguresInTheProjectsTown)
{
    const std::filesystem::path copy = work() / "SolarPlantFull.tovra";
    std::filesystem::copy_file(sample("SolarPlantFull.tovra"), copy);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    SolarDoc& sub = *doc.subProjects[0];
    SolarObject* heated = sub.AddSolarObject(kHeatedQuery, L"");
    ASSERT_NE(heated, nullptr);
    // As made, it holds nothing of its own; dropped, its catalogue item's values.
    EXPECT_TRUE(heated->varsDbObj.IsEmpty());
    EXPECT_GT(GiveItemItsCatalogueValues(*heated), 15);
    EXPECT_TRUE(GiveBuildingTheProjectPlace(doc, *heated));
    const Vars& own = heated->varsDbObj;
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {{L"NAME", L"Edificio riscaldato"},
                                                                  {L"SUP_EDIFICIO", L"2000"},
                                                                  {L"TEMP_EDIFICIO", L"293.15"},
                                                                  {L"state", L"Italia"},
                                                                  {L"town", L"Aosta"},
                                                                  {L"proj_temp", L"263.15"}};
    for (const auto& [name, value] : expected) {
        const auto [spellings, held] = Spelt(own, name);
        EXPECT_EQ(spellings, 1) << WideToUtf8(name);
        EXPECT_EQ(held, value) << WideToUtf8(name);
        // Under the key the page reads, exactly.
        EXPECT_TRUE(own.Contains(name)) << WideToUtf8(name);
    }
    EXPECT_NEAR(std::wcstod(Spelt(own, L"POW_HEAT").second.c_str(), nullptr), 0.8 * 2834.8 * 30.0, 0.05);
    // The calculation takes the building as it holds it: nothing refused.
    EXPECT_FALSE(FindItemRefusal(sub.typeKey, CalculationValues(TheCommonDb(), *heated)).Found());
}

// A project without a place in the towns table leaves the dropped building in its own town.
TEST_F(ItemChecks, ABuildingKeepsItsOwnTownWhereTheProjectNamesNone)
{
    const std::filesystem::path copy = work() / "SolarPlant.tovra";
    std::filesystem::copy_file(sample("SolarPlant.tovra"), copy);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    SolarObject* heated = doc.subProjects[0]->AddSolarObject(kHeatedQuery, L"");
    ASSERT_NE(heated, nullptr);
    GiveItemItsCatalogueValues(*heated);
    EXPECT_FALSE(GiveBuildingTheProjectPlace(doc, *heated));
    EXPECT_EQ(Spelt(heated->varsDbObj, L"town").second, L"Milano");
    EXPECT_EQ(Spelt(heated->varsDbObj, L"POW_HEAT").second, L"56696");
}

// The rules the run and the pages share, item by item: the key refused ("" none).
struct RuleCase {
    const char* name;
    const wchar_t* typeKey;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
    const wchar_t* refused;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemRule : public ShippedCatalogueTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(ItemRule, RefusesTheKeyTheCalculationCannotDoWithout)
{
    const RuleCase& c = GetParam();
    Vars values;
    for (const auto& [name, value] : c.values)
        values.Set(name, value);
    const ItemRefusal refusal = FindItemRefusal(c.typeKey, values);
    EXPECT_EQ(refusal.key, c.refused);
    EXPECT_EQ(refusal.Found(), c.refused[0] != 0);
}

const std::vector<std::pair<const wchar_t*, const wchar_t*>> kHeated = {
    {L"GROUP", L"BUILDING"},    {L"SOLAR_TYPE", L"BUILDING_HEATING"},
    {L"state", L"Italia"},      {L"town", L"Milano"},
    {L"SUP_EDIFICIO", L"2000"}, {L"TEMP_EDIFICIO", L"293.15"},
    {L"proj_temp", L"268.15"},  {L"POW_HEAT", L"56696"}};

std::vector<std::pair<const wchar_t*, const wchar_t*>>
Changed(std::vector<std::pair<const wchar_t*, const wchar_t*>> values, const wchar_t* name, const wchar_t* value)
{
    for (auto& entry : values)
        if (std::wstring(entry.first) == name) {
            entry.second = value;
            return values;
        }
    values.emplace_back(name, value);
    return values;
}

const std::vector<std::pair<const wchar_t*, const wchar_t*>> kCollector = {{L"GROUP", L"SOLARCOLL"},
                                                                           {L"NAME", L"SOLIS F20"},
                                                                           {L"inclinazColl1", L"45"},
                                                                           {L"supAngAzim1", L"0"},
                                                                           {L"numColl1", L"2"}};

const RuleCase kRuleCases[] = {
    {"AHeatedBuildingWithItsFigures", subtype::kSolar, kHeated, L""},
    {"AHeatedBuildingWithoutItsPower", subtype::kSolar, Changed(kHeated, L"POW_HEAT", L""), L"POW_HEAT"},
    {"APowerThatIsNoNumber", subtype::kEquation, Changed(kHeated, L"POW_HEAT", L"56,7"), L"POW_HEAT"},
    {"AHeatedBuildingWithoutItsArea", subtype::kPyrx, Changed(kHeated, L"SUP_EDIFICIO", L" "), L"SUP_EDIFICIO"},
    {"ABuildingWithoutTown", subtype::kEquation, Changed(kHeated, L"town", L""), L"town"},
    {"ABuildingInATownTheTableLacks", subtype::kSolar, Changed(kHeated, L"town", L"Lauria"), L"town"},
    {"AClimateTypedByHandNeedsNoTown", subtype::kSolar, Changed(Changed(kHeated, L"town", L""), L"manual", L"true"),
     L""},
    // A plain building is not asked for a heating design point.
    {"APlainBuilding",
     subtype::kSolar,
     {{L"GROUP", L"BUILDING"}, {L"SOLAR_TYPE", L"BUILDING"}, {L"town", L"Aosta"}},
     L""},
    {"ACollectorFacingSouthAt45", subtype::kEquation, kCollector, L""},
    {"ACollectorWithoutTilt", subtype::kSolar, Changed(kCollector, L"inclinazColl1", L""), L"inclinazColl1"},
    {"ACollectorWithoutAzimuth", subtype::kEquation, Changed(kCollector, L"supAngAzim1", L" "), L"supAngAzim1"},
    // The solar plant sizes its field; the equation plant calculates the field it is given.
    {"ASolarFieldWithoutCount", subtype::kSolar, Changed(kCollector, L"numColl1", L""), L""},
    {"AnEquationFieldWithoutCount", subtype::kEquation, Changed(kCollector, L"numColl1", L""), L"numColl1"},
    {"AnEquationFieldOfNoCollector", subtype::kEquation, Changed(kCollector, L"numColl1", L"0"), L"numColl1"},
    {"AnEquationStoreWithoutWater", subtype::kEquation, {{L"GROUP", L"TANK"}, {L"VOL_TANK", L"0"}}, L"VOL_TANK"},
    {"ASolarStoreIsSized", subtype::kSolar, {{L"GROUP", L"TANK"}}, L""},
    {"AHotWaterLoadWithItsTemperatures",
     subtype::kSolar,
     {{L"GROUP", L"LOAD_ACS"}, {L"tempACS", L"318.15"}, {L"tempAfredda", L"288.15"}},
     L""},
    {"AHotWaterLoadWithoutItsColdWater",
     subtype::kSolar,
     {{L"GROUP", L"LOAD_ACS"}, {L"TEMPACS", L"318.15"}},
     L"tempAfredda"},
};

INSTANTIATE_TEST_SUITE_P(Rules, ItemRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An item is not placed when its catalogue figures cannot be calculated with.
TEST_F(ItemChecks, ACatalogueItemWithoutItsFiguresOrOutsideTheRangesIsNotPlaced)
{
    const std::pair<Vars, const wchar_t*> cases[] = {
        {[] {
             Vars v;
             for (const auto& [name, value] : kHeated)
                 v.Set(name, value);
             v.Set(L"SUP_DISP_EDIFICIO", L"2834.8");
             v.Set(L"UG", L"0.8");
             return v;
         }(),
         L""},
        {[] {
             Vars v;
             for (const auto& [name, value] : kHeated)
                 v.Set(name, value);
             v.Set(L"SUP_DISP_EDIFICIO", L"2834.8");
             return v;
         }(),
         L"UG"},
        // A hot-water load of 500 K hot water.
        {[] {
             Vars v;
             v.Set(L"GROUP", L"LOAD_ACS");
             v.Set(L"tempACS", L"500");
             v.Set(L"tempAfredda", L"288.15");
             return v;
         }(),
         L"tempACS"},
    };
    for (const auto& [values, key] : cases) {
        const ItemRefusal refusal = FindPlacementRefusal(values);
        EXPECT_EQ(refusal.key, key) << WideToUtf8(values.ToText());
    }
}

// Every item of the shipped catalogue can be placed: its figures are in the program's ranges and a
// heated building or hot-water load gives what it is calculated with.
TEST_F(ItemChecks, EveryShippedCatalogueItemCanBePlaced)
{
    DbResult ids;
    ASSERT_TRUE(ids.QueryText(L"SELECT DISTINCT objid FROM objects ORDER BY objid"));
    ASSERT_GT(ids.rowCount, 100);
    for (int row = 0; row < ids.rowCount; ++row) {
        ids.currentRow = row;
        Vars item;
        ASSERT_TRUE(LoadObjectVars(TheCommonDb(), item, std::stoi(ids.GetValue(0))));
        const ItemRefusal refusal = FindPlacementRefusal(DesignValues(item));
        EXPECT_FALSE(refusal.Found()) << WideToUtf8(item.Get(L"NAME", L"")) << ": " << WideToUtf8(refusal.logged);
    }
}

} // namespace

} // namespace item_checks_test
