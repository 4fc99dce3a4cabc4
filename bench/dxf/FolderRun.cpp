// bench_dxf_folder <folder>: the window's conversion of a folder of DXF drawings (the folder tool of
// the main frame, ui/drawtools/model), run as the window runs it, in a small process of its own
// that bench_dxf starts through bench_launch (which reports the process's time and peak memory).
// It prints "<converted> <failed> <start KB> <after KB>": the peak memory of the process before the
// conversion (its start: the program's libraries) and its memory once the conversion ended.

#include "ui/drawtools/model/DrawingTools.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{

long long kilobytesOf(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = key;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 2)
        return 2;
    std::string folder = argv[1];
    const long long start = kilobytesOf("VmHWM:");
    // On a thread of its own, its memory given back at its end, as the window runs it.
    DxfFolderConversion conversion(std::wstring(folder.begin(), folder.end()), nullptr);
    const FolderRun run = conversion.Wait();
    std::printf("%d %d %lld %lld\n", run.done, run.failed, start, kilobytesOf("VmRSS:"));
    return 0;
}
