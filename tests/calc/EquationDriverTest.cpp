// The equation-plant driver on the shipped sample: twelve monthly runs of the equation engine, the
// balances over them, and the failures of the engine (missing, hanging, crashing, unreadable
// results, reporting a failure), each of which fails the case without reading half a result.

#include "BivalentPlantByHand.h"
#include "CalcTestSupport.h"
#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/engines/EngineRun.h"
#include "calc/engines/EquationDriver.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "core/Xml.h"
#include "core/texts/Azimuth.h"
#include "core/texts/CalculationCannotStartSolar.h"
#include "core/texts/CalculationCannotStartStorage.h"
#include "core/texts/SolarCollectorHasNo.h"
#include "core/texts/Tilt.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace projtest;
using namespace calctest;
namespace fs = std::filesystem;

// y at x on the line through the points, extended beyond the first and last segment.
float lerp(float x, const std::vector<float>& xs, const std::vector<float>& ys)
{
    size_t i = 1;
    while (i + 1 < xs.size() && x > xs[i])
        ++i;
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
}

class EquationDriverTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(project().wstring()));
        sub = doc.subProjects[0].get();
        // The unattended run completes the items first (the building's climate from its town).
        sub->PreparaDatiBatch(false, testsupport::ProgramContext());
        for (const char* name : {"Input_RISC.xml", "Input_RAFF.xml"})
            fs::copy_file(fs::path(TOVRA_ENGINES_DIR) / "TovraEq" / name, folder() / name,
                          fs::copy_options::overwrite_existing);
        savedBase = SolarBaseName();
        // An unattended run's base: the project's path without its extension.
        SolarBaseName() = (work() / "EquationPlant").wstring();
        savedLimit = EquationEngineTimeoutMs();
        savedAtOnce = EquationEngineRunsAtOnce();
    }
    void TearDown() override
    {
        SolarBaseName() = savedBase;
        EquationEngineTimeoutMs() = savedLimit;
        EquationEngineRunsAtOnce() = savedAtOnce;
        platform::FailWritesOfFilesEndingWith("");
        std::error_code ec;
        for (const char* name : {"TovraEq", "TovraEq.real", "Input_RISC.xml", "Input_RAFF.xml"})
            fs::remove(folder() / name, ec);
        ShippedCatalogueTest::TearDown();
    }
    // The plant calculated: the shipped sample, unless a test's fixture names another.
    virtual fs::path project() const { return sample("EquationPlant.tovra"); }
    static fs::path folder() { return fs::path(WideToUtf8(AppFolder())); }
    void installEngine() { fs::copy_file(TOVRAEQ_EXE, folder() / "TovraEq", fs::copy_options::overwrite_existing); }
    // Every item of group from moves to group to.
    void regroup(const wchar_t* from, const wchar_t* to)
    {
        for (SolarObject* item : sub->items)
            if (item->object->vars.GetText(L"GROUP") == from)
                item->object->vars.Set(L"GROUP", to);
    }
    // A stand-in engine: a shell script.
    void installScript(const std::string& body)
    {
        const fs::path p = folder() / "TovraEq";
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    Vars result() { return Vars(*sub->resultMaps.at(0).Find(0)); }
    float number(Vars& v, const std::wstring& name) { return v.GetFloat(name, -12345); }
    void expectFailedWith(const std::string& text)
    {
        EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
        ASSERT_EQ(sub->resultMaps.size(), 1u);
        Vars P = result();
        const std::wstring error = P.Get(L"CALC_DRIVER_ERROR", L"");
        EXPECT_NE(WideToUtf8(error).find(text), std::string::npos) << WideToUtf8(error);
        // No month's results are taken.
        EXPECT_FALSE(P.Contains(L"EnRichRisc_0"));
        EXPECT_FALSE(P.Contains(L"EnRichRiscAA"));
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::wstring savedBase;
    long savedLimit = 0;
    int savedAtOnce = 0;
};

TEST_F(EquationDriverTest, TheSampleRunsTwelveMonthsAndClosesItsBalances)
{
    installEngine();
    ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars P = result();
    for (int m = 0; m < 12; ++m) {
        const std::wstring sfx = L"_" + std::to_wstring(m);
        // The sample has no cooling: every month is a heating file, named from the base name.
        EXPECT_TRUE(fs::exists(work() / ("EquationPlant_RISC_M" + std::to_string(m) + ".xml"))) << m;
        EXPECT_TRUE(P.Contains(L"Time" + sfx)) << m;
        // The engine's hot-water balance closes, so the month's does: need = solar + heater.
        EXPECT_NEAR(number(P, L"EnRichAcsMM" + sfx), number(P, L"EnSolarAcsMM" + sfx) + number(P, L"EnCaldAcsMM" + sfx),
                    1e-3f * number(P, L"EnRichAcsMM" + sfx) + 1)
            << m;
        // The heat pump's COP per sample comes from the catalogue curve at the sample's outdoor
        // temperature and the hour's humidity (both extended linearly beyond the table), written
        // apart here for the sample at noon.
        std::vector<float> cops, times, outdoor, humidity;
        ParseFloatList(P.Get(L"HPcop" + sfx, L""), cops);
        ParseFloatList(P.Get(L"Time" + sfx, L""), times);
        ParseFloatList(P.Get(L"Testerna" + sfx, L""), outdoor);
        ParseFloatList(P.Get(L"HR_HOUR" + sfx, L""), humidity);
        ASSERT_EQ(cops.size(), 25u) << m;
        ASSERT_EQ(humidity.size(), 98u) << m;
        const float t = times[12];
        ASSERT_EQ(t, 43200.0f);
        const float rh = humidity[2 * 24 + 1]; // the pair of 43200 s (hour 12.0)
        const std::vector<float> temps = {-10, -5, 0, 7, 15, 25};
        const float dry = lerp(outdoor[12], temps, {2.1f, 2.5f, 2.9f, 3.5f, 4.2f, 5.0f});
        const float humid = lerp(outdoor[12], temps, {2.3f, 2.7f, 3.1f, 3.7f, 4.4f, 5.2f});
        EXPECT_NEAR(cops[12], lerp(rh, {40, 80}, {dry, humid}), 1e-3f) << m;
    }
    // The heat delivered covers the demand, so the second pass sets the demand to what was
    // delivered: the yearly heating balance closes exactly.
    EXPECT_GT(number(P, L"EnRichRiscAA"), 0);
    EXPECT_NEAR(number(P, L"EnRichRiscAA"), number(P, L"EnHPRiscAA") + number(P, L"EnCaldRiscAA"),
                1e-4f * number(P, L"EnRichRiscAA"));
    // Summer months have no heating days: no heating demand.
    EXPECT_EQ(number(P, L"EnRichRiscMM_6"), 0);
    EXPECT_GT(number(P, L"EnRichRiscMM_0"), 0);
    const float share = number(P, L"PercAcsTotAA");
    EXPECT_TRUE(share > 0 && share <= 1) << share;
    EXPECT_EQ(P.Get(L"COP_EERTotAA", L""), L"0");
}

// The sample's 300 L store under a field of 12 collectors instead of its 2: the sunny months fill
// the store, which never heats above 95 C (water at atmospheric pressure boils at 100 C) in any
// hour of any month, and the hot water's solar heat never exceeds its need.
TEST_F(EquationDriverTest, ABigFieldFillsTheStoreToItsLimitAndNoFurther)
{
    installEngine();
    for (SolarObject* item : sub->items)
        if (item->object->vars.GetText(L"GROUP") == L"SOLARCOLL")
            item->varsDbObj.Set(L"numColl1", L"12");
    ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
    Vars P = result();
    float hottest = 0;
    for (int m = 0; m < 12; ++m) {
        const std::wstring sfx = L"_" + std::to_wstring(m);
        std::vector<float> store;
        ParseFloatList(P.Get(L"TAccumulo" + sfx, L""), store);
        ASSERT_EQ(store.size(), 25u) << m;
        for (float t : store)
            EXPECT_LE(t, 95.0f) << "month " << m;
        hottest = std::max(hottest, *std::max_element(store.begin(), store.end()));
        EXPECT_LE(number(P, L"EnSolarAcsMM" + sfx), number(P, L"EnRichAcsMM" + sfx) * (1 + 1e-5f)) << m;
    }
    // The field is big enough for the limit to be what holds the store.
    EXPECT_GT(hottest, 90.0f);
}

// "Numero di unità" multiplies the hot-water load, as in the solar plant: the sample's 200 L a day
// of one unit heated from 15 to 45 degC need, a year, 200 x 365 x 4186 J/(kg K) x 30 K / 3600
// = 2,546,483 Wh for each unit: 1, 4 and 8 units need 1, 4 and 8 times that.
TEST_F(EquationDriverTest, TheHotWaterNeedIsTheUnitsTimesOneUnits)
{
    installEngine();
    const double oneUnit = 200.0 * 365 * 4186 * 30 / 3600;
    for (const int units : {1, 4, 8}) {
        SCOPED_TRACE(units);
        for (SolarObject* item : sub->items)
            if (item->object->vars.GetText(L"GROUP") == L"LOAD_ACS")
                item->varsDbObj.Set(L"numerounita", std::to_wstring(units));
        ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
        Vars P = result();
        EXPECT_NEAR(number(P, L"EnRichAcsAA"), units * oneUnit, 1e-3 * units * oneUnit);
    }
}

// With a cooling building and a cooling load, the summer months (no heating days, cooling days) are
// cooling months: their files come from the cooling template, and the heat pump works at its EER.
// The plant's fluid as a glycol mixture whose fraction lies beyond its table (its curves end at
// 60 %): it has no figures, so the calculation does not start, saying which fluid, key and value.
TEST_F(EquationDriverTest, AFluidFractionBeyondItsTableRefusesTheCalculation)
{
    installEngine();
    for (SolarObject* item : sub->items)
        if (item->object->vars.GetText(L"GROUP") == L"LIQUID") {
            item->varsDbObj.Set(L"LIQUID_MIX", L"Glicole propilenico");
            item->varsDbObj.Set(L"T_FREEZ_CUR", L"(0,273.15,0.3,260.15,0.6,222.15)");
            item->varsDbObj.Set(L"T_BOIL_CUR", L"(0,373.15,0.6,380.15)");
            item->varsDbObj.Set(L"PERC_GLICO", L"0.7");
        }
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), L"Il fluido Glicole propilenico 30% ha una frazione di glicole (PERC_GLICO) del 70 %, "
                             L"fuori dalla tabella del fluido (da 0 a 60 %): il calcolo non si può fare.");
    EXPECT_FALSE(fs::exists(work() / "EquationPlant_RISC_M0.xml"));
}

