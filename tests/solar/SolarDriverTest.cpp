// The solar calculation driver on the shipped sample plant, with the real solver program and with
// solvers that fail, hang or write nothing; refused input values; the tank use table.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/texts/Azimuth.h"
#include "core/texts/Building_24693.h"
#include "core/texts/CaseDataRefusedBy.h"
#include "core/texts/HasValuesInsteadOf.h"
#include "core/texts/Heating_31030.h"
#include "core/texts/HotWaterLoad.h"
#include "core/texts/InMonthHotWater.h"
#include "core/texts/LineOfIsMissing.h"
#include "core/texts/NoStorageTankServes.h"
#include "core/texts/PlantData.h"
#include "core/texts/RadiationOfMonthMJ.h"
#include "core/texts/SolarCollectorHasNo.h"
#include "core/texts/Tilt.h"
#include "core/texts/ValueOfIsNot.h"
#include "core/texts/ValueOfIsOutside.h"
#include "document/objects/CollectorOrientation.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarBatchChecks.h"
#include "solar/SolarDriver.h"
#include "solar/SolverExchange.h"
#include "solar/SolverInput.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace projtest;
namespace fs = std::filesystem;

class SolarDriverTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        m_savedBase = SolarBaseName();
        m_savedLimit = SolarSolverTimeLimitMs();
        SolarBaseName() = (work() / "plant").wstring();
        installSolver(fs::path(HELIQOR_PROGRAM));
        ASSERT_TRUE(doc.OnOpenDocument(sample("SolarPlantFull.tovra").wstring()));
        sub = doc.subProjects[0].get();
        sub->PreparaDatiBatch(false, testsupport::ProgramContext());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove(programFolder() / "heliqor", ec);
        SolarBaseName() = m_savedBase;
        SolarSolverTimeLimitMs() = m_savedLimit;
        ShippedCatalogueTest::TearDown();
    }
    static fs::path programFolder() { return fs::path(WideToUtf8(AppFolder())); }
    // Puts program into the program folder as "heliqor".
    static void installSolver(const fs::path& program)
    {
        fs::remove(programFolder() / "heliqor");
        fs::copy_file(program, programFolder() / "heliqor");
        fs::permissions(programFolder() / "heliqor", fs::perms::owner_all, fs::perm_options::add);
    }
    // A shell script standing in for the solver.
    static void installScript(const std::string& body)
    {
        fs::remove(programFolder() / "heliqor");
        std::ofstream(programFolder() / "heliqor") << "#!/bin/sh\n" << body << "\n";
        fs::permissions(programFolder() / "heliqor", fs::perms::owner_all, fs::perm_options::add);
    }
    Vars& caseProject(int k) { return *sub->resultMaps.at(k).Find(0); }
    // The plant's tank made the catalogue's model name.
    void useStore(const std::wstring& name)
    {
        Vars& tank = itemOfGroup(L"TANK")->varsDbObj;
        ASSERT_TRUE(LoadObjectByName(TheCommonDb(), tank, L"Fumaria Nord", name));
    }
    SolarObject* itemOfGroup(const std::wstring& group)
    {
        std::vector<SolarObject*> found;
        SolarDoc::FindObjectsByVar(sub, L"GROUP", group, found, true);
        return found.empty() ? nullptr : found.front();
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;

  private:
    std::wstring m_savedBase;
    long m_savedLimit = 0;
};

// The sample plant: one case (its collector model is fixed); the field is grown until the
// hot-water fraction reaches the load's 60 %, never beyond the collector's MAXNUMCOLL of 8.
TEST_F(SolarDriverTest, SampleReachesTheHotWaterTarget)
{
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars& p = caseProject(0);
    EXPECT_FALSE(p.Contains(L"CALC_DRIVER_ERROR"));
    const float fraction = p.GetFloat(L"FPrimRinnacsY", 0);
    EXPECT_GE(fraction, 0.6f);
    EXPECT_LT(fraction, 1.0f);
    EXPECT_FLOAT_EQ(p.GetFloat(L"FacsY", 0), fraction);
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    ASSERT_TRUE(collector);
    Vars stored(*sub->resultMaps[0].Find(collector->id));
    const int count = stored.GetFloat(L"numColl1", 0);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 8);
    EXPECT_NEAR(stored.GetFloat(L"plAc", 0), 1.85f * count, 1e-4);
    // The stored run's area is the scale of the specific yield: QsRY = QsY / A.
    EXPECT_NEAR(p.GetFloat(L"QsRY", 0), p.GetFloat(L"QsY", 0) / (1.85f * count), p.GetFloat(L"QsRY", 0) * 1e-5);
    // The exchanger design values: the flow and the fluid's heat capacity give the secondary flow
    // m·cp/4186, and the primary drop times m·cp is the power. cp is the 30 % glycol's by the
    // mixture's law at 20 °C (tau = 273.15 / 293.15): (4.47642 + 0.60863 x - 0.71497 tau
    // - 1.93855 x tau + 0.47873 tau^2) kJ/(kg K) = 3866.6 J/(kg K).
    const double tau = 273.15 / 293.15, x = 0.3;
    const double cp = (4.47642 + 0.60863 * x - 0.71497 * tau - 1.93855 * x * tau + 0.47873 * tau * tau) * 1000;
    const float m = p.GetFloat(L"mArrY", 0);
    ASSERT_GT(m, 0);
    EXPECT_NEAR(p.GetFloat(L"mInSec", 0), m * cp / 4186, 1e-4);
    EXPECT_NEAR(p.GetFloat(L"powerPri", 0), p.GetFloat(L"deltaTpri", 0) * m * cp, 1e-2 * p.GetFloat(L"powerPri", 0));
    EXPECT_FLOAT_EQ(p.GetFloat(L"fEpsilon", 0), 0.5f);
}

// "Numero di unità" multiplies the hot-water load: the sample's monthly volumes of one unit add up
// to 7 x 6200 + 4 x 6000 + 5600 = 73,000 L a year, heated from 15 to 45 degC: 73,000 x 4186 J/(kg K)
// x 30 K = 9.1673e9 J (2,546 kWh) for each unit; 1, 4 and 8 units need 1, 4 and 8 times that. A
// target of 10 % keeps the sizing short.
TEST_F(SolarDriverTest, TheHotWaterNeedIsTheUnitsTimesOneUnits)
{
    const double oneUnit = 73000.0 * 4186 * 30;
    for (const int units : {1, 4, 8}) {
        SCOPED_TRACE(units);
        Vars& load = itemOfGroup(L"LOAD_ACS")->varsDbObj;
        load.Set(L"numerounita", std::to_wstring(units));
        load.Set(L"frazioneF", L"10");
        CalcoloSolar(sub, testsupport::ProgramContext());
        ASSERT_EQ(sub->resultMaps.size(), 1u);
        EXPECT_NEAR(caseProject(0).GetFloat(L"QacsY", 0), units * oneUnit, 1e-4 * units * oneUnit);
    }
}

// A collector receives the sun its tilt and azimuth give it. Without either it is not calculated
// lying flat or facing anywhere: the calculation is refused before anything is written, naming
// the collector and the row of its page to give.
TEST_F(SolarDriverTest, ACollectorWithoutItsTiltOrAzimuthIsRefusedNamingTheRow)
{
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    ASSERT_TRUE(collector);
    const std::pair<const wchar_t*, int> rows[] = {{L"inclinazColl1", txt::Tilt}, {L"supAngAzim1", txt::Azimuth}};
    for (const auto& [key, caption] : rows) {
        SCOPED_TRACE(WideToUtf8(key));
        Vars ownBefore(collector->varsDbObj);
        const Vars designBefore(collector->object->vars.Read());
        collector->varsDbObj.Remove(key);
        collector->object->vars.Remove(key);
        EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
        EXPECT_EQ(LastRefusal(), FormatLanguageText(GetLanguageString(txt::SolarCollectorHasNo),
                                                    {L"SOLIS F20", GetLanguageString(caption)}));
        EXPECT_FALSE(fs::exists(work() / "plant.in"));
        EXPECT_TRUE(sub->resultMaps.empty());
        collector->varsDbObj = ownBefore;
        collector->object->vars = designBefore;
    }
}

