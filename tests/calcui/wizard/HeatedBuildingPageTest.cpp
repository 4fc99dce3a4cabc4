// The shipped page of the heated building, on the sample of the heated block of flats: it shows the
// building's design heating power as the catalogue gives it, and works it out again from the
// building's figures when one of them is typed (the power the project's runs take as its heating).

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/Units.h"
#include "core/Globals.h"

#include <cmath>
#include <filesystem>

using namespace projtest;
namespace fs = std::filesystem;

namespace
{

class HeatedBuildingPageTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(InitUnits());
        const fs::path copy = work() / "BoilerCascadeBuilding.tovra";
        fs::copy_file(sample("BoilerCascadeBuilding.tovra"), copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        sheet = std::make_unique<WizardSheet>(kModePlain, doc.subProjects[0].get(), nullptr, nullptr, L"", L"");
        for (auto& p : sheet->pages)
            if (p->Kind() == L"Building_heating")
                page = p.get();
        ASSERT_NE(page, nullptr) << "the heated building has no page";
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
    void type(const wchar_t* id, const wchar_t* text)
    {
        GridCell* cell = form.FindCell(id);
        ASSERT_NE(cell, nullptr) << WideToUtf8(id);
        form.CellSetValue(*cell, text);
    }
    float cell(const wchar_t* id) { return page->GetCellFloat(id); }

    TovraDoc doc;
    std::unique_ptr<WizardSheet> sheet;
    WizardPage* page = nullptr;
    CGridWnd form;
};

// By hand, POW_HEAT = UG x SUP_DISP_EDIFICIO x (TEMP_EDIFICIO - proj_temp): as shipped 0.8 x 2834.8
// x 25 = 56696 W. Typed one at a time: a transmittance of 0.6 gives 0.6 x 2834.8 x 25 = 42522 W; a
// heat-losing surface of 2000 m2 then 0.6 x 2000 x 25 = 30000 W; an inside temperature of 18 C
// then 0.6 x 2000 x 23 = 27600 W.
TEST_F(HeatedBuildingPageTest, TheDesignHeatingPowerFollowsTheBuildingsFigures)
{
    EXPECT_NEAR(cell(L"proj_temp"), 268.15f, 1e-3f);
    EXPECT_NEAR(cell(L"POW_HEAT"), 56696.0f, 0.5f);
    struct Step {
        const wchar_t* id;
        const wchar_t* typed; // as the page shows it (display units)
        double power;
    } steps[] = {
        {L"UG", L"0.6", 0.6 * 2834.8 * 25},
        {L"SUP_DISP_EDIFICIO", L"2000", 0.6 * 2000 * 25},
        {L"TEMP_EDIFICIO", L"18", 0.6 * 2000 * 23},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(WideToUtf8(s.id));
        type(s.id, s.typed);
        EXPECT_NEAR(cell(L"POW_HEAT"), s.power, 0.5);
    }
}

} // namespace
