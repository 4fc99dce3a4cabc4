// The DXF converter (tovra-dxf2dae) as the user waits for it, a whole process: a generated drawing
// of one line on each of n layers (10,000 to 100,000, the most a drawing may have), beside the same
// lines on one layer (and the connection node's). "s_per_10k_layers" is the wall time over the layers in tens of thousands
// (target: well under 1 s), "peak_MB" the converter's peak memory; both stay flat as the layers
// grow when the conversion is linear in them (a conversion that looked through every segment for
// every layer took 159 s and 674 MB for 50,000 layers). "model_MB" is the model the converter
// wrote and "peak_per_model" its peak memory over that size (target: at most 2 for the drawings
// of many layers; the read-back of the whole model as one XML parse took about 13 times it). "refused_101k_layers" converts one layer
// more than a drawing may have: the converter refuses it (status 1), in about the time of the
// largest drawing it takes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{

struct Folder {
    Folder()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("tovra-bench-dxf-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A drawing of lines in millimetres: a LAYER table of layers entries and lines lines, line i on
// layer i modulo layers, each 100 mm long, stepping 10 mm in y; layer 0 is the connection node
// "N_1_" the model reader needs, with one line.
std::string drawing(long layers, long lines)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n100\n20\n" +
                       std::to_string(10 * lines) + "\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" +
                       std::to_string(layers) + "\n";
    auto name = [](long i) { return i == 0 ? std::string("N_1_") : "Layer" + std::to_string(i); };
    for (long i = 0; i < layers; ++i)
        text += "0\nLAYER\n2\n" + name(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (long i = 0; i < lines; ++i) {
        const std::string y = std::to_string(10 * i);
        text += "0\nLINE\n8\n" + name(i % layers) + "\n10\n0\n20\n" + y + "\n30\n0\n11\n100\n21\n" + y +
                "\n31\n0\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMb = 0;
};

// The converter started by the small starter (bench/launch), which says its exit status, its time
// and its peak memory: a process this benchmark started itself would report at least this
// benchmark's own memory as its peak (it runs in it until it starts the converter), which was most
// of the figure of the drawing of two layers.
Run convert(const fs::path& dxf, const fs::path& dae)
{
    const fs::path said = dae.parent_path() / "launch.txt";
    std::vector<std::string> args{TOVRA_BENCH_LAUNCH, "-", TOVRA_DXF2DAE_EXE, dxf.string(), dae.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(said);
    long peakKb = 0;
    if (!(in >> run.status >> run.seconds >> peakKb))
        run.status = -1;
    run.peakMb = static_cast<double>(peakKb) / 1024.0;
    return run;
}

void convertDrawing(benchmark::State& state, long layers, long lines, int expectedStatus)
{
    Folder folder;
    const fs::path dxf = folder.path / "drawing.dxf", dae = folder.path / "drawing.dae";
    std::ofstream(dxf, std::ios::binary) << drawing(layers, lines);
    Run last;
    for (auto _ : state) {
        last = convert(dxf, dae);
        if (last.status != expectedStatus) {
            state.SkipWithError(("the converter ended with status " + std::to_string(last.status)).c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(dxf)) / (1 << 20);
    state.counters["s_per_10k_layers"] = last.seconds / (static_cast<double>(layers) / 10000);
    state.counters["peak_MB"] = last.peakMb;
    if (expectedStatus == 0) {
        const double model = static_cast<double>(fs::file_size(dae)) / (1 << 20);
        state.counters["model_MB"] = model;
        state.counters["peak_per_model"] = model > 0 ? last.peakMb / model : 0.0;
    }
}

void layers(benchmark::State& state)
{
    convertDrawing(state, state.range(0), state.range(0), 0);
}
BENCHMARK(layers)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 50,000 lines on one layer and the node's.
void twoLayers50kLines(benchmark::State& state)
{
    convertDrawing(state, 2, 50000, 0);
}
BENCHMARK(twoLayers50kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void refused_101k_layers(benchmark::State& state)
{
    convertDrawing(state, 100001, 100001, 1);
}
BENCHMARK(refused_101k_layers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
