// Case maps of a sub-project and how the drivers are reached.

#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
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
    boiler->object->vars.names.push_back(L"");
    boiler->object->vars.values.push_back(L"nameless");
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

// A driver that remembers the type of the sub-project it was given.
std::vector<std::wstring>& driverCalls()
{
    static std::vector<std::wstring> calls;
    return calls;
}
bool recordingDriver(SolarDoc* sub)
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
        for (int bit : kBits) {
            m_saved.push_back(CalcDriverHook(bit));
            CalcDriverHook(bit) = &recordingDriver;
        }
        // The equation type has a driver of its own once the drivers are registered.
        m_savedEquation = TypeDriverHook(L"equation");
        TypeDriverHook(L"equation") = nullptr;
        driverCalls().clear();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_saved.size(); ++i)
            CalcDriverHook(kBits[i]) = m_saved[i];
        TypeDriverHook(L"equation") = m_savedEquation;
    }
    CalcDriverFn m_savedEquation;
    static constexpr int kBits[] = {0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0};

  private:
    std::vector<CalcDriverFn> m_saved;
};

TEST_P(DispatchTest, ResultsDialogStartsTheDriverOfTheModuleBit)
{
    const DispatchCase& c = GetParam();
    SolarDoc sub{nullptr, c.typeKey, L"3d", L"Home", L"G"};
    EXPECT_EQ(RunCalculation(&sub), c.starts);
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

// A type's own driver takes the place of its module's driver for that type only: the equation
// plant is calculated by the equation engine as its unattended run is, the simulation and plant
// types of the same module keep the simulation driver.
TEST(DriverRegistration, AnEquationPlantIsCalculatedByItsOwnDriver)
{
    const CalcDriverFn savedSim = CalcDriverHook(0x80), savedEquation = TypeDriverHook(L"equation");
    CalcDriverHook(0x80) = &recordingDriver;
    TypeDriverHook(L"equation") = [](SolarDoc* sub) {
        driverCalls().push_back(L"own " + sub->typeKey);
        return true;
    };
    driverCalls().clear();
    for (const wchar_t* type : {L"sim", L"equation", L"plant"}) {
        SolarDoc sub{nullptr, type, L"3d", L"Home", L"G"};
        EXPECT_TRUE(RunCalculation(&sub));
    }
    EXPECT_EQ(driverCalls(), (std::vector<std::wstring>{L"sim", L"own equation", L"plant"}));
    TypeDriverHook(L"equation") = savedEquation;
    CalcDriverHook(0x80) = savedSim;
}

TEST(DriverRegistration, FlueDriverServesBothFlueModulesAndNothingElse)
{
    const CalcDriverFn savedPyrx = CalcDriverHook(0x800), savedZindo = CalcDriverHook(0x2000),
                       savedTarq = CalcDriverHook(0x1000);
    CalcDriverHook(0x1000) = nullptr;
    RegisterCalcDrivers();
    RegisterCalcDrivers();
    EXPECT_NE(CalcDriverHook(0x800), nullptr);
    EXPECT_EQ(CalcDriverHook(0x800), CalcDriverHook(0x2000));
    EXPECT_EQ(CalcDriverHook(0x1000), nullptr);
    SolarDoc none{nullptr, L"veltar", L"3d", L"Home", L"G"};
    const CalcDriverFn savedVeltar = CalcDriverHook(0x100);
    CalcDriverHook(0x100) = nullptr;
    EXPECT_FALSE(RunCalculation(&none)); // no duct driver installed
    CalcDriverHook(0x100) = savedVeltar;
    CalcDriverHook(0x800) = savedPyrx;
    CalcDriverHook(0x2000) = savedZindo;
    CalcDriverHook(0x1000) = savedTarq;
}

TEST_F(DriverFrameTest, BatchSwitchesReachTheFlueAndCascadeDrivers)
{
    // An empty design: each driver reports its missing items.
    RegisterCalcDrivers();
    SolarDoc empty{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
    EXPECT_FALSE(RunBatchCalculation(&empty, L"/cc"));
    EXPECT_FALSE(RunBatchCalculation(&empty, L"/cg"));
    EXPECT_FALSE(RunBatchCalculation(&empty, L"/cx"));
    const std::string log = logText();
    EXPECT_NE(log.find("Pyrx : Errore nel pre-caricamento dati per il calcolo"), std::string::npos);
    EXPECT_NE(log.find("Tarq : Errore nel pre-caricamento dati per il calcolo"), std::string::npos);
}

} // namespace
