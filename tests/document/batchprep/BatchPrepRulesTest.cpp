// Rules of the batch preparation over a small catalogue: the group of a placed item, the fixture
// projects of the district-heating and air-diffusion modules, the flue refresh by name and wall,
// and the rows whose tests are easy to confuse.

#include "ProgramContext.h"
#include "document/batchprep/BatchPrepTestSupport.h"

#include <fmt/xchar.h>

namespace
{

using namespace projtest;
using namespace batchtest;

struct GroupCase {
    const char* name;
    const wchar_t* query;
    const wchar_t* group;
};

const GroupCase kGroupCases[] = {
    {"LastQuotedValue", L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='TANK'", L"TANK"},
    {"AfterAnIntersect",
     L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='SOLARCOLL' INTERSECT SELECT "
     L"DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='PYRX_CHIM_SEGM_TER'",
     L"PYRX_CHIM_SEGM_TER"},
    {"OneCharacterValue", L"... varvalue='A'", L"A"},
    {"EmptyValue", L"... varvalue=''", L""},
    {"TrailingBlanksAndSemicolon", L"... varvalue='PISCINA' ; ", L"PISCINA"},
    {"NoApostrophe", L"SELECT objid FROM objects", L""},
    {"EndsWithOrderBy", L"... varvalue='TANK' ORDER BY objid", L""},
    {"OnlyAClosingApostrophe", L"TANK'", L""},
    {"Empty", L"", L""},
};

class BatchGroupTest : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(BatchGroupTest, GroupIsTheLastQuotedValueOfTheQuery)
{
    EXPECT_EQ(BatchGroupFromQuery(GetParam().query), GetParam().group);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchGroupTest, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchFromWizardTest, TemplateOfTheSolarWizard)
{
    EXPECT_TRUE(IsBatchFromWizard(MakeVars({{L"templateid", L"vantor_sol_wiz"}})));
    EXPECT_TRUE(IsBatchFromWizard(MakeVars({{L"templateid", L"vantor_sol_wiz"}, {L"template_reference", L""}})));
    EXPECT_TRUE(
        IsBatchFromWizard(MakeVars({{L"templateid", L"vantor_sol_wiz"}, {L"template_reference", L"vantor_sol_wiz"}})));
    EXPECT_FALSE(IsBatchFromWizard(MakeVars({{L"templateid", L"vantor_sol_wiz"}, {L"template_reference", L"mine"}})));
    EXPECT_FALSE(IsBatchFromWizard(MakeVars({{L"templateid", L"other"}})));
    EXPECT_FALSE(IsBatchFromWizard(Vars()));
}

class BatchPrepRulesTest : public BatchFixture<SmallCatalogueTest>
{
  protected:
    // A standard catalogue item of maker in group (its solar type the same), then the variables of rest.
    void addStandardItem(const std::wstring& name, const std::wstring& maker, const std::wstring& group,
                         const VarList& rest)
    {
        VarList vars{{L"NAME", name},
                     {L"MANUFACTURER", maker},
                     {L"GROUP", group},
                     {L"SOLAR_TYPE", group},
                     {L"OBJ_TYPE", L"STANDARD"}};
        vars.insert(vars.end(), rest.begin(), rest.end());
        AddItem(vars);
    }
    static std::filesystem::path fixture(const char* name)
    {
        return std::filesystem::path(TOVRA_FIXTURES_DIR) / "document" / "batchprep" / name;
    }
};

TEST_F(BatchPrepRulesTest, SatelliteUnitsAndHeatersOfADistrictHeatingProject)
{
    addStandardItem(
        L"SAT-20 base", L"Termo A", L"SATELLITI_TARQ",
        {{L"FILTER_MODEL", L"SAT-20"}, {L"FILTER_CONTA_AC", L"NO"}, {L"FILTER_CONTA_AF", L"NO"}, {L"POWER", L"20"}});
    addStandardItem(
        L"SAT-20 contatori", L"Termo A", L"SATELLITI_TARQ",
        {{L"FILTER_MODEL", L"SAT-20"}, {L"FILTER_CONTA_AC", L"SI"}, {L"FILTER_CONTA_AF", L"SI"}, {L"POWER", L"22"}});
    addStandardItem(L"SAT-30", L"Termo A", L"SATELLITI_TARQ", {{L"FILTER_MODEL", L"SAT-30"}, {L"POWER", L"30"}});
    addStandardItem(L"Caldaia K", L"Termo A", L"HEATER", {{L"POWER", L"24"}});
    addStandardItem(L"Caldaia K", L"Termo B", L"HEATER", {{L"POWER", L"28"}});
    FinishCatalogue();

    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fixture("SatelliteUnits.tovra").wstring())) << WideToUtf8(doc.lastError);
    SolarDoc* sub = doc.subProjects[0].get();
    ASSERT_EQ(sub->items.size(), 4u);
    EXPECT_EQ(sub->PreparaDatiBatch(false, testsupport::ProgramContext()), 1);

