// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The record upkeep of the object registry: per tick, every live record's update and one pass
// over the bombs waiting to be stuck.
//
// The world: n live records on a flat static ground; 80 % crates resting on it, 15 % hand flares,
// fires and grenades, 5 % bombs waiting for a vehicle that is not loaded. Goals at 2,000 records:
// the upkeep with the bomb pass at most 1.5 ms a tick (9 % of 16.7 ms), each doubling at most 2.2
// times the time; the bomb pass alone at most 50 us.
//
// object_upkeep/<n>: the tick step (updates, then the bomb pass); counter budget_percent. Between
// iterations the physics scene takes the queued commands and the particle step ages the flares'
// smoke, as their steps do in a running world.
// object_upkeep_growth: the processor time of a tick at 2,000, 4,000 and 8,000 records, each the
// least of several rounds in which the sizes take turns (a busy spell of a loaded machine falls on
// all three alike); counters growth_4000 and growth_8000 are each doubling's ratio (goal 2.2).
// object_bomb_pass/<n>: the bomb pass alone over its waiting list.
// object_bomb_pass_per_record/<n>: the same work done the other way, a pass over every live record
// after each record's update (live x live visits), for comparison.

#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

namespace
{

constexpr double upkeep_tick_seconds = 1.0 / 60.0;

benchmark::Counter upkeep_budget_percent()
{
    return benchmark::Counter(upkeep_tick_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::unique_ptr<c_scene> upkeep_world(std::int64_t count)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->physics.init_world();
    scene->physics.create_box({0, -1, 0}, {2000, 1, 2000}, 0.0f, 0, 0, false, false);
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::int32_t type = 2;
        const std::int64_t share = i % 100;
        if (share >= 95)
            type = dynamic_object_type_bomb;
        else if (share >= 90)
            type = 67;
        else if (share >= 85)
            type = dynamic_object_type_fire;
        else if (share >= 80)
            type = dynamic_object_type_hand_flare;
        vx_mat4d at;
        at.set_translation(
            {static_cast<double>(i % 90) * 3.0 - 135.0, 0.25, static_cast<double>(i / 90) * 3.0 - 135.0});
        c_object_record& record =
            scene->objects.create_object_record(at, static_cast<e_dynamic_object_type>(type));
        if (type == dynamic_object_type_bomb)
        {
            record.bomb_vehicle_id = 999;
            record.bomb_body_id = 1;
        }
        // Grenades would go off at 180 ticks: the benchmark keeps them young.
        scene->objects.spawn_object(record);
    }
    scene->physics.execute_events();
    return scene;
}

constexpr std::uint32_t upkeep_step = 17;
constexpr std::uint32_t particle_step = 32;

// What the rest of a running world's tick does after the upkeep, untimed: the records stay young
// (grenades would go off at 180 ticks), the physics step takes the tick's commands (the flares'
// pushes and wake-ups) and the particle step ages the flares' smoke. Left undone, the commands
// and the smoke would pile up over the iterations.
void after_upkeep(c_scene& scene, c_scene_tick_state& tick)
{
    for (c_object_record* record : scene.objects.live_records())
    {
        record->time_alive = 0;
        record->is_triggered = false;
    }
    scene.physics.execute_events();
    scene.run_tick_step(particle_step, tick);
}

void object_upkeep(benchmark::State& state)
{
    std::unique_ptr<c_scene> scene = upkeep_world(state.range(0));
    c_scene_tick_arguments arguments;
    c_scene_tick_state tick{arguments, {}, 1, true, true};
    for (auto _ : state)
    {
        scene->run_tick_step(upkeep_step, tick);
        state.PauseTiming();
        after_upkeep(*scene, tick);
        state.ResumeTiming();
    }
    state.counters["budget_percent"] = upkeep_budget_percent();
    scene->objects.clear(scene->physics);
    network_roles_reset_for_tests();
}

std::int64_t thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::array<std::int64_t, 3> growth_sizes{2000, 4000, 8000};
constexpr int growth_rounds = 15;
constexpr int growth_warm_ticks = 20;
constexpr int growth_timed_ticks = 60;

void object_upkeep_growth(benchmark::State& state)
{
    std::array<std::unique_ptr<c_scene>, growth_sizes.size()> scenes;
    for (std::size_t s = 0; s < growth_sizes.size(); ++s)
        scenes[s] = upkeep_world(growth_sizes[s]);
    c_scene_tick_arguments arguments;
    c_scene_tick_state tick{arguments, {}, 1, true, true};
    std::array<double, growth_sizes.size()> least;
    least.fill(std::numeric_limits<double>::infinity());
    for (auto _ : state)
    {
        for (int round = 0; round < growth_rounds; ++round)
        {
            for (std::size_t s = 0; s < growth_sizes.size(); ++s)
            {
                c_scene& scene = *scenes[s];
                for (int t = 0; t < growth_warm_ticks; ++t)
                {
                    scene.run_tick_step(upkeep_step, tick);
                    after_upkeep(scene, tick);
                }
                std::array<std::int64_t, growth_timed_ticks> spent;
                for (std::int64_t& ns : spent)
                {
                    const std::int64_t start = thread_cpu_ns();
                    scene.run_tick_step(upkeep_step, tick);
                    ns = thread_cpu_ns() - start;
                    after_upkeep(scene, tick);
                }
                // The round's middle tick: a tick cut by the scheduler counts as little as one
                // that ran alone.
                std::nth_element(spent.begin(), spent.begin() + growth_timed_ticks / 2, spent.end());
                least[s] = std::min(least[s], static_cast<double>(spent[growth_timed_ticks / 2]));
            }
        }
    }
    for (std::size_t s = 0; s < growth_sizes.size(); ++s)
        state.counters["us_" + std::to_string(growth_sizes[s])] = least[s] / 1000.0;
    for (std::size_t s = 1; s < growth_sizes.size(); ++s)
        state.counters["growth_" + std::to_string(growth_sizes[s])] = least[s] / least[s - 1];
    for (std::unique_ptr<c_scene>& scene : scenes)
        scene->objects.clear(scene->physics);
    network_roles_reset_for_tests();
}

void object_bomb_pass(benchmark::State& state)
{
    std::unique_ptr<c_scene> scene = upkeep_world(state.range(0));
    for (auto _ : state)
        scene->objects.reattach_bombs(scene->physics, scene->vehicles);
    state.counters["waiting"] = static_cast<double>(scene->objects.waiting_bombs().size());
    scene->objects.clear(scene->physics);
    network_roles_reset_for_tests();
}

void object_bomb_pass_per_record(benchmark::State& state)
{
    std::unique_ptr<c_scene> scene = upkeep_world(state.range(0));
    for (auto _ : state)
    {
        std::uint32_t waiting = 0;
        for (std::uint32_t i = 0; i < scene->objects.live_records().size(); ++i)
        {
            for (c_object_record* record : scene->objects.live_records())
            {
                const c_scene_object_movable* movable =
                    record->live_object ? record->live_object->as_movable() : nullptr;
                if (movable != nullptr && movable->type == movable_object_type_c4 &&
                    movable->attach_constraint == nullptr && !record->is_removed &&
                    scene->vehicles.get_entry(999) == nullptr)
                    ++waiting;
            }
        }
        benchmark::DoNotOptimize(waiting);
    }
    scene->objects.clear(scene->physics);
    network_roles_reset_for_tests();
}

} // namespace

BENCHMARK(object_upkeep)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(object_upkeep_growth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(object_bomb_pass)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(object_bomb_pass_per_record)->Arg(2000)->Unit(benchmark::kMillisecond);
