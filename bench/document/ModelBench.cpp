// Speed of the mesh preparation a model reader runs on a maker's solid: normals, texture
// coordinates, planes and outline edges of a grid of 2 x 150 x 150 = 45,000 triangles. Target:
// well under a second (each step indexes its list instead of searching it).

#include "document/model/Model.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void BM_PrepareGridMesh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Model m;
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                m.vertices.emplace_back(x * 0.01, y * 0.01, 0.02 * std::sin(x * 0.3) * std::cos(y * 0.2));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int a = y * (n + 1) + x;
                m.AddTriangle(a, a + 1, a + n + 2);
                m.AddTriangle(a, a + n + 2, a + n + 1);
            }
        m.ComputeNormals();
        m.ComputeTexCoords();
        m.ComputePlanes();
        m.ComputeEdges();
        benchmark::DoNotOptimize(m.edges.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_PrepareGridMesh)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

} // namespace
