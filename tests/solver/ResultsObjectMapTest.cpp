// The per-object results written into the caller's object map: names, units and the cases in
// which nothing is written.

#include "core/Strings.h"
#include "solver/LogCapture.h"
#include "solver/api/VarsAccess.h"
#include "solver/norms/NormStep.h"
#include "solver/norms/ObjectResults.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace dravix;

constexpr int kDuct = 5;
constexpr int kShaft = 7;

DuctRecord calculatedDuct()
{
    DuctRecord d;
    d.m = 0.0119f;
    d.fv = {0.08f, 0.04f, 0.16f, 0.72f};
    d.ti = 400.0f;
    d.tu = 350.0f;
    d.staticPressure = 12.5f;
    d.shaftTemperatureLimit = 293.15f;
    return d;
}

VarsMap mapWith(std::initializer_list<int> ids)
{
    VarsMap map;
    for (int id : ids) {
        Vars v;
        vars::Set(v, L"NAME", L"item " + std::to_wstring(id));
        map.Set(id, v);
    }
    return map;
}

std::wstring valueOf(VarsMap& map, int id, const std::wstring& name)
{
    return vars::Peek(*map.Find(id), name);
}

int countStartingWith(const Vars& v, const std::wstring& start)
{
    int n = 0;
    for (const auto& name : v.names)
        n += name.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

TEST(DuctResults, NamedByPrefixQuantityAndSuffixInTheStatesUnits)
{
    solvertest::LogCapture log;
    VarsMap map = mapWith({kDuct});
    DuctRecord d = calculatedDuct();
    ASSERT_EQ(SalvaCondottoToMap(kDuct, &d, &map, L"_C2", L"", nullptr), 1);
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_QMASS_C2"), L"0.0119");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_TFIN_C2"), L"400");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_PS_C2"), L"12.5");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_CO2FS_C2"), L"0.0952381"); // 0.08 / (1 - 0.16)
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_H2O_C2"), L"0.16");
    // The 35 quantities, each once; no wall temperature without a shaft.
    EXPECT_EQ(countStartingWith(*map.Find(kDuct), L"CALC_"), 35);
    EXPECT_EQ(countStartingWith(*map.Find(kDuct), L"CALC_TEMP_WALL"), 0);

    ASSERT_EQ(SalvaCondottoToMap(kDuct, &d, &map, L"_C2", L"SEC_", nullptr), 1);
    EXPECT_EQ(valueOf(map, kDuct, L"SEC_CALC_QMASS_C2"), L"0.0119");
}

TEST(DuctResults, TheSameCaseWrittenTwiceOverwrites)
{
    solvertest::LogCapture log;
    VarsMap map = mapWith({kDuct});
    DuctRecord d = calculatedDuct();
    SalvaCondottoToMap(kDuct, &d, &map, L"_C1", L"", nullptr);
    const int count = map.Find(kDuct)->Count();
    d.m = 1e-7f;
    SalvaCondottoToMap(kDuct, &d, &map, L"_C1", L"", nullptr);
    EXPECT_EQ(map.Find(kDuct)->Count(), count);
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_QMASS_C1"), L"1e-07");
}

TEST(DuctResults, ExtraVariablesAreMergedAfterTheResults)
{
    VarsMap map = mapWith({kDuct});
    DuctRecord d = calculatedDuct();
    Vars extra;
    vars::Set(extra, L"CALC_INDEX", L"2.1");
    vars::Set(extra, L"NAME", L"renamed");
    SalvaCondottoToMap(kDuct, &d, &map, L"_C1", L"", &extra);
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_INDEX"), L"2.1");
    EXPECT_EQ(valueOf(map, kDuct, L"NAME"), L"renamed");
}

struct RefusalRow {
    const char* name;
    int id;
    bool record;
    bool map;
};

const RefusalRow kRefusals[] = {
    {"IdNotInTheMap", 6, true, true},
    {"NegativeId", -5, true, true},
    {"NoRecord", kDuct, false, true},
    {"NoMap", kDuct, true, false},
};