    // All three filters: the unit with both meters.
    EXPECT_EQ(sub->items[0]->varsDbObj.GetText(L"POWER"), L"22");
    EXPECT_EQ(sub->items[0]->varsDbObj.GetText(L"NAME"), L"SAT-20 contatori");
    // Only the model filter.
    EXPECT_EQ(sub->items[1]->varsDbObj.GetText(L"POWER"), L"30");
    // No model: nothing listed, the item keeps its values.
    EXPECT_EQ(sub->items[2]->varsDbObj.GetText(L"POWER"), L"7");
    // A heater is taken from its own maker's item of that name.
    EXPECT_EQ(sub->items[3]->varsDbObj.GetText(L"POWER"), L"28");
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}

TEST_F(BatchPrepRulesTest, RoomAndPerforatedDuctOfAnAirDiffusionProject)
{
    addStandardItem(L"Sala A", L"Aria S", L"BUILDING_VELTAR",
                    {{L"L_ambiente", L"10"}, {L"H_ambiente", L"4"}, {L"W_ambiente", L"6"}});
    addStandardItem(L"Sala B", L"Aria S", L"BUILDING_VELTAR", {{L"L_ambiente", L"20"}});
    addStandardItem(L"Micro 400", L"Aria R", L"MICROFORATO_DXSX", {{L"PORTATA", L"0.5"}, {L"DIAM", L"0.35"}});
    addStandardItem(L"Micro 400", L"Aria S", L"MICROFORATO_DXSX", {{L"PORTATA", L"0.7"}, {L"DIAM", L"0.4"}});
    FinishCatalogue();

    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fixture("PerforatedDuct.tovra").wstring())) << WideToUtf8(doc.lastError);
    SolarDoc* sub = doc.subProjects[0].get();
    ASSERT_EQ(sub->items.size(), 3u);
    sub->PreparaDatiBatch(false, testsupport::ProgramContext());

    // Object over catalogue, with the first room of the query: the object's values win, empty ones
    // included.
    Vars& room = sub->items[0]->varsDbObj;
    EXPECT_EQ(room.GetText(L"NAME"), L"Sala A");
    EXPECT_EQ(room.GetText(L"L_ambiente"), L"12");
    EXPECT_EQ(room.GetText(L"H_ambiente"), L"");
    EXPECT_EQ(room.GetText(L"W_ambiente"), L"6");
    // The duct of the named maker and model.
    Vars& duct = sub->items[1]->varsDbObj;
    EXPECT_EQ(duct.GetText(L"DIAM"), L"0.4");
    EXPECT_EQ(duct.GetText(L"PORTATA"), L"0.9");
    // Without a maker nothing is looked up.
    EXPECT_FALSE(sub->items[2]->varsDbObj.Contains(L"DIAM"));
}

TEST_F(BatchPrepRulesTest, TankRowMatchesAnyGroupHoldingTankOrSolarcoll)
{
    AddItem({{L"NAME", L"Bollitore"},
             {L"MANUFACTURER", L"Termo A"},
             {L"VOL_TANK", L"0.3"},
             {L"MARCA", L"TA"},
             {L"SERIE_PRN", L"Serie 1"}});
    SolarDoc sub{nullptr, L"solar", L"3d", L"Home", L"P"};
    SolarObject* tank =
        PlaceItem(sub, 1, L"XTANK_2S", {{L"NAME", L"Bollitore"}, {L"MANUFACTURER", L"Termo A"}}, L"TANK");
    SolarObject* collector =
        PlaceItem(sub, 2, L"MY_SOLARCOLL", {{L"NAME", L"Bollitore"}, {L"MANUFACTURER", L"Termo A"}}, L"SOLARCOLL");
    SolarObject* unknown = PlaceItem(sub, 3, L"TANK", {{L"NAME", L"Nessuno"}}, L"TANK");
    SolarObject* otherFlexible = PlaceItem(sub, 4, L"FLEXIBLE", {{L"SERIE", L"S9"}, {L"NAME", L"Tubo"}}, L"FLEXIBLE");
    SolarObject* flex = PlaceItem(sub, 5, L"FLEX", {}, L"FLEX");
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());
    EXPECT_EQ(tank->varsDbObj.GetText(L"VOL_TANK"), L"0.3");
    EXPECT_EQ(tank->varsDbObj.GetText(L"SERIE_PRN"), L"Serie 1");
    EXPECT_EQ(collector->varsDbObj.GetText(L"MARCA"), L"TA");
    EXPECT_FALSE(unknown->varsDbObj.Contains(L"VOL_TANK"));
    // A flexible pipe whose id is not 10 changes nothing; the FLEX pipes get an empty series.
    EXPECT_EQ(otherFlexible->varsDbObj.GetText(L"NAME"), L"Tubo");
    EXPECT_EQ(flex->varsDbObj.GetText(L"SERIE_WEB"), L"");
}

