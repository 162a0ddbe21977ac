// Cost of the world tick's steps and of the wait for the overlapped physics step, in a stand-in
// world with a few hundred bodies, as a share of one 60 Hz tick (16.7 ms).

#include "engine/core/clock.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_physics_rate_chooser.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

constexpr double scene_tick_budget_seconds = 1.0 / 60.0;

// A counter showing the time per iteration as a percentage of the tick budget.
benchmark::Counter scene_budget_percent()
{
    return benchmark::Counter(scene_tick_budget_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// An authority's world: a ground, `bodies` boxes stacked above it, meteors and deposits.
void fill_world(c_scene& scene, int bodies)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    scene.physics.init_world();
    scene.physics.create_box({0, -1, 0}, {200, 1, 200}, 0.0f, 0, 0, false, false);
    for (int i = 0; i < bodies; ++i)
    {
        const double x = (i % 20) * 2.5 - 25.0;
        const double z = ((i / 20) % 20) * 2.5 - 25.0;
        const double y = 2.0 + (i / 400) * 2.5;
        scene.physics.create_box({x, y, z}, {1, 1, 1}, 10.0f, 0, 0, false, false);
    }
    scene.physics.execute_events();
    for (int i = 0; i < 50; ++i)
        scene.minerals.add_rock(vx_mat4d{}, 0);
    for (int i = 0; i < 20; ++i)
        scene.layers.meteors.push_back({{i * 10.0, 5000.0, 0}, {0, -0.01, 0}, 1.0f, true});
    // Heavy rain through the weather's override.
    game_settings_get().override_weather = true;
    scene.weather.rain_target = scene.weather.rain_current = 0.9f;
}

void scene_tick_step(benchmark::State& state)
{
    c_scene scene{c_scene::without_workers};
    fill_world(scene, 300);
    c_scene_tick_arguments arguments;
    arguments.view_distance = 2000.0f;
    c_scene_tick_state tick_state{arguments, {}, 1, true, true};
    const auto step = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
        scene.run_tick_step(step, tick_state);
    state.counters["budget_%"] = scene_budget_percent();
    network_roles_reset_for_tests();
}
BENCHMARK(scene_tick_step)->DenseRange(1, c_scene::tick_step_count);

// Back-to-back logic ticks with nothing else on the tick thread: the wait then carries almost
// the whole step. Reports the mean wait and the rate the chooser settles on after 3600 ticks.
void scene_physics_wait(benchmark::State& state)
{
    c_scene scene;
    fill_world(scene, static_cast<int>(state.range(0)));
    c_scene_tick_arguments arguments;
    arguments.view_distance = 2000.0f;
    c_physics_rate_chooser chooser;
    std::uint64_t waited = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        if (const std::optional<std::uint64_t> sample = scene.wait_physics_step())
        {
            chooser.add_wait_sample(*sample);
            waited += *sample;
        }
        scene.read_back_physics_step();
        scene.apply_physics_results();
        ++arguments.network_tick;
        scene.tick(arguments);
        arguments.reference_tick = arguments.network_tick;
        scene.prepare_physics_step(arguments.network_tick);
        scene.post_physics_step(chooser.choose(0.0f));
        ++ticks;
    }
    scene.wait_physics_step();
    state.counters["budget_%"] = scene_budget_percent();
    state.counters["wait_budget_%"] =
        static_cast<double>(waited) / static_cast<double>(ticks) / (scene_tick_budget_seconds * 1e9) * 100.0;
    state.counters["rate"] = chooser.rate();
    network_roles_reset_for_tests();
}
BENCHMARK(scene_physics_wait)->Arg(300)->Iterations(3600)->Unit(benchmark::kMicrosecond);

} // namespace
