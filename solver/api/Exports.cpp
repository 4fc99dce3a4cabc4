#include "solver/api/Dravix.h"

#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/api/ExportReader.h"
#include "solver/api/FloorLayout.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"
#include "solver/inputs/InputAllocation.h"
#include "solver/norms/CalculationRun.h"
#include "solver/norms/WizardFigures.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/Messages.h"

#include <exception>

namespace Drvx_AP
{

namespace
{

using namespace dravix;

// Every export runs its work through this guard: whatever escapes becomes a logged 0, so that no
// exception crosses into the program.
template <typename Work> int guarded(const wchar_t* name, Work&& work) noexcept
{
    // The call's log lines go to the file together when it ends (an error's at once).
    LogCallScope scope;
    try {
        return work();
    } catch (const std::exception& e) {
        try {
            LogLine(L"\tERROR ({}) : {}", name, Utf8ToWide(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            LogLine(L"\tERROR ({}) : eccezione sconosciuta", name);
        } catch (...) {
        }
    }
    return 0;
}

// 1 while the records of CalcState hold a successful AllocSolver of the project now loaded: a
// calculation of records that a refused allocation left half filled would give results that look
// sound and are not.
int& allocationValid()
{
    static int valid = 0;
    return valid;
}

// What InitSolver fills in the state: the message and the quantity tables.
void fillTables(CalcState& state)
{
    BuildMessageTable(state);
    BuildQuantityTables(state);
}

} // namespace

int CDravix_AP::InitSolver(const std::wstring& pathPrefix)
{
    return guarded(L"InitSolver", [&] {
        PathPrefix() = pathPrefix;
        ClearProject();
        OpenLibraryLog(HostFolder(), pathPrefix);
        FillStateWhenBuilt(&fillTables);
        return 1;
    });
}

int CDravix_AP::SetXmlTree(XmlTree* tree)
{
    allocationValid() = 0;
    return guarded(L"SetXmlTree", [&] { return SetXmlTreeImpl(tree); });
}

int CDravix_AP::SetSolutore()
{
    allocationValid() = 0;
    return guarded(L"SetSolutore", [] { return SetSolutoreImpl(); });
}

int CDravix_AP::AllocSolver(const std::wstring& yesText)
{
    allocationValid() = 0;
    return guarded(L"AllocSolver", [&] { return allocationValid() = AllocSolverImpl(yesText); });
}

int CDravix_AP::ExecuteSolver(Vars* results, VarsMap* objectResults)
{
    return guarded(L"ExecuteSolver", [&] {
        if (!allocationValid()) {
            LogLine(L"START - ExecuteSolver ...");
            LogLine(L"\tERROR  (ExecuteSolver) : AllocSolver non eseguito con successo sul progetto caricato");
            return 0;
        }
        return ExecuteSolverImpl(results, objectResults);
    });
}

int CDravix_AP::CalcolaPortataTemperatura(float efficiency, float power, float losses, float co2, Vars* fuel,
                                          Vars* output)
{
    return guarded(L"CalcolaPortataTemperatura",
                   [&] { return CalcolaPortataTemperaturaImpl(efficiency, power, losses, co2, fuel, output); });
}

int CDravix_AP::CalcolaCO2(float o2, Vars* fuel, Vars* output)
{
    return guarded(L"CalcolaCO2", [&] { return CalcolaCO2Impl(o2, fuel, output); });
}

} // namespace Drvx_AP
