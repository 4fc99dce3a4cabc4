#pragma once
// Named access to the working values of a duct record that the norm calculations share: the
// pressures of the downward sweep, the velocity limits of a chimney segment and the two local
// junction losses with their coefficients. The pressures are relative to the outside air at the
// same height, in Pa; positive means suction (draught), negative overpressure.

#include "solver/inputs/Records.h"

namespace dravix
{

// Pressure at the inlet of the element found by the downward sweep (written as CALC_PS).
inline float& InletPressure(DuctRecord& duct)
{
    return duct.staticPressure;
}
inline float InletPressure(const DuctRecord& duct)
{
    return duct.staticPressure;
}

// Pressure at the junction of a chimney segment: its inlet pressure with the junction losses.
constexpr size_t kWorkJunctionPressure = 0;
inline float& JunctionPressure(DuctRecord& duct)
{
    return duct.work[kWorkJunctionPressure];
}

// Lower and upper velocity limit of a chimney segment, m/s.
constexpr size_t kWorkMinimumVelocity = 1;
constexpr size_t kWorkMaximumVelocity = 2;
inline float& MinimumVelocity(DuctRecord& duct)
{
    return duct.work[kWorkMinimumVelocity];
}
inline float& MaximumVelocity(DuctRecord& duct)
{
    return duct.work[kWorkMaximumVelocity];
}

// The two local losses where a connecting pipe or collector joins: loss A (the branch side, kept in
// the junction fields, CALC_CSIRAC and CALC_DPRACC) and loss B (the passage side, kept in the
// collector fields, CALC_CSICOLL and CALC_DPCOLL), as FittingLosses fills them.
inline float& JunctionCoefficientA(DuctRecord& duct)
{
    return duct.junctionLossCoefficient;
}
inline float& JunctionCoefficientB(DuctRecord& duct)
{
    return duct.collectorLossCoefficient;
}
inline float& JunctionLossA(DuctRecord& duct)
{
    return duct.junctionPressureChange;
}
inline float& JunctionLossB(DuctRecord& duct)
{
    return duct.collectorPressureChange;
}

} // namespace dravix
