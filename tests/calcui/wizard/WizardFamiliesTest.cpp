// The recalculations of the wizard pages while the user types: chimney geometry, generators and
// their flue-gas figures (through a stand-in library), hot water, buildings, solar surfaces, pools
// and fluids. Expected values are worked by hand in each test.

#include "WizardTestSupport.h"

#include "catalogue/SpreadsheetReader.h"

#include <cmath>

using namespace wiztest;

namespace
{

const char* const kPlain = "";

// --- chimney geometry ---------------------------------------------------------------------------

class ChimneyTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        AddItem({{L"NAME", L"Curva 45"},
                 {L"GROUP", L"ELEMENT"},
                 {L"SOLAR_TYPE", L"ELEM_ELBOW"},
                 {L"COEFF", L"0.2"},
                 {L"ANGLE", L"45"}});
        AddItem({{L"NAME", L"Curva 0"},
                 {L"GROUP", L"ELEMENT"},
                 {L"SOLAR_TYPE", L"ELEM_ELBOW"},
                 {L"COEFF", L"0"},
                 {L"ANGLE", L"0"}});
        AddItem({{L"NAME", L"Tee 45"},
                 {L"GROUP", L"ELEMENT"},
                 {L"SOLAR_TYPE", L"ELEM_TEE"},
                 {L"COEFF", L"0.6"},
                 {L"ANGLE", L"45"}});
        WriteForm(L"ChimneyTerm", {{"ALTEZZA", kPlain},
                                   {"ENABLE_SPOST", kPlain},
                                   {"SPOST", kPlain},
                                   {"CURVA_SPOST", kPlain},
                                   {"SVILUPPO", kPlain},
                                   {"RACCORDO", kPlain},
                                   {"QTYELEM_C0", kPlain},
                                   {"SEC_ALTEZZA", kPlain},
                                   {"SEC_SVILUPPO", kPlain}});
        item = Place(L"Camino", L"PYRX_CHIMNEY", L"ChimneyTerm", {{L"ALTEZZA", L"5"}, {L"SVILUPPO", L"5"}});
        ASSERT_NE(item, nullptr);
        OpenSheet();
        ASSERT_EQ(sheet->pages.size(), 1u);
    }
    SolarObject* item = nullptr;
};

// Two bends of angle A moving the axis sideways by S lengthen a section of height H to
// H + S tan(A/2): 5 + tan(22.5 deg) = 5.41421.
TEST_F(ChimneyTest, TheDevelopedLengthFollowsHeightOffsetAndBend)
{
    struct Case {
        const wchar_t* enable;
        const wchar_t* bend;
        const wchar_t* event; // the cell typed last
        const wchar_t* value;
        float expected;
    } cases[] = {
        {L"1", L"Curva 45", L"SPOST", L"1", 5.0f + std::tan(22.5f * 3.14159265f / 180.0f)},
        // Switching the offset off leaves a straight section as long as it is high.
        {L"1", L"Curva 45", L"ENABLE_SPOST", L"0", 5.0f},
        {L"1", L"Curva 0", L"SPOST", L"1", 5.0f}, // a bend of 0 degrees adds nothing
        {L"0", L"", L"ALTEZZA", L"7", 7.0f},      // without offset the height is the length
        {L"0", L"", L"SPOST", L"2", 5.0f},        // and the offset changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.enable) + L" " + c.bend + L" " + c.event));
        TypeInto(L"SVILUPPO", L"5");
        TypeInto(L"ALTEZZA", L"5");
        TypeInto(L"ENABLE_SPOST", c.enable);
        if (*c.bend)
            TypeInto(L"CURVA_SPOST", c.bend);
        TypeInto(L"SPOST", L"0.5");
        TypeInto(c.event, c.value);
        EXPECT_NEAR(Page().GetCellFloat(L"SVILUPPO"), c.expected, 1e-4f);
    }
    // The bend's coefficient and angle went into the item's variables.
    EXPECT_EQ(item->varsDbObj.Get(L"CURVA_SPOST_ANGLE", L""), L"0");
}

TEST_F(ChimneyTest, SwitchingTheOffsetResetsItsCells)
{
    TypeInto(L"QTYELEM_C0", L"3");
    TypeInto(L"SPOST", L"1.5");
    TypeInto(L"ENABLE_SPOST", L"1");
    EXPECT_EQ(Cell(L"QTYELEM_C0"), L"0");
    EXPECT_EQ(Cell(L"SPOST"), L"1.5"); // switching on keeps the offset lengths
    TypeInto(L"CURVA_SPOST", L"Curva 45");
    TypeInto(L"ENABLE_SPOST", L"0");
    EXPECT_EQ(Cell(L"SPOST"), L"0");
    EXPECT_EQ(Cell(L"CURVA_SPOST"), L"");
    // The tee's figures come from the catalogue; the second section copies its height.
    TypeInto(L"RACCORDO", L"Tee 45");
    EXPECT_EQ(item->varsDbObj.Get(L"RACCORDO_COEFF", L""), L"0.6");
    EXPECT_EQ(item->varsDbObj.Get(L"RACCORDO_ANGLE", L""), L"45");
    TypeInto(L"SEC_ALTEZZA", L"2.5");
    EXPECT_EQ(Cell(L"SEC_SVILUPPO"), L"2.5");
}

// --- generators ---------------------------------------------------------------------------------

class GeneratorTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        WriteForm(L"Boiler",
                  {{"TIPOLOGY", kPlain},
                   {"SMOKE_DIAM", kPlain},
                   {"POT_UTIL_MAX", kPlain},
                   {"REND_MAX", kPlain},
                   {"PERD_MAX", kPlain},
                   {"CO2_MAX", kPlain},
                   {"POT_FOCO_MAX", kPlain},
                   {"TEMP_FUMI_MAX", kPlain},
                   {"PORT_FUMI_MAX", kPlain},
                   {"PORT_FUMI_VOL_MAX", kPlain},
                   {"PRESS_MAX", kPlain},
                   {"PREVAL_MAX", kPlain},
                   {"map_B_MAX", kPlain},
                   {"B_MAX", kPlain},
                   {"TEMP_FUMI_MIN", kPlain},
                   {"map_Y_MIN", kPlain},
                   {"Y_MIN", kPlain}},
                  "");
        boiler = Place(L"Caldaia", L"PYRX_BOILER", L"Boiler",
                       {{L"TIPOLOGY", L"BOILERS_B"}, {L"POT_UTIL_MAX", L"24000"}, {L"SMOKE_DIAM", L"0.08"}});
        ASSERT_NE(boiler, nullptr);
        library.answer.Set(L"TEMP_FUMI", L"350");
        library.answer.Set(L"PORT_FUMI", L"0.012");
        library.answer.Set(L"M_MOL_MEDIA", L"28");
        library.answer.Set(L"LIMITE_SUP_REND", L"1.1");
        library.answer.Set(L"LIMITE_SUP_CO2", L"0.117");
    }
    SolarObject* boiler = nullptr;
};

TEST_F(GeneratorTest, WithoutAFuelNothingIsComputedAndThePageSaysWhy)
{
    OpenSheet();
    TypeInto(L"REND_MAX", L"0.96");
    EXPECT_TRUE(library.calls.empty());
    EXPECT_EQ(Page().status, L"text 22501 [%s]");
    // The firing power needs no fuel: 24000 / 0.96.
    EXPECT_NEAR(Page().GetCellFloat(L"POT_FOCO_MAX"), 25000.0f, 0.5f);

    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    Place(L"GPL", L"PYRX_FUEL", L"Fuel");
    OpenSheet();
    TypeInto(L"REND_MAX", L"0.95");
    EXPECT_TRUE(library.calls.empty());
    EXPECT_EQ(Page().status, L"text 22502 [%s]");
}

// The library receives per cent and kW; the figures come back into the form, the volume flow at
// the density of the flue gas: rho = 101325 x 28 / (8314 x 350) = 0.97499 kg/m3, so
// 0.012 / 0.97499 = 0.012308 m3/s.
TEST_F(GeneratorTest, TheFlueGasFiguresComeFromTheLibrary)
{
    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    OpenSheet();
    WizardPage& page = Page(); // the fuel has no page here
    ASSERT_EQ(page.Kind(), L"Boiler");
    TypeInto(L"PERD_MAX", L"0.004");
    TypeInto(L"CO2_MAX", L"0");
    library.calls.clear();
    TypeInto(L"REND_MAX", L"0.96");
    ASSERT_EQ(library.calls.size(), 1u);
    EXPECT_FLOAT_EQ(library.calls[0].efficiency, 96.0f);
    EXPECT_FLOAT_EQ(library.calls[0].power, 24.0f);
    EXPECT_FLOAT_EQ(library.calls[0].losses, 0.4f);
    EXPECT_FLOAT_EQ(library.calls[0].co2, 1e-6f); // a CO2 of 0 is sent as 1e-8 x 100
    EXPECT_EQ(library.calls[0].fuelName, L"Metano");
    EXPECT_NEAR(page.GetCellFloat(L"TEMP_FUMI_MAX"), 350.0f, 1e-3f);
    EXPECT_NEAR(page.GetCellFloat(L"PORT_FUMI_MAX"), 0.012f, 1e-6f);
    EXPECT_NEAR(page.GetCellFloat(L"PORT_FUMI_VOL_MAX"), 0.012308f, 2e-6f);
    EXPECT_TRUE(page.status.empty());
}

// Opening the page shows what follows from the figures it holds: the firing power 24000 / 0.96 =
// 25000 W and the volume flow 0.012 / 0.97499 = 0.012308 m3/s at the gas's density (molar mass 28
// from the library, 350 K as the page holds it). The library's other answers are not taken, and a
// commit of the unchanged page stores none of the shown figures.
TEST_F(GeneratorTest, OpeningThePageShowsItsDerivedFigures)
{
    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    for (const auto& [name, value] : {std::pair{L"REND_MAX", L"0.96"}, {L"TEMP_FUMI_MAX", L"350"}, {L"PORT_FUMI_MAX", L"0.012"}})
        boiler->varsDbObj.Set(name, value);
    library.answer.Set(L"TEMP_FUMI", L"400");
    library.answer.Set(L"PORT_FUMI", L"0.02");
    OpenSheet();
    EXPECT_NEAR(Page().GetCellFloat(L"POT_FOCO_MAX"), 25000.0f, 0.5f);
    EXPECT_NEAR(Page().GetCellFloat(L"PORT_FUMI_VOL_MAX"), 0.012308f, 2e-6f);
    EXPECT_EQ(Cell(L"TEMP_FUMI_MAX"), L"350");
    EXPECT_EQ(Cell(L"PORT_FUMI_MAX"), L"0.012");
    EXPECT_TRUE(Page().status.empty());
    ASSERT_NE(Page().ValidatePage(false), 0);
    EXPECT_EQ(boiler->varsDbObj.Get(L"POT_FOCO_MAX", L"none"), L"none");
    EXPECT_EQ(boiler->varsDbObj.Get(L"TEMP_FUMI_MAX", L""), L"350");
}

