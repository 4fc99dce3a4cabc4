// Case maps of a sub-project and how the drivers are reached.

#include "ProgramContext.h"
#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/Hooks.h"
#include "document/objects/Object.h"

#include <string>
#include <vector>

namespace
{

using namespace projtest;
using namespace calctest;

class DriverFrameTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        InstallDriverTexts();
        boilerObjid = AddFlueItem(L"Boiler", L"PYRX_BOILER", L"(F)");
        FinishCatalogue();
        boiler = sub.AddSolarObject(QueryByName(L"Boiler"), L"");
        ASSERT_TRUE(boiler);
    }
    std::string logText() const { return ReadFile(app.path() / "test.log"); }

    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
    SolarObject* boiler = nullptr;
    int boilerObjid = 0;
};

TEST_F(DriverFrameTest, ItemEntryHoldsCatalogueValuesOverDesignValuesAndItsOwnKeys)
{
    boiler->object->vars.Set(L"POWER", L"10");
    boiler->object->vars.Set(L"ONLY_DESIGN", L"d");
    boiler->object->vars.Edit().names.push_back(L"");
    boiler->object->vars.Edit().values.push_back(L"nameless");
    boiler->object->defined = true;
    boiler->varsDbObj.Set(L"POWER", L"24");
    boiler->varsDbObj.Set(L"ONLY_CATALOGUE", L"c");
    boiler->name_select = L"Boiler";
    const Vars entry = BuildItemEntry(*boiler);
    Vars e(entry);
    EXPECT_EQ(e.Get(L"POWER", L""), L"24");
    EXPECT_EQ(e.Get(L"ONLY_DESIGN", L""), L"d");
    EXPECT_EQ(e.Get(L"ONLY_CATALOGUE", L""), L"c");
    EXPECT_EQ(e.Get(L"query", L""), boiler->query);
    EXPECT_EQ(e.Get(L"name_select", L""), L"Boiler");
    EXPECT_EQ(e.Get(L"bDefined", L""), L"1");
    EXPECT_EQ(e.Get(L"objectID", L""), std::to_wstring(boiler->id));
    EXPECT_EQ(entry.IndexOf(L""), -1);
}

TEST_F(DriverFrameTest, PreparedCaseHoldsTheProjectAndEveryItemWithAnId)
{
    SolarObject* unnumbered = sub.AddSolarObject(QueryByName(L"Boiler"), L"");
    ASSERT_TRUE(unnumbered);
    unnumbered->id = 0;
    sub.projectVars.Set(L"METHOD", L"UNI EN 13384-1");
    sub.projectVars.names.push_back(L"");
    sub.projectVars.values.push_back(L"nameless");
    SizeCaseArrays(sub, 2);
    sub.inputMaps[1].Set(77, Vars());
    sub.resultMaps[1].Set(77, Vars());
    PrepareCase(sub, 1);
    EXPECT_EQ(sub.inputMaps[1].Keys().size(), 2u); // key 0 and the boiler
    EXPECT_TRUE(sub.inputMaps[1].Contains(boiler->id));
    EXPECT_FALSE(sub.inputMaps[1].Contains(77));
    EXPECT_TRUE(sub.resultMaps[1].IsEmpty());
    EXPECT_EQ(sub.inputMaps[1].Find(0)->IndexOf(L""), -1);
    EXPECT_EQ(Vars(*sub.inputMaps[1].Find(0)).Get(L"METHOD", L""), L"UNI EN 13384-1");
    EXPECT_TRUE(sub.inputMaps[0].IsEmpty());
    EXPECT_THROW(PrepareCase(sub, 2), std::out_of_range);
}

TEST_F(DriverFrameTest, PreloadFailureNamesTheModuleAndTheReason)
{
    LogPreloadFailure(L"Veltar");
    LogPreloadFailure(L"Pyrx", L"cdf collegato a nessun generatore");
    const std::string log = logText();
    EXPECT_NE(log.find("Veltar : Errore nel pre-caricamento dati per il calcolo\r\n"), std::string::npos);
    EXPECT_NE(log.find("Pyrx : Errore nel pre-caricamento dati per il calcolo, cdf collegato a nessun generatore\r\n"),
              std::string::npos);
}

