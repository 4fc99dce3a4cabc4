#include "solver/physics/CalcState.h"

#include <memory>

namespace dravix {

CalcState& State()
{
    // Built on first use (at the latest by InitSolver) and released when the library is unloaded.
    static const std::unique_ptr<CalcState> state = std::make_unique<CalcState>();
    return *state;
}

}  // namespace dravix