// Room-sealed appliance (BOILERS_CA): the outlet pressure from the mass flow, the density and the
// outlet area with the default resistance 1.5: A = 0.7853982 x 0.08^2 = 0.0050265 m2,
// rho = 0.97499 kg/m3, PRESS = 1.5 x 0.012^2 / (2 x 0.97499 x 0.0050265^2) = 4.3844 Pa.
TEST_F(GeneratorTest, ARoomSealedApplianceGetsItsOutletPressure)
{
    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    OpenSheet();
    TypeInto(L"TIPOLOGY", L"BOILERS_CA");
    TypeInto(L"TEMP_FUMI_MAX", L"350");
    TypeInto(L"PORT_FUMI_MAX", L"0.012");
    TypeInto(L"POT_UTIL_MAX", L"0");
    library.calls.clear();
    TypeInto(L"REND_MAX", L"0.9");
    ASSERT_EQ(library.calls.size(), 1u);
    EXPECT_FLOAT_EQ(library.calls[0].power, 0.001f); // a power of 0 is sent as 1 W
    EXPECT_NEAR(Page().GetCellFloat(L"PRESS_MAX"), 4.3844f, 1e-3f);
    EXPECT_NEAR(Page().GetCellFloat(L"PORT_FUMI_VOL_MAX"), 0.012308f, 2e-6f);
    // An electric boiler keeps the user's flue figures.
    TypeInto(L"TIPOLOGY", L"BOILERS_EL");
    TypeInto(L"TEMP_FUMI_MAX", L"400");
    TypeInto(L"REND_MAX", L"0.91");
    EXPECT_NEAR(Page().GetCellFloat(L"TEMP_FUMI_MAX"), 400.0f, 1e-3f);
}

TEST_F(GeneratorTest, ALibraryRefusalIsReportedAndKeepsTheCells)
{
    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    OpenSheet();
    TypeInto(L"TEMP_FUMI_MAX", L"333");
    library.answerCode = 0;
    library.answer.RemoveAll();
    TypeInto(L"REND_MAX", L"0.96");
    EXPECT_EQ(Page().status, L"text 22504 [MAX]");
    EXPECT_NEAR(Page().GetCellFloat(L"TEMP_FUMI_MAX"), 333.0f, 1e-3f);
}

// The flue-side curve presets: PREVAL 100 gives (100 x -10.75, 0, 100 x 9.75, 0, 0); a flue-gas
// temperature of 373.15 K gives (100, 0, 0); each leaves the notice for the check.
TEST_F(GeneratorTest, CurvePresetsAreWrittenOnceThePageIsLoaded)
{
    WriteForm(L"Boiler", {{"PREVAL_MAX", kPlain},
                          {"map_B_MAX", kPlain},
                          {"B_MAX", kPlain},
                          {"TEMP_FUMI_MIN", kPlain},
                          {"map_Y_MIN", kPlain},
                          {"Y_MIN", kPlain}});
    OpenSheet();
    Page().loaded = false;
    TypeInto(L"PREVAL_MAX", L"100");
    EXPECT_EQ(Cell(L"B_MAX"), L"");
    Page().loaded = true;
    TypeInto(L"PREVAL_MAX", L"100.0");
    EXPECT_EQ(Cell(L"B_MAX"), L"(-1075,0,975,0,0)");
    TypeInto(L"TEMP_FUMI_MIN", L"373.15");
    EXPECT_EQ(Cell(L"Y_MIN"), L"(100,0,0)");
    EXPECT_EQ(Page().notice, L"text 1588");
}

// --- limits from the fuel -----------------------------------------------------------------------

TEST_F(GeneratorTest, TheFuelsEfficiencyLimitHoldsUntilAnotherAnswerClearsIt)
{
    WriteForm(L"Boiler", {{"POT_UTIL_MAX", kPlain}, {"REND_MAX", kPlain}, {"CO2_MAX", kPlain}},
              "<id name=\"REND_MAX\" grandezza=\"efficiency\" um=\"fraction\" ndecimali=\"3\" min=\"0.3\" "
              "max=\"1.2\"/>");
    Place(L"Metano", L"PYRX_FUEL", L"Fuel");
    OpenSheet();
    CGridWnd& form = Form();
    TypeInto(L"REND_MAX", L"1.15");
    // The library's upper limit 1.1 now bounds the efficiency.
    Vars values;
    EXPECT_EQ(form.SetVars(&values), -1);
    // An answer without limits (the fuel could not be read) restores the form's own bound.
    library.answerCode = 0;
    library.answer.RemoveAll();
    TypeInto(L"REND_MAX", L"1.16");
    const GridId* def = form.FindCell(L"REND_MAX")->definition;
    EXPECT_EQ(form.SetVars(&values), 1) << def->maxInternal << " " << def->value << " " << WideToUtf8(def->maxText);
}

// --- open fireplace -----------------------------------------------------------------------------

