#pragma once
// One load case of a chimney by EN 13384-1: one appliance per floor joins a vertical chimney of
// one segment per floor above a base segment with a compensation opening, optionally with a
// combustion-air duct beside or around it. The flows, compositions, temperatures and pressures of
// every element are found by sweeps up and down the chimney until the pressure at the base
// settles; then the verification tables of the case are filled.

#include "solver/physics/CalcState.h"

#include <cstdio>

namespace dravix
{

// Most passes of the iteration before the case is given up as not converged.
constexpr int kEN13384_1PassLimit = 200;
// VERPRESS value of a case whose iteration did not converge.
constexpr float kNotConvergedPressure = -100.0f;

// Relaxation weight of the base mass flow from the base opening's area (m2): 0.5 for 0,
// 0.5 + 45 A below 0.01, 0.95 from 0.01, the fallback for a negative area.
float BaseRelaxationWeight(float area, float fallback);

// Calculates case caseIndex (0-based) of the run. report and trace may be null; the three floats
// are the norm's run settings (a tolerance of 0 counts as 0.01). Answers 0, or the negative answer
// of the step that failed, with its reason in the report; every verified record of a failed case
// then has the verdict 0 (its values are what the records held before). A case
// that does not converge within kEN13384_1PassLimit passes gets the VERPRESS value
// kNotConvergedPressure and fails its VERPRESS verdict in either pressure mode.
int CalcEN13384_1(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                  float pressureTolerance, float fallbackWeight);

} // namespace dravix
