// The wizard on the shipped catalogue and the flue sample, with the real calculation library.

#include "ProgramContext.h"
#include "gridforms/FormTestSupport.h"

#include "document/ProjectTestSupport.h"
#include "calcui/wizard/WizardTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/wizard/model/CombustionLibrary.h"
#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/Towns.h"
#include "calcui/curves/model/CurveTable.h"
#include "catalogue/Units.h"
#include "core/ListText.h"
#include "document/objects/Object.h"
#include "solver/api/Dravix.h"

#include <cmath>
#include <filesystem>

using namespace projtest;

namespace
{

class WizardSampleTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(InitUnits());
        const std::filesystem::path copy = work() / "FlueSystemFull.tovra";
        std::filesystem::copy_file(sample("FlueSystemFull.tovra"), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        sub = doc.subProjects[0].get();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        InstalledCombustionLibrary() = nullptr; // the real library
        sheet = std::make_unique<WizardSheet>(kModePlain, sub, nullptr, nullptr, L"", L"");
    }
    void TearDown() override
    {
        sheet.reset();
        CurrentDoc() = nullptr;
        ShippedCatalogueTest::TearDown();
    }
    // The page of a kind, set up on its own form and loaded.
    WizardPage* open(const std::wstring& kind)
    {
        for (auto& page : sheet->pages)
            if (page->Kind() == kind) {
                forms.push_back(std::make_unique<CGridWnd>());
                forms.back()->Table().windowWidth = 600;
                if (!page->Setup(*forms.back()))
                    return nullptr;
                page->LoadPageValues();
                return page.get();
            }
        return nullptr;
    }
    static void type(WizardPage& page, const wchar_t* id, const wchar_t* text)
    {
        GridCell* cell = page.grid->FindCell(id);
        ASSERT_NE(cell, nullptr);
        page.grid->CellSetValue(*cell, text);
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::unique_ptr<WizardSheet> sheet;
    std::vector<std::unique_ptr<CGridWnd>> forms;
};

// Methane: CH4 + 2 O2 -> CO2 + 2 H2O. Dry flue gas at no excess air: 1 CO2 + 2 x 3.76 N2, so the
// highest dry CO2 is 1 / 8.52 = 11.74 %. At 9 % CO2 the excess air is 11.74 / 9 = 1.304; the
// stoichiometric air is 2 x 32 / 16 / 0.232 = 17.24 kg/kg; the fuel flow at 24 kW useful power
// and 96 % efficiency is 24 / 0.96 / 50 000 = 5.0e-4 kg/s; flue gas 5.0e-4 x (1 + 1.304 x 17.24)
// = 0.0117 kg/s.
TEST_F(WizardSampleTest, TheBoilerPageTakesItsFlueGasFiguresFromTheLibrary)
{
    WizardPage* page = open(L"Boiler");
    ASSERT_NE(page, nullptr);
    type(*page, L"PORT_FUMI_MAX", L"0.001");
    type(*page, L"REND_MAX", L"96"); // the cell shows per cent
    EXPECT_TRUE(page->status.empty()) << WideToUtf8(page->status);
    EXPECT_NEAR(page->GetCellFloat(L"POT_FOCO_MAX"), 25000.0f, 1.0f);
    EXPECT_NEAR(page->GetCellFloat(L"PORT_FUMI_MAX"), 0.0117f, 0.0117f * 0.04f);
    // The fuel's upper CO2 limit now bounds the CO2 cell.
    const GridId* co2 = page->grid->FindCell(L"CO2_MAX")->definition;
    ASSERT_NE(co2, nullptr);
    EXPECT_NEAR(co2->maxInternal, 1.0f / 8.52f, 0.002f);
    // A CO2 above it is refused by the form's check.
    type(*page, L"CO2_MAX", L"13 %");
    Vars values;
    EXPECT_EQ(page->grid->SetVars(&values), -1);
}

TEST_F(WizardSampleTest, TheChimneyPageOffersTheCataloguesFittings)
{
    WizardPage* page = open(L"ChimneyTerm");
    ASSERT_NE(page, nullptr);
    const GridCell* bends = page->grid->FindCell(L"CURVA_SPOST");
    ASSERT_NE(bends, nullptr);
    EXPECT_EQ(page->grid->Table().Style(bends->top, bends->left).choiceList.value_or(L""),
              L"Curva 15 gradi\nCurva 30 gradi\nCurva 45 gradi\nCurva 90 gradi\n");
    type(*page, L"RACCORDO", L"Tee 45 gradi");
    EXPECT_EQ(page->edited->Get(L"RACCORDO_COEFF", L""), L"0.6");
    EXPECT_EQ(page->edited->Get(L"RACCORDO_ANGLE", L""), L"45");
}

// Choosing a state runs down the location: its first country, that country's first town, and the
// climate of the town interpolated from the weather stations into the building's variables; the
// town's row fills only the cells it names (the state chosen stays).
TEST_F(WizardSampleTest, ChoosingAStateFillsCountryTownAndClimate)
{
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    type(*page, L"state", L"Svizzera");
    const std::wstring country = page->grid->GetValue(L"country");
    const std::wstring town = page->grid->GetValue(L"town");
    ASSERT_FALSE(country.empty());
    ASSERT_FALSE(town.empty());
    EXPECT_EQ(page->grid->GetValue(L"state"), L"Svizzera");
    std::wstring countries, towns;
    ASSERT_TRUE(GetCountries(TheCommonDb(), L"Svizzera", countries));
    EXPECT_EQ(countries.substr(0, countries.find(L'\n')), country);
    ASSERT_TRUE(GetTowns(TheCommonDb(), L"Svizzera", towns, country));
    EXPECT_EQ(towns.substr(0, towns.find(L'\n')), town);
    std::vector<float> wind;
    ASSERT_TRUE(ParseFloatList(page->edited->Get(L"V_med", L""), wind)) << WideToUtf8(page->edited->Get(L"V_med", L""));
    EXPECT_EQ(wind.size(), 12u);
    EXPECT_FALSE(page->edited->Get(L"Bin_Temp_UNI", L"").empty());
}

// The building page shows where the sample's building stands (its item stores STATE and TOWN in
// upper case, the page's cells are state, country and town; the province comes from the towns
// table), with the lists of that state and province; an unchanged page changes none of them.
TEST_F(WizardSampleTest, TheBuildingPageShowsTheBuildingsPlace)
{
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->grid->GetValue(L"state"), L"Italia");
    EXPECT_EQ(page->grid->GetValue(L"town"), L"Milano");
    // The item names no province: the towns table's province of Milano.
    EXPECT_EQ(page->grid->GetValue(L"country"), L"MI");
    // The lists follow the place shown: the provinces of Italia, the towns of MI.
    const auto listOf = [&](const wchar_t* id) {
        const GridCell* cell = page->grid->FindCell(id);
        const auto& list = page->grid->Table().Style(cell->top, cell->left).choiceList;
        return list ? *list : std::wstring();
    };
    EXPECT_NE(listOf(L"country").find(L"TO"), std::wstring::npos);
    EXPECT_NE(listOf(L"town").find(L"Milano"), std::wstring::npos);
    EXPECT_EQ(listOf(L"town").find(L"Torino"), std::wstring::npos);
    SolarObject* building = page->object;
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(page->ValidatePage(false), 1);
    // No second spelling of a place beside the item's own.
    for (const wchar_t* id : {L"state", L"town"}) {
        int spellings = 0;
        for (const std::wstring& name : building->varsDbObj.names)
            spellings += EqualsNoCase(name, id) ? 1 : 0;
        EXPECT_EQ(spellings, 1) << WideToUtf8(id);
    }
    EXPECT_EQ(building->varsDbObj.Get(L"STATE", L""), L"Italia");
    EXPECT_EQ(building->varsDbObj.Get(L"TOWN", L""), L"Milano");
}

