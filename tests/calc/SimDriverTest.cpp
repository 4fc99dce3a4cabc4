// The simulation driver on the shipped sample (two rooms cooling towards the outdoor air), started
// as the results dialog starts it, and the model file it writes.

#include "ProgramContext.h"
#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/engines/EngineRun.h"
#include "calc/engines/SimDriver.h"
#include "calc/engines/SimModel.h"
#include "catalogue/Units.h"
#include "core/LanguageText.h"
#include "core/RunFolder.h"
#include "core/UserFolders.h"
#include "core/texts/AboveErrorLimit.h"
#include "core/texts/CalculationCannotStartComponent.h"
#include "core/texts/CalculationCannotStartFormula.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/CalculationFailedEngineCannot.h"
#include "core/texts/CalculationFailedEngineDidNotFinish.h"
#include "core/texts/CalculationFailedEngineDidNotStart.h"
#include "core/texts/CalculationFailedEngineStopped.h"
#include "core/texts/CalculationFailedSimulationModel.h"
#include "core/texts/PlantComponentHeatEmitter.h"
#include "core/texts/SimulationComponentRoom.h"
#include "document/objects/Object.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{

using namespace projtest;
using namespace calctest;
namespace fs = std::filesystem;

class SimDriverTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        InitUnits();
        ASSERT_TRUE(doc.OnOpenDocument(sample("SimulationRooms.tovra").wstring()));
        sub = doc.subProjects[0].get();
        saved = Disciplines();
        RegisterSimDriver();
    }
    void TearDown() override
    {
        Disciplines() = saved;
        std::error_code ec;
        fs::remove(folder() / "TovraEng", ec);
        fs::remove(folder() / "ExportPrj_Sim-0.xml", ec);
        fs::remove(fs::path(WideToUtf8(ExchangeFolder())) / "ExportPrj_Sim-0.xml", ec);
        ShippedCatalogueTest::TearDown();
    }
    static fs::path folder() { return fs::path(WideToUtf8(AppFolder())); }
    void installEngine() { fs::copy_file(TOVRAENG_EXE, folder() / "TovraEng", fs::copy_options::overwrite_existing); }
    Vars result() { return Vars(*sub->resultMaps.at(0).Find(0)); }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::vector<Discipline> saved;
};

// T = TE + (T0 - TE) exp(-UA t / C) after 24 h, in kelvin, with TE 278.15, T0 293.15, C 1.5e6 J/K.
double roomAfterADay(double ua)
{
    return 278.15 + 15 * std::exp(-ua * 86400 / 1.5e6);
}

TEST_F(SimDriverTest, TheSampleCalculatesThroughTheResultsDialogsStart)
{
    installEngine();
    ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars P = result();
    const double t1 = roomAfterADay(40), t2 = roomAfterADay(80);
    EXPECT_NEAR(P.GetFloat(L"T_1_graph_lastVal", 0), t1, 1e-3);
    EXPECT_NEAR(P.GetFloat(L"T_2_graph_lastVal", 0), t2, 1e-3);
    std::vector<float> series;
    ASSERT_TRUE(ParseFloatList(P.Get(L"T_1", L""), series));
    EXPECT_EQ(series.size(), 25u); // 0 to 86400 s by 3600 s
    EXPECT_NEAR(series.front(), 293.15, 1e-3);
    // The project's post-evaluation, the mean of the two rooms.
    EXPECT_NEAR(P.GetFloat(L"Tmedia_graph_lastVal", 0), (t1 + t2) / 2, 1e-3);
    // Display in degrees Celsius (TE is 5 C): room 1 (6.50 C) is below its warning minimum 16,
    // room 2 (5.15 C) below its error minimum 5.5; the first limit broken is the one shown.
    EXPECT_EQ(P.Get(L"T_1_graph_lastVal_st", L""), L"WAR");
    EXPECT_EQ(P.Get(L"T_1_graph_lastVal_cond", L""),
              FormatConvertedNumber(static_cast<float>(t1 - 273.15)) + L" > (16)");
    EXPECT_EQ(P.Get(L"T_2_graph_lastVal_st", L""), L"ERR");
    EXPECT_EQ(P.Get(L"T_2_graph_lastVal_cond", L""),
              FormatConvertedNumber(static_cast<float>(t2 - 273.15)) + L" > (5.5)");
    // The output formula table: Tdiff = T_1 - T_2, Tdiff2 = 2 Tdiff.
    EXPECT_NEAR(P.GetFloat(L"Tdiff", 0), t1 - t2, 1e-3);
    EXPECT_NEAR(P.GetFloat(L"Tdiff2", 0), 2 * (t1 - t2), 2e-3);
    // Per-item copies on the items' entries.
    Vars item1(*sub->resultMaps.at(0).Find(1));
    EXPECT_EQ(item1.Get(L"OUTPUT_T_1", L""), P.Get(L"T_1", L""));
    EXPECT_FALSE(Vars(*sub->resultMaps.at(0).Find(2)).Contains(L"OUTPUT_T_1"));
}

