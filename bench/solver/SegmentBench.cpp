// Speed of the segment calculation: one call computes a duct element in two passes and is made
// for every element in every iteration of a norm calculation, so it bounds the run time of a case.
#include "solver/physics/DuctFlow.h"
#include "solver/physics/Messages.h"
#include "solver/physics/SegmentCalculation.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace dravix;

// Series with a temperature dependence, as the fuel data gives them (molar heat in kJ/(kmol K),
// conductivity in W/(m K), viscosity in Pa s; T in K).
SpeciesSeries series(float a0, float a1, float a2)
{
    SpeciesSeries s{};
    for (auto& p : s) {
        p.a = {a0, a1, a2, 0.0f};
        p.b = {0.0f, 1.0f, 2.0f, 3.0f};
    }
    return s;
}

void BM_CalcSegment(benchmark::State& bench)
{
    auto state = std::make_unique<CalcState>();
    BuildQuantityTables(*state);
    DuctRecord duct;
    duct.innerShape = kShapeCircular;
    duct.innerRadius = 0.1f;
    duct.outerShape = kShapeCircular;
    duct.outerRadius = 0.125f;
    MessageList list;
    SectionGeometry(duct, list);
    duct.length = 10.0f;
    duct.height = 10.0f;
    duct.wallResistance = 0.1f;
    duct.innerRoughness = 0.001f;
    duct.m = 0.05f;
    duct.fv = {0.0805f, 0.0322f, 0.1609f, 0.7264f};
    duct.ti = 473.15f;
    duct.outsideTemperature = 288.15f;
    duct.localLossSum = 1.0f;
    duct.pressure = 97000.0f;
    duct.elementKind = 1;
    duct.thermalMode = 1;
    FlowSafety(duct) = 1.5f;
    TemperatureCorrection(duct) = 0.5f;
    const Composition masses{44.0f, 32.0f, 18.0f, 28.0f};
    const SpeciesSeries viscosity = series(4.0e-6f, 4.5e-8f, -1.0e-11f);
    const SpeciesSeries conductivity = series(0.004f, 7.0e-5f, -1.0e-8f);
    const SpeciesSeries heat = series(27.0f, 0.008f, -1.0e-6f);
    {
        PairStream pair;
        if (CalcSegment(*state, duct, masses, viscosity, conductivity, heat, pair, 1.168855f, 1.0f, 1, list) != 0) {
            bench.SkipWithError("the benchmark segment does not compute");
            return;
        }
    }
    for (auto _ : bench) {
        PairStream pair;
        list.Clear();
        const int answer =
            CalcSegment(*state, duct, masses, viscosity, conductivity, heat, pair, 1.168855f, 1.0f, 1, list);
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(duct.tu);
    }
}
BENCHMARK(BM_CalcSegment)->Apply(benchspread::Spread);

} // namespace
