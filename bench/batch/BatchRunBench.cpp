// One unattended flue calculation ("/cc" on the shipped sample) timed as a whole process: start-up,
// catalogue, load, calculation of every case, tables, "-CALC.json", per-case documents and exit.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{

// A program folder of its own with the built program, its Data/ and the sample project.
struct ProgramFolder {
    ProgramFolder()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("tovra-bench-batch-" + std::to_string(rd()));
        fs::create_directories(path / "Projects");
        fs::copy_file(TOVRA3D_EXE, path / "Tovra3D");
        const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
        fs::copy(built / "Data", path / "Data", fs::copy_options::recursive);
        if (fs::exists(built / "TOVRAPLU.INI"))
            fs::copy_file(built / "TOVRAPLU.INI", path / "TOVRAPLU.INI");
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void BM_FlueCalculationRun(benchmark::State& state)
{
    ProgramFolder folder;
    const fs::path sample = fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra";
    const std::string cmd =
        "cd '" + folder.path.string() + "' && ./Tovra3D /cc Projects/FlueSystemFull.tovra >/dev/null 2>&1";
    int completed = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts from the sample: a completed run rewrote it, a failed one left its files.
        for (const auto& e : fs::directory_iterator(folder.path / "Projects"))
            fs::remove(e.path());
        fs::copy_file(sample, folder.path / "Projects" / "FlueSystemFull.tovra");
        state.ResumeTiming();
        const int rc = std::system(cmd.c_str());
        ++runs;
        completed += WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
        if (!WIFEXITED(rc)) {
            state.SkipWithError("the program did not end normally");
            break;
        }
    }
    // 1 when every timed run completed (exit status 0), else the share that did.
    state.counters["completed"] = runs ? static_cast<double>(completed) / runs : 0.0;
}
BENCHMARK(BM_FlueCalculationRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
