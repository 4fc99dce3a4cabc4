// Unattended runs of the built program timed as whole processes: "/cc" on the flue sample
// (start-up, catalogue, load, calculation of every case, tables, "-CALC.json", per-case documents
// and exit), "/c" on the solar sample (with its solver runs), "/ce" on the equation plant (twelve
// runs of the equation engine) and "/pc" on the flue assembly sample (generation, quote, drawing).
// The reference, run before each timed run, is the bare start: the same command stopped right after
// the program's settings are read (TOVRA_STOP_AFTER=settings, app/StartupStop.h), what every run
// does whatever it then does; "ratio" is the runs' time over the reference's (targets: /cc at most
// 2 on a quiet machine, /ce at most 4), "peak_MB" the run's peak memory. "cc_flue_empty" is "/cc"
// of the flue sample with its items and joints taken out: the part of a run that does not grow
// with the design.

#include "core/Globals.h"
#include "core/RunFolder.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
        // The calculation library the program loads from its own folder.
        for (const auto& e : fs::directory_iterator(fs::path(TOVRA3D_EXE).parent_path()))
            if (e.path().extension() == ".so")
                fs::copy_file(e.path(), path / e.path().filename());
        fs::copy(built / "Data", path / "Data", fs::copy_options::recursive);
        // Marked as the tests' own copy: only there does the program take the stop the bare starts
        // are timed with (TOVRA_STOP_AFTER).
        std::ofstream(path / kTestCopyMark) << "A program folder copied by the benchmarks for themselves.\n";
        // The engines, the equation templates and the velocity-limit file lie beside the program.
        for (const char* file : {"TOVRAPLU.INI", "TovraEq", "Input_RISC.xml", "Input_RAFF.xml", "heliqor"})
            if (fs::exists(built / file))
                fs::copy_file(built / file, path / file);
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
        // The instance lock the runs left in the temporary folder.
        fs::remove(InstanceLockPath(path.wstring() + L"/"), ec);
    }
    fs::path path;
};

struct RunResult {
    int status = -1;    // exit status, -1 when the program did not end normally
    double seconds = 0; // wall time
    double peakMb = 0;  // peak resident memory of the program
};