// A limit given as a formula of the item's variables is evaluated in the internal unit (kelvin) and
// compared with the internal value; the condition shows it in the display unit: T0 - 10 = 283.15 K
// is 10 C (9.999994 in single precision, so shown with three decimals), and room 1 ends at
// 279.65 K, below it.
TEST_F(SimDriverTest, AFormulaLimitIsComparedInTheInternalUnit)
{
    installEngine();
    for (SolarObject* item : sub->items)
        if (item->id == 1)
            item->varsDbObj.Set(L"OUTPUT",
                                L"(Name,Alias,U.M.,ERR_MIN,ERR_MAX,WAR_MIN,WAR_MAX;T,Temperatura ambiente,°C,"
                                L"PARAMETER_T0-10,35,16,26)");
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    Vars P = result();
    EXPECT_EQ(P.Get(L"T_1_errMIN", L""), L"PARAMETER_T0-10");
    EXPECT_EQ(P.Get(L"T_1_graph_lastVal_st", L""), L"ERR");
    EXPECT_EQ(P.Get(L"T_1_graph_lastVal_cond", L""),
              FormatConvertedNumber(static_cast<float>(roomAfterADay(40) - 273.15)) + L" > (10.000)");
}

// The sample's rooms on a summer day of 45 C outdoors (TE 318.15 K): each warms from 20 C towards
// it, T = TE + (T0 - TE) exp(-UA t / C) after 24 h, room 1 to 318.15 - 25 exp(-40 x 86400 / 1.5e6)
// = 318.15 - 25 x 0.09986 = 315.65 K (42.50 C), room 2 to 318.15 - 25 exp(-4.608) = 317.90 K
// (44.75 C), both above the error maximum of 35 C their rooms give. Above an error maximum is an
// error, never a warning (the warning maximum, 26 C, is broken too but the error limit is tested
// first): the curves are marked "ERR" and the case fails, its sentences naming each room's last
// value and the maximum it broke.
TEST_F(SimDriverTest, ARoomAboveItsErrorMaximumFailsTheCase)
{
    installEngine();
    sub->projectVars.Set(L"CONSTANT", L"(Name,Expr,Type,Global;TE,318.15,Value,1)");
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    Vars P = result();
    const double hot1 = 318.15 - 25 * std::exp(-40.0 * 86400 / 1.5e6);
    const double hot2 = 318.15 - 25 * std::exp(-80.0 * 86400 / 1.5e6);
    EXPECT_NEAR(hot1 - 273.15, 42.50, 0.01);
    EXPECT_NEAR(P.GetFloat(L"T_1_graph_lastVal", 0), hot1, 1e-3);
    EXPECT_NEAR(P.GetFloat(L"T_2_graph_lastVal", 0), hot2, 1e-3);
    for (const wchar_t* room : {L"T_1", L"T_2"}) {
        EXPECT_EQ(P.Get(std::wstring(room) + L"_graph_lastVal_st", L""), L"ERR") << WideToUtf8(room);
        const std::wstring condition = P.Get(std::wstring(room) + L"_graph_lastVal_cond", L"");
        EXPECT_NE(condition.find(L" < (35)"), std::wstring::npos) << WideToUtf8(condition);
    }
    const CaseJudgement judgement = JudgeCase(DisciplineOfType(L"sim"), *sub, 0);
    EXPECT_EQ(judgement.verdict, Verdict::Failed);
    const std::vector<std::wstring> errors = judgement.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // "...: 42.5 °C, sopra il limite di errore (35 °C)": the last value with one decimal (room 2's
    // 44.75 C shows as 44.8), one sentence each room, in whichever order the case lists them.
    const std::wstring above = GetLanguageString(txt::AboveErrorLimit);
    const std::wstring words = above.substr(above.find(L"%s %s, ") + 7, above.find(L" (") - above.find(L"%s %s, ") - 7);
    ASSERT_FALSE(words.empty());
    for (const wchar_t* value : {L"42.5", L"44.8"}) {
        const std::wstring said = std::wstring(value) + L" \u00B0C, " + words + L" (35 \u00B0C)";
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::wstring& e) { return e.find(said) != std::wstring::npos; }),
                  1)
            << WideToUtf8(said) << " in " << WideToUtf8(errors[0]) << " / " << WideToUtf8(errors[1]);
    }
    EXPECT_TRUE(judgement.Warnings().empty());
}

