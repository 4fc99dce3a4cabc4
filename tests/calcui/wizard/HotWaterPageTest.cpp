// The shipped hot-water page on the solar sample: what a user types into the use's cells runs down
// the daily-demand chain (daily volume, energy, emission, distribution and generation) into the
// month volumes, and those reach the hot-water load the solar calculation reads. The pattern
// editors open on the shipped language lists. The captions of the shipped pages name what their
// rows hold.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/Discipline.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/wizard/model/WizardModel.h"
#include "calcui/curves/model/CurveTable.h"
#include "solar/SolarDriver.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/Xml.h"
#include "document/objects/Object.h"

#include <filesystem>
#include <regex>

using namespace projtest;
namespace fs = std::filesystem;

namespace
{

constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const wchar_t* const kMonths[12] = {L"gennaio", L"febbraio", L"marzo",     L"aprile",  L"maggio",   L"giugno",
                                    L"luglio",  L"agosto",   L"settembre", L"ottobre", L"novembre", L"dicembre"};

class HotWaterPageTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(InitUnits());
        const fs::path copy = work() / "SolarPlantFull.tovra";
        fs::copy_file(sample("SolarPlantFull.tovra"), copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        sub = doc.subProjects[0].get();
        sheet = std::make_unique<WizardSheet>(kModePlain, sub, nullptr, nullptr, L"", L"");
        for (auto& p : sheet->pages)
            if (p->Kind() == L"Acs")
                page = p.get();
        ASSERT_NE(page, nullptr) << "the solar sample has no hot-water page";
        form.Table().windowWidth = 600;
        ASSERT_TRUE(page->Setup(form));
        page->LoadPageValues();
    }
    void TearDown() override
    {
        WizardCurveEditor() = nullptr;
        sheet.reset();
        CurrentDoc() = nullptr;
        ShippedCatalogueTest::TearDown();
    }
    // Text typed into a cell (the cell's edit event, as the window sends it).
    void type(const wchar_t* id, const wchar_t* text)
    {
        GridCell* cell = form.FindCell(id);
        ASSERT_NE(cell, nullptr) << WideToUtf8(id);
        form.CellSetValue(*cell, text);
    }
    float cell(const wchar_t* id) { return page->GetCellFloat(id); }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::unique_ptr<WizardSheet> sheet;
    WizardPage* page = nullptr;
    CGridWnd form;
};

// The sample's dwelling: 45 C hot and 15 C cold water, efficiencies of emission 0.95, distribution
// 0.9 and generation 0.85, and every day of the year at 100 % of the daily volume (the page's
// pattern). A dwelling of 150 m2 draws 1.067 x 150 + 36.67 = 196.72 l a day (UNI/TS 11300-2),
// 196.72 / 150 = 1.3115 l per unit of the rule; 1.3115 x 150 = 196.7 l kept with one decimal.
// Energy of a day: 196.7 kg x 4186 J/(kg K) x 30 K = 24 701 586 J; then / 0.95, / 0.9, / 0.85 up
// the chain; global efficiency 0.95 x 0.9 x 0.85 = 0.727, shown as 0.73. Months: 196.7 l x days.
TEST_F(HotWaterPageTest, TheUsersRunDownTheChainIntoTheMonths)
{
    // What the page shows of the sample before anything is typed: its own month volumes.
    EXPECT_NEAR(cell(L"gennaio"), 6200.0f, 1e-3f);
    EXPECT_NEAR(cell(L"GG_LOADTOT"), 200.0f, 1e-3f);

    type(L"numPersone", L"150");
    EXPECT_EQ(form.GetValue(L"GG_LOAD"), L"1.3115");
    EXPECT_EQ(form.GetValue(L"GG_LOADTOT"), L"196.7");
    const double qhw = 196.7 * 4186.0 * 30.0;
    // The energy cells keep what they show: kWh with two decimals (0.005 kWh = 18 000 J), and the
    // steps below each start from the figure shown above them.
    const double day = 0.02 * 3.6e6;
    EXPECT_NEAR(cell(L"QHW_GG"), qhw, day);
    EXPECT_NEAR(cell(L"QLER_GG"), qhw * 0.05, day);
    EXPECT_NEAR(cell(L"QER_GG"), qhw / 0.95, day);
    EXPECT_NEAR(cell(L"QLDW_GG"), qhw / 0.95 * 0.1, day);
    EXPECT_NEAR(cell(L"QDW_GG"), qhw / 0.95 / 0.9, day);
    EXPECT_NEAR(cell(L"QLGNW_GG"), qhw / 0.95 / 0.9 * 0.15, day);
    EXPECT_NEAR(cell(L"QGN_GG"), qhw / 0.95 / 0.9 / 0.85, day);
    EXPECT_NEAR(cell(L"QPW_GG"), qhw / 0.95 / 0.9 / 0.85, day);
    EXPECT_NEAR(cell(L"NGW"), 0.73f, 1e-6f);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(WideToUtf8(kMonths[m]));
        EXPECT_NEAR(cell(kMonths[m]), 196.7 * kDays[m], 1e-2);
        EXPECT_NEAR(cell((std::wstring(kMonths[m]) + L"_VOL").c_str()), 0.1967 * kDays[m], 1e-5);
        // The standard estimate gives each month its share of the daily need.
        EXPECT_NEAR(cell((std::wstring(kMonths[m]) + L"_QACS").c_str()), qhw * kDays[m], 0.25 * 3.6e6);
    }
    EXPECT_NEAR(cell(L"annuale"), 196.7 * 365, 0.1);
    EXPECT_NEAR(cell(L"annuale_VOL"), 0.1967 * 365, 1e-4);
    EXPECT_NEAR(cell(L"lunedi"), 196.7f, 1e-3f);

    // A cold-water temperature at the hot one leaves no energy to supply.
    type(L"tempAfredda", L"45");
    EXPECT_EQ(cell(L"QHW_GG"), 0.0f);
    EXPECT_EQ(cell(L"QPW_GG"), 0.0f);
    EXPECT_NEAR(cell(L"gennaio"), 196.7 * 31, 1e-2); // the volumes stay
}

