// The boiler-cascade selection on a fixture family and on the shipped MODULA family.

#include "ProgramContext.h"
#include "LanguageTexts.h"
#include "document/project/RunContext.h"
#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/CascadeDriver.h"
#include "document/objects/Object.h"

#include <string>
#include <vector>

namespace
{

using namespace projtest;
using namespace calctest;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

class CascadeFixtureTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        InstallDriverTexts();
        placeholderId = AddItem(
            {{L"NAME", L"Cascata"},
             {L"MANUFACTURER", L"Maker"},
             {L"GROUP", L"BOILER_TARQ"},
             {L"SOLAR_TYPE", L"BOILER_TARQ"},
             {L"OBJ_TYPE", L"STANDARD"},
             {L"QUERY_NAME", L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='MOD'"},
             {L"filterFamy", L"F1"}});
        model(L"M10", L"F1", 10000, 2000, L"0.1", L"0.5", L"1000.25", L"CONDENSAZIONE");
        model(L"M40", L"F1", 40000, 8000, L"0.4", L"0.6", L"3000", L"CONDENSAZIONE");
        model(L"N20", L"F2", 20000, 4000, L"0.2", L"0.4", L"2000", L"ATMOSFERICA");
        // A module of a family no other test filters for, priced with cents.
        model(L"M25", L"F9", 25000, 5000, L"0.25", L"0.5", L"25000.03", L"CONDENSAZIONE");
        satelliteId = AddItem({{L"NAME", L"Satellite"},
                               {L"MANUFACTURER", L"Maker"},
                               {L"GROUP", L"SATELLITI_TARQ"},
                               {L"SOLAR_TYPE", L"SATELLITI_TARQ"},
                               {L"OBJ_TYPE", L"STANDARD"},
                               {L"NUMSAT", L"(3)"}});
        FinishCatalogue();
    }
    void model(const std::wstring& name, const std::wstring& family, int power, int minPower, const std::wstring& q,
               const std::wstring& width, const std::wstring& price, const std::wstring& type)
    {
        AddItem({{L"NAME", name},
                 {L"MANUFACTURER", L"Maker"},
                 {L"GROUP", L"PYRX_BOILER"},
                 {L"SOLAR_TYPE", L"MOD"},
                 {L"OBJ_TYPE", L"STANDARD"},
                 {L"FAMILY", family},
                 {L"TIPO", type},
                 {L"POWER_NOM", std::to_wstring(power)},
                 {L"POWER_MIN", std::to_wstring(minPower)},
                 {L"QPRIMARIO", q},
                 {L"WIDTH_CASC", width},
                 {L"PRICE_CASC", price}});
    }
    // The placeholder placed with its catalogue set and the given settings over it.
    SolarObject* placeBoiler(const Pairs& settings)
    {
        SolarObject* item = sub.AddSolarObject(QueryByName(L"Cascata"), L"");
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        LoadObjectVars(TheCommonDb(), item->varsDbObj, placeholderId);
        for (const auto& [name, value] : settings)
            item->varsDbObj.Set(name, value);
        return item;
    }
    Vars& boilerEntry(int h) { return *sub.inputMaps.at(h).Find(boiler->id); }
    // The generated model entries of case h (keys of entries with a newElemQuery), ascending.
    std::vector<int> generated(int h)
    {
        std::vector<int> ids;
        sub.inputMaps.at(h).ForEach([&ids](int key, Vars& vars) {
            if (vars.IndexOf(L"newElemQuery") >= 0)
                ids.push_back(key);
        });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::string logText() const { return ReadFile(app.path() / "test.log"); }

    SolarDoc sub{nullptr, L"tar-q", L"3d", L"Home", L"G"};
    SolarObject* boiler = nullptr;
    int placeholderId = 0;
    int satelliteId = 0;
};

TEST_F(CascadeFixtureTest, FamilyOfTenAndFortyKilowattsForEightyGivesTwoCases)
{
    boiler = placeBoiler({{L"webPowerTOT", L"80"}, {L"tollGen", L"10"}, {L"nmaxGen", L"10"}});
    ASSERT_TRUE(boiler);
    const int firstNewId = SolarDoc::NextObjectId(&sub);
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 2u);
    ASSERT_EQ(sub.resultMaps.size(), 2u);
    // 4 × 10 kW + 1 × 40 kW lies in the window but 10 / 40 = 0.25 is not above 0.3.
    EXPECT_EQ(boilerEntry(0).Get(L"LIST_NAME", L""), L"(\"M10\")");
    EXPECT_EQ(boilerEntry(0).Get(L"LIST_QTY", L""), L"(8)");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_COMBINAZ", L""), L"8x10kW");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_NUMGEN", L""), L"8");
    // The cascade's own item bills no unit: its modules are the generated entries.
    EXPECT_EQ(boilerEntry(0).Get(L"NUMGEN", L""), L"0");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_NUMMODEL", L""), L"1");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_POWER_NOM", L""), L"80000");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_POWER_MIN", L""), L"2000");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_PRICE_CASC", L""), L"8002.00");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_WIDTH_CASC", L""), L"4");
    EXPECT_EQ(boilerEntry(0).Get(L"CASC1_NAME", L""), L"M10");
    EXPECT_EQ(boilerEntry(0).Get(L"FAMILY", L""), L"F1"); // the first model's own variables
    EXPECT_EQ(boilerEntry(1).Get(L"LIST_NAME", L""), L"(\"M40\")");
    EXPECT_EQ(boilerEntry(1).Get(L"LIST_QTY", L""), L"(2)");
    EXPECT_EQ(boilerEntry(1).Get(L"TOT_COMBINAZ", L""), L"2x40kW");
    EXPECT_EQ(boilerEntry(1).Get(L"TOT_QPRIMARIO", L""), L"0.8");
    // One generated entry per model, ids continued over the cases.
    ASSERT_EQ(generated(0), std::vector<int>{firstNewId});
    ASSERT_EQ(generated(1), std::vector<int>{firstNewId + 1});
    Vars& entry = *sub.inputMaps[0].Find(firstNewId);
    EXPECT_EQ(entry.Get(L"NUMGEN", L""), L"8");
    EXPECT_EQ(entry.Get(L"bDefined", L""), L"1");
    EXPECT_EQ(entry.Get(L"objectID", L""), std::to_wstring(firstNewId));
    EXPECT_EQ(entry.Get(L"newElemQuery", L""),
              L"SELECT DISTINCT(objid) FROM objects WHERE varname='MANUFACTURER' AND varvalue='Maker' INTERSECT "
              L"SELECT DISTINCT(objid) FROM objects WHERE varname='NAME' AND varvalue='M10'");
    // The results hold the same entries; the sub-project's own items are unchanged.
    EXPECT_EQ(sub.resultMaps[1].Find(boiler->id)->Get(L"TOT_COMBINAZ", L""), L"2x40kW");
    std::vector<int> found;
    sub.FindNewElemQueryIds(1, found);
    EXPECT_EQ(found, std::vector<int>{firstNewId + 1});
    EXPECT_EQ(sub.items.size(), 1u);
    EXPECT_NE(logText().find(" - GetTickCount(CALCOLO) msec : "), std::string::npos);
}