// Starts the program in its folder with the arguments, output to /dev/null, and waits for it; with
// stopAfterSettings, the program ends once its settings are read.
RunResult runProgram(const fs::path& folder, const std::vector<std::string>& args, bool stopAfterSettings = false)
{
    std::vector<std::string> argv{(folder / "Tovra3D").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts in the folder; the bench's own current folder stays (runs start from threads).
    const std::string cwd = folder.string();
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    std::vector<std::string> env{"TOVRA_STOP_AFTER=settings"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TOVRA_STOP_AFTER=", 17) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (size_t i = stopAfterSettings ? 0 : 1; i < env.size(); ++i)
        envp.push_back(env[i].data());
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMb = usage.ru_maxrss / 1024.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The sample's text with the content of each element named (its items, its joints) taken out.
std::string withoutContent(std::string text, const std::vector<std::string>& elements)
{
    for (const std::string& name : elements) {
        const std::string open = "<" + name + ">", close = "</" + name + ">";
        for (size_t from = 0; (from = text.find(open, from)) != std::string::npos;) {
            const size_t end = text.find(close, from);
            if (end == std::string::npos)
                break;
            text.erase(from + open.size(), end - from - open.size());
            from += open.size() + close.size();
        }
    }
    return text;
}

// Copies of the sample named sampleName (Projects/<name>; "<stem>-empty.tovra" names the sample
// without its items and joints) as Projects/p<i>/<name> for i below copies.
void resetProjects(const fs::path& folder, const std::string& sampleName, int copies)
{
    for (const auto& e : fs::directory_iterator(folder / "Projects"))
        fs::remove_all(e.path());
    const std::string emptied = "-empty.tovra";
    const bool empty = sampleName.size() > emptied.size() &&
                       sampleName.compare(sampleName.size() - emptied.size(), emptied.size(), emptied) == 0;
    const fs::path sample = fs::path(TOVRA_SOURCE_DIR) / "Projects" /
                            (empty ? sampleName.substr(0, sampleName.size() - emptied.size()) + ".tovra" : sampleName);
    for (int i = 0; i < copies; ++i) {
        const fs::path dir = folder / "Projects" / ("p" + std::to_string(i));
        fs::create_directories(dir);
        if (empty)
            std::ofstream(dir / sampleName, std::ios::binary)
                << withoutContent(readFile(sample), {"solarobjects", "joints"});
        else
            fs::copy_file(sample, dir / sampleName);
    }
}

const char* const kSample = "FlueSystemFull.tovra";

// What run i in the program folder left beside its project: the result files byte for byte, and
// the log without the lines that hold the clock (tick counts, the start time, the export timer)
// and with the project's folder in place of its path.
std::map<std::string, std::string> runOutputs(const fs::path& programFolder, int i)
{
    const fs::path projectFolder = programFolder / "Projects" / ("p" + std::to_string(i));
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(projectFolder)) {
        const std::string name = e.path().filename().string();
        std::string content = readFile(e.path());
        if (e.path().extension() == ".log") {
            std::istringstream lines(content);
            std::string line, kept;
            const std::regex clock(R"(GetTickCount|^timer : |^\d\d:\d\d:\d\d - )");
            while (std::getline(lines, line))
                if (!std::regex_search(line, clock))
                    kept += line + "\n";
            content = kept;
            for (size_t at; (at = content.find(projectFolder.string())) != std::string::npos;)
                content.replace(at, projectFolder.string().size(), "<project folder>");
            for (size_t at; (at = content.find(programFolder.string())) != std::string::npos;)
                content.replace(at, programFolder.string().size(), "<program folder>");
        }
        out[name] = content;
    }
    return out;
}

// The outputs of one run made alone, the reference of the concurrent runs.
const std::map<std::string, std::string>& loneOutputs()
{
    static const std::map<std::string, std::string> outputs = [] {
        ProgramFolder folder;
        resetProjects(folder.path, kSample, 1);
        runProgram(folder.path, {"/cc", "Projects/p0/FlueSystemFull.tovra"});
        return runOutputs(folder.path, 0);
    }();
    return outputs;
}

// Throughput of one run at a time, kept for the runs at once; the same for the start-up alone.
double& singleRunThroughput()
{
    static double value = 0;
    return value;
}
double& singleStartThroughput()
{
    static double value = 0;
    return value;
}

// Runs n programs at a time until every one of n * perWorker runs has been made: n workers, each
// starting its next run as soon as its last one ended (runs k = w * perWorker .. (w + 1) * perWorker - 1
// for worker w), so that the machine holds n runs at every moment but the last one's tail. Their
// exit statuses, and the wall time.
double runWorkers(const fs::path& folder, int n, int perWorker,
                  const std::function<std::vector<std::string>(int)>& args, std::vector<int>& status,
                  bool stopAfterSettings = false)
{
    status.assign(static_cast<size_t>(n * perWorker), -1);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < n; ++w)
        threads.emplace_back([&, w] {
            for (int k = w * perWorker; k < (w + 1) * perWorker; ++k)
                status[static_cast<size_t>(k)] = runProgram(folder, args(k), stopAfterSettings).status;
        });
    for (std::thread& t : threads)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One run of mode on a copy of the sample, interleaved with the bare start-up.
void BM_UnattendedRun(benchmark::State& state, const char* mode, const char* sampleName)
{
    ProgramFolder folder;
    const std::string project = "Projects/p0/" + std::string(sampleName);
    int completed = 0, runs = 0;
    double runSeconds = 0, refSeconds = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts from the sample: a completed run rewrote it, a failed one left its files.
        resetProjects(folder.path, sampleName, 1);
        const RunResult ref = runProgram(folder.path, {mode, project}, true);
        refSeconds += ref.seconds;
        state.ResumeTiming();
        const RunResult run = runProgram(folder.path, {mode, project});
        ++runs;
        runSeconds += run.seconds;
        peak = std::max(peak, run.peakMb);
        completed += run.status == 0;
        if (run.status < 0) {
            state.SkipWithError("the program did not end normally");
            break;
        }
    }
    // 1 when every timed run completed (exit status 0), else the share that did.
    state.counters["completed"] = runs ? static_cast<double>(completed) / runs : 0.0;
    state.counters["ratio"] = refSeconds > 0 ? runSeconds / refSeconds : 0.0;
    state.counters["start_ms"] = runs ? refSeconds / runs * 1000 : 0.0;
    state.counters["peak_MB"] = peak;
}
BENCHMARK_CAPTURE(BM_UnattendedRun, cc_flue, "/cc", "FlueSystemFull.tovra")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)->Apply(benchspread::Spread);
BENCHMARK_CAPTURE(BM_UnattendedRun, cc_flue_empty, "/cc", "FlueSystemFull-empty.tovra")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)->Apply(benchspread::Spread);
BENCHMARK_CAPTURE(BM_UnattendedRun, c_solar, "/c", "SolarPlantFull.tovra")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)->Apply(benchspread::Spread);
BENCHMARK_CAPTURE(BM_UnattendedRun, ce_equation, "/ce", "EquationPlant.tovra")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)->Apply(benchspread::Spread);
BENCHMARK_CAPTURE(BM_UnattendedRun, pc_assembly, "/pc", "FlueAssembly.tovra")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)->Apply(benchspread::Spread);

