// Speed of the numeric services used in inner loops: the friction factor (called per pipe and time
// step by the plant calculation) and the iso-line pass over a result map.
#include "core/maths/Hydraulics.h"
#include "core/maths/IsoLines.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

void BM_CalcFrictionFactor(benchmark::State& state)
{
    // Reynolds numbers across the laminar and turbulent ranges, three roughness ratios.
    std::vector<float> reynolds;
    for (int i = 0; i < 64; ++i)
        reynolds.push_back(500.0f * std::pow(1.15f, static_cast<float>(i)));
    const float roughness[3] = {0.0f, 0.0015f, 0.05f};
    float sum = 0;
    for (auto _ : state) {
        for (float re : reynolds)
            for (float r : roughness) {
                float f;
                CalcFrictionFactor(f, re, r, 25.0f, 1e-6f);
                sum += f;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(reynolds.size()) * 3);
}
BENCHMARK(BM_CalcFrictionFactor)->Apply(benchspread::Spread);

void BM_CalcFrictionFactorTurbulent(benchmark::State& state)
{
    float f = 0;
    float re = 1e5f;
    for (auto _ : state) {
        CalcFrictionFactor(f, re, 0.0001f, 1.0f, 1e-6f);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(re);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcFrictionFactorTurbulent)->Apply(benchspread::Spread);

void BM_ExtractIsoLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::vector<Vec3>> grid(n);
    std::vector<std::vector<float>> values(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double y = 36.0 + 11.0 * i / (n - 1), z = 6.0 + 13.0 * j / (n - 1);
            grid[i].push_back({0, y, z});
            // A few hills and valleys, so the lines cross many cells in every direction.
            values[i].push_back(static_cast<float>(std::sin(y * 1.7) * std::cos(z * 1.3) + 0.3 * std::sin(y + z)));
        }
    std::vector<IsoSegment> out;
    size_t segments = 0;
    for (auto _ : state) {
        out.clear();
        ExtractIsoLines(grid, values, n, n, 0.25f, out);
        segments = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1) * (n - 1));
}
BENCHMARK(BM_ExtractIsoLines)->Arg(200)->Unit(benchmark::kMicrosecond)->Apply(benchspread::Spread);

} // namespace