// A town the towns table lacks, named by the building (as the building page typed it before it
// refused such a town): its building still holds Aosta's climate, which is no climate of the town
// named. The calculation is refused naming the town, before anything is written.
TEST_F(SolarDriverTest, ABuildingInATownTheTableLacksIsRefusedNamingIt)
{
    itemOfGroup(L"BUILDING")->varsDbObj.Set(L"town", L"Lauria");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), L"Il comune Lauria (Italia) non è nella tabella dei comuni: il suo clima non è noto. "
                             L"Scegliere un comune dell'elenco.");
    EXPECT_FALSE(fs::exists(work() / "plant.in"));
    EXPECT_TRUE(sub->resultMaps.empty());
}

// The sample's collector as the catalogue places it, without an orientation of its own, takes the
// placed collector's (south, 45 degrees): the solver receives twelve monthly tilts of 45 and
// azimuths of 0, and the hot-water fraction is within a point of the sample's own collector at 45
// degrees facing south. Lying flat it would be far below.
TEST_F(SolarDriverTest, ACollectorPlacedFromTheCatalogueIsCalculatedSouthAtFortyFiveDegrees)
{
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const float atFortyFive = caseProject(0).GetFloat(L"FPrimRinnacsY", 0);
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    ASSERT_TRUE(collector);
    for (const wchar_t* key : {L"inclinazColl1", L"supAngAzim1"}) {
        collector->varsDbObj.Remove(key);
        collector->object->vars.Remove(key);
    }
    EXPECT_TRUE(GivePlacedCollectorItsOrientation(*collector));
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const std::string input = testsupport::TempAppFolder::read(work() / "plant.in");
    EXPECT_NE(input.find("\nplBeta 45 45 45 45 45 45 45 45 45 45 45 45  \n"), std::string::npos) << input;
    EXPECT_NE(input.find("\nplGamma 0 0 0 0 0 0 0 0 0 0 0 0  \n"), std::string::npos);
    EXPECT_NEAR(caseProject(0).GetFloat(L"FPrimRinnacsY", 0), atFortyFive, 0.01f);

    collector->varsDbObj.Set(L"inclinazColl1", L"0");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_LT(caseProject(0).GetFloat(L"FPrimRinnacsY", 0), atFortyFive - 0.05f) << "flat as at 45 degrees";
}

// A store above MAX_L_AREASP (100 L) per m² of absorber is too big for the field: the field grows
// without a run until it is not. 500 L needs n·1.85 m² > 5 m², n = 3; with 300 L the sample meets
// its target at a smaller count.
TEST_F(SolarDriverTest, TooLargeAStoreGrowsTheField)
{
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    const float small = Vars(*sub->resultMaps[0].Find(collector->id)).GetFloat(L"numColl1", 0);
    EXPECT_LT(small, 3);
    itemOfGroup(L"TANK")->varsDbObj.Set(L"VOL_TANK", L"0.5");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_EQ(Vars(*sub->resultMaps[0].Find(collector->id)).GetFloat(L"numColl1", 0), 3);
    EXPECT_GE(caseProject(0).GetFloat(L"FPrimRinnacsY", 0), 0.6f);
}

// ---- a store shared by hot water and heating ------------------------------------------------------

// With a heating load beside the hot water the sample's one tank serves both. The first run gives
// the hot-water share of the load, f = Q_acs / (Q_acs + Q_ris); then the tank counts V f for hot
// water against the absorber's share f A, and V (1 - f) for heating against (1 - f) A: either way
// V / A per m2 of absorber, whatever f is. Above MAX_L_AREASP (0.1 m3 per m2) the field grows
// without a run, so the count found is the smallest n with V / (1.85 n) below 0.1: 3 for 500 L,
// 2 for 300 L. A solver stand-in returns the sample's results with the heating load set to give
// the share f, and fractions that meet every target at any count.
struct SharedStore {
    const char* name;
    double hotWaterShare; // f
    const wchar_t* volume; // VOL_TANK, m3
    int count;
};

void PrintTo(const SharedStore& c, std::ostream* os)
{
    *os << c.name;
}

class SolarSharedStore : public SolarDriverTest, public ::testing::WithParamInterface<SharedStore>
{
  protected:
    // The results file the stand-in writes: every row the sample's run gives, the heating load
    // Q_ris = Q_acs (1 - f) / f.
    static std::string results(double f)
    {
        const double qacs[13] = {9.16734e+09, 778596000, 703248000, 778596000, 753480000, 778596000, 753480000,
                                 778596000,   778596000, 753480000, 778596000, 753480000, 778596000};
        auto row = [](const std::string& name, const std::vector<double>& v) {
            std::string line = name;
            for (double x : v)
                line += " " + std::to_string(x);
            return line + "\n";
        };
        std::vector<double> acs(qacs, qacs + 13), ris, fraction(13, 0.7), zero(13, 0), area(13, 2.0e9), flow(13, 0.04107);
        for (double q : acs)
            ris.push_back(q * (1 - f) / f);
        std::string text;
        for (const auto& [name, v] : std::vector<std::pair<std::string, std::vector<double>>>{
                 {"Facs", fraction}, {"Qacs", acs}, {"QSacs", area}, {"QSacsMx", area}, {"FPrimRinnacs", fraction},
                 {"Fris", fraction}, {"Qris", ris}, {"QSris", area}, {"QSrisMx", area}, {"FPrimRinnris", fraction},
                 {"Fpsc", zero}, {"Qpsc", zero}, {"QSpsc", zero}, {"QSpscMx", zero}, {"FPrimRinnpsc", zero},
                 {"Qs", area}, {"Qp", acs}, {"QsMax", area}, {"Hb", area}, {"Ib-noon", area}, {"mArr", flow}})
            text += row(name, v);
        return text;
    }
};

TEST_P(SolarSharedStore, IsCheckedPerSquareMetreWhateverTheHotWaterShare)
{
    const SharedStore& c = GetParam();
    SolarObject* building = itemOfGroup(L"BUILDING");
    ASSERT_TRUE(building);
    building->object->vars.Set(L"SOLAR_TYPE", L"BUILDING_HEATING");
    SolarObject* heating = sub->AddSolarObject(
        L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='LOAD_RAT'", L"Radiatori");
    ASSERT_TRUE(heating);
    heating->varsDbObj.Set(L"LOAD_MONTH", L"(9,8,6,3,0,0,0,0,0,3,6,9)");
    itemOfGroup(L"TANK")->varsDbObj.Set(L"VOL_TANK", c.volume);
    const fs::path out = work() / "shared.out";
    std::ofstream(out) << results(c.hotWaterShare);
    installScript("cp '" + out.string() + "' \"$2\"");

    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext())) << WideToUtf8(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""));
    Vars tank(*sub->inputMaps[0].Find(itemOfGroup(L"TANK")->id));
    EXPECT_EQ(tank.Get(L"plAccType", L""), L"ACS+RIS");
    EXPECT_EQ(Vars(*sub->resultMaps[0].Find(itemOfGroup(L"SOLARCOLL")->id)).GetFloat(L"numColl1", 0), c.count);
}