// One fluid and fraction, one set of figures: the plant's propylene glycol is calculated with the
// mixture's law at 20 degC and its fraction, with tau = 273.15 / 293.15 (the viscosity's
// polynomial is its logarithm):
//   density, kg/m3:        508.4111 - 182.4082 x + 965.7651 tau + 280.29105 x tau - 472.2251 tau^2
//   heat capacity, J/kgK: (4.47642 + 0.60863 x - 0.71497 tau - 1.93855 x tau + 0.47873 tau^2) x 1000
// (at 30 %: 1021.93 kg/m3 and 3866.6 J/(kg K), the catalogue's "Glicole propilenico 30%"). The
// same whether the item is as the sample holds it, or as a project saved before the catalogue gave
// the item its mixture holds it (no LIQUID_MIX, one number where the freezing and boiling curves
// go, another maker's figures): that item is the catalogue's fluid, its fraction typed on the page
// included, and a fraction beyond the catalogue's curves (60 %) refuses the calculation. The
// engine's liquid heat capacity (CPGL) and the case's fluid both hold the figures calculated with.
struct PlantFluid {
    const char* name;
    bool savedBeforeTheMixture;
    const wchar_t* fraction; // PERC_GLICO
    bool calculated;
};

void PrintTo(const PlantFluid& c, std::ostream* os)
{
    *os << c.name;
}