TEST_F(WizardTest, AnOpenFireplaceGetsItsMouthAreaAndSpecificFlow)
{
    WriteForm(L"OpenFireplace", {{"WIDTH", kPlain},
                                 {"HEIGHT", kPlain},
                                 {"SUP_CAM", kPlain},
                                 {"FLOWRATE_SPECIFIC", kPlain},
                                 {"PORT_FUMI_MAX", kPlain}});
    Place(L"Camino aperto", L"PYRX_BOILER", L"OpenFireplace");
    OpenSheet();
    struct Case {
        const wchar_t* width;
        const wchar_t* height;
        float area;
        const wchar_t* specific;
    } cases[] = {{L"0.8", L"0.6", 0.48f, L"0.139"}, {L"0.6", L"0.8", 0.48f, L"0.167"}};
    for (const Case& c : cases) {
        TypeInto(L"WIDTH", c.width);
        TypeInto(L"HEIGHT", c.height);
        EXPECT_NEAR(Page().GetCellFloat(L"SUP_CAM"), c.area, 1e-6f);
        EXPECT_EQ(Cell(L"FLOWRATE_SPECIFIC"), c.specific);
    }
    // The flow of the mouth: 0.48 m2 x 0.167.
    EXPECT_NEAR(Page().GetCellFloat(L"PORT_FUMI_MAX"), 0.48f * 0.167f, 1e-6f);
}

// --- domestic hot water ---------------------------------------------------------------------------

class HotWaterTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        std::vector<std::pair<std::string, std::string>> cells;
        cells.push_back({"NAME", "type=\"combobox\""});
        for (const char* id :
             {"numPersone",  "GG_LOAD",  "GG_LOADTOT", "LOAD_WEEK_H", "LOAD_YEAR",   "tempACS", "tempAfredda",
              "QHW_GG",      "NERW",     "QLER_GG",    "QER_GG",      "NDW",         "QLDW_GG", "QDW_GG",
              "NGNW",        "QLGNW_GG", "QGN_GG",     "QPW_GG",      "NGW",         "gennaio", "febbraio",
              "gennaio_VOL", "dicembre", "annuale",    "annuale_VOL", "annuale_QACS"})
            cells.push_back({id, kPlain});
        WriteForm(L"Acs", cells);
        Place(L"Abitazione.", L"LOAD_ACS", L"Acs");
        OpenSheet();
    }
};

// Energy of a day: (55 - 15) K x 100 kg x 4186 J/(kg K) = 16 744 000 J; emission 0.8 gives
// losses 0.2 x QHW and QHW / 0.8 after emission; a generation efficiency above 1 counts as 1.
TEST_F(HotWaterTest, TheEnergyRunsDownTheChainOfEfficiencies)
{
    TypeInto(L"NERW", L"0.8");
    TypeInto(L"NDW", L"0.9");
    TypeInto(L"NGNW", L"1.5");
    TypeInto(L"tempACS", L"328.15");
    TypeInto(L"tempAfredda", L"288.15");
    TypeInto(L"GG_LOADTOT", L"100");
    const float qhw = 40.0f * 100.0f * 4186.0f;
    EXPECT_NEAR(Page().GetCellFloat(L"QHW_GG"), qhw, qhw * 1e-5f);
    EXPECT_NEAR(Page().GetCellFloat(L"QLER_GG"), qhw * 0.2f, qhw * 1e-5f);
    EXPECT_NEAR(Page().GetCellFloat(L"QER_GG"), qhw / 0.8f, qhw * 1e-5f);
    EXPECT_NEAR(Page().GetCellFloat(L"QDW_GG"), qhw / 0.8f / 0.9f, qhw * 1e-5f);
    EXPECT_NEAR(Page().GetCellFloat(L"QGN_GG"), qhw / 0.8f / 0.9f, qhw * 1e-5f);
    EXPECT_NEAR(Page().GetCellFloat(L"QPW_GG"), qhw / 0.8f / 0.9f, qhw * 1e-5f);
    EXPECT_EQ(Cell(L"NGW"), L"0.72");
    // Cold water warmer than the hot gives no energy.
    TypeInto(L"tempAfredda", L"330");
    EXPECT_EQ(Page().GetCellFloat(L"QHW_GG"), 0.0f);
}

TEST_F(HotWaterTest, AnEfficiencyOfZeroIsReportedInsteadOfDividing)
{
    TypeInto(L"QER_GG", L"1000");
    TypeInto(L"QDW_GG", L"55");
    TypeInto(L"NDW", L"0");
    EXPECT_EQ(Page().status, L"text 22503 [NDW]");
    EXPECT_EQ(Page().GetCellFloat(L"QLDW_GG"), 1000.0f); // all is lost ...
    EXPECT_EQ(Cell(L"QDW_GG"), L"55");                   // ... and nothing divided by 0
}

// A dwelling's daily volume for 100 (the quantity of the rule): (1.067 x 100 + 36.67) / 100 =
// 1.4337 l per unit, 143.4 l in all.
TEST_F(HotWaterTest, ADwellingTakesTheDailyVolumeRule)
{
    TypeInto(L"NAME", L"Abitazione.");
    TypeInto(L"LOAD_WEEK_H", L"(1,1,1)");
    TypeInto(L"numPersone", L"100");
    EXPECT_EQ(Cell(L"GG_LOAD"), L"1.4337");
    EXPECT_EQ(Cell(L"GG_LOADTOT"), L"143.4");
}