const SharedStore kSharedStores[] = {
    {"MostlyHeating500Litres", 0.2, L"0.5", 3},
    {"MostlyHotWater500Litres", 0.8, L"0.5", 3},
    {"MostlyHeating300Litres", 0.2, L"0.3", 2},
    {"MostlyHotWater300Litres", 0.8, L"0.3", 2},
};
INSTANTIATE_TEST_SUITE_P(Shares, SolarSharedStore, ::testing::ValuesIn(kSharedStores),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- sizing the field: the count found is the count-by-count scan's ------------------------------

struct SizingCase {
    int target;  // hot-water fraction asked for, per cent
    int maxColl; // the collector's MAXNUMCOLL (the sample's is 8)
};

class SolarFieldSizing : public SolarDriverTest, public ::testing::WithParamInterface<SizingCase>
{
  protected:
    struct Measured {
        float fraction = 0; // hot-water fraction
        float store = 0;    // m³ of the tank the run was made with
    };
    // The sample with n collectors, the count set in the project (the field is then not sized: one
    // run measures the load split, a second gives the fraction; a store too small for the field
    // still steps to the next tank).
    Measured with(int n)
    {
        itemOfGroup(L"SOLARCOLL")->varsDbObj.Set(L"numColl1", std::to_wstring(n));
        EXPECT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext())) << n << " collectors: " << WideToUtf8(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""));
        itemOfGroup(L"SOLARCOLL")->varsDbObj.Set(L"numColl1", L"");
        Measured m;
        m.fraction = caseProject(0).GetFloat(L"FPrimRinnacsY", 0);
        m.store = Vars(*sub->resultMaps[0].Find(itemOfGroup(L"TANK")->id)).GetFloat(L"VOL_TANK", 0);
        return m;
    }
    // Counts the solver runs: the real solver behind a script that notes each start.
    void countRuns()
    {
        installScript("echo run >> '" + (work() / "runs.txt").string() + "'\nexec '" + HELIQOR_PROGRAM +
                      "' \"$@\"");
    }
    int runs() const
    {
        std::ifstream in(work() / "runs.txt");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        return n;
    }
};

// For each hot-water target the field is sized to the count that trying one count after the other
// finds: the smallest count whose fraction reaches the target, passing over the counts whose
// absorber is too small for the store (100 L or more per m², the collector's MAX_L_AREASP; the
// whole load is hot water, so the store is shared by nothing else), at most the collector's
// MAXNUMCOLL. Each count is measured here on its own. The search needs no more solver runs than
// that scan, which makes one run for the load split and one per count it runs.
TEST_P(SolarFieldSizing, FindsTheCountTheScanFinds)
{
    const int target = GetParam().target;
    const int maxColl = GetParam().maxColl;
    constexpr float kAbsorber = 1.85f; // m² per collector
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", std::to_wstring(target));
    itemOfGroup(L"SOLARCOLL")->varsDbObj.Set(L"MAXNUMCOLL", std::to_wstring(maxColl));
    int scan = 0, scanRuns = 1;
    for (int n = 1; n <= maxColl && !scan; ++n) {
        const Measured m = with(n);
        if (m.store / (kAbsorber * n) >= 0.1f)
            continue; // no run: the field grows
        ++scanRuns;
        if (m.fraction >= target / 100.0f)
            scan = n;
    }
    if (!scan)
        scan = maxColl;
    countRuns();
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const int made = runs();
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    EXPECT_EQ(Vars(*sub->resultMaps[0].Find(collector->id)).GetFloat(L"numColl1", 0), scan);
    // The stored results are those of the count found.
    const float sized = caseProject(0).GetFloat(L"FPrimRinnacsY", 0);
    EXPECT_FLOAT_EQ(sized, with(scan).fraction);
    EXPECT_LE(made, scanRuns) << "solver runs for a field of " << scan;
}

INSTANTIATE_TEST_SUITE_P(HotWaterTargets, SolarFieldSizing,
                         ::testing::Values(SizingCase{30, 8}, SizingCase{60, 8}, SizingCase{80, 8},
                                           // The sample's circulation units pump its circuit up
                                           // to 4 collectors (at 5 its drop is above every unit's
                                           // curve and the case fails), so the high targets are
                                           // sized within that cap.
                                           SizingCase{90, 4}, SizingCase{95, 4}, SizingCase{99, 4},
                                           // A larger cap than the sample's.
                                           SizingCase{80, 20}),
                         [](const auto& info) {
                             return "Percent" + std::to_string(info.param.target) + "Cap" +
                                    std::to_string(info.param.maxColl);
                         });

// ---- solver failures: the case fails with the cause, no earlier results are taken -------------------

struct SolverFault {
    const char* name;
    const char* script; // empty: no program at all
    const char* cause;  // part of the case error
    int message;        // the language text of the designer's message (CALC_DRIVER_MESSAGE)
    const char* code;   // the exit status the message names, "" for none
    // The designer's message itself, "<out>" standing for the results file's path ("" when it is
    // the text above): a file the machine refused is a fault of the machine, said with its cause.
    const char* said = "";
};

class SolarSolverFaults : public SolarDriverTest, public ::testing::WithParamInterface<SolverFault>
{
};

TEST_P(SolarSolverFaults, CaseFailsNamingTheCause)
{
    const SolverFault& f = GetParam();
    // A results file of an earlier, successful run lies where this run's would go.
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    ASSERT_TRUE(fs::exists(work() / "plant.out"));
    SolarObject* tank = itemOfGroup(L"TANK");
    const Vars tankBefore(tank->varsDbObj);

    if (std::string(f.script).empty())
        fs::remove(programFolder() / "heliqor");
    else
        installScript(f.script);
    SolarSolverTimeLimitMs() = 700;
    ClearSideFileFault();
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    // Only a file the machine refused is a fault of the machine (an unattended run then leaves
    // the project as it was).
    EXPECT_EQ(SideFileFault().empty(), !*f.said) << WideToUtf8(SideFileFault());
    ClearSideFileFault();
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    const std::wstring error = caseProject(0).Get(L"CALC_DRIVER_ERROR", L"");
    EXPECT_NE(error.find(Utf8ToWide(f.cause)), std::wstring::npos) << WideToUtf8(error);
    // The designer reads one sentence in the program's language, without the solver's path.
    std::wstring expected = GetLanguageString(f.message);
    if (*f.code)
        expected = FormatLanguageText(expected, {Utf8ToWide(f.code)});
    if (*f.said) {
        expected = Utf8ToWide(f.said);
        ReplaceAll(expected, L"<out>", (work() / "plant.out").wstring());
    }
    EXPECT_EQ(caseProject(0).Get(L"CALC_DRIVER_MESSAGE", L""), expected);
    EXPECT_FALSE(caseProject(0).Contains(L"FPrimRinnacsY")) << "an earlier run's results were read";
    EXPECT_EQ(tank->varsDbObj.names, tankBefore.names);
    EXPECT_EQ(tank->varsDbObj.values, tankBefore.values);
}