// The pattern buttons open the editor on the shipped language lists: the week as 7 days of 24
// hours (0 to 10), the year as 365 days (0 to 100 %). A year at 50 % in January halves January's
// volume only: 200 l x 31 x 0.5 = 3100 l; February keeps 200 l x 28.
TEST_F(HotWaterPageTest, ThePatternEditorsOpenOnTheWeekAndTheYear)
{
    CurveRequest asked;
    std::wstring answer;
    WizardCurveEditor() = [&](const CurveRequest& request, std::wstring& result) {
        asked = request;
        result = answer;
        return !answer.empty();
    };
    page->OnGridEvent(form, 2, form.FindCell(L"bLoad_week_h"));
    EXPECT_EQ(SplitTokens(asked.rowList, L"\t").size(), 7u);
    EXPECT_EQ(SplitTokens(asked.colList, L"\t").size(), 24u);
    EXPECT_EQ(asked.maxValue, 10.0f);
    EXPECT_EQ(SplitTokens(asked.curve, L"(),;").size(), 168u) << "the page's weekly pattern";
    EXPECT_FALSE(asked.title.empty());

    std::wstring year = L"(";
    for (int d = 0; d < 365; ++d)
        year += std::wstring(d ? L"," : L"") + (d < 31 ? L"50" : L"100");
    answer = year + L")";
    page->OnGridEvent(form, 2, form.FindCell(L"bLoad_year"));
    EXPECT_EQ(SplitTokens(asked.rowList, L"\t").size(), 1u);
    const auto days = SplitTokens(asked.colList, L"\t");
    ASSERT_EQ(days.size(), 365u);
    EXPECT_EQ(days.front(), L"1 gen");
    EXPECT_EQ(days.back(), L"31 dic");
    EXPECT_EQ(asked.maxValue, 100.0f);
    EXPECT_EQ(form.GetValue(L"LOAD_YEAR"), answer);
    EXPECT_NEAR(cell(L"gennaio"), 3100.0f, 1e-2f);
    EXPECT_NEAR(cell(L"febbraio"), 5600.0f, 1e-2f);
    EXPECT_NEAR(cell(L"annuale"), 200.0f * (365 - 15.5f), 0.1f);
}

#ifdef HELIQOR_PROGRAM
// The month volumes a user's change gives are what the solar calculation draws: the year's demand
// (in J) is 365 days x V l x 4186 J/(kg K) x 30 K: 9.16734e9 J (2546.48 kWh) for the sample's
// 200 l a day and 9.01608e9 J (2504.47 kWh) once the page says 196.7 l.
TEST_F(HotWaterPageTest, TheDemandTheUsersGiveIsTheOneCalculated)
{
    const fs::path solver = fs::path(WideToUtf8(AppFolder())) / "heliqor";
    fs::copy_file(HELIQOR_PROGRAM, solver, fs::copy_options::overwrite_existing);
    fs::permissions(solver, fs::perms::owner_all, fs::perm_options::add);
    const std::wstring savedBase = SolarBaseName();
    SolarBaseName() = (work() / "plant").wstring();
    RegisterSolarDriver();
    auto yearlyDemand = [&]() -> float {
        std::wstring reason;
        if (!results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) {
            ADD_FAILURE() << WideToUtf8(reason) << ReadFile(work() / "test.log");
            return 0;
        }
        CaseEntry* entry = sub->FindResultEntry(0, 0);
        return entry ? entry->vars->GetFloat(L"QacsY", 0) : 0.0f;
    };
    EXPECT_NEAR(yearlyDemand(), 365 * 200 * 4186.0 * 30, 1e-5 * 9.17e9);

    page->LoadPageValues();
    type(L"numPersone", L"150");
    ASSERT_EQ(page->ValidatePage(false), 1);
    Vars& load = page->object->varsDbObj;
    EXPECT_NEAR(load.GetFloat(L"gennaio", 0), 196.7f * 31, 1e-2f);
    EXPECT_EQ(load.Get(L"numPersone", L""), L"150");
    EXPECT_NEAR(yearlyDemand(), 365 * 196.7 * 4186.0 * 30, 1e-5 * 9.17e9);
    SolarBaseName() = savedBase;
}
#endif

