// The air-duct calculation driver on a small catalogue: both calculation types stored, point
// labels of the series, pressure matching, and the case errors.

#include "ProgramContext.h"
#include "../CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "document/objects/Object.h"

#include <cmath>
#include <string>

namespace
{

using namespace projtest;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr double kPi = 3.14159265358979;

class VeltarDriverTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        calctest::InstallDriverTexts();
        LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 31200));
        LanguageStrings()[10078] = L"Sì";
        // The refusals' texts as "T<id>" with their fields, so a test reads which text was said
        // with which figures.
        for (const auto& [id, fields] : std::vector<std::pair<int, int>>{
                 {10035, 0}, {24610, 0}, {24611, 0}, {24697, 1}, {31118, 0}, {31119, 0}, {31120, 0}, {31122, 4}, {31123, 4},
                 {31124, 4}, {31125, 0}, {31127, 0}, {31129, 2}, {31130, 1}, {31135, 4}, {31136, 2}}) {
            std::wstring text = L"T" + std::to_wstring(id);
            for (int f = 0; f < fields; ++f)
                text += f ? L"|%s" : L"(%s";
            LanguageStrings()[size_t(id)] = fields ? text + L")" : text;
        }
    }
    void addDuct(const Pairs& extra = {})
    {
        Pairs v = {{L"NAME", L"Canale 315"},     {L"MANUFACTURER", L"Maker"},
                   {L"GROUP", L"TUBAZIONE"},     {L"SOLAR_TYPE", L"MICROFORATO"},
                   {L"OBJ_TYPE", L"STANDARD"},   {L"n_fasce", L"0"},
                   {L"INT_DIAMETER", L"0.315"},  {L"SPESSORE_CANALE", L"0.0008"},
                   {L"SHAPE_INT", L"CIRC"},      {L"RUG", L"0.0001"},
                   {L"LAMBDA", L"50"},           {L"L_canale", L"10"},
                   {L"L_MICROFORATO", L"0"},     {L"L_BICCHIERATURA", L"0"},
                   {L"L_ambiente", L"6"},        {L"H_ambiente", L"3.5"},
                   {L"h_min_suolo", L"3.0"},     {L"h_suolo_ab", L"10078"},
                   {L"dist_min_pareti", L"3.0"}, {L"dist_par_ab", L"No"},
                   {L"vel_Max_fori", L"8"}};
        for (const auto& p : extra)
            set(v, p);
        AddItem(v);
    }
    void addRoom(const std::wstring& type = L"10034")
    {
        AddItem({{L"NAME", L"Sala"},
                 {L"MANUFACTURER", L"Maker"},
                 {L"GROUP", L"AMBIENTE"},
                 {L"SOLAR_TYPE", L"AMBIENTE"},
                 {L"OBJ_TYPE", L"STANDARD"},
                 {L"tipo_calcolo", type},
                 {L"T_INDOOR_RISC", L"293.15"},
                 {L"HR_INDOOR_RISC", L"50"},
                 {L"H_REF_RISC", L"1.8"},
                 {L"VEL_COMFORT_RISC", L"0.2"},
                 {L"T_INDOOR_RAFF", L"299.15"},
                 {L"HR_INDOOR_RAFF", L"55"},
                 {L"H_REF_RAFF", L"1.8"},
                 {L"VEL_COMFORT_RAFF", L"0.25"}});
    }
    void addUnit(const std::wstring& name, const std::wstring& q, const std::wstring& dp = L"")
    {
        Pairs v = {{L"NAME", name},         {L"MANUFACTURER", L"Maker"}, {L"GROUP", L"UTA"},
                   {L"SOLAR_TYPE", L"UTA"}, {L"OBJ_TYPE", L"STANDARD"},  {L"Q_IN_RISC", q},
                   {L"TD_RISC", L"308.15"}, {L"UR_RISC", L"30"},         {L"Q_IN_RAFF", q},
                   {L"TD_RAFF", L"289.15"}, {L"UR_RAFF", L"60"}};
        if (!dp.empty()) {
            v.push_back({L"DP_RISC", dp});
            v.push_back({L"DP_RAFF", dp});
        }
        AddItem(v);
    }
    static void set(Pairs& v, const std::pair<std::wstring, std::wstring>& p)
    {
        for (auto& e : v)
            if (e.first == p.first) {
                e.second = p.second;
                return;
            }
        v.push_back(p);
    }
    void place(const std::wstring& name) { ASSERT_TRUE(sub.AddSolarObject(QueryByName(name), name)) << name; }
    void placeAll(bool secondUnit = false)
    {
        FinishCatalogue();
        place(L"Canale 315");
        place(L"Sala");
        place(L"UTA 1");
        if (secondUnit)
            place(L"UTA 2");
    }
    Vars& results(int k = 0) { return *sub.resultMaps.at(k).Find(0); }
    Vars* ductEntry(int k = 0) { return sub.inputMaps.at(k).Find(sub.items[0]->id); }
    Vars* roomEntry(int k = 0) { return sub.inputMaps.at(k).Find(sub.items[1]->id); }

    float first = 0.0f;
    TovraDoc doc;
    SolarDoc sub{&doc, L"veltar", L"3d", L"Duct", L"G"};
};