// N independent runs at a time over copies of the sample in one program folder: N workers, each
// making kRunsPerWorker runs one after the other, every run on a copy of its own. "runs_per_s" is
// the throughput; "identical" the share of runs whose outputs equal a lone run's (1 when all do);
// "scaling" the throughput over N times the throughput of N = 1 (target: at least 0.8 at N = the
// number of cores). "start_scaling" is the same figure for the same runs stopped once their
// settings are read (the bare start, measured right after each round the same way):
// what the machine allows N processes at the time, other work on it included.
constexpr int kRunsPerWorker = 10;

void BM_ConcurrentFlueRuns(benchmark::State& state)
{
    const std::map<std::string, std::string>& reference = loneOutputs();
    ProgramFolder folder;
    const int n = static_cast<int>(state.range(0));
    const int copies = n * kRunsPerWorker;
    int completed = 0, identical = 0, runs = 0;
    double wall = 0, startWall = 0;
    std::vector<int> status;
    for (auto _ : state) {
        state.PauseTiming();
        resetProjects(folder.path, kSample, copies);
        state.ResumeTiming();
        wall += runWorkers(
            folder.path, n, kRunsPerWorker,
            [](int k) {
                return std::vector<std::string>{"/cc", "Projects/p" + std::to_string(k) + "/FlueSystemFull.tovra"};
            },
            status);
        state.PauseTiming();
        for (int k = 0; k < copies; ++k) {
            ++runs;
            completed += status[static_cast<size_t>(k)] == 0;
            identical += runOutputs(folder.path, k) == reference;
        }
        std::vector<int> bare;
        startWall += runWorkers(
            folder.path, n, kRunsPerWorker,
            [](int k) {
                return std::vector<std::string>{"/cc", "Projects/p" + std::to_string(k) + "/FlueSystemFull.tovra"};
            },
            bare, true);
        state.ResumeTiming();
    }
    const double throughput = wall > 0 ? runs / wall : 0.0;
    const double startThroughput = startWall > 0 ? runs / startWall : 0.0;
    if (n == 1) {
        singleRunThroughput() = throughput;
        singleStartThroughput() = startThroughput;
    }
    state.counters["completed"] = runs ? static_cast<double>(completed) / runs : 0.0;
    state.counters["identical"] = runs ? static_cast<double>(identical) / runs : 0.0;
    state.counters["runs_per_s"] = throughput;
    if (singleRunThroughput() > 0)
        state.counters["scaling"] = throughput / (n * singleRunThroughput());
    if (singleStartThroughput() > 0)
        state.counters["start_scaling"] = startThroughput / (n * singleStartThroughput());
    if (completed != runs || identical != runs)
        state.SkipWithError(
            "a run at the same time as others did not end normally or wrote other outputs than a lone run");
}
BENCHMARK(BM_ConcurrentFlueRuns)
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)->Apply(benchspread::Spread);

} // namespace