// The selection reads the catalogue its context gives: the program's own catalogue is closed and
// the same file opened on a connection of the test's. 80 kW from the 10 and 40 kW models, as above:
// 8 x 10 kW and 2 x 40 kW.
TEST_F(CascadeFixtureTest, SelectsFromTheCatalogueOfItsContext)
{
    boiler = placeBoiler({{L"webPowerTOT", L"80"}, {L"tollGen", L"10"}, {L"nmaxGen", L"10"}});
    ASSERT_TRUE(boiler);
    CommonDb catalogue;
    ASSERT_TRUE(catalogue.Open(WideToUtf8(app.folder() + L"test.db").c_str()));
    catalogue.currentTable = L"objects";
    TheCommonDb().Close();
    const std::wstring folder = app.folder();
    Vars settings;
    const RunContext context{catalogue, folder, settings};
    ASSERT_TRUE(CalcoloTarq(&sub, context));
    ASSERT_EQ(sub.inputMaps.size(), 2u) << logText();
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_COMBINAZ", L""), L"8x10kW");
    EXPECT_EQ(boilerEntry(1).Get(L"TOT_COMBINAZ", L""), L"2x40kW");
    catalogue.Close();
}

struct SettingCase {
    const char* name;
    const wchar_t* tollGen;
    const wchar_t* nmaxGen;
    size_t cases;
};

class CascadeSettingTest : public CascadeFixtureTest, public ::testing::WithParamInterface<SettingCase>
{
};