const SolverFault kSolverFaults[] = {
    {"Missing", "", "cannot be started", 24654, ""},
    {"FailingExit", "exit 3", "exit status 3", 24656, "3"},
    {"Hanging", "exec sleep 30", "did not finish within 700 ms", 24655, ""},
    {"SilentSuccess", "exit 0", "cannot be read", 24657, ""},
    {"UnreadableOutput", "printf 'garbage\\n' > \"$2\"", "hold no fraction rows", 24657, ""},
    {"RefusingWithItsReason", "echo \"heliqor: $1: the radiation is wrong\" >&2; exit 4",
     "the radiation is wrong", 24656, "4"},
    // The disk is full when the solver writes its results: that is said, first, not its status.
    {"ItsResultsRefusedByAFullDisk", "echo \"heliqor: cannot write $2: No space left on device\" >&2; exit 5",
     "No space left on device", 0, "",
     "Il disco è pieno: il file <out> non si è potuto scrivere, e il caso non è calcolato."},
};
INSTANTIATE_TEST_SUITE_P(Solvers, SolarSolverFaults, ::testing::ValuesIn(kSolverFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The solver's own words reach the case: the reason of a refusal in the case error, its warnings
// (on its standard error) in the stored case's CALC_DRIVER_WARNINGS, as the case's judge says them,
// and once in the log, however many runs the sizing makes.
TEST_F(SolarDriverTest, SolverWarningsReachTheStoredCase)
{
    fs::copy_file(fs::path(HELIQOR_PROGRAM), programFolder() / "heliqor.real", fs::copy_options::overwrite_existing);
    installScript("\"" + (programFolder() / "heliqor.real").string() +
                  "\" \"$1\" \"$2\"; s=$?; echo 'heliqor: warning: the store is outside the range' >&2; exit $s");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    // Kept as the solver wrote it, after an empty code: a line without one is said as it stands.
    EXPECT_EQ(caseProject(0).Get(L"CALC_DRIVER_WARNINGS", L""), L"[] the store is outside the range");
    const std::vector<std::wstring> said = JudgeSolarCase(*sub, 0).Warnings();
    EXPECT_NE(std::find(said.begin(), said.end(), L"the store is outside the range"), said.end());
    const std::string log = testsupport::TempAppFolder::read(work() / "test.log");
    const std::string line = "WARNING - Solar : the store is outside the range";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged more than once";
    EXPECT_FALSE(fs::exists(work() / "plant.err"));
    std::error_code ec;
    fs::remove(programFolder() / "heliqor.real", ec);
}

// ---- values that would change the shape of the input ---------------------------------------------

// A project value of several lines (the designer's note of the results window, the warnings of a
// case applied to the project, a name pasted with its line break) stays on its line, each break a
// blank: the calculation goes on, and no line of the value becomes a variable of the solver's.
TEST_F(SolarDriverTest, LineBreakInAProjectValueStaysOnItsLine)
{
    sub->projectVars.Set(L"NAME", L"Plant\nnSupColl 9");
    sub->projectVars.Set(L"NOTE_CALC", L"Checked on site.\r\nRoof to be confirmed.");
    sub->projectVars.Set(L"CALC_DRIVER_WARNINGS", L"first warning\nsecond warning");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_EQ(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""), L"");
    EXPECT_GE(caseProject(0).GetFloat(L"FPrimRinnacsY", 0), 0.6f);
    std::ifstream in(work() / "plant.in");
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(input.find("\nNAME Plant nSupColl 9\n"), std::string::npos);
    EXPECT_NE(input.find("\nNOTE_CALC Checked on site.  Roof to be confirmed.\n"), std::string::npos);
    EXPECT_NE(input.find("\nCALC_DRIVER_WARNINGS first warning second warning\n"), std::string::npos);
    EXPECT_EQ(input.find("\nnSupColl 9\n"), std::string::npos);
    EXPECT_EQ(input.find('\r'), std::string::npos);
}

TEST_F(SolarDriverTest, BlankInAProjectNameIsRefused)
{
    sub->projectVars.Set(L"plAccN 5\nx", L"1");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_NE(caseProject(0).Get(L"CALC_DRIVER_ERROR", L"").find(L"blank"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(work() / "plant.in"));
}

TEST_F(SolarDriverTest, LineBreakInAnItemValueIsRefused)
{
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", L"60\nplAccN 7");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_NE(caseProject(0).Get(L"CALC_DRIVER_ERROR", L"").find(L"acsPerc"), std::wstring::npos);
}

// ---- divisions the calculation cannot make --------------------------------------------------------

struct OpenDivision {
    const char* name;
    const wchar_t* group;
    const wchar_t* variable;
    const wchar_t* value;
    const char* cause;
};

class SolarOpenDivisions : public SolarDriverTest, public ::testing::WithParamInterface<OpenDivision>
{
};

TEST_P(SolarOpenDivisions, GiveACaseErrorNotInfinities)
{
    const OpenDivision& d = GetParam();
    SolarObject* item = itemOfGroup(d.group);
    ASSERT_TRUE(item);
    item->varsDbObj.Set(d.variable, d.value);
    if (std::wstring(d.variable) == L"kwhmese1")
        item->varsDbObj.Set(L"tempACS", item->varsDbObj.Get(L"tempAfredda", L""));
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const std::wstring error = caseProject(0).Get(L"CALC_DRIVER_ERROR", L"");
    EXPECT_NE(error.find(Utf8ToWide(d.cause)), std::wstring::npos) << WideToUtf8(error);
    for (size_t i = 0; i < caseProject(0).values.size(); ++i)
        EXPECT_EQ(caseProject(0).values[i].find(L"inf"), std::wstring::npos) << WideToUtf8(caseProject(0).names[i]);
}

const OpenDivision kOpenDivisions[] = {
    {"SecondOrderLossZero", L"SOLARCOLL", L"COEFF_A2", L"0", "COEFF_A2 is 0"},
    {"HotEqualsColdByEnergy", L"LOAD_ACS", L"kwhmese1", L"250", "not above the cold water"},
    {"NoAbsorberArea", L"SOLARCOLL", L"AREA_ABSOR", L"0", "no absorber area"},
};
INSTANTIATE_TEST_SUITE_P(Divisions, SolarOpenDivisions, ::testing::ValuesIn(kOpenDivisions),
                         [](const auto& info) { return std::string(info.param.name); });

// Hot water at the cold water's temperature by volumes: the solver refuses the input, the case fails.
TEST_F(SolarDriverTest, HotEqualsColdByVolumeFailsTheCase)
{
    SolarObject* load = itemOfGroup(L"LOAD_ACS");
    load->varsDbObj.Set(L"tempACS", load->varsDbObj.Get(L"tempAfredda", L""));
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_NE(caseProject(0).Get(L"CALC_DRIVER_ERROR", L"").find(L"exit status 4"), std::wstring::npos);
}

// A collector left to the calculation from a maker without collectors: no case at all.
TEST_F(SolarDriverTest, NoCollectorModelGivesNoCase)
{
    SolarObject* collector = itemOfGroup(L"SOLARCOLL");
    collector->varsDbObj.Set(L"NAME", GetLanguageString(880));
    collector->varsDbObj.Set(L"MANUFACTURER", L"Generico");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
}

// Without a collector object the lowest-objid catalogue collector stands in: one case.
TEST_F(SolarDriverTest, WithoutCollectorObjectTheFirstCatalogueCollectorIsUsed)
{
    SolarDoc::DeleteObject(sub, itemOfGroup(L"SOLARCOLL"), false);
    CalcoloSolar(sub, testsupport::ProgramContext());
    EXPECT_EQ(sub->hasCollectorItems, 0);
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    EXPECT_EQ(sub->collectorVars.Get(L"NAME", L""), L"SOLIS F20");
}

// A plant without a store gives no share to any load: it stops before any case, naming what the
// designer is to place, in the program's language; the collector too when none is placed either
// (a new plant from its model, before either is dragged in). A plant with its store and no
// collector is calculated with the catalogue's first collector (the test above).
TEST_F(SolarDriverTest, WithoutAStoreStopsSayingWhatIsMissing)
{
    SolarDoc::DeleteObject(sub, itemOfGroup(L"TANK"), false);
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(LastRefusal(), L"Il calcolo non pu\u00F2 partire: al progetto mancano questi elementi: accumulo.");

    SolarDoc::DeleteObject(sub, itemOfGroup(L"SOLARCOLL"), false);
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(LastRefusal(),
              L"Il calcolo non pu\u00F2 partire: al progetto mancano questi elementi: collettore solare, accumulo.");
    EXPECT_FALSE(fs::exists(work() / "plant.in")) << "the solver was asked";
}

// A plant without a building stops before any case, with or without a load (the solver needs the
// site and its climate): the designer is told what the project lacks, the load too when it has none.
TEST_F(SolarDriverTest, WithoutBuildingStopsSayingWhatIsMissing)
{
    const std::wstring building = GetLanguageString(24651), load = GetLanguageString(24652);
    SolarDoc::DeleteObject(sub, itemOfGroup(L"BUILDING"), false);
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(LastRefusal(), FormatLanguageText(GetLanguageString(24650), {building}));

    SolarDoc::DeleteObject(sub, itemOfGroup(L"LOAD_ACS"), false);
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(LastRefusal(), FormatLanguageText(GetLanguageString(24650),
                                                {building + L" " + GetLanguageString(24653) + L" " + load}));
}

// ---- what each tank serves ------------------------------------------------------------------------

struct TankUse {
    const char* name;
    const wchar_t* type;
    unsigned nTank, nTankS, nLoadAcs, nRis;
    const wchar_t* use;
};
class SolarTankUse : public ::testing::TestWithParam<TankUse>
{
};
TEST_P(SolarTankUse, FirstMatchingLineDecides)
{
    const TankUse& t = GetParam();
    EXPECT_EQ(GetUsoAccumulo(t.type, t.nTank, t.nTankS, t.nLoadAcs, t.nRis), t.use);
}
const TankUse kTankUses[] = {
    {"NoHeating", L"TANK", 2, 0, 1, 0, L"ACS"},
    {"NoHotWater", L"TANK_2S", 2, 1, 0, 1, L"RIS"},
    {"SingleTankServesBoth", L"TANK_2S", 1, 1, 1, 1, L"ACS+RIS"},
    {"SingleUseTankIsHotWater", L"TANK_2S", 2, 1, 1, 1, L"ACS"},
    {"OtherBesideASingleUseTankIsHeating", L"TANK", 2, 1, 1, 1, L"RIS"},
    {"NoSingleUseTankBothServeBoth", L"TANK_1SP", 2, 0, 1, 1, L"ACS+RIS"},
    {"UnknownTypeServesBoth", L"TANK_X", 2, 1, 1, 1, L"ACS+RIS"},
};
INSTANTIATE_TEST_SUITE_P(Table, SolarTankUse, ::testing::ValuesIn(kTankUses),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- text helpers of the input -----------------------------------------------------------------

TEST(SolarInputText, ListAndRepeatForms)
{
    EXPECT_EQ(FormatListForSolver(L"(1,2;3)"), L"1 2 3");
    EXPECT_EQ(FormatListForSolver(L"(1, 2)"), L"1  2");
    EXPECT_EQ(RepeatText(3, L"0 "), L"0 0 0 ");
    EXPECT_EQ(RepeatText(0, L"x"), L"");
}

TEST(SolarInputText, PanelLayoutAndCurve)
{
    Vars v;
    v.Set(L"dispPanels", L"(4,4,3)");
    v.Set(L"PRESSURE_DROP", L"(0.1,1000,0.2,4000)");
    std::wstring panels, rows, curve;
    int largest = -1;
    MaxDispPanels(v, panels, rows, curve, largest);
    EXPECT_EQ(rows, L"3");
    EXPECT_EQ(panels, L"4 4 3");
    EXPECT_EQ(largest, 4);
    EXPECT_EQ(curve, L"(0.300000, 4000.000000, 0.600000, 16000.000000)");
    Vars none;
    largest = -1;
    MaxDispPanels(none, panels, rows, curve, largest);
    EXPECT_EQ(rows, L"1");
    EXPECT_EQ(panels, L"1");
    EXPECT_EQ(curve, L"");
    EXPECT_EQ(largest, -1);
}

// The frame of the input: header lines, the variable section, "end" without a line feed, single
// line feeds; the sample's building, load and plant lines.
TEST_F(SolarDriverTest, InputFrameAndLines)
{
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const std::string text = ReadFile(work() / "plant.in");
    const std::string head =
        "progetto  PROVA\ndata      gg.mm.aaaa\nfile_out  " + (work() / "plant").string() + ".out\n\n//Project vars\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - 4), "\nend");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("//Group:BUILDING idCalc:  id:4\nmetodoCa 6\nstate Italia\n"), std::string::npos);
    EXPECT_NE(text.find("\nplTi 318.15 318.15 318.15 318.15 318.15 318.15 318.15 318.15 318.15 318.15 318.15 318.15\n"),
              std::string::npos);
    // 6200 litres in January's 31 days, one dwelling.
    EXPECT_NE(text.find("\nplMi 200 "), std::string::npos);
    EXPECT_NE(text.find("\nplBeta 45 45 45 45 45 45 45 45 45 45 45 45  \n"), std::string::npos);
    EXPECT_NE(text.find("\nsolACS 1 \nsolRIS 0 \nplAccN 1\nplAccM3 0.3 \n"), std::string::npos);
}

// The sample's circuit after the sizing: the unit covers the drop and the fluid gets its vessel;
// a plant pipe so long that the circuit's pipes lose more than 25000 Pa fails the case, named.
TEST_F(SolarDriverTest, CircuitHydraulicsFollowTheSizing)
{
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    Vars unit(*sub->resultMaps[0].Find(itemOfGroup(L"CIRCUNIT")->id));
    EXPECT_EQ(unit.Get(L"NAME", L""), L"GRUPPO SOLARE 2-12");
    EXPECT_GT(unit.GetFloat(L"dPArrTOT", 0), 0);
    EXPECT_GT(unit.GetFloat(L"dPArrRES", 0), 0);
    Vars fluid(*sub->resultMaps[0].Find(itemOfGroup(L"LIQUID")->id));
    EXPECT_GT(fluid.GetFloat(L"VOL_EXPPOT", 0), 0);

    // 400 m of DN 16 at the sample's flow lose 400/16 times the 16 m run's drop, far above 25000 Pa.
    SolarObject* pipe = SolarDoc::FindObjectById(sub, 10);
    ASSERT_TRUE(pipe);
    pipe->varsDbObj.Set(L"LENGHT", L"400");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const std::wstring cause = caseProject(0).Get(L"CALC_DRIVER_ERROR", L"");
    EXPECT_NE(cause.find(L"the circuit (1,2,7,10,3) is not accepted"), std::wstring::npos) << WideToUtf8(cause);
}

// A field of 3 + 2 collectors (five, laid out as a row of three beside a row of two) carries the
// specific flow of five collectors. By hand from the sample's SOLIS F20 (absorber 1.85 m2, 0.0111
// kg/(s m2)): m = 0.0111 * 1.85 * 5 = 0.102675 kg/s, not the 0.12321 kg/s of two rows of three. The
// circuit's pipe (DN 16, 16 m) carries it: v = m / (rho * pi/4 * 0.016^2) with the fluid's density.
TEST_F(SolarDriverTest, AFieldOfThreePlusTwoCarriesTheFlowOfFive)
{
    Vars& collector = itemOfGroup(L"SOLARCOLL")->varsDbObj;
    collector.Set(L"numColl1", L"5");
    collector.Set(L"dispPanels_INPUT", L"3,2");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext())) << WideToUtf8(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""));
    Vars field(*sub->resultMaps[0].Find(itemOfGroup(L"SOLARCOLL")->id));
    ASSERT_EQ(field.Get(L"dispPanels", L""), L"(3,2)");
    const double m = 0.0111 * 1.85 * 5;
    EXPECT_NEAR(caseProject(0).GetFloat(L"mArrY", 0), m, 1e-6);
    Vars unit(*sub->resultMaps[0].Find(itemOfGroup(L"CIRCUNIT")->id));
    EXPECT_NEAR(unit.GetFloat(L"mArr", 0), m, 1e-6);
    Vars pipe(*sub->resultMaps[0].Find(10));
    const double rho = Vars(*sub->resultMaps[0].Find(itemOfGroup(L"LIQUID")->id)).GetFloat(L"DENSITY_CALC", 0);
    ASSERT_GT(rho, 0);
    EXPECT_NEAR(pipe.GetFloat(L"velocityDiam", 0), m / (rho * 3.14159265 / 4 * 0.016 * 0.016), 1e-4);
    // The row of three in series at its own flow 0.0111 * 1.85 * 3 = 0.061605 kg/s, on the curve's
    // last pair (0.03 kg/s, 800 Pa): 3 * 800 * (0.061605 / 0.03)^2 = 10120.4 Pa.
    EXPECT_NEAR(field.GetFloat(L"dPArrCirc", 0), 3 * 800 * std::pow(0.061605 / 0.03, 2), 1);
}

