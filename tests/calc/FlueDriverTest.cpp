// The flue driver on small designed systems: case list, sizing of generic items, library calls
// and their failures, export files.

#include "ProgramContext.h"
#include "CalcTestSupport.h"
#include "XmlBlocksKept.h"
#include "document/ProjectTestSupport.h"

#include "LanguageTexts.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/FlueDriver.h"
#include "core/RunFolder.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"

#include <libxml/tree.h>

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

using namespace projtest;
using namespace calctest;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

const wchar_t* const kPipes = L"SELECT DISTINCT(objid) FROM objects WHERE varname='SERIE' AND varvalue='P'";
const wchar_t* const kChimneys = L"SELECT DISTINCT(objid) FROM objects WHERE varname='SERIE' AND varvalue='C'";
const wchar_t* const kCollectors = L"SELECT DISTINCT(objid) FROM objects WHERE varname='SERIE' AND varvalue='K'";

class FlueDriverTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        InstallDriverTexts();
        item(L"Edificio", L"B", L"PYRX_BUILDING", L"PYRX_BUILDING", L"(F)", {{L"1_SHAPE", L"Rettangolare"}});
        item(L"Caldaia", L"G", L"PYRX_BOILER", L"PYRX_BOILER", L"(F)",
             {{L"SMOKE_DIAM", L"0.08"}, {L"AIR_DIAM", L"0.06"}});
        item(L"Caldaia grande", L"G2", L"PYRX_BOILER", L"PYRX_BOILER", L"(F)", {{L"SMOKE_DIAM", L"0.12"}});
        item(L"Caldaia stagna", L"G3", L"PYRX_BOILER", L"PYRX_BOILER", L"(F)",
             {{L"SMOKE_DIAM", L"0.06"}, {L"AIR_DIAM", L"0.08"}});
        item(L"Canale 60", L"P60", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)",
             {{L"SERIE", L"P"}, {L"DIAM_INT", L"0.06"}});
        item(L"Canale 80", L"P80", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)",
             {{L"SERIE", L"P"}, {L"DIAM_INT", L"0.08"}});
        item(L"Canale 100", L"P100", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)",
             {{L"SERIE", L"P"}, {L"DIAM_INT", L"0.1"}});
        item(L"Automatico", L"PGEN", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)", {{L"QUERY_NAME", kPipes}});
        item(L"Automatico", L"PGENA", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE_A", L"(M,F)", {{L"QUERY_NAME", kPipes}});
        item(L"Automatico", L"PGENX", L"PYRX_CONN_PIPE", L"PYRX_OTHER", L"(M,F)", {{L"QUERY_NAME", kPipes}});
        item(L"Camino 80", L"C80", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM", L"(M,F,M)",
             {{L"SERIE", L"C"}, {L"DIAM_INT", L"0.08"}, {L"ONLY_80", L"x"}});
        item(L"Camino 100", L"C100", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM", L"(M,F,M)",
             {{L"SERIE", L"C"}, {L"DIAM_INT", L"0.1"}});
        item(L"Camino 130", L"C130", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM", L"(M,F,M)",
             {{L"SERIE", L"C"}, {L"DIAM_INT", L"0.13"}});
        item(L"Automatico", L"CGEN", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM", L"(M,F,M)", {{L"QUERY_NAME", kChimneys}});
        item(L"Collettore 100", L"K100", L"PYRX_COLLECTOR", L"PYRX_COLLECTOR", L"(M,F)",
             {{L"SERIE", L"K"}, {L"DIAM_INT", L"0.1"}});
        item(L"Collettore 135", L"K135", L"PYRX_COLLECTOR", L"PYRX_COLLECTOR", L"(M,F)",
             {{L"SERIE", L"K"}, {L"DIAM_INT", L"0.135"}});
        item(L"Collettore 150", L"K150", L"PYRX_COLLECTOR", L"PYRX_COLLECTOR", L"(M,F)",
             {{L"SERIE", L"K"}, {L"DIAM_INT", L"0.15"}});
        item(L"Automatico", L"KGEN", L"PYRX_COLLECTOR", L"PYRX_COLLECTOR", L"(M,F)", {{L"QUERY_NAME", kCollectors}});
        item(L"Canale Z1", L"Z1", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)", {{L"SERIE", L"Z"}});
        item(L"Canale Z2", L"Z2", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)", {{L"SERIE", L"Z"}});
        item(L"Automatico", L"PGENZ", L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE", L"(M,F)",
             {{L"QUERY_NAME", L"SELECT DISTINCT(objid) FROM objects WHERE varname='SERIE' AND varvalue='Z'"}});
        FinishCatalogue();
    }

    void item(const std::wstring& name, const std::wstring& code, const std::wstring& group, const std::wstring& type,
              const std::wstring& sexes, const Pairs& extra)
    {
        std::wstring diam = L"(", types = L"(";
        const size_t n = (sexes.size() - 1) / 2;
        for (size_t i = 0; i < n; ++i) {
            diam += std::wstring(i ? L"," : L"") + L"80";
            types += std::wstring(i ? L"," : L"") + L"FUMI";
        }
        Pairs vars = {{L"NAME", name},
                      {L"CODE", code},
                      {L"MANUFACTURER", L"Maker"},
                      {L"GROUP", group},
                      {L"SOLAR_TYPE", type},
                      {L"OBJ_TYPE", L"STANDARD"},
                      {L"SOLAR_CONNECTIONS_DIAMETER", diam + L")"},
                      {L"SOLAR_CONNECTIONS_SEX", sexes},
                      {L"SOLAR_CONNECTIONS_TYPE", types + L")"}};
        vars.insert(vars.end(), extra.begin(), extra.end());
        m_objids[code] = AddItem(vars);
    }

    // Places the catalogue item of that code with its catalogue variables chosen.
    SolarObject* place(const std::wstring& code)
    {
        SolarObject* placed =
            sub.AddSolarObject(L"SELECT objid FROM objects WHERE varname='CODE' AND varvalue='" + code + L"'", L"");
        EXPECT_NE(placed, nullptr) << WideToUtf8(code);
        if (placed)
            LoadObjectVars(TheCommonDb(), placed->varsDbObj, m_objids[code]);
        return placed;
    }
    static void join(SolarObject* a, int pointA, SolarObject* b, int pointB)
    {
        b->object->connections[pointB].CreateJoint(&a->object->connections[pointA]);
    }
    std::wstring exportPath(int k) const
    {
        return ExchangeFolder() + GetLogFileName() + L"ExportPrj_Pyrx-" + std::to_wstring(k) + L".xml";
    }
    std::string logText() const { return ReadFile(app.path() / "test.log"); }
    Vars& input(int k, const SolarObject* o) { return *sub.inputMaps.at(k).Find(o->id); }
    Vars& result(int k, int key) { return *sub.resultMaps.at(k).Find(key); }

    // building, boiler "G", a pipe of code pipeCode joined to it, a chimney of code chimneyCode.
    void placeSimpleSystem(const std::wstring& pipeCode, const std::wstring& chimneyCode,
                           const std::wstring& boilerCode = L"G")
    {
        building = place(L"B");
        boiler = place(boilerCode);
        pipe = place(pipeCode);
        chimney = place(chimneyCode);
        ASSERT_TRUE(building && boiler && pipe && chimney);
        join(boiler, 0, pipe, 0);
        join(pipe, 1, chimney, 0);
    }

    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
    SolarObject* building = nullptr;
    SolarObject* boiler = nullptr;
    SolarObject* pipe = nullptr;
    SolarObject* chimney = nullptr;
    FakeLibrary library;
    LibraryScope scope{&library};

  private:
    std::map<std::wstring, int> m_objids;
};