// A yearly pattern of 365 days at 100 % gives each month its days x the daily volume.
TEST_F(HotWaterTest, AFullYearlyPatternGivesMonthsOfDailyVolumes)
{
    TypeInto(L"GG_LOADTOT", L"200");
    std::wstring year = L"(";
    for (int d = 0; d < 365; ++d)
        year += (d ? L"," : L"") + std::wstring(L"100");
    TypeInto(L"LOAD_YEAR", year + L")");
    EXPECT_NEAR(Page().GetCellFloat(L"gennaio"), 31 * 200.0f, 1e-2f);
    EXPECT_NEAR(Page().GetCellFloat(L"febbraio"), 28 * 200.0f, 1e-2f);
    EXPECT_NEAR(Page().GetCellFloat(L"gennaio_VOL"), 31 * 0.2f, 1e-4f);
    EXPECT_NEAR(Page().GetCellFloat(L"annuale"), 365 * 200.0f, 1e-1f);
}

// --- hot-water efficiencies from the catalogue's tables ---------------------------------------------

// The four tables a maker's workbook gives the hot-water page (tests/fixtures/calcui): the
// distribution efficiency by the distribution system, the generation efficiency by the generator
// of the first table, and by the generator of the second table in % with its eight corrections in
// percentage points. The page's chain then divides the day's energy by what it looked up.
class HotWaterEfficiencyTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        std::vector<std::unique_ptr<XmlWorksheet>> sheets;
        ASSERT_TRUE(XmlWorksheet::ReadWorkbook(
            sheets, Utf8ToWide(std::string(TOVRA_FIXTURES_DIR) + "/calcui/hot_water_efficiency_tables.xml")));
        ASSERT_EQ(sheets.size(), 1u);
        const XmlWorksheet& sheet = *sheets.front();
        for (int r = 0; r < sheet.rowCount; ++r) {
            std::vector<std::pair<std::wstring, std::wstring>> vars;
            for (int c = 0; c < sheet.columnCount; ++c)
                if (!sheet.Cell(r, c).empty())
                    vars.push_back({sheet.columnNames[static_cast<size_t>(c)], sheet.Cell(r, c)});
            AddItem(vars);
        }
        std::vector<std::pair<std::string, std::string>> cells;
        for (const char* id : {"DISTR_TIPO_SIST", "GEN_TIPO_GEN31", "GEN_TIPO_GEN23", "GEN_ACS11300_F1",
                               "GEN_ACS11300_F2", "GEN_ACS11300_F3", "GEN_ACS11300_F4", "GEN_ACS11300_F5",
                               "GEN_ACS11300_F6", "GEN_ACS11300_F7", "GEN_ACS11300_F8", "QER_GG", "NDW", "QLDW_GG",
                               "QDW_GG", "NGNW", "QLGNW_GG", "QGN_GG", "QPW_GG", "QHW_GG", "NGW"})
            cells.push_back({id, kPlain});
        WriteForm(L"Acs", cells);
        Place(L"Abitazione.", L"LOAD_ACS", L"Acs");
        OpenSheet();
    }
};

struct EfficiencyCase {
    const char* name;
    // The cells typed, in order: the choice of the table's item last.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> typed;
    const wchar_t* cell;     // the efficiency looked up
    const wchar_t* shown;    // as the page shows it
    float efficiency;        // the value the chain divides by
};

// Values from the fixture workbook, worked by hand:
// - distribution: the item's VALUE_N with two decimals; an item without one, or no item, 1.00;
// - first generator table: the same;
// - second generator table: the type's % (100 without the type) plus each correction found for
//   the type and a correction cell's text, divided by 100:
//   traditional boiler outdoors, chimney over 10 m: 84 - 2 - 1 = 81 %;
//   condensing boiler outdoors, return below 40 C (cells 1 and 8): 93 - 1 + 3 = 95 %;
//   the traditional boiler with the condensing boiler's return (no such correction): 84 %;
//   a heat pump, not in the table, outdoors: 100 - 4 = 96 %.
const EfficiencyCase kEfficiencyCases[] = {
    {"DistributionOfTheTable", {{L"DISTR_TIPO_SIST", L"Impianto autonomo"}}, L"NDW", L"0.93", 0.93f},
    {"DistributionWithRecirculation", {{L"DISTR_TIPO_SIST", L"Impianto centralizzato con ricircolo"}}, L"NDW", L"0.78",
     0.78f},
    {"DistributionWithoutValue", {{L"DISTR_TIPO_SIST", L"Senza rendimento dichiarato"}}, L"NDW", L"1.00", 1.0f},
    {"DistributionNotInTheTable", {{L"DISTR_TIPO_SIST", L"Impianto sconosciuto"}}, L"NDW", L"1.00", 1.0f},
    {"GeneratorOfTheFirstTable", {{L"GEN_TIPO_GEN31", L"Bollitore elettrico"}}, L"NGNW", L"0.75", 0.75f},
    {"OtherGeneratorOfTheFirstTable", {{L"GEN_TIPO_GEN31", L"Caldaia a gas istantanea"}}, L"NGNW", L"0.85", 0.85f},
    {"GeneratorNotInTheFirstTable", {{L"GEN_TIPO_GEN31", L"Stufa"}}, L"NGNW", L"1.00", 1.0f},
    {"SecondTableWithTwoLosses",
     {{L"GEN_ACS11300_F1", L"Installazione all'esterno"},
      {L"GEN_ACS11300_F2", L"Camino oltre 10 m"},
      {L"GEN_TIPO_GEN23", L"Caldaia tradizionale"}},
     L"NGNW", L"0.81", 0.81f},
    {"SecondTableWithALossAndAGain",
     {{L"GEN_ACS11300_F1", L"Installazione all'esterno"},
      {L"GEN_ACS11300_F8", L"Ritorno sotto 40 C"},
      {L"GEN_TIPO_GEN23", L"Caldaia a condensazione"}},
     L"NGNW", L"0.95", 0.95f},
    {"SecondTableCorrectionOfAnotherType",
     {{L"GEN_ACS11300_F3", L"Ritorno sotto 40 C"}, {L"GEN_TIPO_GEN23", L"Caldaia tradizionale"}}, L"NGNW", L"0.84",
     0.84f},
    {"SecondTableTypeMissingStartsFromAHundred",
     {{L"GEN_ACS11300_F5", L"Installazione all'esterno"}, {L"GEN_TIPO_GEN23", L"Pompa di calore"}}, L"NGNW", L"0.96",
     0.96f},
};