// A freshly built entry given to the case map's Set lands where a copy would (keys below 16 share
// one bucket, the newest first; each bucket in its turn; an existing key keeps its place) and is
// taken over whole, its nameless entries included, in place of what the key held.
struct StoreCase {
    const char* name;
    std::vector<int> before; // keys set first, in this order
    int key;
    std::vector<int> order; // the map's keys afterwards, in iteration order
};

class CaseMapTakesABuiltEntryTest : public ::testing::TestWithParam<StoreCase>
{
};

TEST_P(CaseMapTakesABuiltEntryTest, LandsWhereSetPutsItAndTakesTheEntryWhole)
{
    const StoreCase& c = GetParam();
    CaseMap map;
    for (int key : c.before) {
        Vars old;
        old.Set(L"OLD", std::to_wstring(key));
        map.Set(key, old);
    }
    Vars built;
    built.Set(L"A", L"1");
    built.names.push_back(L"");
    built.values.push_back(L"nameless");
    built.Set(L"B", L"2");
    Vars& stored = map.Set(c.key, std::move(built));
    EXPECT_EQ(&stored, map.Find(c.key));
    EXPECT_EQ(map.Keys(), c.order);
    EXPECT_EQ(stored.names, (std::vector<std::wstring>{L"A", L"", L"B"}));
    EXPECT_EQ(stored.values, (std::vector<std::wstring>{L"1", L"nameless", L"2"}));
    EXPECT_TRUE(built.names.empty());
    for (int key : c.before) {
        if (key != c.key) {
            EXPECT_EQ(Vars(*map.Find(key)).Get(L"OLD", L""), std::to_wstring(key)) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DriverFrame, CaseMapTakesABuiltEntryTest,
                         ::testing::Values(StoreCase{"IntoAnEmptyMap", {}, 0, {0}},
                                           StoreCase{"NewKeyGoesFirstInItsBucket", {1, 2}, 3, {3, 2, 1}},
                                           StoreCase{"ExistingKeyKeepsItsPlace", {1, 2, 3}, 2, {3, 2, 1}},
                                           StoreCase{"EachBucketInItsTurn", {33, 1}, 16, {1, 16, 33}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver that remembers the type of the sub-project it was given.
std::vector<std::wstring>& driverCalls()
{
    static std::vector<std::wstring> calls;
    return calls;
}
bool recordingDriver(SolarDoc* sub, const RunContext&)
{
    driverCalls().push_back(sub->typeKey);
    return true;
}

struct DispatchCase {
    const char* name;
    const wchar_t* typeKey;
    bool starts;
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase>
{
  protected:
    void SetUp() override
    {
        m_saved = Disciplines();
        Disciplines().clear();
        RegisterCalcDrivers();
        // The solar plant registers from above calc: a record of its own here.
        Discipline solar;
        solar.title = L"solar calculation";
        solar.types = {{L"solar", L"", L""}};
        solar.calcSwitch = UnattendedSwitch{UnattendedMode::SolarCalc, L"/c ", L"solar calculation"};
        RegisterDiscipline(solar);
        for (Discipline& d : Disciplines())
            d.driver = &recordingDriver;
        driverCalls().clear();
    }
    void TearDown() override { Disciplines() = m_saved; }

  private:
    std::vector<Discipline> m_saved;
};

TEST_P(DispatchTest, ResultsDialogStartsTheDriverOfTheModuleBit)
{
    const DispatchCase& c = GetParam();
    SolarDoc sub{nullptr, c.typeKey, L"3d", L"Home", L"G"};
    EXPECT_EQ(RunCalculation(&sub, testsupport::ProgramContext()), c.starts);
    EXPECT_EQ(driverCalls(), c.starts ? std::vector<std::wstring>{c.typeKey} : std::vector<std::wstring>{});
}

const DispatchCase kDispatch[] = {
    {"FluePyrx", L"pyr-x", true},
    {"FlueZindo", L"zin-do", true},
    {"Ducts", L"veltar", true},
    {"Simulation", L"sim", true},
    {"Plant", L"plant", true},
    {"Equation", L"equation", true},
    {"Solar", L"solar", true},
    {"CascadeStartsNothing", L"tar-q", false},
    {"SolarVStartsNothing", L"solar-v", false},
    {"UnknownType", L"drawing", false},
};

INSTANTIATE_TEST_SUITE_P(Types, DispatchTest, ::testing::ValuesIn(kDispatch),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                             return std::string(info.param.name);
                         });

// The equation plant is calculated by the equation engine as its unattended run is, though its
// type shares the simulations' module: the simulation and plant types keep the simulation driver.
TEST(DriverRegistration, AnEquationPlantIsCalculatedByItsOwnDriver)
{
    const std::vector<Discipline> saved = Disciplines();
    RegisterCalcDrivers();
    for (Discipline& d : Disciplines()) {
        if (d.calcSwitch && d.calcSwitch->mode == UnattendedMode::EquationCalc)
            d.driver = [](SolarDoc* sub, const RunContext&) {
                driverCalls().push_back(L"own " + sub->typeKey);
                return true;
            };
        else
            d.driver = &recordingDriver;
    }
    driverCalls().clear();
    for (const wchar_t* type : {L"sim", L"equation", L"plant"}) {
        SolarDoc sub{nullptr, type, L"3d", L"Home", L"G"};
        EXPECT_TRUE(RunCalculation(&sub, testsupport::ProgramContext()));
    }
    EXPECT_EQ(driverCalls(), (std::vector<std::wstring>{L"sim", L"own equation", L"plant"}));
    Disciplines() = saved;
}

TEST(DriverRegistration, FlueDriverServesBothFlueModulesAndNothingElse)
{
    const std::vector<Discipline> saved = Disciplines();
    Disciplines().clear();
    RegisterCalcDrivers();
    const size_t registered = Disciplines().size();
    RegisterCalcDrivers();
    EXPECT_EQ(Disciplines().size(), registered) << "registering again adds nothing";
    const Discipline* flue = DisciplineOfType(L"pyr-x");
    ASSERT_NE(flue, nullptr);
    EXPECT_NE(flue->driver, nullptr);
    EXPECT_EQ(DisciplineOfType(L"zin-do"), flue);
    const Discipline* cascade = DisciplineOfType(L"tar-q");
    ASSERT_NE(cascade, nullptr);
    EXPECT_NE(cascade, flue);
    EXPECT_FALSE(cascade->calculatesInWindows);
    for (Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if (type.key == L"veltar")
                d.driver = nullptr;
    SolarDoc none{nullptr, L"veltar", L"3d", L"Home", L"G"};
    EXPECT_FALSE(RunCalculation(&none, testsupport::ProgramContext())); // no duct driver installed
    Disciplines() = saved;
}

TEST_F(DriverFrameTest, BatchSwitchesReachTheFlueAndCascadeDrivers)
{
    // An empty design: each driver reports its missing items.
    RegisterCalcDrivers();
    SolarDoc empty{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
    for (const UnattendedMode mode : {UnattendedMode::FlueCalc, UnattendedMode::CascadeCalc}) {
        const Discipline* discipline = DisciplineOfMode(mode);
        ASSERT_TRUE(discipline && discipline->driver) << WideToUtf8(BatchSwitchKey(mode));
        EXPECT_FALSE(discipline->driver(&empty, testsupport::ProgramContext()));
    }
    EXPECT_EQ(DisciplineOfMode(UnattendedMode::CalcReport), nullptr);
    const std::string log = logText();
    EXPECT_NE(log.find("Pyrx : Errore nel pre-caricamento dati per il calcolo"), std::string::npos);
    EXPECT_NE(log.find("Tarq : Errore nel pre-caricamento dati per il calcolo"), std::string::npos);
}

} // namespace
