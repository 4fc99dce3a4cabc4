// One climatic lookup: the 50 nearest stations of a state, their mesh and the weighted series.
// The derived town table runs nine of these per town, so one should stay well under a millisecond.

#include "core/maths/StationInterpolator.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

class Rows : public StationRowSource
{
  public:
    explicit Rows(const std::vector<std::vector<std::wstring>>& rows) : m_rows(rows) {}
    bool NextRow() override { return ++m_row < static_cast<int>(m_rows.size()); }
    std::wstring Value(unsigned c) override { return m_rows[static_cast<size_t>(m_row)][c]; }

  private:
    const std::vector<std::vector<std::wstring>>& m_rows;
    int m_row = -1;
};

std::vector<std::vector<std::wstring>> fiftyStations()
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> lat(36.0, 47.0), lon(6.0, 18.0), t(-5.0, 30.0);
    std::vector<std::vector<std::wstring>> rows;
    for (int i = 0; i < 50; ++i) {
        std::wstring list = L"(";
        for (int m = 0; m < 12; ++m)
            list += (m ? L"," : L"") + std::to_wstring(t(gen));
        rows.push_back(
            {std::to_wstring(i + 1), std::to_wstring(lat(gen)), std::to_wstring(lon(gen)), L"100", list + L")"});
    }
    return rows;
}

void BM_InterpolateFiftyStations(benchmark::State& state)
{
    const auto rows = fiftyStations();
    for (auto _ : state) {
        Rows source(rows);
        StationInterpolator si;
        si.Attach(&source);
        si.LoadStations();
        std::wstring values, ids;
        benchmark::DoNotOptimize(si.Interpolate(41.5f, 12.3f, 50.0f, values, ids));
    }
}
BENCHMARK(BM_InterpolateFiftyStations)->Unit(benchmark::kMicrosecond)->Apply(benchspread::Spread);

} // namespace
