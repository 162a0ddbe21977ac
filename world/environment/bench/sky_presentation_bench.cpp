// One tick's share of the sky presentation on the server, against the 16.7 ms tick: precipitation
// at full counts (36,000 particles, rain splashes at their most), 256 clouds with two tornadoes
// and 20 flare smoke plumes at their maximum, with the heap allocations per tick in steady state.

#include "bench_allocation_counter.h"
#include "world/environment/c_clouds.h"
#include "world/environment/c_flare_smoke.h"
#include "world/environment/c_precipitation.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t plume_count = 20;
constexpr std::uint32_t plume_puffs = 60;

struct sky_world
{
    sky_world()
    {
        precipitation.init(12345);
        precipitation.wind = {0.8f, 0.0f, -0.4f};
        precipitation.splash_rate = 1000.0f;
        clouds.wind_x = 3.0f;
        clouds.wind_z = -1.0f;
        clouds.init(12345, 256);
        for (std::uint32_t i = 0; i < plume_count; ++i)
        {
            c_flare_smoke& plume = plumes.emplace_back();
            plume.maximum_puffs = plume_puffs;
            plume.source_position = {static_cast<double>(i) * 40.0, 2.0, 0.0};
            plume.puffs.reserve(plume_puffs + 1);
        }
        // Settle: full plumes and a steady splash count.
        for (int t = 0; t < 400; ++t)
            tick();
    }
    void tick()
    {
        viewer.x += 0.3;
        precipitation.tick(viewer);
        clouds.tick(1.0f, tornadoes, viewer);
        for (c_flare_smoke& plume : plumes)
            plume.tick(1.0f, clouds, sea);
    }

    vx_vec3d viewer{0.0, 5.0, 0.0};
    std::vector<cloud_swirl_source> tornadoes{{{400.0, 1500.0, 200.0}, 0.9f},
                                              {{-900.0, 1200.0, 600.0}, 0.5f}};
    c_flare_smoke::ocean_height sea = [](const vx_vec3d&) { return 0.0f; };
    c_precipitation precipitation;
    c_clouds clouds;
    std::vector<c_flare_smoke> plumes;
};

void BM_SkyPresentationTick(benchmark::State& state)
{
    const auto world = std::make_unique<sky_world>();
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world->tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["clouds"] = world->clouds.clouds.size();
    state.counters["splash_groups"] = static_cast<double>(world->precipitation.splashes.size());
    std::uint64_t puffs = 0;
    for (const c_flare_smoke& plume : world->plumes)
        puffs += plume.puffs.size();
    state.counters["puffs"] = static_cast<double>(puffs);
}
BENCHMARK(BM_SkyPresentationTick)->Unit(benchmark::kMicrosecond);

} // namespace
