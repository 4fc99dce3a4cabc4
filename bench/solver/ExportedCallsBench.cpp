// One calculation case through the library's exported calls, as the flue driver makes it:
// SetXmlTree, SetSolutore, AllocSolver and ExecuteSolver on a single-floor EN 13384-1 system
// (natural draught, one boiler), with the library log, the error report and the trace written.
// Target: under 1 ms per case on one core; "ms_per_case" prints the figure.
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/api/Dravix.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

// A program folder of its own with the shipped velocity-limit file; the library's files go there.
class BenchFolder
{
  public:
    BenchFolder()
    {
        m_path = std::filesystem::temp_directory_path() / ("dravix_bench_calls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
        std::filesystem::copy_file(std::string(TOVRA_SOURCE_DIR) + "/solver/TOVRAPLU.INI", m_path / "TOVRAPLU.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        dravix::HostFolder() = m_path.wstring() + L"/";
    }
    ~BenchFolder()
    {
        dravix::CloseLibraryLog();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

  private:
    std::filesystem::path m_path;
};

void BM_OneCaseThroughTheExports(benchmark::State& bench)
{
    BenchFolder folder;
    using Drvx_AP::CDravix_AP;
    CDravix_AP::InitSolver(L"Bench");
    if (!dravix::IsLibraryLogOpen()) {
        bench.SkipWithError("the library log is not open");
        return;
    }
    XmlTree tree;
    if (!tree.Load(Utf8ToWide(std::string(TOVRA_SOURCE_DIR) +
                              "/tests/fixtures/solver/en13384_1/natural_draught_non_condensing.xml"))) {
        bench.SkipWithError("fixture not loaded");
        return;
    }
    // The driver passes the case's input map, one entry per object, for the per-object results.
    Drvx_AP::VarsMap inputs;
    CDravix_AP::SetXmlTree(&tree);
    dravix::ObjectMap().ForEach([&inputs](int key, const Vars&) { inputs.Set(key, Vars()); });
    double seconds = 0;
    long cases = 0;
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        Vars results;
        Drvx_AP::VarsMap objects(inputs);
        const int answer = CDravix_AP::SetXmlTree(&tree) && CDravix_AP::SetSolutore() &&
                           CDravix_AP::AllocSolver(L"SI") && CDravix_AP::ExecuteSolver(&results, &objects);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++cases;
        benchmark::DoNotOptimize(answer);
        if (answer != 1) {
            bench.SkipWithError("calculation refused");
            break;
        }
    }
    tree.Free();
    bench.counters["ms_per_case"] = cases ? 1000.0 * seconds / static_cast<double>(cases) : 0.0;
}
BENCHMARK(BM_OneCaseThroughTheExports)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

} // namespace
