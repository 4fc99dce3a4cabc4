// The benchmarks' start and their console report. The report opens with the run's context as
// Google Benchmark prints it (date, machine, load), except for the library's warning about its own
// build: the system's library is the distribution's build, compiled with its own checks on, and
// warns "Library was built as DEBUG" whatever the program. In its place one line says how both
// were built: the library (as its own context states it), and this program, which holds the
// timing loop (the library's header puts it inline here) and everything timed. The library's own
// code runs around the loop (starting and ending a batch of iterations, pausing and resuming the
// timer), not in it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

#ifndef TOVRA_BENCH_BUILD_TYPE
#define TOVRA_BENCH_BUILD_TYPE "of an unnamed type"
#endif

namespace benchmain
{

// How the library was built ("debug" or "release"), as its context in JSON says.
inline std::string LibraryBuild()
{
    benchmark::JSONReporter json;
    std::ostringstream out, err;
    json.SetOutputStream(&out);
    json.SetErrorStream(&err);
    json.ReportContext(benchmark::BenchmarkReporter::Context());
    const std::string text = out.str();
    const std::string key = "\"library_build_type\": \"";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return "not stated";
    const size_t from = at + key.size();
    const size_t to = text.find('"', from);
    return to == std::string::npos ? std::string("not stated") : text.substr(from, to - from);
}

// The line that stands for the library's warning.
inline std::string BuildLine(const std::string& library)
{
#ifdef NDEBUG
    const char* checks = "without assertions (NDEBUG)";
#else
    const char* checks = "WITH assertions (no NDEBUG): timings may be affected";
#endif
    std::string line = std::string("Build: this program (its timing loop and all it times) ") + TOVRA_BENCH_BUILD_TYPE +
                       ", " + checks + "; Google Benchmark library: " +
                       (library == "debug" ? "the system's, built with its own checks on, which run around the timing "
                                             "loop, not in it"
                                           : library);
    return line;
}

class ContextReporter : public benchmark::ConsoleReporter
{
  public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    bool ReportContext(const Context& context) override
    {
        name_field_width_ = context.name_field_width;
        printed_header_ = false;
        prev_counters_.clear();
        std::ostringstream basic;
        PrintBasicContext(&basic, context);
        std::istringstream lines(basic.str());
        std::ostream& out = GetErrorStream();
        for (std::string line; std::getline(lines, line);)
            if (line.find("Library was built as DEBUG") == std::string::npos)
                out << line << '\n';
        out << BuildLine(LibraryBuild()) << '\n';
        return true;
    }
};

// The value of a flag "--name=value" on the command line, empty when it is not there.
inline std::string FlagValue(int argc, char** argv, const char* name)
{
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
    return value;
}

// Google Benchmark's own main, with the console report above (any other format asked for with
// --benchmark_format is the library's own).
inline int Run(int argc, char** argv)
{
    const std::string format = FlagValue(argc, argv, "benchmark_format");
    const std::string color = FlagValue(argc, argv, "benchmark_color");
    const std::string tabular = FlagValue(argc, argv, "benchmark_counters_tabular");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!format.empty() && format != "console") {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        const bool coloured = color == "true" || color == "yes" || color == "1" ||
                              ((color.empty() || color == "auto") && ::isatty(STDOUT_FILENO) != 0);
        const bool table = tabular == "true" || tabular == "yes" || tabular == "1";
        int options = benchmark::ConsoleReporter::OO_None;
        if (coloured)
            options |= benchmark::ConsoleReporter::OO_Color;
        if (table)
            options |= benchmark::ConsoleReporter::OO_Tabular;
        ContextReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace benchmain
