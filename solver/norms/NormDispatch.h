#pragma once
// The procedures of each norm, found by method code: its input check, the preparation of its
// verification tables and the calculation of one case. A norm whose calculation is not in the
// library yet has no calculation (null).

#include "solver/physics/CalcState.h"

#include <cstdio>

namespace dravix
{

using CheckProcedure = int (*)(CalcState&);
using PrepareProcedure = int (*)(CalcState&);
// (state, case index from 0, error report, iteration trace, structures tolerance, pressure
// tolerance, fallback relaxation weight) -> 0 or a negative step answer.
using CaseProcedure = int (*)(CalcState&, int, std::FILE*, std::FILE*, float, float, float);

struct NormProcedures {
    int method = 0;
    const wchar_t* checkName = L""; // as the log names the check
    CheckProcedure check = nullptr;
    PrepareProcedure prepare = nullptr;
    CaseProcedure calculate = nullptr;
};

// The procedures of the method code, or null for a code that is no norm.
const NormProcedures* FindNorm(int method);

} // namespace dravix
