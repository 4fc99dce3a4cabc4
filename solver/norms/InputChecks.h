#pragma once
// The input checks run once before a calculation: each looks for missing or impossible input in
// the records that AllocSolver filled, logs one message (RecordMessage) for every fault it finds,
// in a fixed order, floor by floor and generator by generator, and never stops early or changes
// the state.

#include "solver/physics/CalcState.h"

namespace dravix
{

// Each answers 1 (pass) or 0 (fail: at least one recorded message of kind error). Warnings
// (CA002, CA004, CE029, CE030) are logged but do not fail a check.
int CheckInpUNI10640(CalcState& state);
int CheckInpUNI10641(CalcState& state);
int CheckInpEN13384_1(CalcState& state);
int CheckInpEN13384_2(CalcState& state);

} // namespace dravix
