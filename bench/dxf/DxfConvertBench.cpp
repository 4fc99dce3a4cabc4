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
//
// The window's folder conversion (the main frame's folder tool) beside it ("window_..."), on the
// same drawings, each alone in a folder, run by bench_dxf_folder as the window runs it; and both
// paths on the drawings at the segment bound: a half circle of radius 2000 in a 1 x 1 extent
// (188,495 segments on one layer) and 160,000 lines on one layer. "start_MB" is the process's
// start (the converter's peak on a drawing of one line; the folder program's peak before its
// conversion) and "over_start_per_model" the peak over the start, over the model written (target:
// at most 2 on every drawing, on both paths); "after_MB" the window path's memory once its
// conversion ended, over its start (the memory given back).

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

// The connection node's line and n lines on one layer "BODY", each 100 mm long, stepping 10 mm in y.
std::string oneLayer(long lines)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n100\n20\n" +
                       std::to_string(10 * lines) + "\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                       "0\nLINE\n8\nN_1_\n10\n0\n20\n0\n30\n0\n11\n0\n21\n10\n31\n0\n";
    for (long i = 0; i < lines; ++i) {
        const std::string y = std::to_string(10 * i);
        text += "0\nLINE\n8\nBODY\n10\n0\n20\n" + y + "\n30\n0\n11\n100\n21\n" + y + "\n31\n0\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// A half circle of radius 2000 mm about the origin in a drawing of 1 x 1 mm: 30 x 2000 pi =
// 188,495 segments on layer "0", within the converter's 200,000; and the connection node.
std::string arcAtTheSegmentBound()
{
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n1\n20\n1\n30\n0\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n"
           "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2000\n50\n0\n51\n180\n0\nENDSEC\n0\nEOF\n";
}

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMb = 0;
    // The window path's own report.
    int converted = 0, failed = 0;
    double startMb = 0, afterMb = 0;
};

