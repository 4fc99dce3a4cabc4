#pragma once
// The hydraulic stage of the solar calculation, run on every case once its best run is stored:
// pipes left to the calculation get catalogue models until the circuit's drops are acceptable,
// every circuit's drop is worked out (CalcDpQCirc), the circulation unit whose pump covers the
// largest drop at the circuit flow is chosen, and the plant's fluid content, filling and final
// pressures, boiling temperature at the safety-valve pressure, expansion coefficient and
// expansion-vessel volume are written into the fluid's result entry.

#include <string>
#include <vector>

class CommonDb;
class SolarDoc;

// Limits of an accepted circuit: a pipe left to the calculation may lose at most 500 Pa per metre,
// the pipes of a circuit together at most 25 000 Pa.
constexpr float kMaxPipeDropPerMetre = 500;
constexpr float kMaxCircuitPipeDrop = 25000;

// Boiling temperature (K) of a fluid that boils at Tb (K) at atmospheric pressure, under the
// safety-valve pressure Ps (Pa, gauge): (Tb - 273.15)·(Ps/100000 + 1)^0.25 + 273.15.
float BoilingTemperatureAtValve(float Tb, float Ps);
// Volume expansion of a water/glycol mixture of glycol fraction g (0..1) heated from 10 °C to the
// temperature T (K): rho(273.15/283.15) / rho(273.15/T) - 1 with the density correlation
// rho(tau) = 508.4111 - 182.4082 g + (965.7651 + 280.2910 g) tau - 472.2251 tau².
float GlycolExpansionCoefficient(float g, float T);

// The stage for every case of sub. errors receives, per case, the texts of what made the case's
// hydraulics unusable (a circuit without pipe, a component without a drop curve, a circuit whose
// drops stay above the limits with every pipe tried, a pipe left to the calculation without any
// catalogue pipe, a final pressure not above the filling pressure ...). Cases that already carry
// CALC_DRIVER_ERROR are left out. False when a case has no stored result at all. The pipes to try
// are read from db.
bool CalcSolarHydraulics(CommonDb& db, SolarDoc& sub, std::vector<std::vector<std::wstring>>& errors);
// The stage for case k alone; noCirculationUnit tells whether one of its circuits found no
// circulation unit whose pump covers the circuit's drop (one of the errors then says so).
bool CalcSolarHydraulicsCase(CommonDb& db, SolarDoc& sub, int k, std::vector<std::wstring>& errors,
                             bool& noCirculationUnit);
