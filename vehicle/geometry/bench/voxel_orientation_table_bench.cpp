// The voxel orientation table's one-time build (the 264 x 264 x 27 edge pairing).
// budget_percent is the build time as a share of a 16.7 ms tick; the goal is below 100.

#include "vehicle/geometry/voxel_orientation_table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

constexpr double orientation_tick_budget_ns = 16.7e6;

void BM_BuildOrientationTable(benchmark::State& state)
{
    double total_ns = 0.0;
    for (auto _ : state)
    {
        auto table = std::make_unique<voxel_orientation_table>();
        const auto start = std::chrono::steady_clock::now();
        voxel_orientation_table_build(*table);
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(table->edge_by_id[263]->links.size());
    }
    state.counters["budget_percent"] =
        total_ns / static_cast<double>(state.iterations()) / orientation_tick_budget_ns * 100.0;
}
BENCHMARK(BM_BuildOrientationTable)->Unit(benchmark::kMillisecond);

} // namespace
