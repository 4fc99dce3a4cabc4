#pragma once
// One load case of a collective branched flue by UNI 10640: a primary flue duct of one segment per
// floor above a base, and on every floor a secondary duct that takes the flue gas of the floor's
// open appliance (with the dilution air its draught diverter draws from the room) and joins the
// primary duct at the next floor up.

#include "solver/physics/CalcState.h"

#include <cstdio>

namespace dravix
{

// Most passes of the iteration before the case is given up as not converged.
constexpr int kUNI10640PassLimit = 100;

// Relaxation weight of the dilution air from the draught diverter's AIR_DRAFT x of the first
// appliance: 0.5 for 0, 0.5 + 30 x up to 0.015, 0.95 above, the fallback for a negative x.
float DilutionRelaxationWeight(float airDraft, float fallback);

// Calculates case caseIndex (0-based) with the arguments and answers of CalcEN13384_1. The
// iteration converges on the largest change of the flue pipes' pressures; a case that does not
// converge within kUNI10640PassLimit passes gets the VERPRESS value -100 and fails its VERPRESS
// verdict. The room pressure of every floor is recomputed from the combustion air of the case and
// kept for the next case.
int CalcUNI10640(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                 float pressureTolerance, float fallbackWeight);

} // namespace dravix
