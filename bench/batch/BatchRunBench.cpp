// One unattended flue calculation ("/cc" on the shipped sample) timed as a whole process: start-up,
// catalogue, load, calculation of every case, tables, "-CALC.json", per-case documents and exit.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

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
    const fs::path sample = fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystem.tovra";
    const std::string cmd = "cd '" + folder.path.string() + "' && ./Tovra3D /cc Projects/FlueSystem.tovra >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(sample, folder.path / "Projects" / "FlueSystem.tovra", fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        const int rc = std::system(cmd.c_str());
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
            state.SkipWithError("the /cc run failed");
            break;
        }
    }
}
BENCHMARK(BM_FlueCalculationRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