// The building page shows one place, never the province of one beside the town of another: the
// building item's own when it names any part of it (the province of its town from the towns
// table when it names none), else the project's whole place. Torino lies in the province TO,
// Milano in MI (the towns table, as any map says).
struct PlaceCase {
    const char* name;
    bool itemNamesItsPlace;                          // the sample's item keeps STATE Italia, TOWN Milano
    const wchar_t* header[3];                        // the project's building: state, province, town
    const wchar_t* shown[3];                         // the page's state, country (province), town
};

class BuildingPlaceTest : public WizardSampleTest, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(BuildingPlaceTest, ThePageShowsOnePlace)
{
    const PlaceCase& c = GetParam();
    doc.info.edificio.place.state = c.header[0];
    doc.info.edificio.place.country = c.header[1];
    doc.info.edificio.place.town = c.header[2];
    if (!c.itemNamesItsPlace)
        for (SolarObject* item : sub->items)
            if (item->varsDbObj.Get(L"GROUP", L"") == L"PYRX_BUILDING")
                for (Vars* vars : {&item->varsDbObj, item->object ? &item->object->vars.Edit() : nullptr})
                    if (vars)
                        for (const wchar_t* name : {L"STATE", L"COUNTRY", L"TOWN"})
                            vars->Remove(name);
    // The sheet was made before the item changed: a fresh one reads it as it now is.
    sheet = std::make_unique<WizardSheet>(kModePlain, sub, nullptr, nullptr, L"", L"");
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->grid->GetValue(L"state"), c.shown[0]);
    EXPECT_EQ(page->grid->GetValue(L"country"), c.shown[1]);
    EXPECT_EQ(page->grid->GetValue(L"town"), c.shown[2]);
}

const PlaceCase kPlaceCases[] = {
    {"TheItemsTownWithItsOwnProvince", true, {L"Italia", L"TO", L"Torino"}, {L"Italia", L"MI", L"Milano"}},
    {"TheItemsTownBesideAnEmptyHeader", true, {L"", L"", L""}, {L"Italia", L"MI", L"Milano"}},
    {"TheProjectsWholePlace", false, {L"Italia", L"TO", L"Torino"}, {L"Italia", L"TO", L"Torino"}},
    {"TheProjectsTownWithItsProvince", false, {L"Italia", L"", L"Torino"}, {L"Italia", L"TO", L"Torino"}},
};

