// Case tables of the four norms, run settings and the per-norm defaults of the calculation state.

#include "solver/norms/Verifications.h"
#include "solver/physics/CalcState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace dravix;

// One generator entry of a case: floor, generator, load state (2 maximum, 1 minimum).
struct On {
    int floor;
    int generator;
    int load;
};

struct CaseRow {
    const char* name;
    int method;
    int floors;
    int perFloor;
    int caseIndex;
    std::vector<On> on; // every other entry of the case is off
};

std::unique_ptr<CalcState> stateFor(int floors, int perFloor)
{
    auto state = std::make_unique<CalcState>();
    state->floorCount = floors;
    state->generatorCount[1] = perFloor;
    ResetCaseTables(*state);
    return state;
}

class CaseTable : public ::testing::TestWithParam<CaseRow>
{
};

TEST_P(CaseTable, HoldsExactlyTheNamedGenerators)
{
    const CaseRow& row = GetParam();
    const auto state = stateFor(row.floors, row.perFloor);
    for (int f = 0; f < kFloorSlots; ++f) {
        for (int g = 0; g < kGeneratorSlots; ++g) {
            int expected = 0;
            for (const On& on : row.on)
                if (on.floor == f && on.generator == g)
                    expected = on.load;
            EXPECT_EQ(state->LoadState(row.method, row.caseIndex, f, g), expected) << "floor " << f << " gen " << g;
        }
    }
}

const CaseRow kCaseRows[] = {
    {"UNI10640_Case0_EveryFloorAtMaximum", kMethodUNI10640, 3, 1, 0, {{1, 1, 2}, {2, 1, 2}, {3, 1, 2}}},
    {"UNI10640_Case1_FloorOneAtMinimum", kMethodUNI10640, 3, 1, 1, {{1, 1, 1}}},
    {"UNI10640_Case2_FloorBelowTheTop", kMethodUNI10640, 3, 1, 2, {{2, 1, 2}}},
    {"UNI10640_Case2_OneFloorHasNoGeneratorOn", kMethodUNI10640, 1, 1, 2, {}},
    {"UNI10640_Case3_FloorOneAtMaximum", kMethodUNI10640, 3, 1, 3, {{1, 1, 2}}},
    {"UNI10641_Case2_TopFloor", kMethodUNI10641, 3, 1, 2, {{3, 1, 2}}},
    {"UNI10641_Case1_FloorOneAtMinimum", kMethodUNI10641, 2, 1, 1, {{1, 1, 1}}},
    {"EN13384_1_Case0_Maximum", kMethodEN13384_1, 1, 1, 0, {{1, 1, 2}}},
    {"EN13384_1_Case1_Minimum", kMethodEN13384_1, 1, 1, 1, {{1, 1, 1}}},
    {"EN13384_1_Case3_Maximum", kMethodEN13384_1, 1, 1, 3, {{1, 1, 2}}},
    {"EN13384_2_Case0_AllAtMaximum",
     kMethodEN13384_2,
     2,
     3,
     0,
     {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}, {2, 1, 2}, {2, 2, 2}, {2, 3, 2}}},
    {"EN13384_2_Case1_AllAtMinimum",
     kMethodEN13384_2,
     2,
     3,
     1,
     {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}}},
    {"EN13384_2_Case4_ThirdOfFloorOneAloneAtMaximum", kMethodEN13384_2, 2, 3, 4, {{1, 3, 2}}},
    {"EN13384_2_Case5_FirstOfFloorTwoAloneAtMaximum", kMethodEN13384_2, 2, 3, 5, {{2, 1, 2}}},
    // Case s + 1 + G is generator s alone at minimum: with G = 6, case 10 is generator 3 (floor 1,
    // third), case 11 generator 4 (floor 2, first).
    {"EN13384_2_Case10_ThirdOfFloorOneAloneAtMinimum", kMethodEN13384_2, 2, 3, 10, {{1, 3, 1}}},
    {"EN13384_2_Case11_FirstOfFloorTwoAloneAtMinimum", kMethodEN13384_2, 2, 3, 11, {{2, 1, 1}}},
    {"EN13384_2_Case13_LastAloneAtMinimum", kMethodEN13384_2, 2, 3, 13, {{2, 3, 1}}},
    {"EN13384_2_Case14_BeyondTheCountIsEmpty", kMethodEN13384_2, 2, 3, 14, {}},
};