class EquationPlantFluidTest : public EquationDriverTest, public ::testing::WithParamInterface<PlantFluid>
{
};

TEST_P(EquationPlantFluidTest, IsTheCataloguesMixtureAtItsFraction)
{
    const PlantFluid& c = GetParam();
    installEngine();
    SolarObject* liquid = nullptr;
    for (SolarObject* item : sub->items)
        if (item->object->vars.GetText(L"GROUP") == L"LIQUID")
            liquid = item;
    ASSERT_NE(liquid, nullptr);
    Vars& v = liquid->varsDbObj;
    if (c.savedBeforeTheMixture) {
        v.Remove(L"LIQUID_MIX");
        v.Set(L"T_FREEZ_CUR", L"260.15");
        v.Set(L"T_BOIL_CUR", L"376.15");
        v.Set(L"DENSITY_CALC", L"1028.5");
        v.Set(L"HEATCAP_CALC", L"3840");
    }
    v.Set(L"PERC_GLICO", c.fraction);
    if (!c.calculated) {
        EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
        EXPECT_EQ(LastRefusal(), L"Il fluido Glicole propilenico 30% ha una frazione di glicole (PERC_GLICO) del 70 "
                                 L"%, fuori dalla tabella del fluido (da 0 a 60 %): il calcolo non si può fare.");
        EXPECT_FALSE(fs::exists(work() / "EquationPlant_RISC_M0.xml"));
        return;
    }
    ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
    const double x = std::wcstod(c.fraction, nullptr), tau = 273.15 / 293.15;
    const double density = 508.4111 - 182.4082 * x + 965.7651 * tau + 280.29105 * x * tau - 472.2251 * tau * tau;
    const double cp = (4.47642 + 0.60863 * x - 0.71497 * tau - 1.93855 * x * tau + 0.47873 * tau * tau) * 1000;
    XmlTree month;
    ASSERT_TRUE(month.Load((work() / "EquationPlant_RISC_M0.xml").wstring()));
    std::wstring cpgl;
    for (XmlNode* e = XmlNode::FirstChild(XmlNode::FindChild(month.root, L"Constants")); e; e = XmlNode::Next(e))
        if (XmlNode::IsElement(e) && XmlNode::GetChildText(e, L"Name") == L"CPGL")
            cpgl = XmlNode::GetChildText(e, L"Expr");
    month.Free();
    EXPECT_NEAR(std::wcstod(cpgl.c_str(), nullptr), cp, 0.5) << WideToUtf8(cpgl);
    Vars stored(*sub->resultMaps.at(0).Find(liquid->id));
    EXPECT_NEAR(stored.GetFloat(L"HEATCAP_CALC", 0), cp, 0.5);
    EXPECT_NEAR(stored.GetFloat(L"DENSITY_CALC", 0), density, 0.05);
    EXPECT_EQ(stored.Get(L"FLUID_FILLED", L""),
              L"Glicole propilenico al " + std::wstring(x == 0.3 ? L"30" : L"50") + L" %");
}