INSTANTIATE_TEST_SUITE_P(Places, BuildingPlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The town chosen on the building page is the one calculated: its altitude and temperatures from
// the towns table reach the page's cells (named in upper case, the table's columns in lower
// case), the building on Finish, and the library, whose air pressure at the building is
// p = 97000 Pa x exp(-g z / (R T)) (g = 9.81 m/s2, R = 288 J/(kg K), T the outside air temperature).
// Torino: z = 239 m, T = 285.52 K: p = 97000 x exp(-2344.59 / 82229.76) = 94273 Pa. (The sample's
// own Milano: z = 122 m, T = 288.15 K: 95611 Pa.)
TEST_F(WizardSampleTest, TheTownChosenOnTheBuildingPageIsTheOneCalculated)
{
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    type(*page, L"state", L"Italia");
    type(*page, L"country", L"TO");
    type(*page, L"town", L"Torino");
    EXPECT_EQ(page->grid->GetValue(L"town"), L"Torino");
    EXPECT_NEAR(page->GetCellFloat(L"SEA_LEVEL"), 239.0f, 0.01f);
    // The temperature cells show one decimal of degrees Celsius: 12.37 C is kept as 12.4 C.
    EXPECT_NEAR(page->GetCellFloat(L"PROJ_TEMP"), 265.15f, 0.01f);
    EXPECT_NEAR(page->GetCellFloat(L"AIR_TEMPERATURE"), 285.55f, 0.01f);
    ASSERT_EQ(page->ValidatePage(false), 1);
    SolarObject* building = page->object;
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->varsDbObj.Get(L"TOWN", L""), L"Torino");
    EXPECT_NEAR(building->varsDbObj.GetFloat(L"SEA_LEVEL", 0), 239.0f, 0.01f);

    RegisterCalcDrivers();
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    float pressure = 0;
    for (SolarObject* item : sub->items)
        if (item->object && item->object->vars.Get(L"GROUP", L"") == L"PYRX_CHIMNEY")
            if (Vars* r = sub->resultMaps.at(0).Find(item->id))
                pressure = r->GetFloat(L"CALC_PRI_C1", 0);
    EXPECT_NEAR(pressure, 97000.0 * std::exp(-9.81 * 239.0 / (288.0 * 285.52)), 3.0);
}

// A town the towns table lacks, typed on the building page, has no climate: the page would keep the
// previous town's (Milano's) under the new name. The page stays, saying so in one sentence that
// names the town, and nothing of the building or the project changes.
TEST_F(WizardSampleTest, ATownTheTableLacksIsRefusedOnTheBuildingPage)
{
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    SolarObject* building = page->object;
    ASSERT_NE(building, nullptr);
    const Vars before(building->varsDbObj);
    const std::wstring projectTown = doc.info.edificio.place.town;
    type(*page, L"town", L"Lauria");
    EXPECT_EQ(page->ValidatePage(false), 0);
    const std::wstring sentence = L"Il comune Lauria (Italia) non è nella tabella dei comuni: il suo clima non è noto. "
                                  L"Scegliere un comune dell'elenco.";
    ASSERT_FALSE(state.ui.messages.empty());
    EXPECT_EQ(state.ui.messages.back().text, sentence);
    EXPECT_EQ(page->status, sentence);
    EXPECT_EQ(building->varsDbObj.names, before.names);
    EXPECT_EQ(building->varsDbObj.values, before.values);
    EXPECT_EQ(doc.info.edificio.place.town, projectTown);
    EXPECT_FALSE(doc.IsModified());
    // A town of the list is taken.
    type(*page, L"town", L"Milano");
    EXPECT_EQ(page->ValidatePage(false), 1);
}

// The place is one: another town chosen on the building page becomes the project's (the header the
// project wizard shows, the sub-project's own copy), so the report finds no other town to warn
// of. A page gone through as it was (the sample's building in Milano, its project in Torino)
// rewrites nothing.
TEST_F(WizardSampleTest, AnotherTownChosenOnTheBuildingPageBecomesTheProjects)
{
    ASSERT_EQ(doc.info.edificio.place.town, L"Torino");
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->grid->GetValue(L"town"), L"Milano");
    ASSERT_EQ(page->ValidatePage(false), 1);
    EXPECT_EQ(doc.info.edificio.place.town, L"Torino") << "a page passed unchanged moved the project";

    page->LoadPageValues();
    type(*page, L"state", L"Italia");
    type(*page, L"country", L"PZ");
    type(*page, L"town", L"Potenza");
    ASSERT_EQ(page->ValidatePage(false), 1);
    EXPECT_EQ(doc.info.edificio.place.state, L"Italia");
    EXPECT_EQ(doc.info.edificio.place.country, L"PZ");
    EXPECT_EQ(doc.info.edificio.place.town, L"Potenza");
    EXPECT_EQ(Vars(sub->projectVars).Get(L"TOWN", L""), L"Potenza");
    EXPECT_EQ(page->object->varsDbObj.Get(L"TOWN", L""), L"Potenza");
    EXPECT_TRUE(doc.IsModified());
}

