#pragma once
// The state of the gas in one duct element (chimney segment, connecting pipe, collector segment or
// air duct): density, velocities, Reynolds number, friction factors and loss, heat transfer,
// outlet and mean temperature, wall temperatures, draught and dew point, computed from the
// element's geometry, flow, composition, inlet temperature and pressure.

#include "solver/inputs/Records.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

#include <array>

namespace dravix
{

using SpeciesSeries = std::array<PropertyCoefficients, 4>;

// Exchange values of the other stream of a coaxial pair.
struct PairStream {
    float alpha = 0.0f;        // its heat-transfer coefficient, W/(m2 K)
    float massFlow = 0.0f;     // kg/s
    float specificHeat = 0.0f; // J/(kg K); set to this element's c_p when 0
    float temperature = 0.0f;  // K
};

// Computes the element in two passes (the second with the mean temperature of the first) and
// writes every result into duct. Reads from duct: shapes and sections, kind, coaxial mark,
// thermal mode, length, height, wall resistance, inner roughness, m, fv, ti, the outside
// temperature on the outer side, exposure, S_E and S_H (FlowSafety, TemperatureCorrection),
// the local loss sum, the pressure and, for thermal modes other than 1 and 2, the cooling factor.
// molarMasses in kg/kmol; the three series per species: viscosity (Pa s), conductivity (W/(m K)),
// molar heat (kJ/(kmol K)), evaluated over [223.15, 3273.15] K with the validity ranges of
// state.quantities (pressure, velocity, temperature). airDensity is the outside air density
// (kg/m3) for the draught; coolingMultiplier scales K of the element kind 3. Messages are
// appended only in the second pass and only when record is 1. Answers 0, or -1 (or a correlation's
// negative answer) with the messages: 88 a species without molar mass, 89 a gas without molar
// mass, 90 no inner hydraulic diameter, 91 S_H = 0, 64 no viscosity, 65 velocity outside its
// range (warning), 85 no inner heat transfer; and those of the correlations.
int CalcSegment(CalcState& state, DuctRecord& duct, const Composition& molarMasses, const SpeciesSeries& viscosity,
                const SpeciesSeries& conductivity, const SpeciesSeries& specificHeat, PairStream& pair,
                float airDensity, float coolingMultiplier, int record, MessageList& list);

// The same for an EN 13384-2 segment: Gnielinski's Nusselt number with an entrance term and
// Re at least 2300 (with Re for 0.5 m/s below that speed), alpha_i at least 4, the wall-side
// Nusselt number and the reduced cooled perimeter of an annular gap (thermal mode 2) with the
// outer diameter innerPipeDiameter of the inner duct, and the pair's outlet temperature with the
// coefficient pairCoefficient.
int CalcSegment2(CalcState& state, DuctRecord& duct, const Composition& molarMasses, const SpeciesSeries& viscosity,
                 const SpeciesSeries& conductivity, const SpeciesSeries& specificHeat, PairStream& pair,
                 float pairCoefficient, float airDensity, float coolingMultiplier, float innerPipeDiameter, int record,
                 MessageList& list);

// The molar masses and the three property series of the state's four species.
struct SpeciesData {
    Composition molarMasses{};
    SpeciesSeries viscosity{};
    SpeciesSeries conductivity{};
    SpeciesSeries specificHeat{};
};
SpeciesData SpeciesDataOf(const CalcState& state);

} // namespace dravix