const PlantFluid kPlantFluids[] = {
    {"AsTheSampleHoldsIt", false, L"0.3", true},
    {"SavedBeforeTheMixture", true, L"0.3", true},
    {"SavedBeforeTheMixtureFiftyTyped", true, L"0.5", true},
    {"SavedBeforeTheMixtureBeyondItsCurves", true, L"0.7", false},
};
INSTANTIATE_TEST_SUITE_P(Plant, EquationPlantFluidTest, ::testing::ValuesIn(kPlantFluids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquationDriverTest, CoolingMonthsRunOnTheCoolingTemplate)
{
    installEngine();
    for (SolarObject* item : sub->items) {
        const std::wstring group = item->object->vars.GetText(L"GROUP");
        if (group == L"BUILDING")
            item->object->vars.Set(L"SOLAR_TYPE", L"BUILDING_COOLING");
        if (group == L"LOAD_RBT") {
            item->object->vars.Set(L"GROUP", L"LOAD_RBT_COOLING");
            const wchar_t* days[12] = {L"0", L"0", L"0", L"0", L"0", L"20", L"31", L"31", L"10", L"0", L"0", L"0"};
            for (int m = 0; m < 12; ++m)
                item->varsDbObj.Set(L"ggRaff" + std::to_wstring(m + 1), days[m]);
            item->varsDbObj.Set(L"tempMandata_RAFF", L"291.15");
            for (int h = 0; h < 24; ++h)
                item->varsDbObj.Set(L"LOADRAFF_DAY_H" + std::to_wstring(h), h >= 10 && h < 20 ? L"on" : L"off");
        }
    }
    ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
    Vars P = result();
    EXPECT_EQ(P.Get(L"DAYS_RAFF", L""), L"(0,0,0,0,0,20,31,31,10,0,0,0)");
    for (int m = 0; m < 12; ++m) {
        const bool cooling = m >= 5 && m <= 8;
        EXPECT_TRUE(fs::exists(
            work() / ("EquationPlant_" + std::string(cooling ? "RAFF" : "RISC") + "_M" + std::to_string(m) + ".xml")))
            << m;
    }
    // July: a cooling demand, met by the heat pump at its EER of 3.2.
    EXPECT_GT(number(P, L"EnRichRaffMM_6"), 0);
    std::vector<float> cops;
    ParseFloatList(P.Get(L"HPcop_6", L""), cops);
    ASSERT_EQ(cops.size(), 25u);
    for (float cop : cops)
        EXPECT_FLOAT_EQ(cop, 3.2f);
    EXPECT_GT(number(P, L"EnRinnRaffMM_6"), 0);
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The months' engines run side by side; what the run keeps must be what one month after the other
// gives: every variable in the same order with the same text, and the same exchange files.
TEST_F(EquationDriverTest, MonthsRunSideBySideGiveWhatMonthsRunOneAfterAnotherGive)
{
    installEngine();
    auto calculate = [&](int atOnce, std::vector<std::string>& files) {
        EquationEngineRunsAtOnce() = atOnce;
        EXPECT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext())) << atOnce;
        files.clear();
        for (int m = 0; m < 12; ++m)
            files.push_back(readAll(work() / ("EquationPlant_RISC_M" + std::to_string(m) + ".xml")));
        return result();
    };
    std::vector<std::string> oneByOneFiles, files;
    const Vars oneByOne = calculate(1, oneByOneFiles);
    ASSERT_GT(oneByOne.Count(), 1000);
    for (int atOnce : {0, 3, 12}) {
        const Vars together = calculate(atOnce, files);
        ASSERT_EQ(together.Count(), oneByOne.Count()) << atOnce;
        for (int i = 0; i < oneByOne.Count(); ++i) {
            ASSERT_EQ(together.names[i], oneByOne.names[i]) << atOnce << " at " << i;
            ASSERT_EQ(together.values[i], oneByOne.values[i]) << WideToUtf8(oneByOne.names[i]);
        }
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(files[m], oneByOneFiles[m]) << atOnce << " month " << m;
    }
}