INSTANTIATE_TEST_SUITE_P(Norms, CaseTable, ::testing::ValuesIn(kCaseRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaseCounts, FourForTheSingleNormsAndTwoGPlusTwoForEN13384_2)
{
    const auto state = stateFor(2, 3);
    for (int m = 1; m <= 10; ++m)
        EXPECT_EQ(state->caseCounts[m], 4) << m;
    EXPECT_EQ(state->caseCounts[kMethodEN13384_2], 14);
    EXPECT_EQ(state->caseCounts[kMethodEN13384_2 + 1], 14);
    // Running numbers floor by floor.
    EXPECT_EQ(state->generatorNumbers[1][1], 1);
    EXPECT_EQ(state->generatorNumbers[1][3], 3);
    EXPECT_EQ(state->generatorNumbers[2][1], 4);
    EXPECT_EQ(state->generatorNumbers[2][3], 6);
}

TEST(CaseCounts, TooManyGeneratorsForTheCaseTableLeaveItEmpty)
{
    // 21 generators would need 44 cases: the table is not written past its 42 cases.
    const auto state = stateFor(3, 7);
    EXPECT_EQ(state->caseCounts[kMethodEN13384_2], kMaxCases);
    EXPECT_EQ(state->LoadState(kMethodEN13384_2, 0, 1, 1), 0);
    EXPECT_THROW(state->LoadState(kMethodEN13384_2, kMaxCases, 1, 1), std::out_of_range);
}

TEST(CaseCounts, ResetStartsFromEmptyTables)
{
    auto state = stateFor(1, 1);
    state->LoadState(kMethodEN13384_1, 3, 5, 5) = 2;
    // Written as the calculation writes them: through Block().
    Block(*state, VERPRESS, 2).records[7].value = 3.0f;
    Block(*state, kSecondaryVelocityTable, 2).records[7].value = 3.0f;
    Block(*state, VERTEMP, 0).entry[1][1] = 9;
    Block(*state, VERTEMP, kMaxCases - 1).records[kVerificationRecords - 1].verdict = 1;
    ResetCaseTables(*state);
    EXPECT_EQ(state->LoadState(kMethodEN13384_1, 3, 5, 5), 0);
    EXPECT_EQ(state->verificationTables[VERPRESS][2].records[7].value, 0.0f);
    EXPECT_EQ(state->verificationTables[VERTEMP][0].entry[1][1], 0);
    EXPECT_EQ(state->verificationTables[VERTEMP][kMaxCases - 1].records[kVerificationRecords - 1].verdict, 0);
    // A second round: blocks written after a reset are emptied by the next one.
    Block(*state, VERPRESS, 2).records[7].value = 4.0f;
    ResetCaseTables(*state);
    EXPECT_EQ(state->verificationTables[VERPRESS][2].records[7].value, 0.0f);
    // The secondary velocity table is not one of the five that are reset.
    EXPECT_EQ(state->verificationTables[kSecondaryVelocityTable][2].records[7].value, 3.0f);
}

// Making the blocks of a run's cases present before the run writes them changes nothing in them:
// what was written stays, what was not reads as zeros, and a case count outside the table is
// harmless.
TEST(CaseBlocks, MadePresentKeepWhatTheyHold)
{
    auto state = stateFor(2, 1);
    Block(*state, VERPRESS, 0).records[3].value = 5.0f;
    Block(*state, kSecondaryVelocityTable, 3).entry[2][1] = 7;
    for (const int cases : {4, 0, -1, kMaxCases + 5}) {
        MakeCaseBlocksPresent(*state, cases);
        EXPECT_EQ(state->verificationTables[VERPRESS][0].records[3].value, 5.0f) << cases;
        EXPECT_EQ(state->verificationTables[kSecondaryVelocityTable][3].entry[2][1], 7) << cases;
        EXPECT_EQ(state->verificationTables[VERTEMP][1].records[0].mode, 0) << cases;
        EXPECT_EQ(state->verificationTables[VERPRCDF][kMaxCases - 1].entry[kMaxFloors][kMaxGenerators], 0) << cases;
    }
    // The load states the reset writes are there after it, whatever method the state runs.
    for (const int method : {kMethodUNI10640, kMethodEN13384_1, kMethodEN13384_2, 0}) {
        state->method = method;
        ResetCaseTables(*state);
        EXPECT_EQ(state->LoadState(kMethodEN13384_1, 1, 1, 1), 1) << method;
        EXPECT_EQ(state->LoadState(kMethodUNI10641, 2, 2, 1), 2) << method;
        EXPECT_EQ(state->LoadState(kMethodEN13384_2, 0, 2, 1), 2) << method;
        EXPECT_EQ(state->LoadState(method, kMaxCases - 1, 1, 1), 0) << method;
    }
}

TEST(RunSettings, EN13384_2HasTheLooserPressureTolerance)
{
    const auto state = stateFor(1, 1);
    for (int m = 1; m <= 19; ++m) {
        const RunSettings& s = state->runSettings[m];
        EXPECT_NEAR(s.structuresTolerance, 0.01f, 1e-7) << m;
        EXPECT_NEAR(s.pressureTolerance, m == kMethodEN13384_2 ? 0.01f : 0.001f, 1e-7) << m;
        EXPECT_NEAR(s.relaxationWeight, 0.8f, 1e-7) << m;
    }
}

// Per-norm defaults for an installation of two floors.
struct DefaultsRow {
    const char* name;
    void (*init)(CalcState&);
    int pressureMode;
    int applianceType;
    float S_E;
    float baseCoefficient;
    float airPressureFloor1;
    float airPressureFloor2;
    float ventilationZ;
    int numbered; // 1 when the generator-number table is filled
};

class NormDefaults : public ::testing::TestWithParam<DefaultsRow>
{
};

TEST_P(NormDefaults, SetTheNormsPresets)
{
    const DefaultsRow& row = GetParam();
    auto state = std::make_unique<CalcState>();
    state->floorCount = 2;
    state->generatorCount[1] = 2;
    state->generatorCount[2] = 4; // read with more: the defaults give every floor floor 1's count
    state->pressureMode = row.pressureMode;
    state->layout = 1;
    state->chimneyArrangement = 1;
    state->pipeArrangement = 1;
    state->generators[1][1].category = row.applianceType;
    row.init(*state);

    EXPECT_NEAR(state->airTemperature, 293.15f, 1e-4);
    EXPECT_NEAR(state->altitude, -1.0f, 1e-6);
    EXPECT_NEAR(state->projectTemperature, 273.15f, 1e-4);
    EXPECT_NEAR(state->R_L, 288.0f, 1e-6);
    EXPECT_NEAR(state->outsideAir[1], 0.21f, 1e-7);
    EXPECT_NEAR(state->outsideAir[3], 0.79f, 1e-7);
    EXPECT_NEAR(state->S_E, row.S_E, 1e-6);
    EXPECT_NEAR(state->S_H, 0.5f, 1e-6);
    EXPECT_NEAR(state->baseCoefficient, row.baseCoefficient, 1e-6);
    EXPECT_NEAR(state->ventilation[1].airPressure, row.airPressureFloor1, 1e-6);
    EXPECT_NEAR(state->ventilation[2].airPressure, row.airPressureFloor2, 1e-6);
    EXPECT_NEAR(state->ventilation[2].ventilationZ, row.ventilationZ, 1e-6);
    EXPECT_EQ(state->generatorCount[2], 2);
    EXPECT_EQ(state->generatorNumbers[2][2], row.numbered ? 4 : 0);
    const GeneratorRecord& gen = state->generators[2][2];
    EXPECT_NEAR(gen.outsideTemperature, 293.15f, 1e-4);
    EXPECT_NEAR(gen.referenceTemperatures[1], 273.15f, 1e-4);
    EXPECT_EQ(gen.name, std::string(28, ' '));
    EXPECT_NEAR(gen.levelTemperatures[1][2], 273.15f, 1e-4);
    EXPECT_EQ(gen.levelFlags[0][0], 1);
    // Marks of the segment calculation: the flue side in thermal mode 1.
    EXPECT_EQ(state->CondottoFumi[2].thermalMode, 1);
    EXPECT_EQ(state->CanaleFumo[1][1].thermalMode, 1);
}

const DefaultsRow kDefaults[] = {
    {"UNI10640", InitDefaultsUNI10640, 0, 4, 1.2f, 0.0f, 0.0f, 0.0f, 2.0f, 0},
    {"UNI10641", InitDefaultsUNI10641, 0, 4, 1.2f, 4.0f, 0.0f, 0.0f, 0.0f, 1},
    {"EN13384_1NegativePressure", InitDefaultsEN13384_1, 0, 4, 1.5f, 4.0f, 4.0f, 0.0f, 0.0f, 0},
    {"EN13384_1PositivePressureRoomSealed", InitDefaultsEN13384_1, 1, 5, 1.2f, 4.0f, 0.0f, 0.0f, 0.0f, 0},
    {"EN13384_2EveryFloorVentilated", InitDefaultsEN13384_2, 0, 4, 1.5f, 4.0f, 4.0f, 4.0f, 0.0f, 1},
};

INSTANTIATE_TEST_SUITE_P(Norms, NormDefaults, ::testing::ValuesIn(kDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormMarks, UNI10640ShuntChimneyCoolsItsSegmentsInModeTwo)
{
    auto state = std::make_unique<CalcState>();
    state->floorCount = 2;
    state->generatorCount[1] = 1;
    state->layout = 3;
    state->chimneyArrangement = 3;
    state->CondottoFumi[1].innerShape = kShapeRectangular;
    InitDefaultsUNI10640(*state);
    EXPECT_EQ(state->CondottoFumi[1].elementKind, 3);
    EXPECT_EQ(state->CondottoFumi[1].coaxialMark, 3);
    EXPECT_EQ(state->CondottoFumi[1].thermalMode, 2);
    EXPECT_EQ(state->CondottoFumiSec[2].thermalMode, 1);
    EXPECT_EQ(state->CanaleFumo[1][1].elementKind, 1);
    EXPECT_EQ(state->airMode, 2);
    // The base takes the shapes of its first segment.
    EXPECT_EQ(state->CondottoFumi[0].innerShape, kShapeRectangular);
}

TEST(NormMarks, EN13384_2MarksCollectorsWithTheChimneyArrangement)
{
    auto state = std::make_unique<CalcState>();
    state->floorCount = 1;
    state->generatorCount[1] = 2;
    state->layout = 1;
    state->chimneyArrangement = 3;
    state->pipeArrangement = 1;
    InitDefaultsEN13384_2(*state);
    EXPECT_EQ(state->CollettoreFumo[1][2].coaxialMark, 3);
    EXPECT_EQ(state->CollettoreFumo[1][2].thermalMode, 1);
    EXPECT_EQ(state->CanaleAria[1][1].thermalMode, 2);
    EXPECT_EQ(state->CondottoAria[1].thermalMode, 2);
}

TEST(ElementRecords, ClearingForgetsAnEarlierProject)
{
    auto state = std::make_unique<CalcState>();
    state->CondottoFumi[3].shaftId = 70;
    state->CondottoFumi[3].wallsDone = 1;
    state->CondottoFumi[3].pressureLimit = 50.0f;
    state->CanaleAria[20][11].m = 1.0f;
    state->generators[4][2].usefulPower[2] = 24.0f;
    state->ventilation[2].airPressure = 4.0f;
    state->generatorWork[1][3][3] = 1.0f;
    ClearElementRecords(*state);
    EXPECT_EQ(state->CondottoFumi[3].shaftId, 0);
    EXPECT_EQ(state->CondottoFumi[3].wallsDone, 0);
    EXPECT_EQ(state->CondottoFumi[3].pressureLimit, 0.0f);
    EXPECT_EQ(state->CanaleAria[20][11].m, 0.0f);
    EXPECT_EQ(state->generators[4][2].usefulPower[2], 0.0f);
    EXPECT_EQ(state->ventilation[2].airPressure, 0.0f);
    EXPECT_EQ(state->generatorWork[1][3][3], 0.0f);
}

} // namespace