TEST_F(FlueDriverTest, OneCaseIsExportedRunAndStoredWithThePartsNames)
{
    placeSimpleSystem(L"P80", L"C80");
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.inputMaps.size(), 1u);
    ASSERT_EQ(sub.resultMaps.size(), 1u);
    EXPECT_EQ(library.namesOfCase(0),
              (std::vector<std::wstring>{L"SetXmlTree", L"SetSolutore", L"AllocSolver", L"ExecuteSolver"}));
    EXPECT_EQ(library.yesTexts, std::vector<std::wstring>{L"Sì"});
    EXPECT_EQ(library.treeObjects, std::vector<int>{4});
    // The run's project variables and the per-object results reach the result map.
    EXPECT_EQ(result(0, 0).Get(L"VER_GLOBALE", L""), L"SI");
    EXPECT_EQ(result(0, chimney->id).Get(L"CALC_TEMP_OUT", L""), L"350");
    EXPECT_EQ(result(0, chimney->id).Get(L"objectID", L""), std::to_wstring(chimney->id));
    EXPECT_FALSE(result(0, 0).Contains(L"CALC_DRIVER_ERROR"));
    EXPECT_TRUE(std::filesystem::exists(exportPath(0)));
    const std::string log = logText();
    for (const char* line : {"START - SALVATAGGIO FILE XML per export-SOLVER",
                             "timer : ", "STOP - SALVATAGGIO FILE XML per export-SOLVER"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(FlueDriverTest, ShaftWallVariablesReachTheLibraryButNotTheSavedFile)
{
    placeSimpleSystem(L"P80", L"C80");
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(library.treeShape.size(), 1u);
    EXPECT_EQ(library.treeShape[0], L"Rettangolare");
    // The saved copy is well-formed XML without the variable; the omission is logged.
    XmlTree saved;
    ASSERT_TRUE(saved.Load(exportPath(0)));
    EXPECT_EQ(FindElement(XmlNode::Raw(saved.root), "1_SHAPE"), nullptr);
    EXPECT_NE(FindElement(XmlNode::Raw(saved.root), "solarobjects"), nullptr);
    saved.Free();
    EXPECT_NE(logText().find("1_SHAPE"), std::string::npos);
    // No error message per refused name, and the item keeps its variables in their order.
    EXPECT_TRUE(state.ui.messages.empty());
    ASSERT_GE(building->varsDbObj.IndexOf(L"1_SHAPE"), 0);
    EXPECT_EQ(building->varsDbObj.values[building->varsDbObj.IndexOf(L"1_SHAPE")], L"Rettangolare");
    EXPECT_EQ(building->object->vars.GetText(L"1_SHAPE"), L"Rettangolare");
}

TEST_F(FlueDriverTest, GenericChimneyGivesOneCasePerModelEachWithItsOwnVariables)
{
    placeSimpleSystem(L"P80", L"CGEN");
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.resultMaps.size(), 3u);
    const wchar_t* names[] = {L"Camino 80", L"Camino 100", L"Camino 130"};
    const wchar_t* diameters[] = {L"0.08", L"0.1", L"0.13"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(input(k, chimney).Get(L"NAME", L""), names[k]);
        EXPECT_EQ(input(k, chimney).Get(L"DIAM_INT", L""), diameters[k]);
        EXPECT_TRUE(std::filesystem::exists(exportPath(k))) << k;
        EXPECT_EQ(library.namesOfCase(k).size(), 4u) << k;
    }
    // Only the first model has ONLY_80: it must not stay in the later cases.
    EXPECT_TRUE(input(0, chimney).Contains(L"ONLY_80"));
    EXPECT_FALSE(input(1, chimney).Contains(L"ONLY_80"));
    EXPECT_FALSE(input(2, chimney).Contains(L"ONLY_80"));
    // The generic item itself is unchanged.
    EXPECT_EQ(chimney->varsDbObj.GetText(L"NAME"), L"Automatico");
}

// A run whose process ends after it (an unattended run of the program) hands every case the tree
// of its own model, as a run that goes on does, and writes every case's export file.
TEST_F(FlueDriverTest, EveryCaseReadsItsOwnTreeWhetherTheProcessEndsAfterTheRunOrNot)
{
    placeSimpleSystem(L"P80", L"CGEN");
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "the process ends after the run" : "the process goes on");
        library.treeObjects.clear();
        for (int k = 0; k < 3; ++k)
            std::filesystem::remove(exportPath(k));
        RunContext context = testsupport::ProgramContext();
        context.processEndsAfterRun = ends;
        ASSERT_TRUE(CalcoloPyrx(&sub, context));
        ASSERT_EQ(sub.resultMaps.size(), 3u);
        // Building, boiler, pipe and chimney in each case's tree.
        EXPECT_EQ(library.treeObjects, (std::vector<int>{4, 4, 4}));
        const wchar_t* diameters[] = {L"0.08", L"0.1", L"0.13"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(input(k, chimney).Get(L"DIAM_INT", L""), diameters[k]) << k;
            EXPECT_TRUE(std::filesystem::exists(exportPath(k))) << k;
        }
    }
}