struct OutputTable {
    const char* name;
    const wchar_t* table;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> expected; // name -> value ("" = not set)
};

class SimOutputTable : public SimDriverTest, public ::testing::WithParamInterface<OutputTable>
{
};

// The rows of the output formula table; its last column keeps the table's closing parenthesis, so
// only the columns before it can be used.
TEST_P(SimOutputTable, EvaluatesTheRowsItCanRead)
{
    installEngine();
    sub->projectVars.Set(L"OUTPUT_TOVRA", GetParam().table);
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    Vars P = result();
    for (const auto& [name, value] : GetParam().expected)
        EXPECT_EQ(P.Get(name, L""), value) << WideToUtf8(name);
}

const OutputTable kOutputTables[] = {
    {"LaterRowsUseEarlierOnes", L"(Name,Expr,Note;A,2*3,x;B,A+1,y)", {{L"A", L"6"}, {L"B", L"7"}}},
    {"ExprInTheLastColumn", L"(Name,Expr;A,2*3)", {{L"A", L""}}},
    {"ASyntaxErrorSkipsItsRow", L"(Name,Expr,Note;A,2*,x;B,5,y)", {{L"A", L""}, {L"B", L"5"}}},
};
INSTANTIATE_TEST_SUITE_P(Sim, SimOutputTable, ::testing::ValuesIn(kOutputTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimDriverTest, TheModelFileDescribesTheSubSystems)
{
    installEngine();
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    // Calculated as the window program calculates: the model lies in the user's state folder,
    // never in the program folder.
    EXPECT_FALSE(fs::exists(folder() / "ExportPrj_Sim-0.xml"));
    EXPECT_EQ(ExchangeFolder().rfind(UserStateFolder(), 0), 0u) << WideToUtf8(ExchangeFolder());
    XmlTree model;
    ASSERT_TRUE(model.Load(ExchangeFolder() + L"ExportPrj_Sim-0.xml"));
    EXPECT_EQ(XmlNode::GetAttribute(model.root, "Type"), L"Tovra-Sim");
    EXPECT_EQ(XmlNode::GetChildText(model.root, L"Simulations"), L"(\"Raffreddamento locali\")");
    XmlNode* solver = XmlNode::FindChild(model.root, L"Solver");
    std::vector<XmlNode*> parameters;
    EXPECT_EQ(XmlNode::FindChildren(solver, {L"Parameter"}, parameters), 3);
    EXPECT_EQ(XmlNode::GetChildText(parameters[1], L"Name"), L"StopTime");
    EXPECT_EQ(XmlNode::GetChildText(parameters[1], L"Info.ita"), L"s");
    XmlNode* subsystem = XmlNode::FindChild(XmlNode::FindChild(model.root, L"SubSystems"), L"SubSystem");
    EXPECT_EQ(XmlNode::GetChildText(subsystem, L"Type"), L"Room");
    EXPECT_EQ(XmlNode::GetChildText(subsystem, L"LocalNodes"), L"()");
    // The output table's header is not an output.
    EXPECT_EQ(XmlNode::GetChildText(subsystem, L"PostEvals"), L"(\"T\")");
    std::vector<XmlNode*> itemParameters;
    EXPECT_EQ(XmlNode::FindChildren(XmlNode::FindChild(subsystem, L"Parameters"), {L"Parameter"}, itemParameters), 4);
    model.Free();
}

// Both rooms use the model file Sim/Room.xml: each of its domain types is copied once. A model path
// leaving the program folder is not read.
TEST_F(SimDriverTest, DomainsOfTheSubSystemsModelFilesAreCopiedOncePerType)
{
    installEngine();
    fs::create_directories(folder() / "Sim");
    std::ofstream(folder() / "Sim" / "Room.xml")
        << "<Model><Domains><Domain><Type>Thermal</Type><Medium>air</Medium></Domain>"
           "<Domain><Type>Fluid</Type></Domain><Domain><Type>Thermal</Type></Domain></Domains></Model>";
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    XmlTree model;
    ASSERT_TRUE(model.Load(ExchangeFolder() + L"ExportPrj_Sim-0.xml"));
    std::vector<XmlNode*> domains;
    ASSERT_EQ(XmlNode::FindChildren(XmlNode::FindChild(model.root, L"Domains"), {L"Domain"}, domains), 2);
    EXPECT_EQ(XmlNode::GetChildText(domains[0], L"Medium"), L"air");
    EXPECT_EQ(XmlNode::GetChildText(domains[1], L"Type"), L"Fluid");
    model.Free();

    // The same file by a path through "..": refused.
    for (SolarObject* item : sub->items)
        item->varsDbObj.Set(L"TOVRA_MODEL_PATH", L"Sim/../Sim");
    ASSERT_TRUE(CalculateSimulation(sub, testsupport::ProgramContext()));
    ASSERT_TRUE(model.Load(ExchangeFolder() + L"ExportPrj_Sim-0.xml"));
    EXPECT_EQ(XmlNode::FindChildren(XmlNode::FindChild(model.root, L"Domains"), {L"Domain"}, domains), 0);
    model.Free();
    std::error_code ec;
    fs::remove_all(folder() / "Sim", ec);
}

// A run with a side-file folder of its own (an unattended run) writes, runs and reads the model file
// there: two runs at once in one program folder never share it.
TEST_F(SimDriverTest, TheModelFileLiesInTheRunsOwnFolder)
{
    installEngine();
    const std::wstring run = TakeRunFolder(sample("SimulationRooms.tovra").wstring());
    ASSERT_FALSE(run.empty());
    const bool calculated = CalculateSimulation(sub, testsupport::ProgramContext());
    ReleaseRunFolder();
    ASSERT_TRUE(calculated);
    EXPECT_NEAR(result().GetFloat(L"T_1_graph_lastVal", 0), roomAfterADay(40), 1e-3);
    const fs::path runFolder = folder() / WideToUtf8(run);
    EXPECT_TRUE(fs::exists(runFolder / "ExportPrj_Sim-0.xml"));
    EXPECT_FALSE(fs::exists(folder() / "ExportPrj_Sim-0.xml"));
    std::error_code ec;
    fs::remove_all(folder() / "Runs", ec);
}

// A run that fails keeps the reason (with the file's path) for the log and gives the designer a
// sentence in the program's language without a path; the case holds nothing else, so no window
// or report takes it for a calculated one.
void ExpectFailedCase(const Vars& P, const std::string& reason, const std::wstring& message)
{
    EXPECT_NE(WideToUtf8(Vars(P).Get(L"CALC_DRIVER_ERROR", L"")).find(reason), std::string::npos) << WideToUtf8(P.ToText());
    EXPECT_EQ(Vars(P).Get(L"CALC_DRIVER_MESSAGE", L""), message);
    EXPECT_EQ(message.find(L"ExportPrj_Sim"), std::wstring::npos) << "a path in the designer's sentence";
    EXPECT_EQ(P.Count(), 2);
}

TEST_F(SimDriverTest, WithoutItsEngineTheCaseFails)
{
    EXPECT_FALSE(RunCalculation(sub, testsupport::ProgramContext()));
    ExpectFailedCase(result(), "TovraEng is missing", GetLanguageString(txt::CalculationFailedEngineDidNotStart));
}

TEST_F(SimDriverTest, AHangingEngineIsEndedAtItsLimit)
{
    std::ofstream(folder() / "TovraEng") << "#!/bin/sh\nexec sleep 30\n";
    fs::permissions(folder() / "TovraEng", fs::perms::owner_all);
    const long saved = SimEngineTimeoutMs();
    SimEngineTimeoutMs() = 300;
    EXPECT_FALSE(CalculateSimulation(sub, testsupport::ProgramContext()));
    SimEngineTimeoutMs() = saved;
    ExpectFailedCase(result(), "did not finish", GetLanguageString(txt::CalculationFailedEngineDidNotFinish));
}

// The engine stops on a formula that gives no number (room 1's temperature over nothing): the
// designer reads which formula of the project it is, the log the engine's own words.
TEST_F(SimDriverTest, AModelTheEngineCannotEvaluateFailsTheCase)
{
    installEngine();
    sub->projectVars.Set(L"POSTEVAL", L"(Name,Expr,Type,Probe;Tmedia,T_1/0,Value,x)");
    EXPECT_FALSE(CalculateSimulation(sub, testsupport::ProgramContext()));
    ExpectFailedCase(result(), "ended with status 1",
                     FormatLanguageText(GetLanguageString(txt::CalculationFailedEngineCannot), {L"Tmedia", L"T_1/0"}));
    EXPECT_NE(WideToUtf8(result().Get(L"CALC_DRIVER_ERROR", L"")).find("is not a finite number"), std::string::npos);
}

// An engine that ends at once with status 3 and writes nothing: its status, nothing more.
TEST_F(SimDriverTest, AnEngineThatStopsWithoutAWordGivesItsStatus)
{
    std::ofstream(folder() / "TovraEng") << "#!/bin/sh\nexit 3\n";
    fs::permissions(folder() / "TovraEng", fs::perms::owner_all);
    EXPECT_FALSE(CalculateSimulation(sub, testsupport::ProgramContext()));
    ExpectFailedCase(result(), "ended with status 3",
                     FormatLanguageText(GetLanguageString(txt::CalculationFailedEngineStopped), {3}));
}

TEST_F(SimDriverTest, AColumnThatIsNoElementNameFailsTheCase)
{
    installEngine();
    sub->projectVars.Set(L"CONSTANT", L"(Name,Ex pr;TE,278.15)");
    EXPECT_FALSE(CalculateSimulation(sub, testsupport::ProgramContext()));
    ExpectFailedCase(result(), "model could not be written", GetLanguageString(txt::CalculationFailedSimulationModel));
}

// What the engine would stop on is said before it runs, naming what the project lacks; nothing is
// calculated and no case is made.
struct SimRefusalCase {
    const char* name;
    std::function<void(SolarDoc&)> change;
    std::function<std::wstring()> said; // the sentence the designer reads
    const char* logged;
};

void PrintTo(const SimRefusalCase& r, std::ostream* os)
{
    *os << r.name;
}

class SimRefusal : public SimDriverTest, public ::testing::WithParamInterface<SimRefusalCase>
{
};

TEST_P(SimRefusal, NamesWhatIsMissingBeforeTheEngineRuns)
{
    installEngine();
    GetParam().change(*sub);
    EXPECT_FALSE(RunCalculation(sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(LastRefusal(), GetParam().said());
    EXPECT_NE(ReadFile(GetLogFilePath()).find(std::string("Sim : Errore nel pre-caricamento dati per il calcolo, ") +
                                              GetParam().logged),
              std::string::npos)
        << ReadFile(GetLogFilePath());
}

const SimRefusalCase kSimRefusals[] = {
    {"NoComponent",
     [](SolarDoc& s) {
         while (!s.items.empty())
             SolarDoc::DeleteObject(&s, s.items.back(), false);
     },
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject),
                                   {GetLanguageString(txt::SimulationComponentRoom)});
     },
     "oggetti mancanti: componente di simulazione (SIM_COMPONENT)"},
    // A plant beside a simulation lacks its heat emitter, not a room.
    {"NoComponentOfAPlant",
     [](SolarDoc& s) {
         s.typeKey = L"plant";
         while (!s.items.empty())
             SolarDoc::DeleteObject(&s, s.items.back(), false);
     },
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject),
                                   {GetLanguageString(txt::PlantComponentHeatEmitter)});
     },
     "oggetti mancanti: componente di simulazione (SIM_COMPONENT)"},
    // The document model of two rooms with one placed: its mean temperature uses the second room's.
    {"AFormulaUsesAComponentNotPlaced",
     [](SolarDoc& s) { SolarDoc::DeleteObject(&s, s.items.back(), false); },
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartFormula),
                                   {L"Tmedia", L"T_2", 2, L"Locale riscaldato"});
     },
     "componente mancante: T_2 (oggetto 2) nella formula di Tmedia"},
    // A room without the conductance of its walls.
    {"AComponentLacksARequiredParameter",
     [](SolarDoc& s) { s.items.back()->varsDbObj.Set(L"PARAMETER_UA", L""); },
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartComponent),
                                   {L"Locale riscaldato", 2, L"UA"});
     },
     "parametro mancante: PARAMETER_UA dell'oggetto 2"},
};

