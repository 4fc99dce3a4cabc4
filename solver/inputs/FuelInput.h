#pragma once
// Reading the fuel of the installation: its components, heating values and state, the formula
// CxHy weighted by the components' shares, and the property coefficients of the four flue-gas
// species CO2, O2, H2O and N2.

#include "core/Vars.h"
#include "solver/inputs/Records.h"

#include <array>
#include <string>

namespace dravix
{

// Reads fuel into record and species and answers 1 with x (C atoms) and y (H atoms) of the
// formula; 0 on failure, with the ERROR line logged. FRACTION is a list of pairs (component,
// share in percent), at most kMaxFuelComponents of them. Missing numbers and texts read 0 or
// empty with a "\tWARNING <caller> ..." line. Refused (0): an empty or unparsable FRACTION, an
// odd item count or more pairs than the record holds, a fuel NAME longer than kFuelNameBytes
// UTF-8 bytes, a species _NAME or _ALIAS longer than its field, a species _PROPRIETA list that is
// empty or does not parse, a coefficient list _A0.._B3 whose count differs from _PROPRIETA's.
// Property codes 4 (c_p, kJ/(kmol K)), 2 (lambda, W/(m K)) and 3 (mu, Pa s) fill the species'
// coefficient sets; other codes are ignored. The molar mass of the record is summed only when it
// is 0 on entry. Nothing read before a failure is rolled back.
int GetCxHy(Vars& fuel, float& x, float& y, FuelRecord& record, std::array<SpeciesRecord, kSpeciesCount>& species,
            const std::wstring& caller);

} // namespace dravix