// Every case's export tree is freed once the case is done, also the last one of a run whose
// process ends after it (left to the process's end, it was lost: some 340 KB a flue calculation,
// which a day of calculations in the windows piled up). Three cases, each with its own tree: no
// block of the XML library the runs allocated is left.
TEST_F(FlueDriverTest, EveryCasesExportTreeIsFreedWhenTheCaseIsDone)
{
    placeSimpleSystem(L"P80", L"CGEN");
    // What the XML library keeps for the whole process is made by a first run.
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "the process ends after the run" : "the process goes on");
        RunContext context = testsupport::ProgramContext();
        context.processEndsAfterRun = ends;
        library.treeObjects.clear();
        XmlBlocksKept kept;
        ASSERT_TRUE(CalcoloPyrx(&sub, context));
        EXPECT_EQ(library.treeObjects, (std::vector<int>{4, 4, 4})); // three trees were built
        EXPECT_EQ(kept.Live(), 0u);
    }
}

TEST_F(FlueDriverTest, SecondChimneyGenericTakesTheModelsOfTheFirstChimneysQuery)
{
    placeSimpleSystem(L"P80", L"C100");
    SolarObject* second = place(L"CGEN");
    ASSERT_TRUE(second);
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    // The first chimney's query selects only its own model: one case, taken by both chimneys.
    ASSERT_EQ(sub.resultMaps.size(), 1u);
    EXPECT_EQ(input(0, chimney).Get(L"NAME", L""), L"Camino 100");
    EXPECT_EQ(input(0, second).Get(L"NAME", L""), L"Camino 100");
    EXPECT_EQ(input(0, second).Get(L"DIAM_INT", L""), L"0.1");
}