void PrintTo(const EfficiencyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HotWaterEfficiencies : public HotWaterEfficiencyTest, public ::testing::WithParamInterface<EfficiencyCase>
{
};

// The efficiency looked up, and the energy after its step divided by it (the day's 1 000 000 J
// after emission, and after distribution, as the page holds them).
TEST_P(HotWaterEfficiencies, TheChoiceLooksUpItsEfficiencyAndTheChainDividesByIt)
{
    const EfficiencyCase& c = GetParam();
    TypeInto(L"QER_GG", L"1000000");
    TypeInto(L"QDW_GG", L"1000000");
    for (const auto& [id, text] : c.typed)
        TypeInto(id, text);
    EXPECT_EQ(Cell(c.cell), c.shown);
    const bool distribution = std::wstring(c.cell) == L"NDW";
    const float in = distribution ? Page().GetCellFloat(L"QER_GG") : Page().GetCellFloat(L"QDW_GG");
    const float out = distribution ? Page().GetCellFloat(L"QDW_GG") : Page().GetCellFloat(L"QGN_GG");
    const float loss = distribution ? Page().GetCellFloat(L"QLDW_GG") : Page().GetCellFloat(L"QLGNW_GG");
    // The cells keep their figures to a few parts in a million.
    EXPECT_NEAR(in, 1.0e6f, 10.0f);
    EXPECT_NEAR(out, 1.0e6f / c.efficiency, 20.0f);
    EXPECT_NEAR(loss, 1.0e6f * (1 - c.efficiency), 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Tables, HotWaterEfficiencies, ::testing::ValuesIn(kEfficiencyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- buildings, surfaces, pools, fluids -----------------------------------------------------------

// Dispersing surface of a floor area A: A + 2 x 3.3 x 4 x sqrt(A / 2); 200 m2 give 464 m2.
TEST_F(WizardTest, ABuildingsSurfacesAndHeatingMonths)
{
    WriteForm(L"Pyrx_Building", {{"SUP_EDIFICIO", kPlain},
                                 {"SUP_DISP_EDIFICIO", kPlain},
                                 {"UG", kPlain},
                                 {"TEMP_EDIFICIO", kPlain},
                                 {"proj_temp", kPlain},
                                 {"Tmed", kPlain},
                                 {"POW_HEAT", kPlain},
                                 {"HEAT_REQ_BUILD_MONTH", kPlain},
                                 {"HEAT_REQ_BUILD", kPlain},
                                 {"HEAT_REQ_BUILD_MQ", kPlain}});
    Place(L"Edificio", L"PYRX_BUILDING", L"Pyrx_Building");
    OpenSheet();
    TypeInto(L"SUP_EDIFICIO", L"200");
    EXPECT_NEAR(Page().GetCellFloat(L"SUP_DISP_EDIFICIO"), 464.0f, 1e-3f);
    // Indoor 20 C: a month at 17.5 C (2.5 K) is no heating month, one at 16.99 C is:
    // 3.01 K x 1 W/(m2 K) x 100 m2 x 28 days x 24 h x 3600 s.
    TypeInto(L"Tmed", L"(17.5,16.99)");
    TypeInto(L"TEMP_EDIFICIO", L"293.15");
    TypeInto(L"proj_temp", L"268.15");
    TypeInto(L"SUP_DISP_EDIFICIO", L"100");
    TypeInto(L"UG", L"1");
    std::vector<float> months;
    ASSERT_TRUE(ParseFloatList(Cell(L"HEAT_REQ_BUILD_MONTH"), months));
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0], 0.0f);
    EXPECT_NEAR(months[1], 3.01f * 100.0f * 28 * 24 * 3600, 3.01f * 100.0f * 28 * 24 * 3600 * 1e-3f);
    EXPECT_NEAR(Page().GetCellFloat(L"POW_HEAT"), 25.0f * 100.0f, 1e-2f);
    // A design load with a transmittance of 0 cannot give a surface: the page says so.
    TypeInto(L"UG", L"0");
    TypeInto(L"POW_HEAT", L"5000");
    EXPECT_EQ(Page().status, L"text 22503 [UG]");
}

TEST_F(WizardTest, OrientationWordsBecomeAzimuths)
{
    WriteForm(L"SolarColl", {{"supOrientamento1", kPlain}, {"supAngAzim1", kPlain}});
    Place(L"Collettore", L"SOLARCOLL", L"SolarColl");
    OpenSheet();
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"SUD-OVEST", L"-45"}, {L"NORD", L"180"}, {L"EST", L"90"}, {L"sud-ovest", L"0"}};
    for (const auto& [word, azimuth] : cases) {
        TypeInto(L"supOrientamento1", word);
        EXPECT_EQ(Cell(L"supAngAzim1"), azimuth) << WideToUtf8(word);
    }
    // The lower-case word is no orientation: the page says so.
    EXPECT_EQ(Page().status, L"text 22505 [sud-ovest]");
}