// ---- the sizing within the f-chart method's range ------------------------------------------------

// The f-chart method holds from 37.5 L of store per m2 of collector. A store that cannot grow (its
// model is the designer's) bounds the field: at most n collectors of 1.85 m2 with V / (1.85 n) at
// least 37.5 L/m2, n = floor(V / (37.5 x 1.85)) = floor(V / 69.375 L). A target that field cannot
// reach is not met, and the case's judge says so, naming the store, in the program's language.
struct StoreBound {
    const char* name;
    const wchar_t* tank;   // the catalogue's model
    const wchar_t* target; // the hot-water target, %
    int collectors;        // by hand
    const wchar_t* litres;
};

void PrintTo(const StoreBound& c, std::ostream* os)
{
    *os << c.name;
}

class SolarStoreBound : public SolarDriverTest, public ::testing::WithParamInterface<StoreBound>
{
};

TEST_P(SolarStoreBound, KeepsTheStoreWithinTheMethodsRange)
{
    const StoreBound& c = GetParam();
    useStore(c.tank);
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", c.target);
    CalcoloSolar(sub, testsupport::ProgramContext());
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars field(*sub->resultMaps[0].Find(itemOfGroup(L"SOLARCOLL")->id));
    const int n = static_cast<int>(field.GetFloat(L"numColl1", 0));
    EXPECT_EQ(n, c.collectors);
    const double litres = std::wcstod(c.litres, nullptr);
    EXPECT_GE(litres / (1.85 * n), 37.5);
    EXPECT_LT(litres / (1.85 * (n + 1)), 37.5);
    Vars& p = caseProject(0);
    EXPECT_LT(p.GetFloat(L"FPrimRinnacsY", 0) * 100, std::wcstod(c.target, nullptr));
    std::wstring warnings;
    for (const std::wstring& w : JudgeSolarCase(*sub, 0).Warnings())
        warnings += w + L"\n";
    const std::wstring said = std::to_wstring(n) + L" collettori, il massimo con cui l'accumulo di " + c.litres +
                              L" l resta nel campo del metodo f-chart (almeno 37.5 l per m² di collettore)";
    EXPECT_NE(warnings.find(said), std::wstring::npos) << WideToUtf8(warnings);
    // Every warning in the program's language: none of the solver's English words.
    for (const wchar_t* english : {L"the ", L" load", L"outside the", L"is taken"})
        EXPECT_EQ(warnings.find(english), std::wstring::npos) << WideToUtf8(english) << " in " << WideToUtf8(warnings);
}

