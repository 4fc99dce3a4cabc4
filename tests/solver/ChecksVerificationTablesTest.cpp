// The verification tables of a run: record numbers per floor and generator, the modes each norm
// prepares, and the verdicts gathered over the cases.

#include "solver/norms/Verifications.h"
#include "solver/physics/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace dravix;

// Checks how each norm's preparation numbers the verification records and sets their modes, and
// how the verdicts in those records combine into one answer per generator and one for the system.
// Each test builds a fresh state with stateOf, runs one preparation function on it, then reads or
// overwrites records through EntryOf before asking for a result. Floor and generator counts are
// filled from index 1 and set before the preparation runs, while tables and cases count from 0.
// The two parameterised suites take their inputs and expected answers from the row arrays.
std::unique_ptr<CalcState> stateOf(int method, int floors, int generators, int pressureMode = 0)
{
    auto state = std::make_unique<CalcState>();
    state->method = method;
    state->pressureMode = pressureMode;
    state->floorCount = floors;
    for (int f = 1; f <= floors; ++f)
        state->generatorCount[f] = generators;
    ResetCaseTables(*state);
    return state;
}

using Prepare = int (*)(CalcState&);

// The mode a norm prepares for one table, case and floor (two floors of one generator).
struct ModeRow {
    // Becomes the suffix of the gtest name, so it must be unique within the array and use only
    // letters, digits and underscores.
    const char* name;
    int method;
    Prepare prepare;
    int pressureMode;
    int table;
    // Counts from 0, so index 3 is what the row names call case 4.
    int caseIndex;
    int floor;
    // The value -100 marks a check that the norm does not make for this case and floor.
    int mode;
};

// One table can change mode with the case, the floor or the pressure mode. Under UNI10640,
// VERPRESS at case index 1 gives 1 on floor 1 but -100 on floor 2, which is the top floor here.
const ModeRow kModes[] = {
    {"EN13384_1PressureNegativeMode", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERPRESS, 0, 1, 2},
    {"EN13384_1PressurePositiveMode", kMethodEN13384_1, PrepareVerificationsEN13384_1, 1, VERPRESS, 2, 2, -2},
    {"EN13384_1PressureNotInCase4", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERPRESS, 3, 1, -100},
    {"EN13384_1PipePressureOnlyInCase1", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERPRESG, 1, 1, -100},
    {"EN13384_1PipeOverpressurePositiveCase1", kMethodEN13384_1, PrepareVerificationsEN13384_1, 1, VERPRCDF, 0, 1, -2},
    {"EN13384_1PipeOverpressureNotInNegativeMode", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERPRCDF, 0, 1,
     -100},
    {"EN13384_1TemperatureOnlyInCase4", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERTEMP, 3, 2, 4},
    {"EN13384_1VelocityNotInCase1", kMethodEN13384_1, PrepareVerificationsEN13384_1, 0, VERVELOC, 0, 2, -100},
    {"UNI10640PressureNotAtTheTopInCase2", kMethodUNI10640, PrepareVerificationsUNI10640, 0, VERPRESS, 1, 2, -100},
    {"UNI10640PressureBelowTheTopInCase2", kMethodUNI10640, PrepareVerificationsUNI10640, 0, VERPRESS, 1, 1, 1},
    {"UNI10640TemperatureNotOnFloor1", kMethodUNI10640, PrepareVerificationsUNI10640, 0, VERTEMP, 3, 1, -100},
    {"UNI10640SecondaryVelocityOnFloor1", kMethodUNI10640, PrepareVerificationsUNI10640, 0, kSecondaryVelocityTable, 3,
     1, 4},
    {"UNI10641GeneratorPressureAtTheTopInCase3", kMethodUNI10641, PrepareVerificationsUNI10641, 0, VERPRESG, 2, 2, 2},
    {"UNI10641GeneratorPressureNotOnFloor2InCase2", kMethodUNI10641, PrepareVerificationsUNI10641, 0, VERPRESG, 1, 2,
     -100},
    {"EN13384_2SameModesInEveryCase", kMethodEN13384_2, PrepareVerificationsEN13384_2, 1, VERPRESG, 5, 2, 2},
    {"EN13384_2PipeOverpressureEverywhere", kMethodEN13384_2, PrepareVerificationsEN13384_2, 0, VERPRCDF, 0, 1, -2},
};

class PreparedModes : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(PreparedModes, GiveTheNormsMode)
{
    const ModeRow& row = GetParam();
    auto state = stateOf(row.method, 2, 1, row.pressureMode);
    EXPECT_EQ(row.prepare(*state), 1);
    EXPECT_EQ(EntryOf(*state, row.table, row.caseIndex, row.floor, 1).mode, row.mode);
}

INSTANTIATE_TEST_SUITE_P(Norms, PreparedModes, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerificationRecords, TwoGeneratorsOfAFloorShareTheSegmentRecordUnderEN13384_1)
{
    auto state = stateOf(kMethodEN13384_1, 2, 2);
    PrepareVerificationsEN13384_1(*state);
    // Addresses are compared, not contents: a shared record means that a verdict written for
    // generator 1 is also the verdict of generator 2.
    EXPECT_EQ(&EntryOf(*state, VERPRESS, 0, 2, 1), &EntryOf(*state, VERPRESS, 0, 2, 2));
    EXPECT_NE(&EntryOf(*state, VERPRESS, 0, 1, 1), &EntryOf(*state, VERPRESS, 0, 2, 1));
    // The generator tables keep one record each: k = 1..4, records 0..3.
    EXPECT_EQ(Block(*state, VERPRESG, 0).entry[2][2], 3);
    EXPECT_NE(&EntryOf(*state, VERPRESG, 0, 2, 1), &EntryOf(*state, VERPRESG, 0, 2, 2));
}

