#include "solver/api/Dravix.h"

#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/api/ExportReader.h"
#include "solver/api/FloorLayout.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"
#include "solver/inputs/InputAllocation.h"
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
    try {
        return work();
    } catch (const std::exception& e) {
        try {
            LogLine(L"\tERROR (%s) : %S", name, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            LogLine(L"\tERROR (%s) : eccezione sconosciuta", name);
        } catch (...) {
        }
    }
    return 0;
}

int notAvailable(const wchar_t* name)
{
    LogLine(L"START - %s ...", name);
    LogLine(L"\tERROR (%s) : funzione non disponibile in questa versione della libreria", name);
    return 0;
}

} // namespace

int CDravix_AP::InitSolver(const std::wstring& pathPrefix)
{
    return guarded(L"InitSolver", [&] {
        PathPrefix() = pathPrefix;
        ClearProject();
        OpenLibraryLog(HostFolder(), pathPrefix);
        BuildMessageTable(State());
        BuildQuantityTables(State());
        return 1;
    });
}

int CDravix_AP::SetXmlTree(XmlTree* tree)
{
    return guarded(L"SetXmlTree", [&] { return SetXmlTreeImpl(tree); });
}

int CDravix_AP::SetSolutore()
{
    return guarded(L"SetSolutore", [] { return SetSolutoreImpl(); });
}

int CDravix_AP::AllocSolver(const std::wstring& yesText)
{
    return guarded(L"AllocSolver", [&] { return AllocSolverImpl(yesText); });
}

int CDravix_AP::ExecuteSolver(Vars* results, VarsMap* objectResults)
{
    return guarded(L"ExecuteSolver", [] { return notAvailable(L"ExecuteSolver"); });
}

int CDravix_AP::CalcolaPortataTemperatura(float efficiency, float power, float losses, float co2, Vars* fuel,
                                          Vars* output)
{
    return guarded(L"CalcolaPortataTemperatura", [] { return notAvailable(L"CalcolaPortataTemperatura"); });
}

int CDravix_AP::CalcolaCO2(float o2, Vars* fuel, Vars* output)
{
    return guarded(L"CalcolaCO2", [] { return notAvailable(L"CalcolaCO2"); });
}

} // namespace Drvx_AP