TEST_F(FlueDriverTest, ModelsWithoutSectionWarnAndTheLastIsTaken)
{
    placeSimpleSystem(L"PGENZ", L"C80");
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(input(0, pipe).Get(L"NAME", L""), L"Canale Z2");
    const std::string log = logText();
    const std::string warning = "WARNING - areaIndexSeg : Area calcolata <=0.0";
    const size_t first = log.find(warning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(warning, first + 1), std::string::npos);
    EXPECT_NE(result(0, 0).Get(L"CALC_DRIVER_WARNINGS", L"").find(L"Canale Z2"), std::wstring::npos);
}

// The library's warnings of a case (an idle appliance with flue gas at its diverter) come after the
// driver's own in CALC_DRIVER_WARNINGS, one per line; the library's key itself is not kept.
TEST_F(FlueDriverTest, LibraryWarningsJoinTheDriversOwn)
{
    placeSimpleSystem(L"PGENZ", L"C80");
    library.libraryWarnings = L"Caso 3, piano 2: first\nCaso 4, piano 2: second";
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    const std::wstring warnings = result(0, 0).Get(L"CALC_DRIVER_WARNINGS", L"");
    const size_t own = warnings.find(L"Canale Z2");
    const size_t first = warnings.find(L"\nCaso 3, piano 2: first\n");
    ASSERT_NE(own, std::wstring::npos) << WideToUtf8(warnings);
    ASSERT_NE(first, std::wstring::npos) << WideToUtf8(warnings);
    EXPECT_LT(own, first);
    const std::wstring last = L"\nCaso 4, piano 2: second";
    EXPECT_EQ(warnings.rfind(last), warnings.size() - last.size());
    EXPECT_FALSE(result(0, 0).Contains(L"CALC_LIBRARY_WARNINGS"));
}

TEST_F(FlueDriverTest, GenericChimneyWithoutModelsOfItsMakerGivesNoCase)
{
    placeSimpleSystem(L"P80", L"CGEN");
    chimney->varsDbObj.Set(L"MANUFACTURER", L"Nobody");
    sub.inputMaps.resize(2);
    sub.resultMaps.resize(2);
    EXPECT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub.inputMaps.empty());
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_TRUE(library.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(exportPath(0)));
}

struct PipeCase {
    const char* name;
    const wchar_t* pipeCode;
    const wchar_t* boilerCode;
    const wchar_t* setting; // Pyrx-tollCdfColl, "" for the default
    const wchar_t* model;
    bool warned;
};

class PipeSizingTest : public FlueDriverTest, public ::testing::WithParamInterface<PipeCase>
{
};

