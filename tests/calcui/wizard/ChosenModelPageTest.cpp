// Another catalogue model chosen on an item's page brings its figures and keeps the design values
// it does not define, and the page refuses what the calculation refuses, on the shipped equation
// sample (its collector SOLIS F25, 2 of them at 45 degrees facing south) and the heated building's
// page of the solar sample.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/Units.h"
#include "core/Globals.h"

#include <filesystem>
#include <vector>

using namespace projtest;
namespace fs = std::filesystem;

namespace
{

class ChosenModelPage : public ShippedCatalogueTest
{
  protected:
    // The page of kind of the sample, set up and loaded as the wizard shows it.
    void Open(const char* name, const std::wstring& kind, const wchar_t* addedQuery = nullptr)
    {
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(InitUnits());
        const fs::path copy = work() / name;
        fs::copy_file(sample(name), copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        // An item saved with its catalogue reference alone, as an earlier version saved an item
        // dropped from the tree before its page was passed.
        if (addedQuery) {
            ASSERT_NE(doc.subProjects[0]->AddSolarObject(addedQuery, L""), nullptr);
        }
        sheet = std::make_unique<WizardSheet>(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
        for (auto& p : sheet->pages)
            if (p->Kind() == kind && !page)
                page = p.get();
        ASSERT_NE(page, nullptr) << WideToUtf8(kind);
        form.Table().windowWidth = 600;
        ASSERT_TRUE(page->Setup(form));
        page->LoadPageValues();
    }
    void TearDown() override
    {
        sheet.reset();
        CurrentDoc() = nullptr;
        ShippedCatalogueTest::TearDown();
    }
    // As the window's editor gives a typed or chosen text.
    void type(const wchar_t* id, const std::wstring& text)
    {
        GridCell* cell = form.FindCell(id);
        ASSERT_NE(cell, nullptr) << WideToUtf8(id);
        form.OnGridEditStarted(cell->top, cell->left);
        form.OnGridEditEnded(cell->top, cell->left, text);
    }
    std::wstring own(const wchar_t* name) const
    {
        const std::wstring* value = page->edited->FindNoCase(name);
        return value ? *value : L"(none)";
    }

    TovraDoc doc;
    std::unique_ptr<WizardSheet> sheet;
    WizardPage* page = nullptr;
    CGridWnd form;
};

// SOLIS F25 swapped for SOLIS F20 (Data/Manufacturers/Fumaria Nord: absorber 1.85 m2, gross
// 2.02 m2): the page shows the new model's areas and keeps the field's tilt, azimuth, count and
// most collectors; the item stores them so.
TEST_F(ChosenModelPage, AnotherCollectorModelKeepsTheFieldsTiltAzimuthAndCount)
{
    Open("EquationPlant.tovra", L"SolarColl");
    // The most collectors the field may take, given by the designer.
    page->edited->Set(L"MAXNUMCOLL", L"6");
    page->LoadPageValues();
    EXPECT_EQ(form.GetValue(L"NAME"), L"SOLIS F25");
    type(L"NAME", L"SOLIS F20");
    EXPECT_EQ(form.GetValue(L"MAXNUMCOLL"), L"6");
    EXPECT_NEAR(page->GetCellFloat(L"AREA_ABSOR"), 1.85f, 1e-4f);
    EXPECT_NEAR(page->GetCellFloat(L"inclinazColl1"), 45.0f, 1e-4f);
    EXPECT_NEAR(page->GetCellFloat(L"supAngAzim1"), 0.0f, 1e-4f);
    EXPECT_FALSE(Trim(form.GetValue(L"supAngAzim1")).empty());
    EXPECT_EQ(form.GetValue(L"supOrientamento1"), L"SUD");
    EXPECT_NEAR(page->GetCellFloat(L"numColl1"), 2.0f, 1e-4f);
    ASSERT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->refusalText());
    EXPECT_EQ(own(L"NAME"), L"SOLIS F20");
    EXPECT_EQ(own(L"AREA_ABSOR"), L"1.85");
    EXPECT_EQ(own(L"AREA_LORDA"), L"2.02");
    EXPECT_NEAR(std::wcstod(own(L"inclinazColl1").c_str(), nullptr), 45.0, 1e-9);
    EXPECT_NEAR(std::wcstod(own(L"numColl1").c_str(), nullptr), 2.0, 1e-9);
    EXPECT_EQ(own(L"MAXNUMCOLL"), L"6");
}

// An item saved with its tilt, azimuth or (in an equation plant) count empty (as another model
// chosen left it before): its page is refused on Next as the calculation refuses it, naming the
// row, and the item keeps what it held; given again, the page passes.
TEST_F(ChosenModelPage, AnEmptyTiltAzimuthOrCountIsRefusedNamingItsRow)
{
    Open("EquationPlant.tovra", L"SolarColl");
    const struct {
        const wchar_t* id;
        const wchar_t* row; // the row's caption on the page
        const wchar_t* given;
    } cases[] = {{L"inclinazColl1", L"Inclinazione", L"45"},
                 {L"supAngAzim1", L"Azimut", L"0"},
                 {L"numColl1", L"Numero di collettori", L"2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.id));
        page->edited->Set(c.id, L"");
        page->LoadPageValues();
        EXPECT_EQ(page->ValidatePage(false), -1);
        // The row shows that it holds nothing (not a starting 0 that would look given).
        EXPECT_TRUE(Trim(form.GetValue(c.id)).empty()) << WideToUtf8(form.GetValue(c.id));
        EXPECT_EQ(form.FirstRefusal().rowLabel.rfind(c.row, 0), 0u) << WideToUtf8(form.FirstRefusal().rowLabel);
        EXPECT_NE(page->refusalText().find(form.FirstRefusal().rowLabel), std::wstring::npos);
        EXPECT_EQ(own(c.id), L"");
        type(c.id, c.given);
        EXPECT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->refusalText());
        EXPECT_NEAR(std::wcstod(own(c.id).c_str(), nullptr), std::wcstod(c.given, nullptr), 1e-9);
    }
}

// The heated building saved into the solar sample (in Aosta, -10 C) with its catalogue reference
// alone: its page shows its catalogue figures, the project's town with its design temperature and
// the power worked out from it, 0.8 x 2834.8 x (20 - (-10)) = 68035.2 W, and stores them.
TEST_F(ChosenModelPage, AHeatedBuildingSavedWithItsReferenceAloneShowsItsFiguresInTheProjectsTown)
{
    Open("SolarPlantFull.tovra", L"Building_heating",
         L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='BUILDING' INTERSECT SELECT "
         L"DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='BUILDING_HEATING'");
    EXPECT_TRUE(page->edited->IsEmpty());
    EXPECT_EQ(form.GetValue(L"town"), L"Aosta");
    EXPECT_NEAR(page->GetCellFloat(L"SUP_EDIFICIO"), 2000.0f, 1e-3f);
    EXPECT_NEAR(page->GetCellFloat(L"TEMP_EDIFICIO"), 293.15f, 1e-3f);
    EXPECT_NEAR(page->GetCellFloat(L"proj_temp"), 263.15f, 1e-3f);
    EXPECT_NEAR(page->GetCellFloat(L"POW_HEAT"), 68035.2f, 0.5f); // shown in whole watts
    ASSERT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->refusalText());
    EXPECT_EQ(own(L"town"), L"Aosta");
    EXPECT_NEAR(std::wcstod(own(L"proj_temp").c_str(), nullptr), 263.15, 1e-3);
    EXPECT_NEAR(std::wcstod(own(L"POW_HEAT").c_str(), nullptr), 68035.2, 0.5);
    EXPECT_NEAR(std::wcstod(own(L"SUP_EDIFICIO").c_str(), nullptr), 2000.0, 1e-9);
    EXPECT_EQ(own(L"NAME"), L"Edificio riscaldato");
}

// The flue sample's connecting pipe (DN 80, its rise typed as 2.5 m and its length as 3 m) swapped
// for the DN 100 pipe of the same range: the new diameter (0.1 m, Data/Manufacturers/Fumaria Nord)
// and the design's lengths, not the catalogue's starting 1 m and 1.5 m.
TEST_F(ChosenModelPage, AnotherFluePipeModelKeepsTheDesignsLengths)
{
    Open("FlueSystemFull.tovra", L"ConnPipe");
    EXPECT_EQ(form.GetValue(L"NAME"), L"Canale Inox parete singola DN 80");
    type(L"ALTEZZA", L"2.5");
    type(L"SVILUPPO", L"3");
    type(L"NAME", L"Canale Inox parete singola DN 100");
    EXPECT_NEAR(page->GetCellFloat(L"DIAM_INT"), 0.1f, 1e-5f);
    EXPECT_NEAR(page->GetCellFloat(L"ALTEZZA"), 2.5f, 1e-5f);
    EXPECT_NEAR(page->GetCellFloat(L"SVILUPPO"), 3.0f, 1e-5f);
    ASSERT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->refusalText());
    EXPECT_EQ(own(L"NAME"), L"Canale Inox parete singola DN 100");
    EXPECT_NEAR(std::wcstod(own(L"ALTEZZA").c_str(), nullptr), 2.5, 1e-6);
    EXPECT_NEAR(std::wcstod(own(L"SVILUPPO").c_str(), nullptr), 3.0, 1e-6);
}

