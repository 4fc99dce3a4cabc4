#pragma once
// Steps that the norm calculations share with one another: the off-level preset and the
// combustion of a generator, the velocity limits of a chimney segment, the velocity-change terms of
// the pressure balances and the local losses where a pipe joins a segment.

#include "solver/norms/NormStep.h"
#include "solver/physics/CalcState.h"

namespace dravix
{

// The temperature of the norms' reference state, 0 degrees Celsius, K.
constexpr float kReferenceTemperature = 273.15f;

// rho w^2 of the element (twice its dynamic pressure), Pa.
inline float DynamicPressure2(const DuctRecord& d)
{
    return d.density * d.meanVelocity * d.meanVelocity;
}

// The pressure change from element y into element x by their velocity change:
// (rho_x w_x^2 - rho_y w_y^2) times S / 2 when w_y < w_x, else 1/2. Pa.
inline float VelocityChange(const DuctRecord& x, const DuctRecord& y, float S)
{
    return (DynamicPressure2(x) - DynamicPressure2(y)) * (y.meanVelocity < x.meanVelocity ? S / 2.0f : 0.5f);
}

// The junction coefficients zetaA and zetaB of element and its two junction losses, each the
// coefficient times S rho w^2 / 2 of the element itself.
void StoreJunctionLosses(DuctRecord& element, float zetaA, float zetaB);

// The junction of element by the junction tables of the UNI norms: class 2 by the velocities of
// the branch, the passage and the combined flow, class 3 by their mass flows; any other class has
// no junction loss. The tables' messages under label and floor; then StoreJunctionLosses. Answers
// 0 or the tables' negative answer.
int JunctionByTables(NormSteps& steps, DuctRecord& element, int junctionClass, const DuctRecord& branch,
                     const DuctRecord& passage, const DuctRecord& combined, float branchArea, float combinedArea,
                     int record, const wchar_t* label, int floor);

// The velocity check of a chimney segment: its outlet velocity between the velocity limits of the
// segment (SegmentVelocityLimits).
void SetVelocityCheck(VerificationRecord& check, DuctRecord& segment);
// The temperature check of a chimney segment: its inner wall temperature above its dew point with
// the check mode 1, else above 273.15 K, and below the segment's temperature limit.
void SetTemperatureCheck(VerificationRecord& check, const DuctRecord& segment, int checkMode);

// Load level 0 of the generator: flue-gas flow 1e-6 kg/s at the outside air temperature with the
// outside air's composition, no available pressure and no heat input.
void PresetOffLevel(const CalcState& state, GeneratorRecord& gen);

// CombustionGas for load levels 1 and 2 of generator (floor, g) with the constants of the norms
// (273.15 K, 101325 Pa, 293.15 K); stores the flue-gas fractions, the heat input (kW), the
// combustion-air flow (kg/s) and the combustion working values of each level. Messages under
// "Generatore". Answers 0 or the negative answer of the combustion.
int PrepareCombustion(CalcState& state, NormSteps& steps, int floor, int g);

// The minimum and maximum velocity limits of the chimney element from the state's limit blocks with
// its AREA_INT, written into MinimumVelocity and MaximumVelocity, each step's messages under
// label. A negative AREA_INT records message 87 and answers -1.
int SegmentVelocityLimits(CalcState& state, NormSteps& steps, DuctRecord& segment, const wchar_t* minimumLabel,
                          const wchar_t* maximumLabel, int floor, int g);

// The load level (0..2) of generator (floor, g) in case caseIndex of the state's method.
int LevelOf(const CalcState& state, int caseIndex, int floor, int g);

// The friction loss of every element of the arrays named becomes its loss pressure change in the
// results.
void StoreLossPressures(CalcState& state, int floors);

} // namespace dravix