// Months failing while the engines run side by side: the case reports the first month in month
// order that fails, with that month's own reason, word for word as when the months run one after
// the other, whichever engine ends first.
struct MonthFailure {
    const char* name;
    const char* engineCases;   // shell case branches before the real engine runs
    int flatClimateMonth;      // a month whose daily maximum equals its minimum, or -1
    const char* unwritable;    // the end of the name of a month's file that cannot be written, or ""
    const char* expected;      // in the reason
    const char* file;          // the month's file, in the reason
};

class EquationMonthFailureTest : public EquationDriverTest, public ::testing::WithParamInterface<MonthFailure>
{
};

TEST_P(EquationMonthFailureTest, TheFirstFailingMonthInOrderIsReported)
{
    const MonthFailure& row = GetParam();
    fs::copy_file(TOVRAEQ_EXE, folder() / "TovraEq.real", fs::copy_options::overwrite_existing);
    installScript(std::string("case \"$1\" in\n") + row.engineCases + "\nesac\nexec ./TovraEq.real \"$1\"");
    if (row.flatClimateMonth >= 0) {
        for (SolarObject* item : sub->items) {
            if (item->object->vars.GetText(L"GROUP") == L"BUILDING") {
                std::vector<float> tmin;
                ParseFloatList(item->varsDbObj.Get(L"Tn_med", L""), tmin);
                ASSERT_EQ(tmin.size(), 12u);
                std::wstring tmax = L"(";
                for (int m = 0; m < 12; ++m)
                    tmax += std::wstring(m ? L"," : L"") + FormatFloat(tmin[m] + (m == row.flatClimateMonth ? 0 : 8));
                item->varsDbObj.Set(L"Tx_med", tmax + L")");
            }
        }
    }
    platform::FailWritesOfFilesEndingWith(row.unwritable);
    std::wstring errors[2];
    std::vector<std::wstring> logs[2];
    for (int k = 0; k < 2; ++k) {
        EquationEngineRunsAtOnce() = k == 0 ? 1 : 12;
        LogLineCapture log;
        expectFailedWith(row.expected);
        logs[k] = log.lines;
        errors[k] = result().Get(L"CALC_DRIVER_ERROR", L"");
        EXPECT_NE(WideToUtf8(errors[k]).find(row.file), std::string::npos) << WideToUtf8(errors[k]);
    }
    platform::FailWritesOfFilesEndingWith("");
    EXPECT_EQ(errors[1], errors[0]);
    // The same lines in the log: a later month's results read while an earlier engine still runs
    // say nothing of a file that does not read.
    EXPECT_EQ(logs[1], logs[0]);
    // A month whose climate is undefined is never written, nor any month after it.
    if (row.flatClimateMonth >= 0) {
        for (int m = row.flatClimateMonth; m < 12; ++m)
            EXPECT_FALSE(fs::exists(work() / ("EquationPlant_RISC_M" + std::to_string(m) + ".xml"))) << m;
    }
}