// Water renewal of a pool: area x 0.2777778 x bathers / 1000 = 0.277778 m3 a month for 10 bathers
// on 100 m2; volume = area x mean depth.
TEST_F(WizardTest, APoolsRenewalAndVolume)
{
    WriteForm(L"SwimmingPool",
              {{"Nbagnanti", kPlain}, {"area", kPlain}, {"Hmed", kPlain}, {"volume", kPlain}, {"RICAMBIO", kPlain}});
    Place(L"Piscina", L"PISCINA", L"SwimmingPool");
    OpenSheet();
    TypeInto(L"Nbagnanti", L"10");
    TypeInto(L"Hmed", L"1.5");
    TypeInto(L"area", L"100");
    std::wstring twelve = L"(";
    for (int i = 0; i < 12; ++i)
        twelve += (i ? L"," : L"") + std::wstring(L"0.277778");
    EXPECT_EQ(Cell(L"RICAMBIO"), twelve + L")");
    EXPECT_NEAR(Page().GetCellFloat(L"volume"), 150.0f, 1e-4f);
}

// --- events ---------------------------------------------------------------------------------------

// --- fluids -------------------------------------------------------------------------------------

// The fluid page under the kind the shipped catalogue gives it ("Liquid") and the older name
// ("Glycol"). A glycol item names its mixture; a fraction typed brings the mixture's properties at
// 20 C, compared here with published figures of propylene glycol in water at 50 % by mass and 20 C:
// density about 1041 kg/m3, specific heat about 3.56 kJ/(kg K), thermal conductivity about
// 0.36 W/(m K), viscosity about 6 mPa s. The freezing and boiling points are the item's curves at
// 0.5: -33.5 C (239.65 K) and 105.5 C (378.65 K); at 0.45 halfway between 0.4 and 0.5.
class FluidTest : public WizardTest, public ::testing::WithParamInterface<const wchar_t*>
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        AddItem({{L"NAME", L"Glicole propilenico"}, {L"GROUP", L"LIQUID_MIX"}, {L"MANUFACTURER", L"Maker"}});
        WriteForm(GetParam(), {{"NAME", kPlain},
                               {"MANUFACTURER", kPlain},
                               {"LIQUID_MIX", kPlain},
                               {"PERC_GLICO", kPlain},
                               {"DENSITY_CALC", kPlain},
                               {"VISCOSITY_CALC", kPlain},
                               {"HEATCAP_CALC", kPlain},
                               {"THERCOND_CALC", kPlain},
                               {"T_FREEZ_CALC", kPlain},
                               {"T_BOIL_CALC", kPlain},
                               {"T_FREEZ_CUR", kPlain},
                               {"T_BOIL_CUR", kPlain}});
    }
    bool RowHidden(const wchar_t* id) { return Form().Table().IsRowHidden(Form().FindCell(id)->top); }
};

TEST_P(FluidTest, AGlycolMixtureTakesTheFractionTyped)
{
    Place(L"Glicole 30", L"LIQUID", GetParam(),
          {{L"LIQUID_MIX", L"Glicole propilenico"},
           {L"PERC_GLICO", L"0.3"},
           {L"DENSITY_CALC", L"1028.5"},
           {L"T_FREEZ_CALC", L"260.15"},
           {L"T_FREEZ_CUR", L"(0,273.15,0.3,260.15,0.4,252.15,0.5,239.65)"},
           {L"T_BOIL_CUR", L"(0,373.15,0.3,376.15,0.4,377.15,0.5,378.65)"}});
    OpenSheet();
    TypeInto(L"PERC_GLICO", L"0.5");
    EXPECT_NEAR(Page().GetCellFloat(L"DENSITY_CALC"), 1041.0f, 4.0f);
    EXPECT_NEAR(Page().GetCellFloat(L"HEATCAP_CALC"), 3560.0f, 80.0f);
    EXPECT_NEAR(Page().GetCellFloat(L"THERCOND_CALC"), 0.36f, 0.03f);
    EXPECT_NEAR(Page().GetCellFloat(L"VISCOSITY_CALC"), 0.006f, 0.0015f);
    EXPECT_NEAR(Page().GetCellFloat(L"T_FREEZ_CALC"), 239.65f, 0.01f);
    EXPECT_NEAR(Page().GetCellFloat(L"T_BOIL_CALC"), 378.65f, 0.01f);
    EXPECT_FALSE(RowHidden(L"PERC_GLICO"));
    TypeInto(L"PERC_GLICO", L"0.45");
    EXPECT_NEAR(Page().GetCellFloat(L"T_FREEZ_CALC"), (252.15f + 239.65f) / 2, 0.01f);
    // A fraction outside 0..1 changes nothing.
    TypeInto(L"PERC_GLICO", L"45");
    EXPECT_NEAR(Page().GetCellFloat(L"T_FREEZ_CALC"), (252.15f + 239.65f) / 2, 0.01f);
}