TEST_F(BatchPrepRulesTest, FlueRefreshKeepsToTheItemsOwnMaker)
{
    AddItem({{L"NAME", L"Camino 80"}, {L"MANUFACTURER", L"Altra Ditta"}, {L"COEFF", L"9"}, {L"RT", L"0.9"}});
    AddItem(
        {{L"NAME", L"Camino 80"}, {L"MANUFACTURER", L"Fumi S"}, {L"COEFF", L"1"}, {L"RT", L"0.1"}, {L"SERIE", L"S"}});
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"P"};
    SolarObject* own = PlaceItem(
        sub, 1, L"PYRX_CHIMNEY",
        {{L"NAME", L"Camino 80"}, {L"MANUFACTURER", L"Fumi S"}, {L"RT", L"0.2"}, {L"SERIE", L""}}, L"PYRX_CHIMNEY");
    SolarObject* anyMaker = PlaceItem(sub, 2, L"PYRX_CHIMNEY", {{L"NAME", L"Camino 80"}}, L"PYRX_CHIMNEY");
    SolarObject* missing =
        PlaceItem(sub, 3, L"PYRX_CHIMNEY", {{L"NAME", L"Camino 80"}, {L"MANUFACTURER", L"Nessuno"}, {L"RT", L"0.5"}},
                  L"PYRX_CHIMNEY");
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());
    EXPECT_EQ(own->varsDbObj.GetText(L"COEFF"), L"1");
    EXPECT_EQ(own->varsDbObj.GetText(L"RT"), L"0.2");  // the item's own non-empty value
    EXPECT_EQ(own->varsDbObj.GetText(L"SERIE"), L"S"); // an empty one takes the catalogue's
    // Without a maker the first item of that name is taken.
    EXPECT_EQ(anyMaker->varsDbObj.GetText(L"COEFF"), L"9");
    // A maker without that item: no refresh from another maker.
    EXPECT_FALSE(missing->varsDbObj.Contains(L"COEFF"));
    EXPECT_EQ(missing->varsDbObj.GetText(L"RT"), L"0.5");
}

TEST_F(BatchPrepRulesTest, WallIsQuotedIntoTheQuery)
{
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"P"};
    const std::wstring query = QueryByGroup(L"PYRX_CHIMNEY");
    SolarObject* walled = PlaceItem(sub, 1, L"PYRX_CHIMNEY", {{L"WALL", L"Doppia' OR '1'='1"}}, L"PYRX_CHIMNEY",
                                    L"PYRX_CHIM_SEGM", {{L"QUERY_NAME", query}});
    SolarObject* emptyQuery = PlaceItem(sub, 2, L"PYRX_CHIMNEY", {{L"WALL", L"W"}, {L"QUERY_NAME", L"mine"}},
                                        L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_X", {{L"QUERY_NAME", L""}});
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());
    const std::wstring result = walled->varsDbObj.GetText(L"QUERY_NAME");
    EXPECT_EQ(result, query + L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='WALL' AND "
                              L"varvalue='Doppia'' OR ''1''=''1'");
    EXPECT_TRUE(IsSingleReadOnlySelect(result));
    EXPECT_EQ(emptyQuery->varsDbObj.GetText(L"QUERY_NAME"), L"mine");
}

// A chimney module saved with its catalogue reference alone (dropped and saved before its page was
// passed) keeps its own module's rise and length, its catalogue item's (3 m and 3.1 m), beside the
// terminal module's other values; never an empty one, nor the terminal's 6 m.
TEST_F(BatchPrepRulesTest, AChimneyModuleWithoutValuesOfItsOwnKeepsItsCataloguesLengths)
{
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"P"};
    PlaceItem(sub, 1, L"PYRX_CHIM_SEGM_TER", {{L"NAME", L"Terminale"}, {L"ALTEZZA", L"6"}, {L"RT", L"0.2"}},
              L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_TER");
    SolarObject* module = PlaceItem(sub, 2, L"PYRX_CHIM_SEGM", {}, L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM",
                                    {{L"ALTEZZA", L"3"}, {L"SVILUPPO", L"3.1"}});
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());
    EXPECT_EQ(module->varsDbObj.GetText(L"ALTEZZA"), L"3");
    EXPECT_EQ(module->varsDbObj.GetText(L"SVILUPPO"), L"3.1");
    EXPECT_EQ(module->varsDbObj.GetText(L"RT"), L"0.2");
}