// Results out of date after a change of the design: the wizard's own calculation, its pages gone
// through unchanged, is the designer's new one, and, the sample holding no case applied to it
// (no VER_GLOBALE), its results are the project's, current again without "Applica".
TEST_F(WizardSampleTest, TheWizardsCalculationMakesResultsOutOfDateCurrentAgain)
{
    RegisterCalcDrivers();
    sub->resultsOutdated = 1;
    sub->calculationOutdated = 1;
    ASSERT_FALSE(HoldsAppliedResults(*sub));
    ASSERT_TRUE(sheet->ShowCalcResult());
    EXPECT_TRUE(sheet->calculated);
    EXPECT_FALSE(CalculationOutdated(*sub));
    EXPECT_EQ(sub->resultsOutdated, 0);
}

// The flue sample calculated and its case applied, then the building's altitude typed on its page
// (1500 m for the sample's 122 m of Milano): the results the project holds are those of the
// building at 122 m. A calculation of the design as it stands, not applied, leaves them so (the
// case it gives differs: the outside air is thinner at 1500 m), in the project and in its file.
TEST_F(WizardSampleTest, AnAltitudeTypedAfterTheCaseAppliedLeavesItsResultsOutOfDate)
{
    RegisterCalcDrivers();
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    results::CalcResultModel model(sub, GetModuleBit(sub->typeKey));
    CGridWnd summary;
    model.Attach(&summary, {});
    model.FillSummary();
    ASSERT_EQ(model.CaseCount(), 1);
    summary.Table().SetText(1, 1, L"1");
    ASSERT_EQ(model.ApplyTickedCase(&doc), results::ApplyOutcome::Applied);
    ASSERT_FALSE(ResultsOutdated(*sub));
    ASSERT_TRUE(sub->panelFlags[2]);

    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    type(*page, L"SEA_LEVEL", L"1500");
    ASSERT_EQ(page->ValidatePage(false), 1);
    EXPECT_TRUE(ResultsOutdated(*sub)) << "the altitude typed left the results of 122 m current";
    EXPECT_FALSE(sub->panelFlags[2]);

    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    EXPECT_FALSE(CalculationOutdated(*sub));
    EXPECT_TRUE(ResultsOutdated(*sub)) << "a calculation of 1500 m no one applied made the results of 122 m current";
    EXPECT_FALSE(sub->panelFlags[2]);
    EXPECT_NE(OutdatedAttribute(*sub).find(L"results"), std::wstring::npos);
}

// The pages' Finish offers the results (the panel's results button); a calculation after it that
// leaves no results takes the offer back, one refused for an input out of its range keeps the
// results of the calculation before it, and the offer with them.
TEST_F(WizardSampleTest, ACalculationThatLeavesNoResultsTakesTheResultsButtonBack)
{
    RegisterCalcDrivers();
    constexpr size_t kResults = 2;
    SolarObject* chimney = nullptr;
    for (SolarObject* item : sub->items)
        if (item->varsDbObj.Get(L"GROUP", L"") == L"PYRX_CHIMNEY")
            chimney = item;
    ASSERT_NE(chimney, nullptr);

    sub->panelFlags[kResults] = true;
    ASSERT_TRUE(sheet->ShowCalcResult());
    ASSERT_TRUE(sheet->calculated);
    ASSERT_FALSE(sub->resultMaps.empty());
    EXPECT_TRUE(sub->panelFlags[kResults]);

    // A chimney 5 m below ground: refused before anything is calculated, the results stay.
    const std::wstring height = chimney->varsDbObj.Get(L"ALTEZZA", L"");
    chimney->varsDbObj.Set(L"ALTEZZA", L"-5");
    ASSERT_TRUE(sheet->ShowCalcResult());
    EXPECT_FALSE(sheet->calculated);
    EXPECT_FALSE(sub->resultMaps.empty());
    EXPECT_TRUE(sub->panelFlags[kResults]) << "the earlier results are still there to show";
    chimney->varsDbObj.Set(L"ALTEZZA", height);

    // Without its chimney the flue is refused by its calculation: nothing left to show.
    SolarDoc::DeleteObject(sub, chimney, false);
    ASSERT_TRUE(sheet->ShowCalcResult());
    EXPECT_FALSE(sheet->calculated);
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_FALSE(sub->panelFlags[kResults]) << "the results button offers results that are not there";
}

TEST_F(WizardSampleTest, EveryPageOfTheSampleLoadsAndPassesItsCheckUnchanged)
{
    ASSERT_EQ(sheet->pages.size(), 7u);
    for (auto& page : sheet->pages) {
        SCOPED_TRACE(WideToUtf8(page->Kind()));
        forms.push_back(std::make_unique<CGridWnd>());
        forms.back()->Table().windowWidth = 600;
        ASSERT_TRUE(page->Setup(*forms.back()));
        page->LoadPageValues();
        EXPECT_EQ(page->ValidatePage(false), 1);
    }
}