TEST_P(PipeSizingTest, GenericPipeTakesTheFirstModelLargeEnough)
{
    const PipeCase& c = GetParam();
    if (*c.setting)
        ConfigVars().Set(L"Pyrx-tollCdfColl", c.setting);
    placeSimpleSystem(c.pipeCode, L"C80", c.boilerCode);
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(input(0, pipe).Get(L"NAME", L""), c.model);
    const std::wstring warnings = result(0, 0).Get(L"CALC_DRIVER_WARNINGS", L"");
    EXPECT_EQ(warnings.find(L"nessun modello abbastanza grande") != std::wstring::npos, c.warned)
        << WideToUtf8(warnings);
    EXPECT_EQ(logText().find("nessun modello abbastanza grande") != std::string::npos, c.warned);
}

// Outlet DN 80 (area 0.005027 m2); with the default 10 % the pipe needs 0.004524 m2: DN 60 (0.002827)
// is too small, DN 80 fits. With 0 % it must reach the whole outlet area: DN 80 still fits exactly.
// Outlet DN 120 (0.01131 m2 × 0.9 = 0.01018) exceeds DN 100 (0.007854): the last model, with a
// warning. The air side uses AIR_DIAM 0.06 (0.002545 m2): DN 60 fits. A kind that is no pipe kind
// never fits.
const PipeCase kPipeCases[] = {
    {"FlueSideDefaultTolerance", L"PGEN", L"G", L"", L"Canale 80", false},
    {"FlueSideNoTolerance", L"PGEN", L"G", L"0", L"Canale 80", false},
    {"FlueSideTooLargeForEveryModel", L"PGEN", L"G2", L"", L"Canale 100", true},
    {"AirSide", L"PGENA", L"G", L"", L"Canale 60", false},
    {"KindThatIsNoPipeKind", L"PGENX", L"G", L"", L"Canale 100", true},
    {"ChosenPipeIsNotSized", L"P60", L"G", L"", L"Canale 60", false},
    // A boiler whose air spigot (DN 80) is wider than its flue spigot (DN 60): the air pipe needs
    // 0.005027 × 0.9 = 0.004524 m2 (DN 80), the flue pipe 0.002827 × 0.9 = 0.002545 m2 (DN 60).
    {"AirSideWiderThanTheFlue", L"PGENA", L"G3", L"", L"Canale 80", false},
    {"FlueSideNarrowerThanTheAir", L"PGEN", L"G3", L"", L"Canale 60", false},
};

INSTANTIATE_TEST_SUITE_P(Pipes, PipeSizingTest, ::testing::ValuesIn(kPipeCases),
                         [](const ::testing::TestParamInfo<PipeCase>& info) { return std::string(info.param.name); });

TEST_F(FlueDriverTest, GenericCollectorIsSizedFromItsSizedPipeEvenWhenPlacedFirst)
{
    building = place(L"B");
    SolarObject* collector = place(L"KGEN");
    boiler = place(L"G2");
    pipe = place(L"PGEN");
    chimney = place(L"C130");
    ASSERT_TRUE(building && collector && boiler && pipe && chimney);
    join(boiler, 0, pipe, 0);
    join(pipe, 1, collector, 0);
    join(collector, 1, chimney, 0);
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    // The pipe became DN 100 (0.007854 m2); one generator per chimney: 0.007069 m2 needed, so the
    // DN 100 collector fits.
    EXPECT_EQ(input(0, pipe).Get(L"NAME", L""), L"Canale 100");
    EXPECT_EQ(input(0, collector).Get(L"NAME", L""), L"Collettore 100");
}

TEST_F(FlueDriverTest, ThreeBoilersOnTwoChimneysCountAsOneGeneratorPerChimney)
{
    building = place(L"B");
    SolarObject* collector = place(L"KGEN");
    boiler = place(L"G");
    place(L"G");
    place(L"G");
    pipe = place(L"P100");
    chimney = place(L"C130");
    place(L"C130");
    join(boiler, 0, pipe, 0);
    join(pipe, 1, collector, 0);
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    // 0.007854 × 1 × 0.9 = 0.007069 m2: DN 100 is enough (two generators would need DN 135).
    EXPECT_EQ(input(0, collector).Get(L"NAME", L""), L"Collettore 100");
}

// A generic collector carries the flue gas of every appliance of its chimney: its section must
// reach the pipe's section times the appliances per chimney (boilers / chimneys, whole), less the
// tolerance Pyrx-tollCdfColl. Collector models DN 100 (0.007854 m2), DN 135 (0.014314 m2), DN 150
// (0.017671 m2), tried in that order; the pipe joined to it is DN 100 (0.007854 m2) or DN 80
// (0.005027 m2).
struct CollectorCase {
    const char* name;
    int boilers, chimneys;
    const wchar_t* pipeCode;
    const wchar_t* setting; // Pyrx-tollCdfColl, "" for the default 10 %
    const wchar_t* model;
    bool warned;
};

