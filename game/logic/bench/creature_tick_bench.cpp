// The creature step of the logic tick over a real world container: 200 live creatures (hunters,
// fleers, dogs and plain kinds, "sharks" on) among 5,000 registry records (stored crates and live
// characters). Reports the share of the 16.7 ms tick, the slowest tick of the run (max_tick_us), its
// 99.9th percentile (p999_tick_us: the ticks whose scans run) and the heap allocations of one pass
// in steady state (allocs_per_tick: only the state events to the one peer, one per scan).

#include "bench_allocation_counter.h"
#include "bench_one_peer_session.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/character_vital_reports.h"
#include "settings/c_game_settings.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

vx_mat4d creature_bench_at(const vx_vec3d& position)
{
    vx_mat4d transform;
    transform.set_translation(position);
    return transform;
}

// Hunters, far and near fleers, dogs, a plain kind and the second predator group.
constexpr std::int32_t bench_kinds[] = {1, 12, 0, 28, 4, 64};

void BM_CreatureTick(benchmark::State& state)
{
    const auto creatures = static_cast<std::uint32_t>(state.range(0));
    const auto records = static_cast<std::uint32_t>(state.range(1));
    game_settings_difficulty().sharks = true;
    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    c_game_logic logic{world, {true, true}};
    logic.session_state().character_dt = 1.0f / 60.0f;
    bench_session session;
    peer_vital_reports reports(session);

    // Characters among the creatures (a tenth of the records), crates stored everywhere else.
    for (std::uint32_t i = 0; i < records; ++i)
    {
        const vx_vec3d position(13.0 * (i % 71), 0.0, 11.0 * (i / 71));
        if (i % 10 == 0)
        {
            c_object_record& record = scene.objects.create_character_record(creature_bench_at(position));
            record.live_object = vx_make_owned<c_scene_object_character>(&record, position, 1);
            record.live_object->transform = creature_bench_at(position);
            scene.objects.add_live(record);
        }
        else
        {
            (void)scene.objects.create_object_record(creature_bench_at(position), dynamic_object_type_crate);
        }
    }
    for (std::uint32_t i = 0; i < creatures; ++i)
    {
        const std::int32_t kind = bench_kinds[i % std::size(bench_kinds)];
        const vx_vec3d position(4.0 + 9.0 * (i % 40), 0.0, 4.0 + 9.0 * (i / 40));
        c_object_record* record =
            scene.objects.create_creature_record(creature_bench_at(position), kind, 1.0f);
        record->live_object = vx_make_owned<c_scene_object_creature>(
            record, creature_bench_at(position), static_cast<c_scene_object_creature::e_creature_type>(kind),
            1.0f, record->id);
        scene.objects.add_live(*record);
    }

    const auto pass = [&]
    {
        ++scene.clock.total_ticks;
        logic.creatures().tick_creatures(session, reports);
    };
    for (int t = 0; t < 1024; ++t)
    {
        pass();
        session.peer.events.clear_keeping_storage();
    }
    std::uint64_t allocations = 0;
    std::uint64_t passes = 0;
    double slowest_us = 0.0;
    // Tick times, kept without allocating during the run (the oldest overwritten past the end).
    std::vector<double> ticks_us(1u << 16, 0.0);
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        pass();
        const auto end = std::chrono::steady_clock::now();
        allocations += bench_allocation_count() - before;
        ++passes;
        const double tick_us = std::chrono::duration<double, std::micro>(end - start).count();
        slowest_us = std::max(slowest_us, tick_us);
        ticks_us[passes % ticks_us.size()] = tick_us;
        state.PauseTiming();
        session.peer.events.clear_keeping_storage();
        state.ResumeTiming();
    }
    state.counters["allocs_per_tick"] =
        passes > 0 ? static_cast<double>(allocations) / static_cast<double>(passes) : 0.0;
    state.counters["max_tick_us"] = slowest_us;
    // On a loaded machine the slowest tick is mostly preemption; the 99.9th percentile shows the
    // scan ticks themselves.
    ticks_us.resize(std::min<std::size_t>(ticks_us.size(), passes));
    if (!ticks_us.empty())
    {
        const std::size_t rank = ticks_us.size() * 999 / 1000;
        std::nth_element(ticks_us.begin(), ticks_us.begin() + static_cast<std::ptrdiff_t>(rank),
                         ticks_us.end());
        state.counters["p999_tick_us"] = ticks_us[rank];
    }
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    game_settings_difficulty() = c_difficulty_settings{};
}
BENCHMARK(BM_CreatureTick)->Args({200, 5000})->Args({50, 5000})->Unit(benchmark::kMicrosecond);

} // namespace