TEST(VerificationRecords, EN13384_2NumbersEveryGeneratorFromOne)
{
    auto state = stateOf(kMethodEN13384_2, 2, 3);
    PrepareVerificationsEN13384_2(*state);
    EXPECT_EQ(Block(*state, VERPRESS, 13).entry[1][1], 1);
    // With three generators per floor, floor 1 takes numbers 1 to 3 and floor 2 takes 4 to 6, so
    // its third generator gets 3 + 3 = 6.
    EXPECT_EQ(Block(*state, VERTEMP, 13).entry[2][3], 6);
}

TEST(GeneratorVerdicts, NotVerifiedEverywhereCountsAsPassed)
{
    auto state = stateOf(kMethodEN13384_1, 1, 1);
    PrepareVerificationsEN13384_1(*state);
    for (int t = 0; t < kVerificationCount; ++t)
        for (int c = 0; c < 4; ++c) {
            VerificationRecord& r = EntryOf(*state, t, c, 1, 1);
            r.mode = -100;
            // The evaluation derives the verdict from the mode, so it has to follow the assignment
            // of -100.
            EvaluateVerification(r);
        }
    EXPECT_EQ(GeneratorPasses(1, *state, 1), 1);
    EXPECT_EQ(AllGeneratorsPass(*state), 1);
}

TEST(GeneratorVerdicts, OneFailedCaseFailsTheGeneratorAndTheSystem)
{
    auto state = stateOf(kMethodEN13384_1, 2, 1);
    PrepareVerificationsEN13384_1(*state);
    // Every verdict starts as passed, so the single 0 written later is the only possible cause of
    // a failure.
    for (int t = 0; t < kVerificationCount; ++t)
        for (int c = 0; c < 4; ++c)
            for (int f = 1; f <= 2; ++f)
                EntryOf(*state, t, c, f, 1).verdict = 1;
    EXPECT_EQ(AllGeneratorsPass(*state), 1);
    EntryOf(*state, VERTEMP, 3, 2, 1).verdict = 0;
    // The floor is the first argument and the generator the last; floor 1 keeps passing because
    // the failure lies on floor 2.
    EXPECT_EQ(GeneratorPasses(1, *state, 1), 1);
    EXPECT_EQ(GeneratorPasses(2, *state, 1), 0);
    EXPECT_EQ(AllGeneratorsPass(*state), 0);
}

TEST(GeneratorVerdicts, ACaseNotYetCalculatedCountsAsFailed)
{
    auto state = stateOf(kMethodEN13384_1, 1, 1);
    PrepareVerificationsEN13384_1(*state);
    // The records are prepared but hold no calculated verdict, and that must not read as a pass.
    EXPECT_EQ(GeneratorPasses(1, *state, 1), 0);
}

struct PressureRow {
    const char* name;
    int pressureMode;
    int floors;
    float value1, value2;
    int underPressure;
};

// Positive mode asks for all floors above 0, negative mode for at least one that is not: 3.0 and
// 0.0 give 0 in the first and 1 in the second. Without floors, "all" holds and "at least one" does
// not, hence 1 and 0.
const PressureRow kPressure[] = {
    {"PositiveModeAllAbove0", 1, 2, 3.0f, 0.5f, 1}, {"PositiveModeOneAt0", 1, 2, 3.0f, 0.0f, 0},
    {"NegativeModeOneAt0", 0, 2, 3.0f, 0.0f, 1},    {"NegativeModeAllAbove0", 0, 2, 3.0f, 0.5f, 0},
    {"NoFloorPositiveMode", 1, 0, 0.0f, 0.0f, 1},   {"NoFloorNegativeMode", 0, 0, 0.0f, 0.0f, 0},
};

class UnderPressure : public ::testing::TestWithParam<PressureRow>
{
};

TEST_P(UnderPressure, LooksAtTheFirstCase)
{
    const PressureRow& row = GetParam();
    auto state = stateOf(kMethodEN13384_1, row.floors, 1, row.pressureMode);
    PrepareVerificationsEN13384_1(*state);
    if (row.floors == 2) {
        EntryOf(*state, VERPRESS, 0, 1, 1).value = row.value1;
        EntryOf(*state, VERPRESS, 0, 2, 1).value = row.value2;
        // If this value counted, both rows with all values above 0 would flip their answer.
        EntryOf(*state, VERPRESS, 1, 2, 1).value = -5.0f; // later cases are not looked at
    }
    EXPECT_EQ(IsUnderPressure(*state), row.underPressure);
    if (row.floors == 0) {
        // A system without floors does not pass by default, even where IsUnderPressure answers 1.
        EXPECT_EQ(AllGeneratorsPass(*state), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UnderPressure, ::testing::ValuesIn(kPressure),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
