// Forest fires against the 16.7 ms tick: 2,000 burning trees in 10 groups, 50 burning fallen trees,
// one strip set of 1,000 water points over the groves (above the flames, so every pass walks them
// all), and 200 temperature plus 200 fire-exposure queries a tick. Heap allocations per tick in
// steady state are counted; a second run times each tick on the steady clock, the average of all
// (one in 30 with a fire step) and of the fire-step ticks apart. The particle manager steps the flames
// outside the timing, as the scene's own step does.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_climate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{

constexpr int fire_groups = 10;
constexpr int queries = 200;

class calm_climate final : public world_climate
{
public:
    float ocean_height_at(const vx_vec3d&) const override { return -50.0f; }
    void weather_at(const vx_vec3d&, weather_sample& out) const override
    {
        out.rain = 0.3f;
        out.wind_x = 3.0f;
        out.wind_z = 1.0f;
        out.wind_strength = 0.4f;
    }
    float air_temperature_at(const vx_vec3d&, bool) const override { return 18.0f; }
    float water_temperature_at(const vx_vec3d&) const override { return 12.0f; }
};

struct fire_rig
{
    fire_rig()
    {
        // Ten groves of 20 x 10 trees 5 m apart, every tree alight at a level of its own.
        for (int g = 0; g < fire_groups; ++g)
        {
            for (int i = 0; i < 200; ++i)
                trees.add_tree({500.0 * g + 40.0 + 5.0 * (i % 20), 1.5, 40.0 + 5.0 * (i / 20)}, 1.0f);
        }
        trees.fit_tree_states();
        trees.set_authority(true);
        const tree_world setup{nullptr, &particles, nullptr, true, &climate, &layers, {}};
        for (int g = 0; g < fire_groups; ++g)
        {
            tree_group& group = *trees.find_group(tree_cell_key(g, 0));
            for (std::uint32_t i = 0; i < 200; ++i)
                trees.ignite_tree(group, i, static_cast<std::uint8_t>(1 + (i * 37) % 200), &particles);
        }
        // 50 fallen trees of a grove of their own, burning too.
        for (int i = 0; i < 50; ++i)
            trees.add_tree({40.0 + 5.0 * i, 1.5, 500.0 + 40.0}, 1.0f);
        trees.fit_tree_states();
        tree_group& fallen = *trees.find_group(tree_cell_key(0, 1));
        for (std::uint32_t i = 0; i < 50; ++i)
        {
            trees.fell_tree(&fallen, i, static_cast<std::int32_t>(i), setup);
            trees.ignite_dynamic_tree(static_cast<std::int32_t>(i), 120, nullptr, &particles);
        }
        // The water: 1,000 points 6 m above the first grove's feet.
        particle_strip& strip = *strips.strips.push_back(vx_make_shared<particle_strip>());
        for (int i = 0; i < 1000; ++i)
        {
            particle_strip_point& point = strip.points.emplace_back();
            point.position = {40.0 + 0.095 * i, 7.5, 40.0 + 0.045 * i};
        }
        strips.bounds_min = {40.0, 7.5, 40.0};
        strips.bounds_max = {135.0, 7.5, 85.0};
        strip.bounds_min = strips.bounds_min;
        strip.bounds_max = strips.bounds_max;
        for (int q = 0; q < queries; ++q)
            at[q] = {500.0 * (q % fire_groups) + 30.0 + 0.4 * q, 2.0, 30.0 + 0.3 * q};
    }

    c_particle_manager particles;
    c_tree_manager trees;
    c_world_layers layers;
    calm_climate climate;
    particle_strip_set strips;
    vx_vec3d at[queries];
};

void one_tick(fire_rig& rig, const tree_world& world)
{
    rig.trees.tick(world);
    rig.trees.apply_water_particles(rig.strips, nullptr);
    float sum = 0.0f;
    for (const vx_vec3d& p : rig.at)
    {
        sum += rig.layers.temperature_at(p, rig.climate, &rig.particles, &rig.trees, false);
        sum += rig.trees.fire_exposure_in_radius(p, 60.0f);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_ForestFireTick(benchmark::State& state)
{
    const auto rig = std::make_unique<fire_rig>();
    const tree_world world{nullptr, &rig->particles, nullptr, true, &rig->climate, &rig->layers, {}};
    for (int i = 0; i < 600; ++i)
    {
        one_tick(*rig, world);
        rig->particles.tick({0.0f, 0.0f, 0.0f});
    }
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        one_tick(*rig, world);
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        rig->particles.tick({0.0f, 0.0f, 0.0f});
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["burning"] =
        static_cast<double>(rig->trees.find_group(tree_cell_key(1, 0))->burning.size());
}
BENCHMARK(BM_ForestFireTick)->Unit(benchmark::kMicrosecond);

// The same ticks timed one by one: the average of all, and of those with a fire step.
void BM_ForestFireTicksSplit(benchmark::State& state)
{
    const auto rig = std::make_unique<fire_rig>();
    const tree_world world{nullptr, &rig->particles, nullptr, true, &rig->climate, &rig->layers, {}};
    for (int i = 0; i < 600; ++i)
    {
        one_tick(*rig, world);
        rig->particles.tick({0.0f, 0.0f, 0.0f});
    }
    double all = 0.0;
    double steps = 0.0;
    std::uint64_t ticks = 0;
    std::uint64_t step_ticks = 0;
    for (auto _ : state)
    {
        const bool step = rig->trees.fire_step_counter() == 0;
        const auto start = std::chrono::steady_clock::now();
        one_tick(*rig, world);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        all += us;
        ++ticks;
        if (step)
        {
            steps += us;
            ++step_ticks;
        }
        rig->particles.tick({0.0f, 0.0f, 0.0f});
    }
    state.counters["tick_us"] = all / static_cast<double>(ticks);
    state.counters["fire_step_tick_us"] = step_ticks != 0 ? steps / static_cast<double>(step_ticks) : 0.0;
}
BENCHMARK(BM_ForestFireTicksSplit)->Iterations(6000);

} // namespace