// Water is no mixture: its own figures stand and the mixture's rows are hidden.
TEST_P(FluidTest, WaterHidesTheMixtureRows)
{
    Place(L"Acqua", L"LIQUID", GetParam(), {{L"DENSITY_CALC", L"998.2"}, {L"PERC_GLICO", L"0"}});
    OpenSheet();
    TypeInto(L"PERC_GLICO", L"0.0");
    EXPECT_TRUE(RowHidden(L"LIQUID_MIX"));
    EXPECT_TRUE(RowHidden(L"PERC_GLICO"));
    EXPECT_EQ(Cell(L"DENSITY_CALC"), L"998.2");
}

INSTANTIATE_TEST_SUITE_P(PageKinds, FluidTest, ::testing::Values(L"Liquid", L"Glycol"),
                         [](const auto& info) { return WideToUtf8(info.param); });

TEST_F(WizardTest, SelectingACellDoesNotReloadTheItemOverTypedValues)
{
    WriteForm(L"Terminal", {{"MANUFACTURER", "type=\"combobox\""}, {"NAME", "type=\"combobox\""}, {"COEFF", kPlain}});
    Place(L"Terminale", L"PYRX_TERMINAL", L"Terminal", {{L"COEFF", L"1.5"}});
    OpenSheet();
    TypeInto(L"COEFF", L"2.25");
    GridCell* name = Form().FindCell(L"NAME");
    for (int code : {3, 4})
        Page().OnGridEvent(Form(), code, name);
    EXPECT_EQ(Cell(L"COEFF"), L"2.25");
    // An edit of the product loads it.
    Page().OnGridEvent(Form(), 1, name);
    EXPECT_EQ(Cell(L"COEFF"), L"1.5");
    // A product the catalogue does not hold leaves the values and says so.
    TypeInto(L"COEFF", L"2.25");
    TypeInto(L"NAME", L"Sconosciuto");
    EXPECT_EQ(Cell(L"COEFF"), L"2.25");
    EXPECT_EQ(Page().status, L"text 22500 [Sconosciuto]");
}

// A list query refers to cells by "@" + id; the values are bound, so a value that refers to its
// own cell or holds an apostrophe is matched as text and ends the substitution.
TEST_F(WizardTest, CellReferencesInListQueriesAreBoundValues)
{
    AddItem({{L"NAME", L"Bend l'angolo"}, {L"GROUP", L"ELEMENT"}, {L"TYPE", L"@REF"}});
    AddItem({{L"NAME", L"Other"}, {L"GROUP", L"ELEMENT"}, {L"TYPE", L"x' OR '1'='1"}});
    WriteForm(L"Terminal",
              {{"REF", kPlain},
               {"LIST", "type=\"combobox\" queryName=\"SELECT DISTINCT(objid) FROM objects WHERE varname='TYPE' "
                        "AND varvalue='@REF'\""}});
    Place(L"Terminale", L"PYRX_TERMINAL", L"Terminal");
    OpenSheet();
    const auto listOf = [&] { return Form().Table().Style(Form().FindCell(L"LIST")->top, 2).choiceList.value_or(L""); };
    TypeInto(L"REF", L"@REF");
    Page().FillChoicesFromQuery(L"LIST", Form().FindCell(L"LIST")->attributes.texts[GA_QUERYNAME]);
    EXPECT_EQ(listOf(), L"Bend l'angolo\n");
    TypeInto(L"REF", L"x' OR '1'='1");
    Page().FillChoicesFromQuery(L"LIST", Form().FindCell(L"LIST")->attributes.texts[GA_QUERYNAME]);
    EXPECT_EQ(listOf(), L"Other\n");
    // An empty reference selects nothing.
    Form().CellSetValue(*Form().FindCell(L"REF"), L"");
    Page().FillChoicesFromQuery(L"LIST", Form().FindCell(L"LIST")->attributes.texts[GA_QUERYNAME]);
    EXPECT_EQ(listOf(), L"");
}

} // namespace

namespace
{

// A recalculation that keeps raising itself (here a curve editor that re-dispatches its own cell)
// is stopped at a bounded depth with a log line instead of exhausting the stack.
TEST_F(WizardTest, AnEndlessCascadeIsStopped)
{
    WriteForm(L"Terminal", {{"map_B_MAX", kPlain}, {"B_MAX", kPlain}});
    Place(L"Terminale", L"PYRX_TERMINAL", L"Terminal");
    OpenSheet();
    int opened = 0;
    WizardCurveEditor() = [&](const CurveRequest&, std::wstring&) {
        ++opened;
        Page().Recalculate(Form().FindCell(L"map_B_MAX"));
        return false;
    };
    Page().OnGridEvent(Form(), 1, Form().FindCell(L"map_B_MAX"));
    WizardCurveEditor() = nullptr;
    EXPECT_GT(opened, 1);
    EXPECT_LE(opened, 64);
    CloseLogFile();
    EXPECT_NE(projtest::ReadFile(app.path() / "test.log").find("goes on without end"), std::string::npos);
    OpenLogFileNamed(app.folder() + L"test.log");
}

} // namespace