// A duct without the unit that feeds it names what it lacks: the designer reads the item in the
// program's language, the log its group.
TEST_F(VeltarDriverTest, WithoutAUnitNothingIsCalculated)
{
    addDuct();
    addRoom();
    FinishCatalogue();
    place(L"Canale 315");
    place(L"Sala");
    EXPECT_FALSE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub.inputMaps.empty());
    EXPECT_EQ(LastRefusal(), L"T24697(T31120)");
    EXPECT_NE(ReadFile(GetLogFilePath())
                  .find("Veltar : Errore nel pre-caricamento dati per il calcolo, oggetti mancanti: unita di "
                        "trattamento aria (UTA)"),
              std::string::npos);
}

// A model of a duct with nothing placed yet names all three.
TEST_F(VeltarDriverTest, AnEmptyProjectNamesTheDuctTheRoomAndTheUnit)
{
    FinishCatalogue();
    EXPECT_FALSE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    EXPECT_EQ(LastRefusal(), L"T24697(T31118, T31119, T31120)");
}

// Data the duct cannot be calculated with are said before any case runs, naming the item, the
// value and its key; nothing is calculated, no case made.
struct BadDuctInput {
    const char* name;
    Pairs duct;           // over the duct's defaults
    const wchar_t* type;  // the room's calculation type
    const wchar_t* flow;  // the unit's supply air, m3/s
    const wchar_t* refusal;
    const char* logged;
};

void PrintTo(const BadDuctInput& c, std::ostream* os)
{
    *os << c.name;
}

class VeltarDriverBadInput : public VeltarDriverTest, public ::testing::WithParamInterface<BadDuctInput>
{
};

TEST_P(VeltarDriverBadInput, IsRefusedBeforeAnyCaseNamingWhatIsMissing)
{
    const BadDuctInput& c = GetParam();
    addDuct(c.duct);
    addRoom(c.type);
    addUnit(L"UTA 1", c.flow);
    placeAll();
    EXPECT_FALSE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_EQ(LastRefusal(), c.refusal);
    EXPECT_NE(ReadFile(GetLogFilePath()).find(c.logged), std::string::npos) << ReadFile(GetLogFilePath());
}

const BadDuctInput kBadDuctInputs[] = {
    // A type given as a word (whatever the language) is no code of the three.
    {"ARoomWithoutACalculationType", {}, L"Riscaldamento", L"0.5", L"T31129(Sala|Riscaldamento)",
     "Errore nel pre-caricamento dati per il calcolo, tipo_calcolo = 'Riscaldamento'"},
    {"ADuctWithoutALength", {{L"L_canale", L"0"}}, L"10034", L"0.5", L"T31123(Canale 315|T31125|L_canale|0)",
     "L_canale = 0 del canale"},
    // The walls of the room the duct spans: its width between them.
    {"ARoomWithoutWalls", {{L"L_ambiente", L""}}, L"10034", L"0.5", L"T31124(Canale 315|T31127|L_ambiente|0)",
     "L_ambiente = 0 del canale"},
    // No fan: the unit gives no supply air for the sides calculated (heating is said first).
    {"AUnitWithoutSupplyAir", {}, L"10034", L"0", L"T31122(UTA 1|T24610|Q_IN_RISC|0)", "Q_IN_RISC = 0 dell'unita"},
};