const StoreBound kStoreBounds[] = {
    // 300 / 69.375 = 4.32: four collectors (40.5 L/m2); five would leave 32.4 L/m2.
    {"SampleStoreAt86", L"ACCUMULO 300 S1", L"86", 4, L"300"},
    {"SampleStoreAt99", L"ACCUMULO 300 S1", L"99", 4, L"300"},
    // 200 / 69.375 = 2.88: two collectors (54.1 L/m2), not the eight of 13.5 L/m2.
    {"SmallStoreAt86", L"ACCUMULO 200 S1", L"86", 2, L"200"},
};
INSTANTIATE_TEST_SUITE_P(Stores, SolarStoreBound, ::testing::ValuesIn(kStoreBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// The heat exchanger is designed for the field the case keeps. At 86 % the sample's 300 L store
// stops the field at four collectors (five would leave it below the method's range), and the case's
// design is the four collectors' (7.4 m2 of absorber), not the five tried last:
//   with ε = 0.5, C = m cp (the circuit's flow and the fluid's heat capacity), the primary inlet
//   temperature T balances the exchanger's heat ε C (T - Tc) against the field's gain at the
//   collectors' mean temperature u + Ta, u = (1 - ε/2) T + ε/2 Tc - Ta:
//     ε C (T - Tc) = A (η0 I - a1 u - a2 u^2),
//   the power is P = ε C (T - Tc). Solved here by halving an interval from the cold water up,
//   with the figures the case stored (flow, peak irradiance, the hottest month, the collector's
//   curve, the cold water). The same design comes out of the four collectors applied to the plant
//   and calculated without sizing.
TEST_F(SolarDriverTest, TheExchangerIsDesignedForTheFieldTheCaseKeeps)
{
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", L"86");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const int n = static_cast<int>(sub->GetResultObjectVars(0, L"SOLARCOLL", 0).GetFloat(L"numColl1", 0));
    ASSERT_EQ(n, 4);
    Vars sized(caseProject(0));

    const double A = 1.85 * n, eps = 0.5;
    const double m = sized.GetFloat(L"mArrY", 0);
    const double cp = sub->GetResultObjectVars(0, L"LIQUID", 0).GetFloat(L"HEATCAP_CALC", 0);
    std::vector<float> tmed;
    ParseFloatList(sub->GetResultObjectVars(0, L"BUILDING", 0).Get(L"Tmed", L""), tmed);
    ASSERT_FALSE(tmed.empty());
    const double Ta = *std::max_element(tmed.begin(), tmed.end()) + 273.15;
    Vars collector = sub->GetResultObjectVars(0, L"SOLARCOLL", 0);
    const double eta0 = collector.GetFloat(L"COLL_EFF_0", 0), a1 = collector.GetFloat(L"COEFF_A1", 0),
                 a2 = collector.GetFloat(L"COEFF_A2", 0);
    const double Tc = sub->GetResultObjectVars(0, L"LOAD_ACS", 0).GetFloat(L"tempAfredda", 0);
    const double I = sized.GetFloat(L"IbMax", 0) / 3600;
    ASSERT_TRUE(m > 0 && cp > 0 && eta0 > 0 && a1 > 0 && Tc > 0 && I > 0);
    auto excess = [&](double T) {
        const double u = (1 - eps / 2) * T + eps / 2 * Tc - Ta;
        return eps * m * cp * (T - Tc) - A * (eta0 * I - a1 * u - a2 * u * u);
    };
    double low = Tc, high = Tc + 200;
    ASSERT_LT(excess(low), 0);
    ASSERT_GT(excess(high), 0);
    for (int i = 0; i < 100; ++i)
        (excess((low + high) / 2) < 0 ? low : high) = (low + high) / 2;
    const double T = (low + high) / 2, P = eps * m * cp * (T - Tc);
    EXPECT_NEAR(sized.GetFloat(L"tempInPri", 0), T, 0.01);
    EXPECT_NEAR(sized.GetFloat(L"powerPri", 0), P, 1e-4 * P);
    EXPECT_NEAR(sized.GetFloat(L"tempOutPri", 0), T - eps * (T - Tc), 0.01);

    // The four collectors applied: one run of that field, no sizing.
    itemOfGroup(L"SOLARCOLL")->varsDbObj.Set(L"numColl1", std::to_wstring(n));
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext()));
    Vars applied(caseProject(0));
    ASSERT_FLOAT_EQ(applied.GetFloat(L"mArrY", 0), sized.GetFloat(L"mArrY", 0));
    for (const wchar_t* design : {L"tempInPri", L"tempOutPri", L"powerPri", L"tempOutSec", L"mInSec"})
        EXPECT_EQ(applied.Get(design, L""), sized.Get(design, L"")) << WideToUtf8(design);
}

// A store below the method's range with a single collector (50 L on 1.85 m2: 27.0 L/m2) gives no
// case: it says the store is too small, in the program's language.
TEST_F(SolarDriverTest, AStoreTooSmallForOneCollectorFailsTheCase)
{
    itemOfGroup(L"TANK")->varsDbObj.Set(L"VOL_TANK", L"0.05");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_EQ(caseProject(0).Get(L"CALC_DRIVER_MESSAGE", L""),
              L"L'accumulo di 50 l è troppo piccolo per il metodo f-chart anche con un solo collettore (27.0 l per "
              L"m² di collettore, almeno 37.5): serve un accumulo più grande");
}

// A new solar plant as the designer starts it from the document model ("Impianto solare": the
// building, the hot-water load and the fluid), with the collector and the 200 L store placed from
// the catalogue and a target of 86 %: the field stops at two collectors, the most that keep the
// store within the method's range, and the target is said not met.
TEST_F(SolarDriverTest, ANewPlantAt86PercentKeepsItsStoreWithinTheMethod)
{
    TovraDoc fresh;
    ASSERT_TRUE(fresh.OnOpenDocument(
        (fs::path(TOVRA_SOURCE_DIR) / "Data" / "DocModels" / "Solare" / "Impianto solare.tovra").wstring()));
    SolarDoc* plant = fresh.subProjects[0].get();
    const std::wstring byGroup = L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='";
    SolarObject* collector = plant->AddSolarObject(byGroup + L"SOLARCOLL'", L"SOLIS F20");
    ASSERT_NE(collector, nullptr);
    // As the catalogue tree's drop places it: facing south at 45 degrees.
    GivePlacedCollectorItsOrientation(*collector);
    ASSERT_NE(plant->AddSolarObject(byGroup + L"TANK'", L"ACCUMULO 200 S1"), nullptr);
    for (SolarObject* item : plant->items)
        if (item->varsDbObj.Get(L"GROUP", L"") == L"LOAD_ACS")
            item->varsDbObj.Set(L"frazioneF", L"86");
    plant->PreparaDatiBatch(false, testsupport::ProgramContext());
    CalcoloSolar(plant, testsupport::ProgramContext());
    ASSERT_EQ(plant->resultMaps.size(), 1u);
    Vars field = plant->GetResultObjectVars(0, L"SOLARCOLL", 0);
    EXPECT_EQ(field.Get(L"numColl1", L""), L"2");
    Vars p(*plant->resultMaps[0].Find(0));
    EXPECT_LT(p.GetFloat(L"FPrimRinnacsY", 0), 0.86f);
    std::wstring warnings;
    for (const std::wstring& w : JudgeSolarCase(*plant, 0).Warnings())
        warnings += w + L"\n";
    EXPECT_NE(warnings.find(L"l'accumulo di 200 l resta nel campo del metodo f-chart"), std::wstring::npos)
        << WideToUtf8(warnings);
}

