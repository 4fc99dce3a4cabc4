// The flue document model a designer starts from (New > Camini > "Impianto fumario") carries the
// building and the fuel; once the appliance and the flue are placed from the catalogue and joined
// point to point, the project is calculated. Without them the calculation names what is missing.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"
#include "calcui/wizard/WizardTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/Units.h"
#include "gridforms/model/GridForm.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solver/api/Dravix.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

namespace
{

// The catalogue tree's query for the row (group, type).
std::wstring treeQuery(const wchar_t* group, const wchar_t* type)
{
    return fmt::format(L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='{}' "
                       L"INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND "
                       L"varvalue='{}'",
                       group, type);
}

class FlueModel : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        projtest::ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        const std::filesystem::path model =
            std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "DocModels" / "Camini" / "Impianto fumario.tovra";
        ASSERT_TRUE(doc.OnOpenDocument(model.wstring()));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    }
    // An item of the catalogue tree's row (group, type), the named model chosen, as a drop makes it.
    SolarObject* place(const wchar_t* group, const wchar_t* type, const wchar_t* name)
    {
        SolarObject* item = sub->AddSolarObject(treeQuery(group, type), name);
        EXPECT_NE(item, nullptr) << WideToUtf8(name);
        EXPECT_TRUE(item && item->object);
        return item;
    }
    static Connection& point(SolarObject* item, int n) { return item->object->connections.at(size_t(n - 1)); }
    // The appliance, a connecting pipe, the chimney with its base and terminal, placed and joined
    // as the designer does; the chimney.
    SolarObject* placeAndJoinTheFlue()
    {
        SolarObject* boiler = place(L"PYRX_BOILER", L"PYRX_BOILER", L"AUREA 24 B");
        SolarObject* pipe = place(L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"Canale Inox parete singola DN 80");
        SolarObject* chimney =
            place(L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_TER", L"Camino terminale Inox parete singola DN 80 innesto 80");
        SolarObject* base = place(L"PYRX_BASE", L"PYRX_BASE", L"Base Inox parete singola DN 80");
        SolarObject* terminal =
            place(L"PYRX_TERMINAL", L"PYRX_TERMINAL", L"Terminale aperto Inox parete singola DN 80");
        if (HasFailure())
            return nullptr;
        // Each joint as the placement makes it: the point of the new item onto the free point it fits.
        for (auto [a, b] : {std::pair{&point(pipe, 1), &point(boiler, 1)},
                            {&point(chimney, 3), &point(pipe, 2)},
                            {&point(base, 1), &point(chimney, 1)},
                            {&point(terminal, 1), &point(chimney, 2)}}) {
            EXPECT_TRUE(Connection::IsCompatible(a, b));
            Connection::Connect(a, b);
        }
        sub->UpdateScene();
        return chimney;
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
};

TEST_F(FlueModel, HoldsTheBuildingAndTheFuelOnly)
{
    std::vector<std::wstring> groups;
    for (SolarObject* item : sub->items)
        groups.push_back(item->object ? item->object->vars.Get(L"GROUP", L"") : L"");
    EXPECT_EQ(groups, (std::vector<std::wstring>{L"PYRX_BUILDING", L"PYRX_FUEL"}));

    // Nothing to calculate yet: the calculation says what the designer still has to place.
    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    EXPECT_NE(reason.find(L"oggetti mancanti: generatore (PYRX_BOILER), camino (PYRX_CHIMNEY), base del camino "
                          L"(PYRX_BASE), terminale (PYRX_TERMINAL)"),
              std::wstring::npos)
        << WideToUtf8(reason);
}

TEST_F(FlueModel, IsCalculatedOnceTheApplianceAndTheFlueArePlaced)
{
    ASSERT_NE(placeAndJoinTheFlue(), nullptr);
    ASSERT_FALSE(HasFailure());

    std::wstring reason;
    EXPECT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    const Vars* project = sub->resultMaps[0].Find(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(const_cast<Vars*>(project)->Get(L"CALC_DRIVER_ERROR", L""), L"");
    // The 24 kW appliance on a 3 m DN 80 single-wall chimney passes every check (as the full flue
    // sample, the same flue, does).
    EXPECT_EQ(const_cast<Vars*>(project)->Get(L"VER_GLOBALE", L""), L"SI");
}

// A chimney the designer made 0 m high is no flue system to calculate: the calculation from the
// windows refuses it naming the page, the row and the value, and the results calculated before
// stay.
TEST_F(FlueModel, AChimneyOfNoHeightIsRefusedAndTheEarlierResultsStay)
{
    SolarObject* chimney = placeAndJoinTheFlue();
    ASSERT_NE(chimney, nullptr);
    ASSERT_FALSE(HasFailure());
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    ASSERT_EQ(sub->resultMaps.size(), 1u);

    chimney->object->vars.Set(L"ALTEZZA", L"0");
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    // Said in the program's language, on the chimney's page and row as the wizard shows them.
    EXPECT_EQ(reason.rfind(L"Pagina «Camino : ", 0), 0u) << WideToUtf8(reason);
    EXPECT_NE(reason.find(L"», riga «Altezza»: il valore 0 m è fuori dal suo intervallo: da 0.01 a 500 m."),
              std::wstring::npos)
        << WideToUtf8(reason);
    EXPECT_EQ(sub->resultMaps.size(), 1u);
}

// The designer goes through the calculation wizard of the items just placed, changing nothing:
// each page of a placed item shows the catalogue item its design was made from (maker and model
// chosen in the lists) and passes its check, and the item then holds that catalogue item's values.
TEST_F(FlueModel, ThePagesOfPlacedItemsShowTheirCatalogueItemsAndPassTheirChecks)
{
    ASSERT_TRUE(InitUnits());
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {{L"PYRX_BOILER", L"PYRX_BOILER"},
                                                              {L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE"},
                                                              {L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_TER"},
                                                              {L"PYRX_BASE", L"PYRX_BASE"},
                                                              {L"PYRX_TERMINAL", L"PYRX_TERMINAL"}};
    const wchar_t* const names[] = {L"AUREA 24 B", L"Canale Inox parete singola DN 80",
                                    L"Camino terminale Inox parete singola DN 80 innesto 80",
                                    L"Base Inox parete singola DN 80", L"Terminale aperto Inox parete singola DN 80"};
    std::vector<SolarObject*> placed;
    for (size_t i = 0; i < 5; ++i)
        placed.push_back(place(rows[i].first, rows[i].second, names[i]));
    ASSERT_FALSE(HasFailure());
    for (auto [a, b] : {std::pair{&point(placed[1], 1), &point(placed[0], 1)},
                        {&point(placed[2], 3), &point(placed[1], 2)},
                        {&point(placed[3], 1), &point(placed[2], 1)},
                        {&point(placed[4], 1), &point(placed[2], 2)}}) {
        ASSERT_TRUE(Connection::IsCompatible(a, b));
        Connection::Connect(a, b);
    }
    sub->UpdateScene();
    for (SolarObject* item : placed)
        ASSERT_TRUE(item->varsDbObj.Get(L"NAME", L"").empty()) << "a drop chooses no product of its own";

    CurrentDoc() = &doc;
    WizardSheet sheet(kModePlain, sub, nullptr, nullptr, L"", L"");
    std::vector<std::unique_ptr<CGridWnd>> forms;
    int seen = 0;
    for (auto& page : sheet.pages) {
        SCOPED_TRACE(WideToUtf8(page->Kind()));
        ASSERT_TRUE(wiztest::ShowPageInForm(*page, forms));
        const auto at = std::find(placed.begin(), placed.end(), page->object);
        if (at != placed.end()) {
            ++seen;
            const size_t k = static_cast<size_t>(at - placed.begin());
            EXPECT_EQ(page->grid->GetValue(L"NAME"), names[k]);
            if (page->grid->FindCell(L"MANUFACTURER")) {
                EXPECT_EQ(page->grid->GetValue(L"MANUFACTURER"), L"Fumaria Nord");
            }
        }
        EXPECT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->status);
    }
    CurrentDoc() = nullptr;
    EXPECT_EQ(seen, 5);
    // The boiler's row of the maker's catalogue: 4.5 to 24 kW useful power, 97.5 % efficiency at
    // the full load, flue outlet DN 80.
    SolarObject* boiler = placed[0];
    EXPECT_EQ(boiler->varsDbObj.Get(L"NAME", L""), L"AUREA 24 B");
    EXPECT_EQ(boiler->varsDbObj.Get(L"MANUFACTURER", L""), L"Fumaria Nord");
    EXPECT_NEAR(boiler->varsDbObj.GetFloat(L"POT_UTIL_MIN", 0), 4500.0f, 0.5f);
    EXPECT_NEAR(boiler->varsDbObj.GetFloat(L"POT_UTIL_MAX", 0), 24000.0f, 0.5f);
    EXPECT_NEAR(boiler->varsDbObj.GetFloat(L"REND_MAX", 0), 0.975f, 1e-4f);
    EXPECT_NEAR(boiler->varsDbObj.GetFloat(L"SMOKE_DIAM", 0), 0.08f, 1e-4f);
    for (size_t k = 1; k < 5; ++k)
        EXPECT_EQ(placed[k]->varsDbObj.Get(L"NAME", L""), names[k]);

    std::wstring reason;
    EXPECT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    const Vars* project = sub->resultMaps[0].Find(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(const_cast<Vars*>(project)->Get(L"VER_GLOBALE", L""), L"SI");
}

} // namespace
