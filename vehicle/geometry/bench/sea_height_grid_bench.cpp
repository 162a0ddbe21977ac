// The sea grid under a body: one build (at most 36 samples of the sea) and 10,000 queries, the
// work of one body in one tick. budget_percent is that time as a share of a 16.7 ms tick.

#include "vehicle/geometry/sea_height_grid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{

constexpr double sea_tick_budget_ns = 16.7e6;

class wavy_sea final : public vehicle_ocean
{
public:
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        const double height = 0.5 * std::sin(position.x * 0.1) + 0.3 * std::cos(position.z * 0.07);
        return {{position.x, height, position.z}, {0.1f, 0.0f, 0.2f}, static_cast<float>(height)};
    }
};

void BM_SeaGridBuildAndQueries(benchmark::State& state)
{
    const wavy_sea sea;
    sea_height_grid grid;
    const vx_aabbd bounds{{-20.0, -2.0, -6.0}, {20.0, 4.0, 6.0}};
    double total_ns = 0.0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        grid.build(&sea, bounds);
        for (int i = 0; i < 10000; ++i)
        {
            const vx_vec3d point{-19.0 + (i % 100) * 0.38, 0.0, -5.5 + (i / 100) * 0.11};
            float height = 0.0f;
            vx_vec3 normal;
            vx_vec3 velocity;
            height_grid_query(grid, point, height, normal, velocity);
            sum += height;
        }
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["budget_percent"] =
        total_ns / static_cast<double>(state.iterations()) / sea_tick_budget_ns * 100.0;
}
BENCHMARK(BM_SeaGridBuildAndQueries)->Unit(benchmark::kMicrosecond);

} // namespace
