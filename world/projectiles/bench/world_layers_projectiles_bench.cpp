// Cost of the world layers' tick and the projectile tick as a share of one 60 Hz tick (16.7 ms),
// with the heap allocations per tick.

#include "bench_allocation_counter.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/projectiles/c_projectile_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

constexpr double layers_bench_tick_seconds = 1.0 / 60.0;

benchmark::Counter layers_bench_budget()
{
    return benchmark::Counter(layers_bench_tick_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct bench_sea final : world_sea_surface
{
    double surface_height_at(const vx_vec3d&) const override { return 0.0; }
};

struct bench_effects final : world_layers_effects
{
    std::uint64_t n = 0;
    void emit_fire(world_fire_node&) override { ++n; }
    void show_flare(world_fire_node&) override { ++n; }
    void emit_point(const vx_vec3d&) override { ++n; }
};

void world_layers_tick_bench(benchmark::State& state)
{
    c_world_layers layers;
    std::vector<vx_shared_ptr<world_fire_node>> held;
    for (int i = 0; i < 200; ++i)
    {
        auto node = layers.add_fire();
        node->position = {(i % 20) * 3.0, 5.0, (i / 20) * 3.0};
        node->radius = 2.0f;
        node->intensity = (i % 3) == 0 ? 0.5f : 0.1f;
        held.push_back(node);
    }
    for (int i = 0; i < 100; ++i)
        layers.add_contamination({i * 250.0, 0.0, 0.0}, 1.0e6f);
    bench_sea sea;
    bench_effects effects;
    world_layers_tick_context context{nullptr, &sea, &effects, nullptr, nullptr, true};
    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // 500 noise points kept alive: 8 new ones a tick against 65 ticks of age.
        state.PauseTiming();
        while (layers.noise_points.size() < 500)
            layers.add_noise({1.0, 2.0, 3.0}, 10.0f);
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        layers.tick(context);
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["budget_%"] = layers_bench_budget();
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(world_layers_tick_bench);

void projectile_tick_bench(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    // 50 static boxes standing in for vehicle bodies on the shells' paths.
    for (int i = 0; i < 50; ++i)
        physics.create_box({1000.0 + (i % 10) * 40.0, 20.0, (i / 10) * 40.0}, {5, 5, 5}, 0.0f, 0, 0, false,
                           false);
    physics.execute_events();
    c_world_layers layers;
    bench_sea sea;
    projectile_effects effects;
    c_projectile_list list;
    projectile_tick_context context{&physics, &layers, &sea, nullptr, nullptr, nullptr, &effects};
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::uint32_t n = 0;
    for (auto _ : state)
    {
        // The scene hands the hits on and ages the noise points; both lists keep their storage.
        state.PauseTiming();
        list.hits.clear_keeping_storage();
        layers.noise_points.clear_keeping_storage();
        while (list.projectiles.size() < count)
        {
            const std::int32_t kind = (n % 4 == 0) ? 10 : 9;
            (void)projectile_list_spawn(list, kind, 0, {900.0, 200.0 + (n % 50), (n % 200) * 1.0},
                                        {800.0, -20.0, 0.0}, {1.0f, 0.0f, 0.0f});
            ++n;
        }
        physics.execute_events();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        projectile_list_tick(list, context);
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    list.clear(&physics);
    physics.execute_events();
    state.counters["budget_%"] = layers_bench_budget();
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    // New projectiles per tick: each costs its first tick's allocations (a rocket's ghost, sound
    // and trail; a splash on entering the water).
    state.counters["spawns_per_tick"] =
        static_cast<double>(n - count) / static_cast<double>(std::max<std::uint64_t>(ticks, 1));
}
BENCHMARK(projectile_tick_bench)->Arg(500)->Arg(2000);

} // namespace