// ---- the fluid as it is filled -------------------------------------------------------------------

// 50 % typed on the sample's "Glicole propilenico 30%": the calculation takes the mixture's figures
// at 50 % (its law at 20 °C for the density, written apart here; the curves' -33.5 C freezing and
// 105.5 C boiling) and names the fluid with them, in the case's results and in the solver's input.
TEST_F(SolarDriverTest, TheFluidIsCalculatedAndNamedAtItsFraction)
{
    itemOfGroup(L"LIQUID")->varsDbObj.Set(L"PERC_GLICO", L"0.5");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext())) << WideToUtf8(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""));
    Vars fluid(*sub->resultMaps[0].Find(itemOfGroup(L"LIQUID")->id));
    const double tau = 273.15 / 293.15, x = 0.5;
    EXPECT_NEAR(fluid.GetFloat(L"DENSITY_CALC", 0),
                508.4111 - 182.4082 * x + 965.7651 * tau + 280.29105 * x * tau - 472.2251 * tau * tau, 0.05);
    EXPECT_NEAR(fluid.GetFloat(L"T_FREEZ_CALC", 0), 239.65, 0.01);
    EXPECT_EQ(fluid.Get(L"FLUID_FILLED", L""), L"Glicole propilenico al 50 %");
    const std::string input = testsupport::TempAppFolder::read(work() / "plant.in");
    EXPECT_NE(input.find("\nliqDesc Glicole propilenico al 50 %\n"), std::string::npos) << input;
    EXPECT_NE(input.find("\nliqTboiling 378.65\n"), std::string::npos) << input;
    EXPECT_EQ(input.find("30%"), std::string::npos);
}

// A fraction beyond the fluid's table (its curves end at 60 %) has no figures: the calculation does
// not start, and says which fluid, key and value, and the table's range.
TEST_F(SolarDriverTest, AFractionBeyondTheFluidsTableRefusesTheCalculation)
{
    itemOfGroup(L"LIQUID")->varsDbObj.Set(L"PERC_GLICO", L"0.7");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), L"Il fluido Glicole propilenico 30% ha una frazione di glicole (PERC_GLICO) del 70 %, "
                             L"fuori dalla tabella del fluido (da 0 a 60 %): il calcolo non si può fare.");
    EXPECT_TRUE(sub->resultMaps.empty() || !sub->resultMaps[0].Find(0));
}

// ---- collector layouts a circulation unit serves ---------------------------------------------------

// The head of the sample's unit (GRUPPO SOLARE 2-12) at a flow, from its curve written apart:
// (0, 60000), (0.05, 52000), (0.1, 40000), (0.15, 24000), (0.2, 5000) in kg/s and Pa.
double sampleUnitHead(double q)
{
    const double x[] = {0, 0.05, 0.1, 0.15, 0.2}, y[] = {60000, 52000, 40000, 24000, 5000};
    for (int i = 0; i < 4; ++i)
        if (q <= x[i + 1])
            return y[i] + (y[i + 1] - y[i]) * (q - x[i]) / (x[i + 1] - x[i]);
    return 0;
}

// At 86 % on a 500 L store the smallest field that meets the target is five collectors; in one row
// of five in series the circuit loses more than the unit's head at its flow (about 51 kPa against
// 39 kPa at 0.103 kg/s). The sizing tries the layouts with shorter series before it gives up and keeps one
// the unit serves: the target is met, no series is five long, and the unit covers the drop.
TEST_F(SolarDriverTest, ATargetWhoseLongestSeriesNoUnitServesIsMetWithShorterSeries)
{
    useStore(L"ACCUMULO 500 S2"); // five collectors keep 54 L per m2 of it, within the method
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", L"86");
    ASSERT_TRUE(CalcoloSolar(sub, testsupport::ProgramContext())) << WideToUtf8(caseProject(0).Get(L"CALC_DRIVER_ERROR", L""));
    Vars& p = caseProject(0);
    EXPECT_GE(p.GetFloat(L"FPrimRinnacsY", 0), 0.86f);
    Vars collector(*sub->resultMaps[0].Find(itemOfGroup(L"SOLARCOLL")->id));
    EXPECT_LT(collector.GetFloat(L"maxPanel", 0), 5) << WideToUtf8(collector.Get(L"dispPanels", L""));
    Vars unit(*sub->resultMaps[0].Find(itemOfGroup(L"CIRCUNIT")->id));
    EXPECT_EQ(unit.Get(L"NAME", L""), L"GRUPPO SOLARE 2-12");
    const double flow = unit.GetFloat(L"mArr", 0), drop = unit.GetFloat(L"dPArrTOT", 0);
    ASSERT_GT(flow, 0);
    EXPECT_LE(drop, sampleUnitHead(flow));
    EXPECT_NEAR(unit.GetFloat(L"dPArrRES", 0), sampleUnitHead(flow) - drop, 50);
}

// A unit whose pump serves no layout: the case fails saying every layout tried, each with the
// circuit's flow and drop, in the program's language.
TEST_F(SolarDriverTest, AUnitNoLayoutSuitsFailsNamingTheLayoutsTried)
{
    useStore(L"ACCUMULO 500 S2");
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", L"86");
    // A unit of the designer's own (no catalogue model overrides its curve) with a weak pump.
    Vars& unit = itemOfGroup(L"CIRCUNIT")->varsDbObj;
    unit.Set(L"NAME", L"Gruppo di prova");
    unit.Set(L"P_Q", L"(0,3000,0.4,2000)");
    unit.Set(L"QMAX", L"0.4");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    const std::wstring cause = caseProject(0).Get(L"CALC_DRIVER_ERROR", L"");
    EXPECT_EQ(cause.rfind(L"Nessuna disposizione dei collettori ammessa", 0), 0u) << WideToUtf8(cause);
    // From five in series down to one: every length of series was tried.
    for (const wchar_t* layout : {L"(5)", L"(3, 2)", L"(1, 1, 1, 1, 1)"})
        EXPECT_NE(cause.find(layout), std::wstring::npos) << WideToUtf8(layout) << " in " << WideToUtf8(cause);
}

// A target above what the most collectors the model allows reach (MAXNUMCOLL 3 here) is not met:
// the case's judge says which bound stopped the sizing.
TEST_F(SolarDriverTest, ATargetNoCountMeetsNamesTheBound)
{
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"frazioneF", L"99");
    itemOfGroup(L"SOLARCOLL")->varsDbObj.Set(L"MAXNUMCOLL", L"3");
    CalcoloSolar(sub, testsupport::ProgramContext());
    std::wstring warnings;
    for (const std::wstring& w : JudgeSolarCase(*sub, 0).Warnings())
        warnings += w + L"\n";
    const std::wstring bound = L"3 collettori, il massimo che il modello di collettore ammette (MAXNUMCOLL 3)";
    EXPECT_NE(warnings.find(bound), std::wstring::npos) << WideToUtf8(warnings);
    // The fraction reached, in percent with its sign as the text writes it.
    const size_t said = warnings.find(L"Obiettivo di copertura non raggiunto (");
    ASSERT_NE(said, std::wstring::npos) << WideToUtf8(warnings);
    EXPECT_NE(warnings.find(L" %): 3 collettori", said), std::wstring::npos) << WideToUtf8(warnings);
    EXPECT_LT(caseProject(0).GetFloat(L"FPrimRinnacsY", 0), 0.99f);
}