void PrintTo(const CollectorCase& c, std::ostream* os)
{
    *os << c.name;
}

class CollectorSizingTest : public FlueDriverTest, public ::testing::WithParamInterface<CollectorCase>
{
};

TEST_P(CollectorSizingTest, SectionCoversEveryApplianceOfTheChimney)
{
    const CollectorCase& c = GetParam();
    if (*c.setting)
        ConfigVars().Set(L"Pyrx-tollCdfColl", c.setting);
    building = place(L"B");
    SolarObject* collector = place(L"KGEN");
    boiler = place(L"G");
    for (int b = 1; b < c.boilers; ++b)
        place(L"G");
    pipe = place(c.pipeCode);
    for (int k = 0; k < c.chimneys; ++k)
        chimney = place(L"C130");
    ASSERT_TRUE(building && collector && boiler && pipe && chimney);
    join(boiler, 0, pipe, 0);
    join(pipe, 1, collector, 0);
    join(collector, 1, chimney, 0);
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(input(0, collector).Get(L"NAME", L""), c.model);
    const std::wstring warnings = result(0, 0).Get(L"CALC_DRIVER_WARNINGS", L"");
    EXPECT_EQ(warnings.find(L"nessun modello abbastanza grande") != std::wstring::npos, c.warned)
        << WideToUtf8(warnings);
}

const CollectorCase kCollectorCases[] = {
    // 2 × 0.007854 × 0.9 = 0.014137 m2: DN 100 is short, DN 135 fits.
    {"TwoAppliancesDefaultTolerance", 2, 1, L"P100", L"", L"Collettore 135", false},
    // 2 × 0.007854 = 0.015708 m2: above DN 135, DN 150 fits.
    {"TwoAppliancesNoTolerance", 2, 1, L"P100", L"0", L"Collettore 150", false},
    // 3 × 0.005027 × 0.9 = 0.013572 m2: DN 135.
    {"ThreeAppliancesOnASmallerPipe", 3, 1, L"P80", L"", L"Collettore 135", false},
    // 3 × 0.007854 × 0.9 = 0.021206 m2: beyond DN 150, the last model with a warning.
    {"ThreeAppliancesBeyondEveryModel", 3, 1, L"P100", L"", L"Collettore 150", true},
    // 4 boilers on 2 chimneys are 2 a chimney: 0.014137 m2 as above, DN 135.
    {"FourAppliancesOnTwoChimneys", 4, 2, L"P100", L"", L"Collettore 135", false},
    // 5 on 2 are 2 a chimney (whole division), not 2.5 (0.017671 m2 would need DN 150).
    {"FiveAppliancesOnTwoChimneysCountTwoEach", 5, 2, L"P100", L"", L"Collettore 135", false},
};

INSTANTIATE_TEST_SUITE_P(Collectors, CollectorSizingTest, ::testing::ValuesIn(kCollectorCases),
                         [](const ::testing::TestParamInfo<CollectorCase>& info) {
                             return std::string(info.param.name);
                         });

struct BrokenCase {
    const char* name;
    bool withBuilding;
    bool withBoiler;
    bool withChimney;
    bool pipeJoined;
    const char* logLine;
};

class BrokenProjectTest : public FlueDriverTest, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(BrokenProjectTest, ReportsFailureWithoutCallingTheLibrary)
{
    const BrokenCase& c = GetParam();
    const testsupport::ShippedLanguageTexts texts;
    if (c.withBuilding)
        building = place(L"B");
    if (c.withBoiler)
        boiler = place(L"G");
    pipe = place(L"PGEN");
    if (c.withChimney)
        chimney = place(L"C80");
    if (c.pipeJoined && boiler)
        join(boiler, 0, pipe, 0);
    sub.inputMaps.resize(3);
    sub.resultMaps.resize(3);
    EXPECT_FALSE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(library.calls.empty());
    // The log is written in the narrow code page.
    EXPECT_NE(logText().find(WideToAnsi(Utf8ToWide(c.logLine))), std::string::npos) << c.logLine;
    if (!(c.withBuilding && c.withBoiler && c.withChimney)) {
        EXPECT_EQ(sub.inputMaps.size(), 3u); // untouched
    }
}

