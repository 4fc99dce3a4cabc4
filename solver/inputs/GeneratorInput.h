#pragma once
// Reading the appliances (load data per level) and the ventilation of each floor.

#include "core/Vars.h"
#include "solver/inputs/Records.h"

#include <string>

namespace dravix
{

struct CalcState;

// VENTILATION_AREA (m2), VENTILATION_Z (m) and AIR_PRESSION (Pa) of the building, each with a
// warning "\tWARNING <kind> <NAME> not found iPiano:<position>" when missing (default 0).
void ReadVentilation(Vars& building, VentilationRecord& record, const std::wstring& kind, const std::wstring& position);

// Fills the generator record of floor f, generator g of state from the appliance's variables:
// the fuel's x and y (from state.fuel), pipe diameters, the category of generator 1 of floor 1,
// and per level OFF/MIN/MAX the B (5) and Y (3) lists, then for MIN and MAX the useful power
// (kW), losses, CO2 and efficiency (percent), flue-gas flow (kg/s) and temperature (K) and the
// available pressure (Pa); the appliance types BOILERS_EL, BOILERS_CA, BOILERS_KF and BOILERS_KN
// replace some of them. Missing numbers read 0 with a warning; nothing stops the reading. f and g
// must lie within the state's capacities (std::out_of_range otherwise).
void ReadGenerator(CalcState& state, Vars& appliance, int f, int g, const std::wstring& kind,
                   const std::wstring& position);

} // namespace dravix
