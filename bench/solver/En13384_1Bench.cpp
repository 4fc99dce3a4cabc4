// Speed of one full calculation by EN 13384-1: the input allocation and ExecuteSolver with its
// four load cases, the error report and the trace, on the fixture systems of the tests. The
// program calls this pair once per calculation case of a sub-project.
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/api/ExportReader.h"
#include "solver/api/FloorLayout.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/RunState.h"
#include "solver/inputs/InputAllocation.h"
#include "solver/norms/CalculationRun.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/Messages.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{

using namespace dravix;

// A program folder of its own with the shipped velocity-limit file; the run's files go there.
class BenchFolder
{
  public:
    BenchFolder()
    {
        m_path = std::filesystem::temp_directory_path() / "dravix_bench_en13384_1";
        std::filesystem::create_directories(m_path);
        std::filesystem::copy_file(std::string(TOVRA_SOURCE_DIR) + "/solver/TOVRAPLU.INI", m_path / "TOVRAPLU.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        HostFolder() = m_path.wstring() + L"/";
        PathPrefix() = L"Bench";
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

  private:
    std::filesystem::path m_path;
};

void BM_FullCalculationEN13384_1(benchmark::State& bench, const char* fixture)
{
    BenchFolder folder;
    BuildMessageTable(State());
    BuildQuantityTables(State());
    XmlTree tree;
    if (!tree.Load(Utf8ToWide(std::string(TOVRA_SOURCE_DIR) + "/tests/fixtures/solver/en13384_1/" + fixture)) ||
        !SetXmlTreeImpl(&tree) || !SetSolutoreImpl()) {
        bench.SkipWithError("fixture not loaded");
        return;
    }
    tree.Free();
    for (auto _ : bench) {
        Vars results;
        VarsMap objects;
        ObjectMap().ForEach([&objects](int key, const Vars&) { objects.Set(key, Vars()); });
        AllocSolverImpl(L"SI");
        const int answer = ExecuteSolverImpl(&results, &objects);
        benchmark::DoNotOptimize(answer);
        if (answer != 1) {
            bench.SkipWithError("calculation refused");
            break;
        }
    }
}

BENCHMARK_CAPTURE(BM_FullCalculationEN13384_1, NaturalDraught, "natural_draught_non_condensing.xml")
    ->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);
BENCHMARK_CAPTURE(BM_FullCalculationEN13384_1, PositivePressure, "positive_pressure_condensing.xml")
    ->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

} // namespace
