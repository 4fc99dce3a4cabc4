// Every benchmark here runs its measurement several times and prints the minimum, median and
// maximum over those repetitions (beside Google Benchmark's mean and deviation) instead of one
// total: on a shared machine the spread says how far a single figure can be trusted.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchspread
{

inline double Smallest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

inline double Largest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// repetitions runs of the benchmark, reported as min, median and max (counters included).
inline void Repeated(benchmark::internal::Benchmark* b, int repetitions)
{
    b->Repetitions(repetitions)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", &Smallest)
        ->ComputeStatistics("max", &Largest);
}

// For ->Apply(...): five repetitions, or three for the long ones.
inline void Spread(benchmark::internal::Benchmark* b)
{
    Repeated(b, 5);
}
inline void Spread3(benchmark::internal::Benchmark* b)
{
    Repeated(b, 3);
}

} // namespace benchspread
