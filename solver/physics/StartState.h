#pragma once
// The state from which a norm calculation starts one load case ("Strutture"): the flows,
// compositions and temperatures that the generators deliver, their mixing along the collectors of
// each floor, the outside conditions and safety coefficients of every element and the outside air
// density; and the two routines that empty an element record.

#include "solver/inputs/Records.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

namespace dravix
{

// Outside conditions of the site for one case.
struct SiteRecord {
    float outsidePressure = 0.0f;       // p_L, Pa
    float airTemperature = 0.0f;        // T_a (AIR_TEMPERATURE), K
    float designTemperature = 0.0f;     // T_d (proj_temp), K
    float altitude = 0.0f;              // sea_level, m
    Composition outsideAir{};           // CO2, O2, H2O, N2
    float airGasConstant = 0.0f;        // R_L, J/(kg K)
    float airDensity = 0.0f;            // rho_L, kg/m3 (computed by CalcJunctionNetwork)
    float flowSafety = 0.0f;            // S_E
    float temperatureCorrection = 0.0f; // S_H
};

// The site record of the state's settings with the given outside pressure.
SiteRecord SiteFromState(const CalcState& state, float outsidePressure);

// The case index in which the design outside temperature acts and S_H is 1: the case count of the
// method halved, plus 1 (3 for the four cases of UNI 10640, UNI 10641 and EN 13384-1; G + 2 for
// EN 13384-2 with G generators).
int SpecialCaseIndex(const CalcState& state, int method);

// Puts every element of state (floors 1..state.floorCount, generators 1..generatorCount[f]) into
// the start state of case caseIndex of method: resets base, gives the pipes the flows,
// compositions and temperatures of their generators' load levels (with the dilution air of a
// draught diverter for EN 13384-1 appliances of type 4), mixes them along the collectors (flue
// side from the last generator down, air side from generator 1 up), sets the outside pressure,
// outside temperatures, S_E and S_H of every element and computes site.airDensity. Also sets the
// chimney segments' positions (horizontal advance L cos(asin(H/L)), height H). Messages are
// appended whatever a switch would say: 97 a chimney segment higher than long, 98 no design
// temperature in the special case, 99 no gas constant of air, 100 no outside temperature, 135 a
// method or case outside the case table; those of the mixing routines. Answers the answer of the last mixing step (0 or
// 1), or a negative answer.
int CalcJunctionNetwork(int method, CalcState& state, DuctRecord& base, SiteRecord& site, int caseIndex,
                        float tolerance, MessageList& list);

// Empties a generator record: name 30 blanks; category, fuel indexes, every per-level value up to
// the available pressure, pipe diameters, ZINTTIR, air draught and the combustion working values
// 0. The B coefficients, Y values and the presets behind them are kept.
void ClearNodeRecord(GeneratorRecord& generator);

// Empties the calculated part of a duct record: kind, coaxial mark, thermal mode, shapes and
// junction class 0; every section, geometry and result value 0, with the working values. Kept:
// the pressure and temperature limits, the exposure and the shaft fields (shaft id, walls-done
// mark, geometry error, shape factors, characteristic sizes, wall temperatures, shaft limit).
void ClearSegmentResult(DuctRecord& duct);

} // namespace dravix