const MonthFailure kMonthFailures[] = {
    {"OneMonthEndsWithAnError", "*_M4.xml) exit 3 ;;", -1, "", "ended with status 3 on ",
     "/work/EquationPlant_RISC_M4.xml"},
    {"AnEarlierMonthEndingLastIsTheOneReported", "*_M3.xml) sleep 0.5; exit 4 ;;\n*_M9.xml) exit 5 ;;", -1, "",
     "ended with status 4 on ", "/work/EquationPlant_RISC_M3.xml"},
    {"UnreadableResultsBeforeAReportedFailure",
     "*_M5.xml) printf '<Document>' > \"$1\"; exit 0 ;;\n"
     "*_M8.xml) printf '<Document><PostEvals/><Info><Status>0</Status><Message>store empty</Message></Info>"
     "</Document>' > \"$1\"; exit 0 ;;",
     -1, "", "the results of ", "/work/EquationPlant_RISC_M5.xml cannot be read"},
    {"AnEarlierMonthFailingLateBeforeUnreadableResults",
     "*_M2.xml) sleep 0.5; exit 6 ;;\n*_M7.xml) printf '<Document>' > \"$1\"; exit 0 ;;", -1, "",
     "ended with status 6 on ", "/work/EquationPlant_RISC_M2.xml"},
    {"UnreadableResultsEndingLateAfterReadOnes", "*_M1.xml) sleep 0.5; printf '<Doc' > \"$1\"; exit 0 ;;", -1, "",
     "the results of ", "/work/EquationPlant_RISC_M1.xml cannot be read"},
    {"AnEngineFailureBeforeAnUndefinedClimate", "*_M2.xml) exit 6 ;;", 7, "", "ended with status 6 on ",
     "/work/EquationPlant_RISC_M2.xml"},
    {"AnUndefinedClimateAfterGoodMonths", "*_M9.xml) exit 6 ;;", 7, "",
     "month 7: the mean daily maximum and minimum temperatures are equal", ""},
    {"AnEngineFailureBeforeAnUnwritableMonth", "*_M2.xml) exit 6 ;;", -1, "_M6.xml", "ended with status 6 on ",
     "/work/EquationPlant_RISC_M2.xml"},
    {"AnUnwritableMonthAfterGoodMonths", "*_M9.xml) exit 6 ;;", -1, "_M6.xml", "the input file ",
     "/work/EquationPlant_RISC_M6.xml cannot be written"},
};

INSTANTIATE_TEST_SUITE_P(Rows, EquationMonthFailureTest, ::testing::ValuesIn(kMonthFailures),
                         [](const ::testing::TestParamInfo<MonthFailure>& info) { return info.param.name; });

TEST_F(EquationDriverTest, AMissingEngineFailsTheCase)
{
    expectFailedWith("is missing");
}

TEST_F(EquationDriverTest, AnEngineStillRunningAtItsLimitIsEndedAndFailsTheCase)
{
    installScript("exec sleep 30");
    EquationEngineTimeoutMs() = 300;
    expectFailedWith("did not finish within 300 ms");
}

