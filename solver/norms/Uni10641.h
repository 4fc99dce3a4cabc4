#pragma once
// One load case of a collective chimney for room-sealed appliances by UNI 10641: the arrangement
// of EN 13384-1 (one appliance per floor on a chimney of one segment per floor above a base with a
// compensation opening, an air duct beside or around it), with the outside pressure, the junction
// tables and the pressure balances of the connecting pipes of UNI 10641.

#include "solver/physics/CalcState.h"

#include <cstdio>

namespace dravix
{

// Most passes of the iteration before the case is given up as not converged.
constexpr int kUNI10641PassLimit = 200;

// Calculates case caseIndex (0-based) with the arguments and answers of CalcEN13384_1. VERPRESS
// is checked against 0; a case that does not converge gets the VERPRESS value -100 and fails its
// VERPRESS verdict. VERPRESG compares the appliance's available pressure with what its pipes need.
int CalcUNI10641(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                 float pressureTolerance, float fallbackWeight);

} // namespace dravix
