#pragma once
// Thermal side of a flue system: heat transmission coefficient of a duct wall, cooling factor of a
// segment, outlet temperatures of a single duct and of the two streams of a coaxial pair (type 3:
// flue gas inside, combustion air in the gap), and the mixing of two gas streams (composition by a
// mole balance, temperature by an enthalpy balance).
//
// The conventions of GasProperties.h hold. Temperatures in K, mass flows in kg/s, specific heats
// in J/(kg K), heat transmission coefficients in W/(m2 K).

#include "solver/inputs/Records.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

#include <array>

namespace dravix
{

// Coaxial mark of the outer duct of a coaxial pair.
constexpr int kCoaxialPair = 3;

// k = 1 / (1/alpha_i + S_H (1/Lambda + D_h / (D_ha alpha_a))), for type 3
// k = 1 / (S_H / Lambda + 1/alpha_i + D_h / (D_ha alpha_a)); 0 when alpha_i or alpha_a is 0.
// Messages: 76 D_ha = 0, 78 D_ha < D_h, 79 S_H outside shRange (all failed).
int HeatTransmission(float& k, float alphaInner, float alphaOuter, float wallResistance, float hydraulicDiameter,
                     float outerHydraulicDiameter, float S_H, int type, ValidRange shRange, int record,
                     MessageList& list);

// K = U L k / (m c_p); type 3: U L k (1/(m c_p) + 1/(m2 c_p2)), 1000 when m2 = 0; 1000 when
// m = 0. Messages: 80 c_p <= 0, 81 type 3 with c_p2 <= 0 (failed).
int CoolingFactor(float& K, int record, float perimeter, float k, float length, float massFlow, float cp,
                  float massFlow2, float cp2, int type, MessageList& list);

// Outlet temperature of the stream: T_u + (T_in - T_u) e^-K; type 3 the co-current exchange with
// the other stream at T2: T_in - o (T_in - T2)(1 - e^-K) / (o + 1), o = m2 c_p2 / (m c_p), T_in
// when m = 0. Messages (type 3): 82 c_p <= 0, 83 c_p2 <= 0, 84 o = -1 (failed).
int OutletTemperature(float& outlet, float ambient, float inlet, float massFlow, float cp, float K, float T2,
                      float massFlow2, float cp2, int type, int record, MessageList& list);
// The other stream's outlet temperature for type 3: T2 + (T_in - T2)(1 - e^-K) / (o + 1);
// otherwise the same as OutletTemperature.
int OutletTemperatureB(float& outlet, float ambient, float inlet, float massFlow, float cp, float K, float T2,
                       float massFlow2, float cp2, int type, int record, MessageList& list);
// Outlet and mean temperature of an EN 13384-2 segment with the pair coefficient D. Not type 3:
// the single-duct outlet, mean left 0.
int OutletTemperatureC(int type, float ambient, float inlet, float massFlow, float cp, float K, float T2,
                       float massFlow2, float cp2, float D, float& outlet, float& mean, int record, MessageList& list);

// Composition of two mixed streams by a mole balance. A stream flowing backwards (negative flow)
// takes the composition of the other first. With a total flow of 0 the mixture is left as it is.
// Messages: 92 stream 2 without molar mass, 93 stream 1 without molar mass, 94 no moles in all.
int MixComposition(MessageList& list, Composition& composition1, Composition& composition2, float flow2,
                   Composition& mixture, float flow1, float& totalFlow, const Composition& molarMasses, int record);

// Temperature of the mixture from an enthalpy balance with mean specific heats between each
// temperature and T_ref, iterated from (T1 + T2)/2 until a step changes it by at most the
// tolerance (at most kMixStepLimit steps). specificHeats holds each species' molar-heat series
// (kJ/(kmol K), evaluated over [223.15, 3273.15] K). Messages: 95 a molar mass 0, 96 no total flow,
// no heat capacity or no convergence (failed); those of MeanPropertyPolynomial are passed on.
constexpr int kMixStepLimit = 100;
int MixTemperature(const Composition& composition1, const Composition& mixture, float flow1, float flow2,
                   float totalFlow, const Composition& molarMasses, float T1, float T2, float& mixTemperature,
                   float referenceTemperature, const std::array<PropertyCoefficients, 4>& specificHeats,
                   float tolerance, int record, MessageList& list, const Composition& composition2);

} // namespace dravix