const BrokenCase kBrokenCases[] = {
    // The line names every object the calculation needs and the project lacks (this fixture never
    // places fuel, base or terminal).
    {"NoBuilding", false, true, true, true,
     "Pyrx : Errore nel pre-caricamento dati per il calcolo, oggetti mancanti: edificio (PYRX_BUILDING), "
     "combustibile (PYRX_FUEL), base del camino (PYRX_BASE), terminale (PYRX_TERMINAL)\r\n"},
    {"NoBoiler", true, false, true, true,
     "Pyrx : Errore nel pre-caricamento dati per il calcolo, oggetti mancanti: generatore (PYRX_BOILER), "
     "combustibile (PYRX_FUEL)"},
    {"NoChimney", true, true, false, true,
     "Pyrx : Errore nel pre-caricamento dati per il calcolo, oggetti mancanti: camino (PYRX_CHIMNEY), "
     "combustibile (PYRX_FUEL)"},
    // A pipe joined to nothing is named for the designer (the sentence of text 32320).
    {"GenericPipeJoinedToNoGenerator", true, true, true, false,
     "Pyrx : Errore nel pre-caricamento dati per il calcolo, Il calcolo non può partire: il tubo di collegamento "
     "«Automatico» (elemento 3) non è collegato da entrambe le parti"},
};

