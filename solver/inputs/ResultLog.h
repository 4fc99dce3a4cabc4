#pragma once
// The computed state of every duct element of a case, written into the library log.

#include "solver/physics/CalcState.h"

namespace dravix
{

// The case heading (caseIndex from 0, written from 1), then for floors 1..floorCount the chimney
// segment, the secondary flue duct and, per generator, the flue pipe, the air pipe and the flue
// collector. Counts beyond the state's capacities are cut to them.
void LogResult(const CalcState& state, int caseIndex);
// The 26 lines of one duct record.
void LogDuctRecord(const DuctRecord& record);

} // namespace dravix