INSTANTIATE_TEST_SUITE_P(Sim, SimRefusal, ::testing::ValuesIn(kSimRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- table elements ---------------------------------------------------------------------------

struct TableCase {
    const char* name;
    const wchar_t* table;
    int rows;
    const wchar_t* firstName; // "Name" child of the first row
};

class TableElements : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(TableElements, FollowTheCellCount)
{
    XmlTree tree;
    XmlNode* root = tree.New("Document");
    StringArray columns = {L"Name", L"Expr", L"Probe", L"Type"};
    ASSERT_TRUE(AddTableElements(root, L"SystemVariables", L"SystemVariable", GetParam().table, &columns));
    std::vector<XmlNode*> rows;
    XmlNode::FindChildren(XmlNode::FindChild(root, L"SystemVariables"), {L"SystemVariable"}, rows);
    EXPECT_EQ(static_cast<int>(rows.size()), GetParam().rows);
    if (!rows.empty()) {
        EXPECT_EQ(XmlNode::GetChildText(rows[0], L"Name"), GetParam().firstName);
    }
    tree.FreeBuilt();
}

const TableCase kTables[] = {
    {"HeaderAndOneRow", L"(Name,Expr,Probe,Type;A,1,x,y)", 1, L"A"},
    {"ThreeCellsForFourColumns", L"(A,1,x)", 0, L""},
    {"NoHeaderWithoutName", L"(Alias,Expr;A,1)", 1, L"Alias"},
    {"EmptyCellShiftsTheRest", L"(Name,Expr,Type;A,,1)", 0, L""},
    {"EmptyCellFitsTwoColumns", L"(Name,Expr;A,,1)", 1, L"A"},
    {"NotInParentheses", L"Name,Expr;A,1", 0, L""},
};
INSTANTIATE_TEST_SUITE_P(Sim, TableElements, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