// The target of the hot-water load is the solar plant's sizing aim, asked on its page; the equation
// plant's calculation aims at no share, and the same page of the equation sample does not ask for
// one. Every other row of the page is asked on both.
TEST_F(HotWaterPageTest, TheTargetIsAskedOnlyOfThePlantThatIsSizedForIt)
{
    RegisterCalcDrivers();
    RegisterSolarDriver();
    CGridWnd solarForm;
    ASSERT_TRUE(page->Setup(solarForm));
    const GridCell* target = solarForm.FindCell(L"frazioneF");
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(solarForm.Table().IsRowHidden(target->top)) << "the solar plant's target";
    ASSERT_TRUE(page->Setup(form));

    const fs::path copy = work() / "EquationPlant.tovra";
    fs::copy_file(sample("EquationPlant.tovra"), copy, fs::copy_options::overwrite_existing);
    TovraDoc equationDoc;
    ASSERT_TRUE(equationDoc.OnOpenDocument(copy.wstring())) << WideToUtf8(equationDoc.lastError);
    CurrentDoc() = &equationDoc;
    WizardSheet equationSheet(kModePlain, equationDoc.subProjects[0].get(), nullptr, nullptr, L"", L"");
    WizardPage* hotWater = nullptr;
    for (auto& p : equationSheet.pages)
        if (p->Kind() == L"Acs")
            hotWater = p.get();
    ASSERT_NE(hotWater, nullptr) << "the equation sample has no hot-water page";
    CGridWnd equationForm;
    ASSERT_TRUE(hotWater->Setup(equationForm));
    const GridCell* none = equationForm.FindCell(L"frazioneF");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(equationForm.Table().IsRowHidden(none->top)) << "the equation plant's page asks for a target";
    for (const wchar_t* id : {L"numPersone", L"GG_LOADTOT", L"tempACS", L"tempAfredda"}) {
        const GridCell* asked = equationForm.FindCell(id);
        ASSERT_NE(asked, nullptr) << WideToUtf8(id);
        EXPECT_FALSE(equationForm.Table().IsRowHidden(asked->top)) << WideToUtf8(id);
    }
    CurrentDoc() = &doc;
}

// --- captions -------------------------------------------------------------------------------------

struct Caption {
    const char* page;
    const wchar_t* cell; // the value cell of the row
    const wchar_t* italian;
    const wchar_t* english;
};

class PageCaptionTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<Caption>
{
};

// Each row says what its cells hold, in both languages.
TEST_P(PageCaptionTest, TheRowSaysWhatItsCellsHold)
{
    const Caption& c = GetParam();
    ASSERT_TRUE(InitUnits());
    for (const auto& [language, expected] : {std::pair{L"ita", c.italian}, std::pair{L"eng", c.english}}) {
        ASSERT_TRUE(TheCommonDb().LoadLanguage(language));
        CGridWnd form;
        ASSERT_TRUE(form.LoadXml(AppFolder() + L"Data/Gui/DlgObjType/" + Utf8ToWide(c.page) + L".xml"));
        const GridCell* value = form.FindCell(c.cell);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(form.GetCellValue(value->top, 1), expected) << c.page << " " << WideToUtf8(c.cell);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShippedPages, PageCaptionTest,
    ::testing::Values(Caption{"Boiler", L"REND_MAX", L"Rendimento utile", L"Useful efficiency"},
                      Caption{"SolarColl", L"COLL_EFF_0", L"Rendimento ottico", L"Optical efficiency"},
                      Caption{"ChimneyTerm", L"RACCORDO", L"Raccordo a tee", L"Tee fitting"},
                      Caption{"Acs", L"NERW", L"Rendimento di erogazione", L"Emission efficiency"},
                      Caption{"Acs", L"bLoad_year", L"Profilo annuale giornaliero [%]", L"Yearly daily pattern [%]"}),
    [](const ::testing::TestParamInfo<Caption>& info) {
        return std::string(info.param.page) + "_" + WideToUtf8(info.param.cell);
    });

// Every language text a shipped page names exists in both languages.
TEST_F(ShippedCatalogueTest, EveryTextThePagesNameExistsInBothLanguages)
{
    const std::regex reference("\"#([0-9]+)\"");
    std::vector<std::pair<std::string, int>> named; // (page, text id)
    for (const auto& entry : fs::directory_iterator(fs::path(WideToUtf8(AppFolder())) / "Data/Gui/DlgObjType")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it)
            named.emplace_back(entry.path().filename().string(), std::stoi((*it)[1]));
    }
    ASSERT_GT(named.size(), 100u);
    for (const wchar_t* language : {L"ita", L"eng"}) {
        ASSERT_TRUE(TheCommonDb().LoadLanguage(language));
        for (const auto& [pageFile, id] : named) {
            const std::wstring text = GetLanguageString(id);
            EXPECT_TRUE(!text.empty() && text.find(L"String ID") == std::wstring::npos)
                << pageFile << " names text " << id << ", missing in " << WideToUtf8(language);
        }
    }
}

} // namespace
