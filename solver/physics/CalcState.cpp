#include "solver/physics/CalcState.h"

#include "solver/api/LibraryLog.h"

#include <memory>

namespace dravix
{

CalcState& State()
{
    // Built on first use (at the latest by InitSolver) and released when the library is unloaded.
    static const std::unique_ptr<CalcState> state = std::make_unique<CalcState>();
    return *state;
}

int CaseCount(int method, int totalGenerators)
{
    if (method >= 1 && method <= 10)
        return 4;
    if (method == kMethodEN13384_2 || method == kMethodEN13384_2 + 1)
        return 2 * totalGenerators + 2;
    return 0;
}

int CheckCaseCapacity(int method, int totalGenerators, const wchar_t* caller)
{
    const int cases = CaseCount(method, totalGenerators);
    if (cases <= kMaxCases)
        return 1;
    LogLine(L"\tERROR (%s) : Casi di carico oltre la capacit\u00E0 del calcolo: %d per %d generatori (massimo %d)",
            caller, cases, totalGenerators, kMaxCases);
    return 0;
}

} // namespace dravix
