#pragma once
// AllocSolver: every input of the calculation, from the objects of the loaded export into the
// records of the calculation state.

#include <string>

namespace dravix
{

// Reads the project settings (norm, temperature check, safety coefficients), the base, the
// building, the terminal and the fuel, then floor by floor the chimney segment with its shaft,
// the secondary or air duct, the ventilation and, generator by generator, the appliance, its flue
// and air pipes and its collector. yesText is the word that the project's VERIFICA_TEMP must
// equal. Answers 1 when everything was read; 0 at the first missing object, an unknown method, a
// fuel that cannot be read or a system beyond the capacities, with an ERROR line in the log (the
// records are then partly filled and must not be calculated). Needs a successful SetSolutore on
// the export now loaded.
int AllocSolverImpl(const std::wstring& yesText);

} // namespace dravix