// The building page of the equation sample (its residential building in Milano): the list offers
// each catalogue building once, one a line; the heated building chosen keeps the building's town,
// state and province and brings its area (2000 m2, Data/Manufacturers/Generico) and its design
// power in Milano.
TEST_F(ChosenModelPage, AnotherBuildingChosenKeepsTheTownAndItsDesignTemperature)
{
    Open("EquationPlant.tovra", L"Building");
    const GridCell* name = form.FindCell(L"NAME");
    ASSERT_NE(name, nullptr);
    const std::wstring offered = const_cast<GridCell*>(name)->choices.GetLabel();
    std::vector<std::wstring> lines;
    for (size_t from = 0; from <= offered.size();) {
        size_t end = offered.find_first_of(L"\r\n", from);
        if (end == std::wstring::npos)
            end = offered.size();
        if (end > from)
            lines.push_back(offered.substr(from, end - from));
        from = end + 1;
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Edificio residenziale", L"Edificio riscaldato"}));
    EXPECT_EQ(form.GetValue(L"town"), L"Milano");
    type(L"NAME", L"Edificio riscaldato");
    EXPECT_EQ(form.GetValue(L"town"), L"Milano");
    EXPECT_EQ(form.GetValue(L"state"), L"Italia");
    EXPECT_EQ(form.GetValue(L"country"), L"MI");
    EXPECT_NEAR(page->GetCellFloat(L"SUP_EDIFICIO"), 2000.0f, 1e-3f);
    ASSERT_EQ(page->ValidatePage(false), 1) << WideToUtf8(page->refusalText());
    EXPECT_EQ(own(L"NAME"), L"Edificio riscaldato");
    EXPECT_EQ(own(L"town"), L"Milano");
    EXPECT_EQ(own(L"SOLAR_TYPE"), L"BUILDING_HEATING");
    // Milano's design point: 0.8 x 2834.8 x (293.15 - 268.15) = 56696 W.
    EXPECT_NEAR(std::wcstod(own(L"POW_HEAT").c_str(), nullptr), 56696.0, 0.5);
}

} // namespace