TEST_F(EquationDriverTest, ACrashingEngineFailsTheCase)
{
    installScript("kill -SEGV $$");
    expectFailedWith("ended with status");
}

TEST_F(EquationDriverTest, AMalformedResultFileFailsTheCase)
{
    installScript("printf '<Document><PostEvals>' > \"$1\"");
    expectFailedWith("cannot be read");
}

TEST_F(EquationDriverTest, AnEngineReportingAFailureFailsTheCase)
{
    installScript("printf '<Document><PostEvals/><Info><Status>0</Status><Message>store empty</Message></Info>"
                  "</Document>' > \"$1\"");
    expectFailedWith("store empty");
}

TEST_F(EquationDriverTest, AMissingGroupLeavesTheCasesUntouched)
{
    installEngine();
    regroup(L"HEATPUMP", L"OTHER");
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->inputMaps.empty());
    EXPECT_TRUE(sub->resultMaps.empty());
}

TEST_F(EquationDriverTest, ACoolingLoadWithoutACoolingBuildingIsRefused)
{
    installEngine();
    regroup(L"LOAD_RBT", L"LOAD_RBT_COOLING");
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
}

TEST_F(EquationDriverTest, ATemplateWithoutItsSectionsStopsTheRun)
{
    installEngine();
    std::ofstream(folder() / "Input_RISC.xml") << "<Document><Constants/></Document>";
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_FALSE(fs::exists(work() / "EquationPlant_RISC_M0.xml"));
}

// A town the towns table lacks, named by the building: the building still holds Milano's climate,
// which is no climate of the town named. The calculation is refused naming the town, before any
// file is written.
TEST_F(EquationDriverTest, ABuildingInATownTheTableLacksIsRefusedNamingIt)
{
    installEngine();
    for (SolarObject* item : sub->items)
        if (item->object->vars.GetText(L"GROUP") == L"BUILDING")
            item->varsDbObj.Set(L"town", L"Lauria");
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), L"Il comune Lauria (Italia) non è nella tabella dei comuni: il suo clima non è noto. "
                             L"Scegliere un comune dell'elenco.");
    EXPECT_FALSE(fs::exists(work() / "EquationPlant_RISC_M0.xml"));
    EXPECT_TRUE(sub->resultMaps.empty());
}

// A plant whose collector does not say how many collectors its field has (a collector placed from
// the catalogue has no count), or whose store holds no water, gives the engine nothing to work
// with: the run is refused before any file is written, the designer reads what to give and where,
// and the case arrays are left as they were.
struct PlantInput {
    const char* name;
    const wchar_t* group; // the item changed
    const wchar_t* key;
    const wchar_t* value;    // "" removes the key
    int text;                // the sentence the designer reads
    const wchar_t* itemName; // the sample's item it names
    int caption;             // the caption of the page's row where it is given
};

void PrintTo(const PlantInput& c, std::ostream* os)
{
    *os << c.name;
}

class EquationPlantInputTest : public EquationDriverTest, public ::testing::WithParamInterface<PlantInput>
{
};

TEST_P(EquationPlantInputTest, IsRefusedNamingWhatToGive)
{
    const PlantInput& c = GetParam();
    installEngine();
    for (SolarObject* item : sub->items) {
        if (item->object->vars.GetText(L"GROUP") != c.group)
            continue;
        Vars& v = item->varsDbObj;
        if (c.value[0])
            v.Set(c.key, c.value);
        else if (v.IndexOf(c.key) >= 0)
            v.Remove(c.key);
    }
    EXPECT_FALSE(CalcoloEquation(sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), FormatLanguageText(GetLanguageString(c.text), {c.itemName, GetLanguageString(c.caption)}));
    EXPECT_TRUE(sub->inputMaps.empty());
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_FALSE(fs::exists(work() / "EquationPlant_RISC_M0.xml"));
}