INSTANTIATE_TEST_SUITE_P(Projects, BrokenProjectTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A connecting pipe with an end joined to nothing (dropped a few pixels beside the appliance's
// outlet, or left short of the chimney) breaks the flue gas's path: the calculation is refused
// before the library is called, naming the pipe in the designer's words (text 32320 as the
// workbook words it), for the window (LastRefusal) and the log an unattended run reads.
struct LoosePipe {
    const char* name;
    bool toBoiler;  // the pipe's first point joined to the appliance's outlet
    bool toChimney; // its second point joined to the chimney
};

class LoosePipeTest : public FlueDriverTest, public ::testing::WithParamInterface<LoosePipe>
{
};

TEST_P(LoosePipeTest, IsNamedBeforeTheLibraryRuns)
{
    const LoosePipe& c = GetParam();
    const testsupport::ShippedLanguageTexts texts;
    building = place(L"B");
    boiler = place(L"G");
    pipe = place(L"P80");
    chimney = place(L"C80");
    ASSERT_TRUE(building && boiler && pipe && chimney);
    if (c.toBoiler)
        join(boiler, 0, pipe, 0);
    if (c.toChimney)
        join(pipe, 1, chimney, 0);
    ClearRefusal();
    const bool ran = CalcoloPyrx(&sub, testsupport::ProgramContext());
    const std::wstring said = L"Il calcolo non può partire: il tubo di collegamento «Canale 80» (elemento " +
                              std::to_wstring(pipe->id) +
                              L") non è collegato da entrambe le parti: va posato sull'uscita del generatore e "
                              L"collegato al camino o al collettore.";
    if (c.toBoiler && c.toChimney) {
        EXPECT_TRUE(ran);
        EXPECT_FALSE(library.calls.empty());
        EXPECT_EQ(LastRefusal(), L"");
        return;
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(library.calls.empty());
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_EQ(LastRefusal(), said);
    EXPECT_NE(logText().find(WideToAnsi(L"Pyrx : Errore nel pre-caricamento dati per il calcolo, " + said)),
              std::string::npos);
}

const LoosePipe kLoosePipes[] = {
    {"JoinedAtBothEnds", true, true},
    {"DroppedBesideTheOutlet", false, true},
    {"ShortOfTheChimney", true, false},
    {"JoinedToNothing", false, false},
};

INSTANTIATE_TEST_SUITE_P(Pipes, LoosePipeTest, ::testing::ValuesIn(kLoosePipes),
                         [](const ::testing::TestParamInfo<LoosePipe>& info) { return std::string(info.param.name); });

TEST_F(FlueDriverTest, GenericCollectorJoinedToNoPipeFails)
{
    placeSimpleSystem(L"P80", L"C80");
    place(L"KGEN");
    EXPECT_FALSE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(library.calls.empty());
    EXPECT_NE(logText().find("cdf collegato a nessun Collettore"), std::string::npos);
}

class LibraryFailureTest : public FlueDriverTest, public ::testing::WithParamInterface<const wchar_t*>
{
};

TEST_P(LibraryFailureTest, FailedCallStopsItsCaseCarriesTheReasonAndTheOtherCasesRun)
{
    const std::wstring failing = GetParam();
    placeSimpleSystem(L"P80", L"CGEN");
    library.answers[{1, failing}] = 0;
    EXPECT_FALSE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub.resultMaps.size(), 3u);
    // Case 1 stops at the failed call; cases 0 and 2 run all four.
    const std::vector<std::wstring> all = {L"SetXmlTree", L"SetSolutore", L"AllocSolver", L"ExecuteSolver"};
    std::vector<std::wstring> upTo(all.begin(), std::find(all.begin(), all.end(), failing) + 1);
    EXPECT_EQ(library.namesOfCase(0), all);
    EXPECT_EQ(library.namesOfCase(1), upTo);
    EXPECT_EQ(library.namesOfCase(2), all);
    const std::wstring error = result(1, 0).Get(L"CALC_DRIVER_ERROR", L"");
    EXPECT_EQ(error.rfind(failing + L" : ", 0), 0u) << WideToUtf8(error);
    EXPECT_NE(error.find(L"dati mancanti"), std::wstring::npos);
    // The library does not say which object it lacked; the driver names the ones the project has not.
    EXPECT_NE(error.find(L"(oggetti mancanti: combustibile (PYRX_FUEL), base del camino (PYRX_BASE), "
                         L"terminale (PYRX_TERMINAL))"),
              std::wstring::npos)
        << WideToUtf8(error);
    EXPECT_FALSE(result(0, 0).Contains(L"CALC_DRIVER_ERROR"));
    EXPECT_FALSE(result(2, 0).Contains(L"CALC_DRIVER_ERROR"));
    EXPECT_NE(logText().find("ERROR - Pyrx : caso 1 non calcolato, " + WideToUtf8(failing)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryFailureTest,
                         ::testing::Values(L"SetXmlTree", L"SetSolutore", L"AllocSolver", L"ExecuteSolver"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) { return WideToUtf8(info.param); });

TEST_F(FlueDriverTest, ExportFileThatCannotBeWrittenStopsBeforeTheLibrary)
{
    placeSimpleSystem(L"P80", L"C80");
    // A folder in the file's place: the export cannot be created.
    std::filesystem::create_directories(WideToUtf8(exportPath(0)));
    EXPECT_FALSE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(library.calls.empty());
    EXPECT_NE(logText().find("Impossibile completare il salvataggio del documento"), std::string::npos);
}

TEST_F(FlueDriverTest, SecondRunLeavesOnlyItsOwnEntries)
{
    placeSimpleSystem(L"P80", L"C80");
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    sub.inputMaps[0].Set(999, Vars());
    sub.resultMaps[0].Set(999, Vars());
    ASSERT_TRUE(CalcoloPyrx(&sub, testsupport::ProgramContext()));
    EXPECT_FALSE(sub.inputMaps[0].Contains(999));
    EXPECT_FALSE(sub.resultMaps[0].Contains(999));
}

} // namespace

// The export's name check answers as libxml2 does, on names of every kind a set holds.
TEST(FlueExportNames, AnswerAsLibxml2)
{
    const wchar_t* const names[] = {L"A",        L"z",          L"_",          L":",           L"DIAM_INT",
                                    L"a-b.c:d",  L"CALC_QMASS_C1", L"x1",      L"1_SHAPE",     L"9",
                                    L"-a",       L".a",         L"a b",        L"a$",          L"a/b",
                                    L"\u00E8",   L"a\u00E8",    L"\u00E8a1",   L"a\u00B7b",    L"\u0300a",
                                    L"a\u0300",  L"\u4E2D\u6587", L"a\u00D7b", L"xml",         L"a\tb",
                                    L"\u00B2",   L"m\u00B2",    L"_1",         L"a..b",        L"a--"};
    for (const wchar_t* name : names) {
        const std::string utf8 = WideToUtf8(name);
        const bool libxml2 = xmlValidateName(reinterpret_cast<const xmlChar*>(utf8.c_str()), 0) == 0;
        EXPECT_EQ(IsXmlElementName(name), libxml2) << utf8;
    }
    EXPECT_FALSE(IsXmlElementName(L""));
}