class WritersRefuse : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(WritersRefuse, AnswerZeroAndLeaveTheMapAlone)
{
    const RefusalRow& row = GetParam();
    VarsMap map = mapWith({kDuct});
    const Vars before = *map.Find(kDuct);
    DuctRecord d = calculatedDuct();
    GeneratorRecord g;
    CalcState* state = new CalcState();
    VarsMap* target = row.map ? &map : nullptr;
    EXPECT_EQ(SalvaCondottoToMap(row.id, row.record ? &d : nullptr, target, L"_C1", L"", nullptr), 0);
    EXPECT_EQ(StoreGeneratorResults(row.id, row.record ? &g : nullptr, target, L"_C1", nullptr), 0);
    EXPECT_EQ(StoreBuildingResults(row.id, row.record ? state : nullptr, target, L"", nullptr), 0);
    delete state;
    EXPECT_EQ(map.Find(kDuct)->names, before.names);
    EXPECT_EQ(map.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WritersRefuse, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DuctResults, AShaftGivesAllTenWallTemperatures)
{
    solvertest::LogCapture log;
    VarsMap map = mapWith({kDuct, kShaft});
    Vars& shaft = *map.Find(kShaft);
    for (const auto& [name, value] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"N_WALL", L"1"},
             {L"1_SHAPE", L"Circolare"},
             {L"1_DIAMETER", L"0.5"},
             {L"1_WALL_TYPE", L"Muratura"},
             {L"1_SELECT_LAMBDA_RT", L"Conduttivita' imposta"},
             {L"1_MATERIAL_LAMBDA", L"0.8"},
             {L"1_ENABLE_TEMP_LIMIT", L"0"}})
        vars::Set(shaft, name, value);
    DuctRecord d = calculatedDuct();
    d.shaftId = kShaft;
    d.wallsDone = -1;
    d.innerShape = d.outerShape = kShapeCircular;
    d.innerCharacteristicSize = 0.13f;
    d.outerCharacteristicSize = 0.18f;
    d.wallResistance = 0.12f;
    d.wallTemperatures.fill(293.15f);
    ASSERT_EQ(SalvaCondottoToMap(kDuct, &d, &map, L"_C3", L"", nullptr), 1);
    EXPECT_EQ(countStartingWith(*map.Find(kDuct), L"CALC_TEMP_WALL"), 10);
    // The inner face is warmer than the outer layers of a wall heated from inside.
    const float inner = std::stof(WideToUtf8(valueOf(map, kDuct, L"CALC_TEMP_WALL0_C3")));
    const float outer = std::stof(WideToUtf8(valueOf(map, kDuct, L"CALC_TEMP_WALL2_C3")));
    EXPECT_GT(inner, outer);
    EXPECT_LE(inner, 400.0f);
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_TEMP_WALL9_C3"), L"293.15"); // beyond the layers
}

TEST(GeneratorResults, FormulaFractionsAndAirFlowPerLevel)
{
    VarsMap map = mapWith({kDuct});
    GeneratorRecord g;
    g.x = 1.0f;
    g.y = 4.0f;
    g.flueGasFractions[kSpeciesCO2] = {0.0f, 0.07f, 0.08f};
    g.flueGasFractions[kSpeciesN2] = {0.79f, 0.7f, 0.71f};
    g.combustionAirFlow = {0.0f, 0.0034f, 0.0114f};
    ASSERT_EQ(StoreGeneratorResults(kDuct, &g, &map, L"_C4", nullptr), 1);
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_CX_C4"), L"1");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_HY_C4"), L"4");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_CF_CO2_MIN_C4"), L"0.07");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_CF_N2_OFF_C4"), L"0.79");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_PORTATA_ARIA_MAX_C4"), L"0.0114");
    EXPECT_EQ(countStartingWith(*map.Find(kDuct), L"CALC_"), 2 + 3 * 5);
}

TEST(BuildingResults, SiteAndCoefficientsWithoutSuffix)
{
    VarsMap map = mapWith({kDuct});
    auto state = std::make_unique<CalcState>();
    state->R_L = 288.0f;
    state->S_E = 1.5f;
    state->S_H = 0.5f;
    state->ventilation[0].combustionAir = 0.25f;
    const SiteRecord saved = LastSite();
    LastSite().outsidePressure = 95859.4f;
    LastSite().airDensity = 1.2649f;
    ASSERT_EQ(StoreBuildingResults(kDuct, state.get(), &map, L"", nullptr), 1);
    LastSite() = saved;
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_PRESSRIF"), L"95859.4");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_R"), L"288");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_RO"), L"1.2649");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_SE"), L"1.5");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_SH"), L"0.5");
    EXPECT_EQ(valueOf(map, kDuct, L"CALC_ARIACOMB"), L"0.25");
}

} // namespace