TEST_F(BatchPrepRulesTest, BuildingWithoutTypeStopsBeforeTheFlueRefresh)
{
    AddItem({{L"NAME", L"Casa"}, {L"MANUFACTURER", L"Generico"}, {L"UG", L"1.1"}});
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"P"};
    // The flue refresh narrows the design object's query by the item's wall; the building
    // without a type gets no refresh (its query, taken from its catalogue item, stays "q").
    SolarObject* untyped = PlaceItem(sub, 1, L"BUILDING", {{L"manual", L"true"}, {L"WALL", L"Doppia"}}, L"BUILDING",
                                     L"BUILDING", {{L"QUERY_NAME", L"q"}});
    SolarObject* typed =
        PlaceItem(sub, 2, L"BUILDING_COOLING", {{L"manual", L"true"}, {L"BUILDINGTYPE", L"Casa"}, {L"WALL", L"Doppia"}},
                  L"BUILDING", L"BUILDING", {{L"QUERY_NAME", L"q"}});
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());
    const std::wstring narrowed =
        L"q INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='WALL' AND varvalue='Doppia'";
    EXPECT_NE(untyped->varsDbObj.Get(L"QUERY_NAME", L""), narrowed);
    EXPECT_FALSE(untyped->varsDbObj.Contains(L"UG"));
    EXPECT_EQ(typed->varsDbObj.GetText(L"UG"), L"1.1");
    EXPECT_EQ(typed->varsDbObj.GetText(L"QUERY_NAME"), narrowed);
    EXPECT_FALSE(typed->varsDbObj.Contains(L"HEAT_REQ_BUILD"));
    EXPECT_TRUE(IsReservedName(L"Canale da calcolo"));
}

TEST_F(BatchPrepRulesTest, SavedHotWaterLoadGetsItsMonthlyEnergies)
{
    VarList months;
    for (const std::wstring& month : MonthNames())
        months.push_back({month, month == L"febbraio" ? L"2800" : L"3100"});
    VarList typed = months, blank = months, noFactor = months;
    for (int m = 1; m <= 12; ++m)
        typed.push_back({fmt::format(L"kwhmese{}", m), L"100"});
    for (VarList* list : {&typed, &blank})
        list->insert(list->end(),
                     {{L"NGW", L"2"}, {L"QPW", L"5"}, {L"tempACS", L"318.15"}, {L"tempAfredda", L"288.15"}});
    noFactor.insert(noFactor.end(), {{L"NGW", L"0"}, {L"QacsYutil", L"123"}, {L"QPW", L"5"}});

    SolarDoc sub{nullptr, L"solar", L"3d", L"Home", L"P"};
    SolarObject* typedLoad = PlaceItem(sub, 1, L"LOAD_ACS", typed, L"LOAD_ACS");
    SolarObject* blankLoad = PlaceItem(sub, 2, L"LOAD_ACS", blank, L"LOAD_ACS");
    SolarObject* noFactorLoad = PlaceItem(sub, 3, L"LOAD_ACS", noFactor, L"LOAD_ACS");
    sub.PreparaDatiBatch(false, testsupport::ProgramContext());

    Vars& t = typedLoad->varsDbObj;
    EXPECT_EQ(t.GetText(L"kwhmese1"), L"100");
    EXPECT_EQ(t.GetText(L"kwhmeseu1"), L"200.00");
    EXPECT_EQ(t.GetText(L"QacsYutil"), L"2400");
    EXPECT_EQ(t.GetText(L"annuale"), L"36900.00");
    EXPECT_EQ(t.GetText(L"RTF_SOLAR_WIZ_CALC"), L"");

    Vars& b = blankLoad->varsDbObj;
    EXPECT_EQ(b.GetText(L"kwhmese1"), L" ");
    EXPECT_EQ(b.GetText(L"kwhmese12"), L" ");
    EXPECT_EQ(b.GetText(L"kwhmeseu2"), L"280.00"); // 5 kWh x 28 days x 2
    EXPECT_EQ(b.GetText(L"QacsYutil"), L"3650");

    Vars& n = noFactorLoad->varsDbObj;
    EXPECT_FALSE(n.Contains(L"kwhmese2"));
    EXPECT_FALSE(n.Contains(L"kwhmeseu1"));
    EXPECT_EQ(n.GetText(L"QacsYutil"), L"123");
    EXPECT_EQ(n.GetText(L"annuale"), L"36900.00");
    // The last load wins the summary: no temperatures, no power; the share is always 100.
    EXPECT_EQ(sub.projectVars.GetText(L"webPowerACS"), L"0.0");
    EXPECT_EQ(sub.projectVars.GetText(L"webFrazACS"), L"100.0");
}

} // namespace