// The converter started by the small starter (bench/launch), which says its exit status, its time
// and its peak memory: a process this benchmark started itself would report at least this
// benchmark's own memory as its peak (it runs in it until it starts the converter), which was most
// of the figure of the drawing of two layers.
Run launch(std::vector<std::string> args, const fs::path& said, const fs::path& output)
{
    args.insert(args.begin(), {TOVRA_BENCH_LAUNCH, output.empty() ? std::string("-") : output.string()});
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

Run convert(const fs::path& dxf, const fs::path& dae)
{
    return launch({TOVRA_DXF2DAE_EXE, dxf.string(), dae.string()}, dae.parent_path() / "launch.txt", {});
}

// The folder of drawings converted as the window converts it (every model written again).
Run convertFolder(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dae")
            fs::remove(entry.path());
    const fs::path work = folder.parent_path();
    Run run = launch({TOVRA_DXF_FOLDER_EXE, folder.string()}, work / "launch.txt", work / "folder.txt");
    std::ifstream in(work / "folder.txt");
    long long startKb = 0, afterKb = 0;
    if (!(in >> run.converted >> run.failed >> startKb >> afterKb))
        run.status = -1;
    run.startMb = static_cast<double>(startKb) / 1024.0;
    run.afterMb = static_cast<double>(afterKb) / 1024.0;
    return run;
}

// The converter's start: its peak on a drawing of one line.
double converterStartMb()
{
    static double start = -1;
    if (start < 0) {
        Folder folder;
        const fs::path dxf = folder.path / "line.dxf";
        std::ofstream(dxf, std::ios::binary) << drawing(1, 1);
        start = convert(dxf, folder.path / "line.dae").peakMb;
    }
    return start;
}

void convertText(benchmark::State& state, const std::string& text, int expectedStatus)
{
    Folder folder;
    const fs::path dxf = folder.path / "drawing.dxf", dae = folder.path / "drawing.dae";
    std::ofstream(dxf, std::ios::binary) << text;
    Run last;
    for (auto _ : state) {
        last = convert(dxf, dae);
        if (last.status != expectedStatus) {
            state.SkipWithError(("the converter ended with status " + std::to_string(last.status)).c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(dxf)) / (1 << 20);
    state.counters["peak_MB"] = last.peakMb;
    if (expectedStatus == 0) {
        const double model = static_cast<double>(fs::file_size(dae)) / (1 << 20);
        const double start = converterStartMb();
        state.counters["model_MB"] = model;
        state.counters["peak_per_model"] = model > 0 ? last.peakMb / model : 0.0;
        state.counters["start_MB"] = start;
        state.counters["over_start_per_model"] = model > 0 ? (last.peakMb - start) / model : 0.0;
    }
    state.counters["seconds"] = last.seconds;
}

void convertDrawing(benchmark::State& state, long layers, long lines, int expectedStatus)
{
    convertText(state, drawing(layers, lines), expectedStatus);
    state.counters["layers"] = static_cast<double>(layers);
    if (state.counters.count("seconds"))
        state.counters["s_per_10k_layers"] = state.counters["seconds"] / (static_cast<double>(layers) / 10000);
}

// The same drawing alone in a folder, converted by the window's folder tool.
void convertInFolder(benchmark::State& state, const std::string& text)
{
    Folder work;
    const fs::path folder = work.path / "drawings";
    fs::create_directories(folder);
    const fs::path dxf = folder / "drawing.dxf", dae = folder / "drawing.dae";
    std::ofstream(dxf, std::ios::binary) << text;
    Run last;
    for (auto _ : state) {
        last = convertFolder(folder);
        if (last.status != 0 || last.converted != 1 || last.failed != 0) {
            state.SkipWithError(("the folder's conversion ended with status " + std::to_string(last.status) + ", " +
                                 std::to_string(last.converted) + " converted, " + std::to_string(last.failed) +
                                 " failed")
                                    .c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    const double model = static_cast<double>(fs::file_size(dae)) / (1 << 20);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(dxf)) / (1 << 20);
    state.counters["peak_MB"] = last.peakMb;
    state.counters["model_MB"] = model;
    state.counters["start_MB"] = last.startMb;
    state.counters["over_start_per_model"] = model > 0 ? (last.peakMb - last.startMb) / model : 0.0;
    state.counters["after_MB"] = last.afterMb - last.startMb;
    state.counters["seconds"] = last.seconds;
}

void layers(benchmark::State& state)
{
    convertDrawing(state, state.range(0), state.range(0), 0);
}
BENCHMARK(layers)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void window_layers(benchmark::State& state)
{
    convertInFolder(state, drawing(state.range(0), state.range(0)));
    state.counters["layers"] = static_cast<double>(state.range(0));
    state.counters["s_per_10k_layers"] = state.counters["seconds"] / (static_cast<double>(state.range(0)) / 10000);
}
BENCHMARK(window_layers)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 50,000 lines on one layer and the node's.
void twoLayers50kLines(benchmark::State& state)
{
    convertDrawing(state, 2, 50000, 0);
}
BENCHMARK(twoLayers50kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void window_twoLayers50kLines(benchmark::State& state)
{
    convertInFolder(state, drawing(2, 50000));
}
BENCHMARK(window_twoLayers50kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawings at the segment bound: one layer of 188,495 arc segments, one of 160,000 lines.
void arcAtSegmentBound(benchmark::State& state)
{
    convertText(state, arcAtTheSegmentBound(), 0);
}
BENCHMARK(arcAtSegmentBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void window_arcAtSegmentBound(benchmark::State& state)
{
    convertInFolder(state, arcAtTheSegmentBound());
}
BENCHMARK(window_arcAtSegmentBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void oneLayer160kLines(benchmark::State& state)
{
    convertText(state, oneLayer(160000), 0);
}
BENCHMARK(oneLayer160kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void window_oneLayer160kLines(benchmark::State& state)
{
    convertInFolder(state, oneLayer(160000));
}
BENCHMARK(window_oneLayer160kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void refused_101k_layers(benchmark::State& state)
{
    convertDrawing(state, 100001, 100001, 1);
}
BENCHMARK(refused_101k_layers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