// 85 kW from 10 and 40 kW models: 10 % gives 8 × 10, 9 × 10 and 2 × 40; 30 % gives 6 to 10 × 10
// and 2 × 40; 0 % needs exactly 85 kW (none); with at most 4 units only 2 × 40 remains.
TEST_P(CascadeSettingTest, ToleranceAndUnitLimitAreReplacedOutsideTheirRange)
{
    const SettingCase& c = GetParam();
    boiler = placeBoiler({{L"webPowerTOT", L"85"}, {L"tollGen", c.tollGen}, {L"nmaxGen", c.nmaxGen}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(sub.inputMaps.size(), c.cases);
}

const SettingCase kSettingCases[] = {
    {"TolerancePercentEightyBecomesTen", L"80", L"10", 3},
    {"TolerancePercentThirtyStays", L"30", L"10", 6},
    {"TolerancePercentZeroStaysExact", L"0", L"10", 0},
    {"NegativeToleranceBecomesTen", L"-5", L"10", 3},
    {"UnitLimitZeroBecomesFour", L"10", L"0", 1},
    {"UnitLimitTwelveBecomesFour", L"10", L"12", 1},
    {"UnitLimitTenStays", L"10", L"10", 3},
};

INSTANTIATE_TEST_SUITE_P(Settings, CascadeSettingTest, ::testing::ValuesIn(kSettingCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CascadeFixtureTest, RequiredPowerFromTheProjectWhenTheBoilerHasNone)
{
    boiler = placeBoiler({{L"webPowerTOT", L"0"}, {L"tollGen", L"10"}, {L"nmaxGen", L"10"}});
    sub.projectVars.Set(L"webPowerACS", L"20");
    sub.projectVars.Set(L"webPowerRIS", L"30");
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    // 50 kW: 5 × 10 kW (1 × 10 + 1 × 40 fails the ratio).
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_POWER_NOM", L""), L"50000");
}

// The same left empty: the cascade is chosen for the project's 20 + 30 kW, and each case says so
// beside its cascade (both requirements and the power they make); a power given says nothing. An
// item placed from the catalogue holds no power at all: that is a power left empty too, and it is
// said the same way (reading the power as a number must not make it a typed "0").
TEST_F(CascadeFixtureTest, RequiredPowerLeftEmptyIsTakenFromTheProjectAndSaid)
{
    const testsupport::ShippedLanguageTexts english(testsupport::ShippedLanguageTexts::English);
    const std::string said = "The cascade's power (webPowerTOT) is empty: the cascade is chosen for the project's hot "
                             "water and heating, webPowerACS + webPowerRIS = 20 + 30 = 50 kW.";
    struct Row {
        const char* name;
        const wchar_t* power; // null: the item holds no webPowerTOT
        std::string notes;
    };
    const Row rows[] = {
        {"empty", L"", said},
        {"blank", L"  ", said},
        {"missing", nullptr, said},
        {"given", L"50", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (!sub.items.empty())
            SolarDoc::DeleteObject(&sub, sub.items.back(), false);
        boiler = placeBoiler({{L"tollGen", L"10"}, {L"nmaxGen", L"10"}});
        ASSERT_TRUE(boiler);
        if (row.power)
            boiler->varsDbObj.Set(L"webPowerTOT", row.power);
        ASSERT_EQ(boiler->varsDbObj.IndexOf(L"webPowerTOT") >= 0, row.power != nullptr);
        sub.projectVars.Set(L"webPowerACS", L"20");
        sub.projectVars.Set(L"webPowerRIS", L"30");
        ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
        ASSERT_EQ(sub.resultMaps.size(), 1u);
        EXPECT_EQ(boilerEntry(0).Get(L"TOT_POWER_NOM", L""), L"50000");
        const Vars* project = sub.resultMaps[0].Find(0);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(WideToUtf8(Vars(*project).Get(L"TOT_NOTES", L"")), row.notes);
    }
}

TEST_F(CascadeFixtureTest, FilterTypeChoosesTheFamiliesWhenTheFamilyFilterFindsNone)
{
    boiler = placeBoiler({{L"webPowerTOT", L"40"},
                          {L"tollGen", L"10"},
                          {L"nmaxGen", L"4"},
                          {L"filterFamy", L"NONE"},
                          {L"filterType", L"atmosf"}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_COMBINAZ", L""), L"2x20kW");
}

struct FixedListCase {
    const char* name;
    const wchar_t* names;
    const wchar_t* counts;
    const wchar_t* combination;
    const wchar_t* models;
    const wchar_t* units;
    size_t generatedEntries;
};

class FixedListTest : public CascadeFixtureTest, public ::testing::WithParamInterface<FixedListCase>
{
};

TEST_P(FixedListTest, FixedCascadeIsTheOnlySolution)
{
    const FixedListCase& c = GetParam();
    boiler = placeBoiler({{L"webPowerTOT", L"80"}, {L"LIST_NAME", c.names}, {L"LIST_QTY", c.counts}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    EXPECT_EQ(boilerEntry(0).Get(L"LIST_NAME", L""), c.names);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_COMBINAZ", L""), c.combination);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_NUMMODEL", L""), c.models);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_NUMGEN", L""), c.units);
    EXPECT_EQ(generated(0).size(), c.generatedEntries);
}

const FixedListCase kFixedLists[] = {
    {"TwoModels", L"(\"M10\",\"M40\")", L"(2,1)", L"2x10kW + 1x40kW", L"2", L"3", 2},
    {"MissingMiddleModelAddsNothing", L"(\"M10\",\"Missing\",\"M40\")", L"(1,2,1)", L"1x10kW + 1x40kW", L"3", L"2", 2},
    {"MissingLastModelLeavesTheSeparator", L"(\"M10\",\"Missing\")", L"(1,1)", L"1x10kW + ", L"2", L"1", 1},
};

INSTANTIATE_TEST_SUITE_P(Lists, FixedListTest, ::testing::ValuesIn(kFixedLists),
                         [](const ::testing::TestParamInfo<FixedListCase>& info) {
                             return std::string(info.param.name);
                         });

// The cascade's price is its modules' prices to the cent: 8 x 25,000.03 = 200,000.24 (single
// precision holds 25,000.03 as 25,000.0293 and gives 200,000.23).
TEST_F(CascadeFixtureTest, PriceOfTheCascadeIsTheModulesPricesToTheCent)
{
    boiler = placeBoiler({{L"webPowerTOT", L"200"}, {L"LIST_NAME", L"(\"M25\")"}, {L"LIST_QTY", L"(8)"}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_COMBINAZ", L""), L"8x25kW");
    EXPECT_EQ(boilerEntry(0).Get(L"TOT_PRICE_CASC", L""), L"200000.24");
}

TEST_F(CascadeFixtureTest, FixedListsOfDifferentLengthsAreIgnored)
{
    boiler = placeBoiler({{L"webPowerTOT", L"80"},
                          {L"tollGen", L"10"},
                          {L"nmaxGen", L"10"},
                          {L"LIST_NAME", L"(\"M10\")"},
                          {L"LIST_QTY", L"(1,2)"}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(sub.inputMaps.size(), 2u); // the family search
}

TEST_F(CascadeFixtureTest, SatelliteWithoutBoilerGivesItsOwnSolution)
{
    sub.projectVars.Set(L"webPowerACS", L"10");
    SolarObject* satellite = sub.AddSolarObject(QueryByName(L"Satellite"), L"");
    ASSERT_TRUE(satellite);
    LoadObjectVars(TheCommonDb(), satellite->varsDbObj, satelliteId);
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    EXPECT_TRUE(sub.inputMaps[0].Contains(satellite->id));
}

TEST_F(CascadeFixtureTest, MissingItemsOrPowerFailWithoutTouchingTheCases)
{
    sub.inputMaps.resize(2);
    sub.resultMaps.resize(2);
    EXPECT_FALSE(CalcoloTarq(&sub, testsupport::ProgramContext())); // no boiler, no satellite
    boiler = placeBoiler({{L"webPowerTOT", L"0"}});
    EXPECT_FALSE(CalcoloTarq(&sub, testsupport::ProgramContext())); // no power anywhere
    EXPECT_EQ(sub.inputMaps.size(), 2u);
    const std::string log = logText();
    size_t count = 0;
    for (size_t at = log.find("Tarq : Errore nel pre-caricamento dati per il calcolo"); at != std::string::npos;
         at = log.find("Tarq : Errore nel pre-caricamento dati per il calcolo", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    // Each failure names what the project lacks.
    EXPECT_NE(log.find("oggetti mancanti: cascata di generatori (BOILER_TARQ) o satelliti (SATELLITI_TARQ)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("potenza richiesta nulla: webPowerTOT della cascata"), std::string::npos) << log;
}

TEST_F(CascadeFixtureTest, NoSolutionGivesNoCaseAndSaysSo)
{
    boiler = placeBoiler({{L"webPowerTOT", L"1000"}, {L"tollGen", L"10"}, {L"nmaxGen", L"4"}});
    sub.inputMaps.resize(2);
    sub.resultMaps.resize(2);
    EXPECT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub.inputMaps.empty());
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_NE(logText().find("WARNING - Tarq : nessuna cascata entro la tolleranza del 10 % per 1000 kW con al "
                             "massimo 4 generatori"),
              std::string::npos)
        << logText();
}

TEST_F(CascadeFixtureTest, ItemLeftByAnEarlierSelectionIsRemoved)
{
    boiler = placeBoiler({{L"webPowerTOT", L"80"}, {L"tollGen", L"10"}, {L"nmaxGen", L"10"}});
    SolarObject* left = sub.AddSolarObject(QueryByName(L"M40"), L"");
    ASSERT_TRUE(left);
    left->varsDbObj.Set(L"newElemQuery", L"SELECT 1");
    const int leftId = left->id;
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.items.size(), 1u);
    EXPECT_EQ(sub.items[0], boiler);
    for (size_t h = 0; h < sub.inputMaps.size(); ++h) {
        // Its id is free again and may be taken by a generated entry, but not with its variables.
        const Vars* entry = sub.inputMaps[h].Find(leftId);
        if (entry) {
            EXPECT_NE(Vars(*entry).Get(L"newElemQuery", L""), L"SELECT 1");
        }
    }
}

TEST_F(CascadeFixtureTest, QuotesInNamesStayInsideTheQueryLiteral)
{
    AddItem({{L"NAME", L"M'30"},
             {L"MANUFACTURER", L"Maker"},
             {L"GROUP", L"PYRX_BOILER"},
             {L"SOLAR_TYPE", L"X"},
             {L"POWER_NOM", L"30000"}});
    boiler = placeBoiler({{L"webPowerTOT", L"30"}, {L"LIST_NAME", L"(\"M'30\")"}, {L"LIST_QTY", L"(1)"}});
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(generated(0).size(), 1u);
    const std::wstring query = sub.inputMaps[0].Find(generated(0)[0])->Get(L"newElemQuery", L"");
    EXPECT_NE(query.find(L"varvalue='M''30'"), std::wstring::npos) << WideToUtf8(query);
    DbResult r;
    ASSERT_TRUE(r.QueryText(query));
    EXPECT_EQ(r.rowCount, 1);
}

class CascadeShippedTest : public ShippedCatalogueTest
{
};

TEST_F(CascadeShippedTest, ModulaFamilyCoversOneHundredFortyKilowatts)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    SolarDoc sub{nullptr, L"tar-q", L"3d", L"Home", L"G"};
    SolarObject* boiler = sub.AddSolarObject(
        L"SELECT objid FROM objects WHERE varname='NAME' AND varvalue='Cascata di generatori MODULA'", L"");
    ASSERT_TRUE(boiler);
    ASSERT_TRUE(LoadObjectVars(TheCommonDb(), boiler->varsDbObj,
                               FindObjid(TheCommonDb(), L"Fumaria Nord", L"Cascata di generatori MODULA")));
    boiler->varsDbObj.Set(L"webPowerTOT", L"140");
    ASSERT_TRUE(CalcoloTarq(&sub, testsupport::ProgramContext()));
    // Every cascade of at most 4 modules between 126 and 154 kW, in the order of the search.
    const std::vector<std::wstring> expected = {L"4x35kW", L"1x35kW + 2x50kW",  L"3x50kW",          L"2x35kW + 1x70kW",
                                                L"2x70kW", L"1x35kW + 1x100kW", L"1x50kW + 1x100kW"};
    ASSERT_EQ(sub.inputMaps.size(), expected.size());
    for (size_t h = 0; h < expected.size(); ++h) {
        Vars entry(*sub.resultMaps[h].Find(boiler->id));
        EXPECT_EQ(entry.Get(L"TOT_COMBINAZ", L""), expected[h]) << h;
        EXPECT_EQ(entry.Get(L"MANUFACTURER", L""), L"Fumaria Nord");
    }
    Vars second(*sub.resultMaps[1].Find(boiler->id));
    EXPECT_EQ(second.Get(L"TOT_POWER_NOM", L""), L"135000");
    EXPECT_EQ(second.Get(L"TOT_PRICE_CASC", L""), L"13100.00");
    EXPECT_EQ(second.Get(L"CASC2_NAME", L""), L"MODULA 50");
}

} // namespace