// Every code of the solver's warnings is said with its own text and its figures in order, the
// solver's words for a load or an exchanger in the program's, its kelvin in degrees Celsius; a line
// with a code the program does not know is the solver's English after the code, one without a code
// the line as it stands.
struct CodedWarning {
    const char* name;
    const wchar_t* line;
    const wchar_t* said; // with the texts installed as "T<id>(%s|...)" and the words as "T<id>"
};

void PrintTo(const CodedWarning& c, std::ostream* os)
{
    *os << c.name;
}

class SolverWarnings : public ::testing::TestWithParam<CodedWarning>
{
  protected:
    void SetUp() override
    {
        m_saved = LanguageStrings();
        LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 31200));
        const std::pair<int, int> texts[] = {{31020, 1}, {31021, 1}, {31022, 2}, {31023, 2}, {31024, 2},
                                             {31025, 2}, {31026, 3}, {31027, 2}, {31028, 2}, {31029, 0},
                                             {31030, 0}, {31031, 0}, {31032, 0}, {31033, 0}};
        for (const auto& [id, fields] : texts) {
            std::wstring text = L"T" + std::to_wstring(id);
            for (int f = 0; f < fields; ++f)
                text += f ? L"|%s" : L"(%s";
            LanguageStrings()[size_t(id)] = fields ? text + L")" : text;
        }
    }
    void TearDown() override { LanguageStrings() = m_saved; }

  private:
    LanguageTable m_saved;
};

TEST_P(SolverWarnings, AreSaidFromTheirCodeAndFigures)
{
    EXPECT_EQ(SolverWarningText(GetParam().line), GetParam().said);
}

const CodedWarning kCodedWarnings[] = {
    {"ExchangerLines", L"[exchangerLines;0.95] lines", L"T31020(0.95)"},
    {"CoilLines", L"[coilLines;0.95] lines", L"T31021(0.95)"},
    {"NoExchanger", L"[noExchanger;coil;0.95] rating", L"T31022(T31032|0.95)"},
    {"NoFlow", L"[noFlow;exchanger;0.95] no flow", L"T31023(T31033|0.95)"},
    // 293.15 K and 298.15 K are 20.0 and 25.0 degC; the lowest outdoor temperature is not said.
    {"HeatingSupply", L"[heatingSupply;293.15;298.15;263.15] supply", L"T31024(20.0|25.0)"},
    {"Emitters", L"[loadExchanger;60;50] emitters", L"T31025(60|50)"},
    {"Storage", L"[storage;psc;25;37.5] store", L"T31026(T31031|25|37.5)"},
    {"BeyondX", L"[beyondX;acs;2] X", L"T31027(T31029|2)"},
    {"BeyondY", L"[beyondY;ris;12] Y", L"T31028(T31030|12)"},
    {"NoCode", L"the store is outside the range", L"the store is outside the range"},
    {"UnknownCode", L"[somethingNew;1] something new", L"something new"},
};

INSTANTIATE_TEST_SUITE_P(Solver, SolverWarnings, ::testing::ValuesIn(kCodedWarnings),
                         [](const auto& info) { return std::string(info.param.name); });

// A refusal of the solver is said in the program's language and without the files' paths: its code
// names the value refused, each figure in its place, the solver's block in the program's words and
// its kelvin in degrees Celsius. A refusal without a code (the file's form, which only a fault of
// the program breaks), or with one the program does not know, is no sentence: the driver then
// names the solver's status.
struct CodedRefusal {
    const char* name;
    const wchar_t* reason; // the solver's standard error
    const wchar_t* said;   // with the texts installed as "T<id>(%s|...)" and the words as "T<id>"
};

void PrintTo(const CodedRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class SolverRefusals : public ::testing::TestWithParam<CodedRefusal>
{
  protected:
    void SetUp() override
    {
        m_saved = LanguageStrings();
        LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 33000));
        const std::pair<int, int> texts[] = {
            {txt::CaseDataRefusedBy, 1},  {txt::ValueOfIsOutside, 5},    {txt::ValueOfIsNot, 3},
            {txt::HasValuesInsteadOf, 4}, {txt::LineOfIsMissing, 2},     {txt::InMonthHotWater, 3},
            {txt::RadiationOfMonthMJ, 3}, {txt::NoStorageTankServes, 1}, {txt::HotWaterLoad, 0},
            {txt::Building_24693, 0},     {txt::PlantData, 0},           {txt::Heating_31030, 0}};
        for (const auto& [id, fields] : texts) {
            std::wstring text = L"T" + std::to_wstring(id);
            for (int f = 0; f < fields; ++f)
                text += f ? L"|%s" : L"(%s";
            LanguageStrings()[size_t(id)] = fields ? text + L")" : text;
        }
    }
    void TearDown() override { LanguageStrings() = m_saved; }

  private:
    LanguageTable m_saved;
};

TEST_P(SolverRefusals, AreSaidFromTheirCodeWithoutPaths)
{
    const std::wstring said = SolverRefusalText(GetParam().reason);
    EXPECT_EQ(said, GetParam().said);
    EXPECT_EQ(said.find(L'/'), std::wstring::npos);
}

const CodedRefusal kCodedRefusals[] = {
    {"ValueOutsideItsRange",
     L"heliqor: /tmp/a b/plant.in: [range;LOAD_ACS;plMi;-200;0;1e+07] LOAD_ACS plMi: -200 is outside 0 .. 1e+07",
     L"T32643(T32644(-200|T31113|plMi|0|1e+07))"},
    {"NotANumber", L"heliqor: /x.in: [number;BUILDING;Tmed;abc] BUILDING Tmed: \"abc\" is not a finite number",
     L"T32643(T32645(abc|T24693|Tmed))"},
    {"ElevenMonths", L"heliqor: /x.in: [count;BUILDING;Radiaz;11;12] BUILDING Radiaz: 11 values, 12 expected",
     L"T32643(T32646(T24693|Radiaz|11|12))"},
    {"MissingLine", L"heliqor: /x.in: [missing;plant;plAccM3] plant: line \"plAccM3\" is missing",
     L"T32643(T32647(plAccM3|T32651))"},
    // 288.15 K and 293.15 K are 15.0 and 20.0 degC.
    {"HotWaterNotAboveCold", L"heliqor: /x.in: [hotWater;3;288.15;293.15] LOAD_ACS: the hot-water temperature ...",
     L"T32643(T32648(3|15.0|20.0))"},
    {"RadiationNotPerDay", L"heliqor: /x.in: [radiation;1;80.00;11.91] the monthly radiation ...",
     L"T32643(T32649(1|80.00|11.91))"},
    {"NoStoreForHeating", L"heliqor: /x.in: [noStorage;ris] no storage volume serves the heating load (plAccM3)",
     L"T32643(T32650(T31030))"},
    {"TheFilesForm", L"heliqor: /x.in: line 1 is not \"progetto  PROVA\"", L""},
    {"AnUnknownCode", L"heliqor: /x.in: [somethingNew;1] something new", L""},
};

INSTANTIATE_TEST_SUITE_P(Solver, SolverRefusals, ::testing::ValuesIn(kCodedRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The real solver refusing a value of the plant (a negative January draw): the designer's sentence
// names it in the program's language and holds no path; the case's cause keeps the solver's own
// words and its files for the log.
TEST_F(SolarDriverTest, ASolverRefusalIsSaidInTheProgramsLanguageWithoutPaths)
{
    itemOfGroup(L"LOAD_ACS")->varsDbObj.Set(L"gennaio", L"-6200");
    EXPECT_FALSE(CalcoloSolar(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    // -6200 L over January's 31 days is -200 L a day, below the solver's 0.
    EXPECT_EQ(caseProject(0).Get(L"CALC_DRIVER_MESSAGE", L""),
              L"Dati del caso rifiutati dal programma di calcolo solare: il valore -200 di " +
                  GetLanguageString(txt::HotWaterLoad) + L" (plMi) è fuori dall'intervallo da 0 a 1e+07.");
    EXPECT_NE(caseProject(0).Get(L"CALC_DRIVER_ERROR", L"").find(L"exit status 4"), std::wstring::npos);
}

} // namespace