// The solar sample: every item with a page definition gets its page (the flexible pipes have no
// picture of their own and so no page), and each page passes its check with the values it holds.
TEST_F(ShippedCatalogueTest, EveryPageOfTheSolarSampleLoadsAndPassesItsCheckUnchanged)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    const std::filesystem::path copy = work() / "SolarPlantFull.tovra";
    std::filesystem::copy_file(sample("SolarPlantFull.tovra"), copy, std::filesystem::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    WizardSheet sheet(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
    std::vector<std::wstring> kinds;
    std::vector<std::unique_ptr<CGridWnd>> forms;
    for (auto& page : sheet.pages) {
        kinds.push_back(page->Kind());
        SCOPED_TRACE(WideToUtf8(page->Kind()));
        forms.push_back(std::make_unique<CGridWnd>());
        forms.back()->Table().windowWidth = 600;
        ASSERT_TRUE(page->Setup(*forms.back()));
        page->LoadPageValues();
        EXPECT_EQ(page->ValidatePage(false), 1);
    }
    CurrentDoc() = nullptr;
    // Only flue sub-projects are ordered by group: the solar items come in placing order.
    EXPECT_EQ(kinds,
              (std::vector<std::wstring>{L"SolarColl", L"Tank_1c", L"Building", L"Acs", L"Liquid", L"Circ_Unit"}));
}

// The solar sample's pages as a user opens them: the building page lists the provinces of its state
// at once, and the circulation page's curve button opens the pump
// curve in the curve editor, whose result comes back into the curve cell.
TEST_F(ShippedCatalogueTest, TheSolarPagesOpenWithTheirPlaceListsAndThePumpCurveInTheEditor)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    const std::filesystem::path copy = work() / "SolarPlantFull.tovra";
    std::filesystem::copy_file(sample("SolarPlantFull.tovra"), copy, std::filesystem::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    CurveRequest asked;
    WizardCurveEditor() = [&asked](const CurveRequest& request, std::wstring& result) {
        asked = request;
        result = L"(0,50000,0.1,30000,0.2,0)";
        return true;
    };
    {
        WizardSheet sheet(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
        std::vector<std::unique_ptr<CGridWnd>> forms;
        const auto open = [&](const std::wstring& kind) -> WizardPage* {
            for (auto& page : sheet.pages)
                if (page->Kind() == kind) {
                    forms.push_back(std::make_unique<CGridWnd>());
                    forms.back()->Table().windowWidth = 600;
                    if (!page->Setup(*forms.back()))
                        return nullptr;
                    page->LoadPageValues();
                    return page.get();
                }
            return nullptr;
        };
        const auto choices = [](CGridWnd& grid, const wchar_t* id) {
            const GridCell* cell = grid.FindCell(id);
            const auto& list = cell ? grid.Table().Style(cell->top, cell->left).choiceList : std::nullopt;
            return list ? *list : std::wstring(L"<no list>");
        };

        // The sample's building names its state and town, no province: the page shows the town's
        // province from the towns table, with the provinces of Italia and the towns of AO to choose
        // from.
        WizardPage* building = open(L"Building");
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->grid->GetValue(L"state"), L"Italia");
        EXPECT_EQ(building->grid->GetValue(L"town"), L"Aosta");
        std::wstring provinces;
        ASSERT_TRUE(GetCountries(TheCommonDb(), L"Italia", provinces));
        EXPECT_NE(provinces.find(L"AO\n"), std::wstring::npos);
        EXPECT_EQ(choices(*building->grid, L"country"), provinces);
        EXPECT_EQ(building->grid->GetValue(L"country"), L"AO");
        std::wstring towns;
        ASSERT_TRUE(GetTowns(TheCommonDb(), L"Italia", towns, L"AO"));
        EXPECT_EQ(choices(*building->grid, L"town"), towns);
        EXPECT_NE(towns.find(L"Aosta"), std::wstring::npos);

        WizardPage* circulation = open(L"Circ_Unit");
        ASSERT_NE(circulation, nullptr);
        GridCell* button = circulation->grid->FindCell(L"map_P_Q");
        ASSERT_NE(button, nullptr) << "the circulation page has no curve button";
        circulation->OnGridEvent(*circulation->grid, 2, button); // the button clicked
        EXPECT_EQ(asked.curve, L"(0,60000,0.05,52000,0.1,40000,0.15,24000,0.2,5000)");
        EXPECT_EQ(SplitTokens(asked.colList, L"\t").size(), 10u); // five points of flow and head
        EXPECT_EQ(circulation->grid->GetValue(L"P_Q"), L"(0,50000,0.1,30000,0.2,0)");
    }
    WizardCurveEditor() = nullptr;
    CurrentDoc() = nullptr;
}

// The fluid page of the solar sample (propylene glycol 30 %). A fraction typed takes the
// mixture's properties at that fraction: at 50 % the density of the mixture formula at 20 C,
// written apart here (tau = 273.15 / 293.15), and the freezing point of the item's curve at 0.5,
// 239.65 K (-33.5 C); the page names the fluid as it is filled, "Glicole propilenico al 50 %",
// never by its item's "30%", and says its figures come from the mixture's law. One fluid and
// fraction, one set of figures: the 40 % item picked shows exactly what 40 typed into the 30 % item
// shows (the law at 0.4), freezing at 252.15 K (-21 C). A fraction beyond the curves (0 .. 60 %) is
// refused in its cell with that range. Each check stores what the page shows, nothing else.
TEST_F(ShippedCatalogueTest, TheFluidPageComputesTheFractionTypedAndTheItemPicked)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    const std::filesystem::path copy = work() / "SolarPlantFull.tovra";
    std::filesystem::copy_file(sample("SolarPlantFull.tovra"), copy, std::filesystem::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    {
        WizardSheet sheet(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
        WizardPage* fluid = nullptr;
        CGridWnd form;
        form.Table().windowWidth = 600;
        for (auto& page : sheet.pages)
            if (page->Kind() == L"Liquid")
                fluid = page.get();
        ASSERT_NE(fluid, nullptr);
        ASSERT_TRUE(fluid->Setup(form));
        fluid->LoadPageValues();
        // As the window's editor gives it: the editing started, each keystroke's text, the end.
        const auto type = [&](const wchar_t* id, const std::wstring& text) {
            GridCell* cell = form.FindCell(id);
            ASSERT_NE(cell, nullptr);
            form.OnGridEditStarted(cell->top, cell->left);
            for (size_t n = 1; n <= text.size(); ++n)
                form.OnGridTextModified(cell->top, cell->left, text.substr(0, n));
            form.OnGridEditEnded(cell->top, cell->left, text);
        };
        const auto hidden = [&](const wchar_t* id) { return form.Table().IsRowHidden(form.FindCell(id)->top); };
        Vars& item = *fluid->edited;

        const double tau = 273.15 / 293.15;
        const auto density = [&](double x) {
            return 508.4111 - 182.4082 * x + 965.7651 * tau + 280.29105 * x * tau - 472.2251 * tau * tau;
        };
        const auto heatCapacity = [&](double x) {
            return (4.47642 + 0.60863 * x - 0.71497 * tau - 1.93855 * x * tau + 0.47873 * tau * tau) * 1000;
        };
        // Opened, the page names the item's own fraction and shows the law's figures of it.
        EXPECT_EQ(form.GetValue(L"FLUID_FILLED"), L"Glicole propilenico al 30 %");
        EXPECT_NEAR(fluid->GetCellFloat(L"DENSITY_CALC"), density(0.3), 0.05);
        EXPECT_NE(fluid->title.find(L"Glicole propilenico al 30 %"), std::wstring::npos) << WideToUtf8(fluid->title);

        type(L"PERC_GLICO", L"50");
        const double x = 0.5;
        EXPECT_NEAR(fluid->GetCellFloat(L"DENSITY_CALC"), density(x), 0.05);
        EXPECT_EQ(form.GetValue(L"FLUID_FILLED"), L"Glicole propilenico al 50 %");
        EXPECT_EQ(form.GetValue(L"PROPERTY_SOURCE").rfind(L"Legge della miscela a 20 °C, per ogni frazione", 0), 0u)
            << WideToUtf8(form.GetValue(L"PROPERTY_SOURCE"));
        EXPECT_NE(fluid->title.find(L"Glicole propilenico al 50 %"), std::wstring::npos) << WideToUtf8(fluid->title);
        EXPECT_EQ(fluid->title.find(L"30"), std::wstring::npos) << WideToUtf8(fluid->title);
        EXPECT_NEAR(fluid->GetCellFloat(L"T_FREEZ_CALC"), 239.65f, 0.01f);
        EXPECT_NEAR(fluid->GetCellFloat(L"T_BOIL_CALC"), 378.65f, 0.01f);
        EXPECT_FALSE(hidden(L"PERC_GLICO"));
        EXPECT_FALSE(hidden(L"LIQUID_MIX"));
        ASSERT_EQ(fluid->ValidatePage(false), 1);
        EXPECT_NEAR(item.GetFloat(L"PERC_GLICO", 0), 0.5f, 1e-6f);
        EXPECT_NEAR(item.GetFloat(L"T_FREEZ_CALC", 0), 239.65f, 0.01f);
        EXPECT_NEAR(item.GetFloat(L"DENSITY_CALC", 0), density(x), 0.05);
        EXPECT_EQ(item.Get(L"NAME", L""), L"Glicole propilenico 30%");
        EXPECT_EQ(item.Get(L"FLUID_FILLED", L""), L"Glicole propilenico al 50 %");

        // 40 typed into the 30 % item, then the 40 % item picked: the same figures.
        type(L"PERC_GLICO", L"40");
        const float typedDensity = fluid->GetCellFloat(L"DENSITY_CALC");
        const float typedViscosity = fluid->GetCellFloat(L"VISCOSITY_CALC");
        EXPECT_NEAR(typedDensity, density(0.4), 0.05);
        type(L"NAME", L"Glicole propilenico 40%");
        EXPECT_FLOAT_EQ(fluid->GetCellFloat(L"DENSITY_CALC"), typedDensity);
        EXPECT_FLOAT_EQ(fluid->GetCellFloat(L"VISCOSITY_CALC"), typedViscosity);
        EXPECT_NEAR(fluid->GetCellFloat(L"HEATCAP_CALC"), heatCapacity(0.4), 0.5);
        EXPECT_NEAR(fluid->GetCellFloat(L"T_FREEZ_CALC"), 252.15f, 0.01f);
        EXPECT_NEAR(fluid->GetCellFloat(L"PERC_GLICO"), 0.4f, 1e-6f);
        EXPECT_EQ(form.GetValue(L"FLUID_FILLED"), L"Glicole propilenico al 40 %");
        ASSERT_EQ(fluid->ValidatePage(false), 1);
        EXPECT_EQ(item.Get(L"NAME", L""), L"Glicole propilenico 40%");
        EXPECT_EQ(item.Get(L"NAME.ENG", L""), L"Propylene glycol 40%");
        EXPECT_NEAR(item.GetFloat(L"PERC_GLICO", 0), 0.4f, 1e-6f);
        EXPECT_NEAR(item.GetFloat(L"DENSITY_CALC", 0), density(0.4), 0.05);
        EXPECT_NEAR(item.GetFloat(L"T_FREEZ_CALC", 0), 252.15f, 0.01f);

        // Beyond the curves: nothing computed, the page refused, the cell names its range.
        type(L"PERC_GLICO", L"70");
        EXPECT_NEAR(fluid->GetCellFloat(L"T_FREEZ_CALC"), 252.15f, 0.01f);
        EXPECT_NE(fluid->status.find(L"0 .. 60 %"), std::wstring::npos) << WideToUtf8(fluid->status);
        EXPECT_EQ(fluid->ValidatePage(false), -1);
        const GridCell* cell = form.FindCell(L"PERC_GLICO");
        const std::wstring tip = form.Table().Style(cell->top, cell->left).tip.value_or(L"");
        EXPECT_NE(tip.find(L"60"), std::wstring::npos) << WideToUtf8(tip);
        EXPECT_NEAR(item.GetFloat(L"PERC_GLICO", 0), 0.4f, 1e-6f);

        // Water is no mixture: its own figures, the mixture's rows hidden.
        type(L"NAME", L"Acqua");
        EXPECT_NEAR(fluid->GetCellFloat(L"DENSITY_CALC"), 998.2f, 0.01f);
        EXPECT_EQ(form.GetValue(L"FLUID_FILLED"), L"Acqua");
        EXPECT_NEAR(fluid->GetCellFloat(L"T_FREEZ_CALC"), 273.15f, 0.01f);
        EXPECT_TRUE(hidden(L"PERC_GLICO"));
    }
    CurrentDoc() = nullptr;
}

// The tank page of the solar sample shows the surface of its tank's coil as the catalogue gives it
// (ACCUMULO 300 S1: one coil of 1.55 m2, written as the list of the tank's coils), not a surface of 0.
TEST_F(ShippedCatalogueTest, TheTankPageShowsItsCoilsSurface)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample("SolarPlantFull.tovra").wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    {
        WizardSheet sheet(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
        WizardPage* tank = nullptr;
        CGridWnd form;
        form.Table().windowWidth = 600;
        for (auto& page : sheet.pages)
            if (page->Kind() == L"Tank_1c")
                tank = page.get();
        ASSERT_NE(tank, nullptr);
        ASSERT_TRUE(tank->Setup(form));
        tank->LoadPageValues();
        const GridCell* cell = form.FindCell(L"EXC_AREA");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(form.Table().Text(cell->top, cell->left), L"(1.55)");
        EXPECT_EQ(form.Table().Text(cell->top, 1), L"Superficie degli scambiatori [m²]");
        // Gone through unchanged, the page leaves the tank's coils as they were.
        ASSERT_EQ(tank->ValidatePage(false), 1);
        EXPECT_EQ(tank->edited->Get(L"EXC_AREA", L""), L"(1.55)");
    }
    CurrentDoc() = nullptr;
}

// The values a set holds, one "name value" line each, leaving out the empty entries that reading a
// missing name adds and the catalogue query that a page's set-up narrows by its filters.
std::wstring StoredValues(const Vars& vars)
{
    std::wstring text;
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (!vars.values[i].empty() && vars.names[i] != L"QUERY_NAME")
            text += vars.names[i] + L" " + vars.values[i] + L"\n";
    return text;
}

// Going through every page of the solar sample without touching anything stores nothing new: the
// building's catalogue item names another town ("TOWN" Milano, upper case) and other defaults, and
// none of them may reach the building, whose own town is Aosta; the tank's list of exchanger areas
// "(1.55)", which its numeric cell cannot show, stays as it is. The same holds for every item and
// for the project's variables.
TEST_F(ShippedCatalogueTest, GoingThroughTheSolarPagesUnchangedStoresNoNewValue)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    const std::filesystem::path copy = work() / "SolarPlantFull.tovra";
    std::filesystem::copy_file(sample("SolarPlantFull.tovra"), copy, std::filesystem::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    SolarDoc* sub = doc.subProjects[0].get();
    std::vector<std::wstring> before;
    for (SolarObject* item : sub->items)
        before.push_back(StoredValues(item->varsDbObj));
    const std::wstring projectBefore = StoredValues(sub->projectVars);
    {
        WizardSheet sheet(kModePlain, sub, nullptr, nullptr, L"", L"");
        std::vector<std::unique_ptr<CGridWnd>> forms;
        for (auto& page : sheet.pages) {
            SCOPED_TRACE(WideToUtf8(page->Kind()));
            ASSERT_TRUE(wiztest::ShowPageInForm(*page, forms));
            ASSERT_TRUE(page->OnWizardNext(false));
        }
    }
    CurrentDoc() = nullptr;
    for (size_t i = 0; i < sub->items.size(); ++i)
        EXPECT_EQ(StoredValues(sub->items[i]->varsDbObj), before[i]) << "item " << sub->items[i]->id;
    EXPECT_EQ(StoredValues(sub->projectVars), projectBefore);
    std::vector<SolarObject*> buildings;
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"BUILDING", buildings, true);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_EQ(buildings[0]->varsDbObj.Get(L"TOWN", L""), L"Aosta");
}


// The catalogue codes the sample pages hold, as the pages show them in each language, while the cell
// hands back the code the wizard compares and stores. Words from the catalogue's language table: a
// boiler of type B takes its combustion air from the room; the sample's fuel is pure methane.
struct ShownCode {
    const char* sample;
    const wchar_t* kind;
    const wchar_t* cell;
    const wchar_t* code;
    const wchar_t* language;
    const wchar_t* words;
};

const ShownCode kShownCodes[] = {
    {"FlueSystemFull.tovra", L"Boiler", L"TIPOLOGY", L"BOILERS_B", L"ita",
     L"apparecchio di tipo B (aria comburente dal locale)"},
    {"FlueSystemFull.tovra", L"Boiler", L"TIPOLOGY", L"BOILERS_B", L"eng",
     L"type B appliance (combustion air from the room)"},
    {"FlueSystemFull.tovra", L"Fuel", L"STATO", L"GAS", L"ita", L"gassoso"},
    {"FlueSystemFull.tovra", L"Fuel", L"STATO", L"GAS", L"eng", L"gaseous"},
    {"FlueSystemFull.tovra", L"Fuel", L"FRACTION", L"(CH4,100)", L"ita", L"metano 100 %"},
    {"FlueSystemFull.tovra", L"Fuel", L"FRACTION", L"(CH4,100)", L"eng", L"methane 100 %"},
    {"SolarPlantFull.tovra", L"SolarColl", L"TYPE_SOLARCOLL", L"COLL_PIANO", L"ita", L"collettore piano"},
    {"SolarPlantFull.tovra", L"SolarColl", L"TYPE_SOLARCOLL", L"COLL_PIANO", L"eng", L"flat-plate collector"},
    // Values the catalogue writes in Italian read in English in the English program.
    {"FlueSystemFull.tovra", L"ChimneyTerm", L"WALL", L"Parete singola inox", L"ita", L"Parete singola inox"},
    {"FlueSystemFull.tovra", L"ChimneyTerm", L"WALL", L"Parete singola inox", L"eng", L"Single wall stainless steel"},
    {"SolarPlantFull.tovra", L"Liquid", L"LIQUID_MIX", L"Glicole propilenico", L"eng", L"Propylene glycol"},
};

class ShownCodeTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<ShownCode>
{
  protected:
    void TearDown() override
    {
        CurrentDoc() = nullptr;
        LanguageCode() = m_savedLanguage;
        ShippedCatalogueTest::TearDown();
    }
    std::wstring m_savedLanguage = LanguageCode();
};

TEST_P(ShownCodeTest, TheSamplePageShowsTheCodeInWordsAndKeepsTheCode)
{
    const ShownCode& c = GetParam();
    ASSERT_TRUE(TheCommonDb().LoadLanguage(c.language));
    LanguageCode() = c.language == std::wstring(L"eng") ? L"ENG" : L"ITA";
    ASSERT_TRUE(InitUnits());
    const std::filesystem::path copy = work() / c.sample;
    std::filesystem::copy_file(sample(c.sample), copy, std::filesystem::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    WizardSheet sheet(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
    std::vector<std::unique_ptr<CGridWnd>> forms;
    WizardPage* page = nullptr;
    for (auto& p : sheet.pages)
        if (p->Kind() == c.kind)
            page = p.get();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(wiztest::ShowPageInForm(*page, forms));
    const GridCell* cell = page->grid->FindCell(c.cell);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(page->grid->Table().Text(cell->top, cell->left), c.words);
    EXPECT_EQ(page->grid->GetValue(c.cell), c.code);
    // Passing the page stores the code, never the words.
    ASSERT_TRUE(page->OnWizardNext(false));
    ASSERT_NE(page->edited, nullptr);
    EXPECT_EQ(page->edited->Get(c.cell, L""), c.code);
}

INSTANTIATE_TEST_SUITE_P(Samples, ShownCodeTest, ::testing::ValuesIn(kShownCodes));

// Unit symbols read as a designer writes them: the building's ventilation opening in cm², each unit
// of the cell's list with its square.
TEST_F(WizardSampleTest, AreasShowTheirUnitsSquared)
{
    WizardPage* page = open(L"Pyrx_Building");
    ASSERT_NE(page, nullptr);
    const GridCell* cell = page->grid->FindCell(L"VENTILATION_AREA");
    ASSERT_NE(cell, nullptr);
    const std::wstring shown = page->grid->Table().Text(cell->top, cell->left);
    EXPECT_TRUE(shown.ends_with(L" cm\u00b2")) << WideToUtf8(shown);
    const std::wstring list = page->grid->Table().Style(cell->top, cell->left).choiceList.value_or(L"");
    EXPECT_NE(list.find(L" m\u00b2"), std::wstring::npos) << WideToUtf8(list);
    EXPECT_EQ(list.find(L"m2"), std::wstring::npos) << WideToUtf8(list);
    // A value typed with the symbol is read in that unit: 150 cm² are 0.015 m².
    type(*page, L"VENTILATION_AREA", L"150 cm\u00b2");
    EXPECT_NEAR(cell->definition->value, 0.015f, 1e-6f);
}

} // namespace
