#pragma once
// Gas properties of the flue calculation: power series of the species properties, gas density,
// outside air pressure, dry CO2 content, water dew point and the mixture specific heat.
//
// Conventions shared by every correlation of the library that takes a message list:
// - its output is set to 0 first;
// - message numbers (rows of the message table) are appended only when the record switch is 1;
// - it answers -1 when the computation failed (output 0, an error recorded), 1 when it computed
//   the output but an input lay outside its validity range (a warning recorded), 0 otherwise.
// Units are SI with temperatures in kelvin. Values are stored in single precision; intermediate
// steps are computed in double precision.

#include "solver/inputs/Records.h"
#include "solver/physics/CalcState.h"

#include <array>

namespace dravix
{

// Single-precision pi used by every section and angle formula of the library.
constexpr float kPi = 3.1415927f;
// Gravity used by the outside-pressure forms and the draught, m/s2.
constexpr float kGravity = 9.816f;
// Universal gas constant as the library uses it, J/(kmol K).
constexpr float kUniversalGasConstant = 8314.0f;

// Four values in the species order of every composition: CO2, O2, H2O, N2.
using Composition = std::array<float, 4>;

// Closed validity range [lower, upper]; a value is outside when v < lower or v > upper.
struct ValidRange {
    float lower = 0.0f;
    float upper = 0.0f;
    bool Contains(float v) const { return !(v < lower) && !(v > upper); }
};

// Appends number to list when record is 1.
inline void AppendMessage(MessageList& list, int record, int number)
{
    if (record == 1) {
        list.Append(number);
    }
}

// Value of the power series sum a_i x^b_i (i = 0..lastTerm). Messages: 48 x = 0 with a zero
// exponent (failed), 49 x < 0 with exponents that do not sum to 0 (failed, also when the series
// has no real value at x), 50 x outside the series' bounds (answer 1, value computed).
int PropertyPolynomial(MessageList& list, const LimitPolynomial& series, float x, float& value, int record);

// Mean of the series over [x0, x] (the integral divided by x - x0; the value at x when x = x0).
// Messages: 48 x = x0 = 0 with a zero exponent, 49 a negative argument, 51 an exponent of -1 over
// a range (all failed); 50 x outside the bounds (answer 1).
int MeanPropertyPolynomial(const LimitPolynomial& series, float x, float& value, float x0, int record,
                           MessageList& list);

// Density rho = p / (R T) in kg/m3. Messages: 52 R = 0, 53 T = 0 (failed); 54 p outside pRange,
// 55 T outside tRange (answer 1).
int GasDensity(float& density, MessageList& list, int record, float p, float R, float T, ValidRange pRange,
               ValidRange tRange);

// Outside air pressure in Pa at altitude z (m): 101325 e^(-g z / (R_L T_L)) - 4300. Messages
// (appended whatever a switch would say): 104 R_L = 0, 105 T_L = 0, answer -1.
int AtmosphericPressureUNI(MessageList& list, float& pressure, float z, float airGasConstant, float airTemperature);
// The same with 97000 e^(-g z / (R_L T_L)).
int AtmosphericPressureEN(MessageList& list, float& pressure, float z, float airGasConstant, float airTemperature);

// CO2 volume percent of the dry flue gas of CxHy burnt completely with excess air e = lambda - 1
// (air of 21 % O2 and 79 % N2). 0 when the flue gas holds no moles.
float DryCO2(float x, float y, float e);

// Water dew point in K (degrees Celsius + 273.0) of a gas with water-vapour volume fraction x,
// by a piecewise quadratic fit; x >= 1 gives 273.0.
float WaterDewPoint(float x);

// f times the root x in [lower, upper] of c0 + c1 x + c2 x^2 + c3 x^3 + c4 x^4 = v found by
// bisection to 1e-6; 0 when the bisection ends at the upper bound (no root below it).
float SolvePolynomialTemperature(float v, float f, float c0, float c1, float c2, float c3, float c4, float lower,
                                 float upper);

// Mass-specific heat of a mixture in J/(kg K) from the species' molar heats in kJ/(kmol K):
// 1000 sum(y_j c_j) / sum(y_j M_j), the mole-fraction average of the molar heats divided by the
// molar mass of the mixture. 0 when the mixture has no mass.
float MixtureSpecificHeat(const Composition& fractions, const Composition& molarHeats, const Composition& molarMasses);

// Outputs of CombustionGas, all 0 until computed.
struct CombustionResult {
    float specificAirFlow = 0.0f;        // specific combustion-air flow
    float specificFlueGasFlow = 0.0f;    // s = (N / M_f) M_g / PCI / 1000
    float volumetricHeatingValue = 0.0f; // gaseous fuel: PCI per m3 at the reference state
    float lowerHeatingRatio = 0.0f;      // PCI / relative density
    float higherHeatingRatio = 0.0f;     // PCS / relative density
    float flueGasMoles = 0.0f;           // moles of flue gas per fuel unit
    float molarMass = 0.0f;              // flue gas, kg/kmol
    float gasConstant = 0.0f;            // flue gas, J/(kg K)
    float excessAir = 0.0f;              // e = lambda - 1
    float flueGasTemperature = 0.0f;     // K
    float massFlow = 0.0f;               // flue gas, kg/s
    float dewPoint = 0.0f;               // K
    float condensateFlow = 0.0f;         // kg/s
    float waterVapourFlow = 0.0f;        // kg/s
};

// Fractions of a flue gas: CO2, O2, H2O, N2 and SO2.
using FlueGasComposition = std::array<float, 5>;

// Steps of the flue-gas temperature iteration before it is given up.
constexpr int kFlueGasTemperatureStepLimit = 200;

// Combustion of the fuel by one appliance at one load level: element balance of the fuel
// (gas: atoms per mole; solid or liquid: atoms per carbon atom, per 12 kg of fuel when it holds no
// carbon), stoichiometric air, excess air from the measured dry CO2 fraction, the flue-gas
// composition, molar mass and gas constant, the flue-gas mass flow for the useful power P (kW)
// at efficiency eta and losses L (percent), the flue-gas temperature from the loss balance, the
// dew point and, for a gaseous fuel, the condensate. Computes only for the method codes 1 to 12
// (otherwise answers 1 with every output 0). Stores the stoichiometric dry CO2 fraction in
// fuel.maxCO2. Answers 1, or -1 with the messages (appended whatever a switch would say): 36
// measured CO2 above the fuel's maximum, 115 no O2 in the air, 116 no element with a mass, 117 excess air not
// computable, 118/119/120 no flue-gas moles, dry moles or mass, 121..125 a fraction outside 0..1,
// 127 a heating value missing, 135 the flue-gas temperature does not settle within
// kFlueGasTemperatureStepLimit steps. Specific heats are mixed by molar heats (see
// MixtureSpecificHeat). A non-positive excess air is logged and the calculation goes on.
int CombustionGas(int method, FuelRecord& fuel, FlueGasComposition& flueGas, const Composition& air,
                  const std::array<SpeciesRecord, 4>& species, float measuredCO2, Composition& stoichiometricDry,
                  float referenceTemperature, float referencePressure, float baseTemperature, float usefulPower,
                  float efficiency, float losses, CombustionResult& result, MessageList& list);

} // namespace dravix