INSTANTIATE_TEST_SUITE_P(Refused, VeltarDriverBadInput, ::testing::ValuesIn(kBadDuctInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VeltarDriverTest, HeatingAndCoolingAreBothStoredFromOneRun)
{
    addDuct();
    addRoom();
    addUnit(L"UTA 1", L"0.5");
    placeAll();
    RegisterCalcDrivers();
    const bool ran = RunCalculation(&sub, testsupport::ProgramContext());
    ASSERT_FALSE(sub.resultMaps.empty());
    ASSERT_TRUE(ran) << WideToUtf8(results().ToText());
    ASSERT_EQ(sub.resultMaps.size(), 1u);
    Vars& r = results();
    EXPECT_TRUE(r.Contains(L"CALC_DRIVER_ERROR") == false) << WideToUtf8(r.ToText());
    // The inlet velocity is the supply over the duct's cross-section, for both sides.
    const double inlet = 0.5 / (0.25 * kPi * 0.315 * 0.315);
    for (const wchar_t* m : {L"RISC", L"RAFF"}) {
        const std::wstring t(m);
        EXPECT_NEAR(r.GetFloat(t + L"_VelocIn", -1), inlet, 1e-3) << t.size();
        EXPECT_GT(r.GetFloat(t + L"_PressPs", -1), 0.0f);
        EXPECT_GT(r.GetFloat(t + L"_VelocMax", -1), 0.0f);
        EXPECT_GE(r.GetFloat(t + L"_VelocMax", -1), r.GetFloat(t + L"_VelocMin", -1));
        EXPECT_GT(r.GetFloat(t + L"_VelocMaxRef", -1), 0.0f);
        EXPECT_TRUE(r.Contains(t + L"_PressSt_graph"));
        EXPECT_TRUE(r.Contains(t + L"_VelocF1_graph_maxY"));
        EXPECT_TRUE(r.Contains(t + L"_AreaFori_graph"));
        EXPECT_FALSE(r.Contains(t + L"_AreaFori_graph_maxY"));
        // The room temperature of the side, in °C.
        EXPECT_NEAR(r.GetFloat(t + L"_TempAiA", -1), t == L"RISC" ? 20.0 : 26.0, 1e-3);
    }
    EXPECT_EQ(r.GetText(L"GraphIndices").rfind(L"(0.0,", 0), 0u);
    // Warm supply air loses heat along the duct; cool supply air gains it.
    EXPECT_LT(r.GetFloat(L"RISC_TempTnJ", -1), 35.0f);
    EXPECT_GT(r.GetFloat(L"RAFF_TempTnJ", -1), 16.0f);

    // The automatic layout's bands are shown in millimetres.
    Vars& duct = *ductEntry();
    EXPECT_EQ(duct.GetText(L"n_fasce"), L"3");
    EXPECT_EQ(duct.GetText(L"index_fascia"), L"1\\tab 2\\tab 3");
    // Laying the bands out changed the duct: its quote is out of date.
    EXPECT_EQ(sub.quoteOutdated, 1);
    // posOB counts to the duct's surface ("Sì"), posOA to its axis.
    EXPECT_NEAR(duct.GetFloat(L"posOB", -1), 3.0 + 0.315 / 2, 1e-5);
    EXPECT_NEAR(duct.GetFloat(L"posOA", -1), 3.0, 1e-5);

    ASSERT_EQ(VeltarSolvers(sub).size(), 1u);
    EXPECT_TRUE(DeleteVeltarSolvers(&sub));
    EXPECT_TRUE(VeltarSolvers(sub).empty());
}

// Point labels of the series: every step-th point from B on, "A" first and "J" last.
struct LabelCase {
    const char* name;
    const wchar_t* length;
    const wchar_t* pitch;
    int sections;
    std::vector<std::pair<std::wstring, int>> labels; // label, point
    std::vector<std::wstring> absent;
};

class VeltarLabels : public VeltarDriverTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(VeltarLabels, NameThePointsOfTheDuct)
{
    const LabelCase& c = GetParam();
    addDuct({{L"n_fasce", L"1"},
             {L"L_canale", c.length},
             {L"alfa_1", L"0"},
             {L"n_file_fascia_1", L"4"},
             {L"diam_fori_fascia_1", L"0.008"},
             {L"passo_fori_1", c.pitch},
             {L"dist_file_1", L"0.03"}});
    addRoom(L"10035");
    addUnit(L"UTA 1", L"0.05");
    placeAll();
    ASSERT_TRUE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    // The duct names its own bands: nothing was laid out, the quote stays as it was.
    EXPECT_EQ(sub.quoteOutdated, 0);
    ASSERT_EQ(VeltarSolvers(sub)[0]->m_duct.n, c.sections);
    Vars& r = results();
    const double L = std::stod(c.length);
    for (const auto& [label, point] : c.labels)
        EXPECT_NEAR(r.GetFloat(L"RISC_PosizTr" + label, -1), (point - 1.0) / c.sections * L, 1e-4)
            << std::string(label.begin(), label.end());
    for (const std::wstring& label : c.absent)
        EXPECT_FALSE(r.Contains(L"RISC_PosizTr" + label)) << std::string(label.begin(), label.end());
    EXPECT_FALSE(r.Contains(L"RAFF_PosizTrA"));
}

const LabelCase kLabels[] = {
    // 1.7 / 0.1 + 2 = 19 points, step 2: points 2, 4 .. 18 are B .. J, and point 19 is "J" too
    // (the later write wins).
    {"NineteenPoints", L"1.7", L"0.1", 19, {{L"A", 1}, {L"B", 2}, {L"E", 8}, {L"I", 16}, {L"J", 19}}, {L"K"}},
    // 0.75 / 0.25 + 2 = 5 points, step 1: A, C, D, E, J.
    {"FivePoints", L"0.75", L"0.25", 5, {{L"A", 1}, {L"C", 2}, {L"D", 3}, {L"E", 4}, {L"J", 5}}, {L"B", L"F"}},
};

INSTANTIATE_TEST_SUITE_P(Veltar, VeltarLabels, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

// Data the case's calculation refuses (here the supply air's temperature) store only the reason,
// and for the designer the side and the solver's words of the value and its range.
TEST_F(VeltarDriverTest, ImpossibleDuctDataStoreOnlyTheReason)
{
    addDuct();
    addRoom();
    AddItem({{L"NAME", L"UTA 1"},        {L"MANUFACTURER", L"Maker"}, {L"GROUP", L"UTA"},
             {L"SOLAR_TYPE", L"UTA"},    {L"OBJ_TYPE", L"STANDARD"},  {L"Q_IN_RISC", L"0.5"},
             {L"TD_RISC", L"0"},         {L"UR_RISC", L"30"},         {L"Q_IN_RAFF", L"0.5"},
             {L"TD_RAFF", L"289.15"},    {L"UR_RAFF", L"60"}});
    placeAll();
    EXPECT_FALSE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    Vars& r = results();
    EXPECT_EQ(r.Count(), 2);
    const std::wstring error = r.GetText(L"CALC_DRIVER_ERROR");
    EXPECT_NE(error.find(L"TD_RISC"), std::wstring::npos);
    // "RISC : <the solver's words>": the words said in heating.
    ASSERT_EQ(error.rfind(L"RISC : ", 0), 0u) << WideToUtf8(error);
    EXPECT_EQ(r.GetText(L"CALC_DRIVER_MESSAGE"), L"T31136(T24610|" + error.substr(7) + L")");
}

// The second unit, the fan at the duct's head, gives the pressure the duct is matched to: one that
// gives none for a side calculated is named before any case runs, nothing calculated.
TEST_F(VeltarDriverTest, ASecondUnitWithoutPressureCannotBeMatched)
{
    addDuct();
    addRoom();
    addUnit(L"UTA 1", L"0.5");
    addUnit(L"UTA 2", L"0", L"0");
    placeAll(true);
    EXPECT_FALSE(CalcoloVeltar(&sub, testsupport::ProgramContext()));
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_EQ(LastRefusal(), L"T31135(UTA 2|T24610|DP_RISC|0)");
}

TEST_F(VeltarDriverTest, TheVelocityFactorIsCorrectedTowardsTheSecondUnitsPressure)
{
    addDuct();
    addRoom(L"10035");
    addUnit(L"UTA 1", L"0.5");
    addUnit(L"UTA 2", L"0", L"100");
    placeAll(true);
    ASSERT_FALSE(sub.items.empty());
    // The duct's own pressure at the default factor 0.95, without a second unit.
    {
        SolarDoc alone{&doc, L"veltar", L"3d", L"Alone", L"G"};
        for (const wchar_t* name : {L"Canale 315", L"Sala", L"UTA 1"})
            ASSERT_TRUE(alone.AddSolarObject(QueryByName(name), name));
        ASSERT_TRUE(CalcoloVeltar(&alone, testsupport::ProgramContext()));
        first = alone.resultMaps[0].Find(0)->GetFloat(L"RISC_PressPs", -1);
    }
    ASSERT_GT(first, 0.0f);
    ASSERT_LT(first, 95.0f) << "the test needs a duct below the unit's pressure";
    ASSERT_TRUE(CalcoloVeltar(&sub, testsupport::ProgramContext())) << WideToUtf8(results().ToText());
    const float matched = results().GetFloat(L"RISC_PressPs", -1);
    // A pressure below the unit's raises the highest hole speed: the factor grows, and the duct's
    // pressure comes closer to the 100 Pa the unit provides.
    EXPECT_GT(roomEntry()->GetFloat(L"K_VEL_F_MAX", -1), 0.95f);
    EXPECT_LT(std::fabs(matched - 100.0f), std::fabs(first - 100.0f));
}

TEST_F(VeltarDriverTest, AHandDrilledDuctIsNeverMatched)
{
    addDuct({{L"SOLAR_TYPE", L"MICROFORATO_DXSX"},
             {L"N_LATI", L"10131"},
             {L"DIST_FILE_FORI", L"0.02"},
             {L"diam_fori_guidaDX", L"0.008"},
             {L"passo_fori_guidaDX", L"0.05"},
             {L"angolo_guidaDX", L"45"}});
    addRoom(L"10035");
    addUnit(L"UTA 1", L"0.2");
    addUnit(L"UTA 2", L"0", L"100");
    placeAll(true);
    ASSERT_TRUE(CalcoloVeltar(&sub, testsupport::ProgramContext())) << WideToUtf8(results().ToText());
    EXPECT_NEAR(roomEntry()->GetFloat(L"K_VEL_F_MAX", -1), 0.95, 1e-6);
    EXPECT_EQ(ductEntry()->GetText(L"n_fasce"), L"1");
    EXPECT_NE(ReadFile(GetLogFilePath()).find("Veltar : Find : SOLAR_TYPE - MICROFORATO_DXSX"), std::string::npos);
}

TEST_F(VeltarDriverTest, ADuctThatCannotDeliverItsFlowIsCalculatedWithAWarning)
{
    // One row of 1 mm holes every 0.5 m cannot let 0.5 m3/s out below 10000 Pa.
    addDuct({{L"n_fasce", L"1"},
             {L"alfa_1", L"0"},
             {L"n_file_fascia_1", L"1"},
             {L"diam_fori_fascia_1", L"0.001"},
             {L"passo_fori_1", L"0.5"},
             {L"dist_file_1", L"0.01"}});
    addRoom(L"10035");
    addUnit(L"UTA 1", L"0.5");
    placeAll();
    ASSERT_TRUE(CalcoloVeltar(&sub, testsupport::ProgramContext())) << WideToUtf8(results().ToText());
    EXPECT_NEAR(results().GetFloat(L"RISC_PressPs", -1), 10000.0, 50.0);
    // Said in the program's language, the side first; the log keeps the calculation's words.
    EXPECT_EQ(results().GetText(L"CALC_DRIVER_WARNINGS"), L"T10035: T31130(10000)");
    EXPECT_NE(ReadFile(GetLogFilePath()).find("WARNING - Veltar : the duct cannot deliver the supply flow within 10000 Pa"),
              std::string::npos);
}

} // namespace
