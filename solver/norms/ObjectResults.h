#pragma once
// The per-object results of a case, written into the caller's object map as "CALC_" variables in
// the state's units (K, kg/s, Pa, fractions 0..1), each value as "%g".

#include "core/Vars.h"
#include "solver/api/RunState.h"
#include "solver/physics/CalcState.h"

#include <string>

namespace dravix
{

// Each answers 0 and writes nothing when id is negative, the record or the map is missing or the
// map holds no set under id; else it writes and answers 1. extra (may be null) is merged into the
// object's set afterwards.

// The duct element's results named prefix + "CALC_<quantity>" + suffix; with a shaft (its id
// above 0 and held by the map) the wall temperatures of the calculated gas temperature as
// prefix + "CALC_TEMP_WALL<k>" + suffix, k = 0..9.
int SalvaCondottoToMap(int id, DuctRecord* record, VarsMap* map, const std::wstring& suffix, const std::wstring& prefix,
                       const Vars* extra);
// CALC_CX, CALC_HY and per level OFF, MIN, MAX the flue-gas fractions and the combustion-air flow.
int StoreGeneratorResults(int id, const GeneratorRecord* generator, VarsMap* map, const std::wstring& suffix,
                          const Vars* extra);
// CALC_PRESSRIF (outside pressure, Pa), CALC_R (gas constant of the outside air), CALC_RO (its
// density, kg/m3) of the site as the last calculated case left it (LastSite), CALC_SE, CALC_SH and
// CALC_ARIACOMB of floor 0; the suffix follows each name (ExecuteSolver passes none).
int StoreBuildingResults(int id, const CalcState* state, VarsMap* map, const std::wstring& suffix, const Vars* extra);

} // namespace dravix
