#pragma once
// Figures of a single appliance for the program's calculation wizard, without a calculation case:
// flue-gas flow, temperature, dew point, condensate and molar mass from efficiency, power, losses
// and CO2; and the CO2 content of the dry flue gas for a given O2 content. Both read the fuel into
// the fuel records of the calculation state, so they must not run between AllocSolver and
// ExecuteSolver.

#include "core/Vars.h"

namespace dravix
{

// efficiency and losses in percent, power as the combustion takes it (kW), co2 the dry flue gas's
// CO2 in percent. Writes LIMITE_SUP_CO2 (the highest dry CO2 fraction of this fuel's flue gas) and
// LIMITE_SUP_REND (PCS / PCI, 1 without a higher heating value), then PORT_FUMI (kg/s), TEMP_FUMI
// (K), TEMP_SAT_FUMI (degC), CONDENSATO and CONDENSATOMAX (kg/s) and M_MOL_MEDIA (kg/kmol).
// Answers 0 without writing the figures when the inputs are impossible (no log line) or the
// combustion fails (logged).
int CalcolaPortataTemperaturaImpl(float efficiency, float power, float losses, float co2, Vars* fuel, Vars* output);
// o2 in percent; writes LIMITE_SUP_CO2 and CO2 (a fraction).
int CalcolaCO2Impl(float o2, Vars* fuel, Vars* output);

// The highest (stoichiometric) dry CO2 fraction of the state's fuel as it was read last; 0 for a
// fuel without elements.
float StoichiometricDryCO2();

} // namespace dravix