const PlantInput kPlantInputs[] = {
    {"CollectorWithoutCount", L"SOLARCOLL", L"numColl1", L"", txt::CalculationCannotStartSolar, L"SOLIS F25", 31132},
    {"CollectorCountZero", L"SOLARCOLL", L"numColl1", L"0", txt::CalculationCannotStartSolar, L"SOLIS F25", 31132},
    {"StoreWithoutWater", L"TANK", L"VOL_TANK", L"0", txt::CalculationCannotStartStorage, L"ACCUMULO 300 S1", 25186},
    // Nor is a collector calculated lying flat for want of its tilt, or facing anywhere.
    {"CollectorWithoutTilt", L"SOLARCOLL", L"inclinazColl1", L"", txt::SolarCollectorHasNo, L"SOLIS F25", txt::Tilt},
    {"CollectorTiltBlank", L"SOLARCOLL", L"inclinazColl1", L" ", txt::SolarCollectorHasNo, L"SOLIS F25", txt::Tilt},
    {"CollectorWithoutAzimuth", L"SOLARCOLL", L"supAngAzim1", L"", txt::SolarCollectorHasNo, L"SOLIS F25",
     txt::Azimuth},
};

INSTANTIATE_TEST_SUITE_P(Plant, EquationPlantInputTest, ::testing::ValuesIn(kPlantInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The bivalent plant: its heat pump is short of the rooms every hour of its heating days, so the
// boiler heats the rooms beside it, and heats all the hot water (tests/BivalentPlantByHand.h works
// out every figure). The balances give the boiler's rooms, hot water and whole heat apart, and the
// renewable heat is the heat pump's less its electricity.
class BivalentEquationPlantTest : public EquationDriverTest
{
  protected:
    fs::path project() const override
    {
        return fs::path(TOVRA_FIXTURES_DIR) / "calc" / "HeatPumpBelowTheHeatingPeak.tovra";
    }
};

TEST_F(BivalentEquationPlantTest, TheBoilerHeatsTheRoomsTheHeatPumpCannot)
{
    installEngine();
    ASSERT_TRUE(CalcoloEquation(sub, testsupport::ProgramContext()));
    Vars P = result();
    const bivalent::Month january = bivalent::January(), february = bivalent::February(), year = bivalent::Year();
    // kWh by hand, Wh in the results: to a ten-thousandth of the figure.
    auto expectKWh = [&](const wchar_t* name, double kWh) {
        EXPECT_NEAR(number(P, name) / 1000.0, kWh, 1e-4 * kWh + 1e-3) << WideToUtf8(name);
    };
    expectKWh(L"EnRichRiscMM_0", january.rooms);
    expectKWh(L"EnHPRiscMM_0", january.heatPump);
    expectKWh(L"EnCaldRiscMM_0", january.boilerRooms);
    expectKWh(L"EnCaldAcsMM_0", january.hotWater);
    expectKWh(L"EnCaldTotMM_0", january.boiler);
    expectKWh(L"EnElHPRiscMM_0", january.electricity);
    expectKWh(L"EnRinnTotMM_0", january.renewable);
    expectKWh(L"EnRichRiscMM_1", february.rooms);
    expectKWh(L"EnCaldRiscMM_1", february.boilerRooms);
    expectKWh(L"EnCaldTotMM_1", february.boiler);
    expectKWh(L"EnRinnTotMM_1", february.renewable);
    // March: no heating day, hot water only, all the boiler's; no sun.
    expectKWh(L"EnCaldRiscMM_2", 0.0);
    expectKWh(L"EnCaldTotMM_2", bivalent::HotWaterMonth(31));
    expectKWh(L"EnSolarTotMM_2", 0.0);

    expectKWh(L"EnRichRiscAA", year.rooms);
    expectKWh(L"EnHPRiscAA", year.heatPump);
    expectKWh(L"EnCaldRiscAA", year.boilerRooms);
    expectKWh(L"EnCaldAcsAA", year.hotWater);
    expectKWh(L"EnCaldTotAA", year.boiler);
    expectKWh(L"EnElHPRiscAA", year.electricity);
    expectKWh(L"EnRinnTotAA", year.renewable);
    expectKWh(L"EnRichTotAA", year.demand);
    EXPECT_NEAR(number(P, L"PercRinnTotAA") * 100.0, bivalent::RenewableShare(year), 1e-3);
    EXPECT_NEAR(number(P, L"copHPRiscAA"), bivalent::MeanCop(year), 1e-4);
}

} // namespace
