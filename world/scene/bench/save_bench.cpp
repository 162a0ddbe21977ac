// Tick-thread cost of a save start (the world's binary snapshot and the posting of the task) for
// 500 registry records and a few thousand objects, as a share of one 60 Hz tick (16.7 ms); and
// the save task's own time on its worker (XML, files, the verified folder copy).

#include "save_bench_world.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double tick_budget_seconds = 1.0 / 60.0;

// A world with 500 vehicle records, 3000 fish, 1000 mineral deposits and 1000 tracked fires.
void fill_world(c_scene& scene)
{
    for (std::uint32_t i = 1; i <= 500; ++i)
    {
        auto& record = scene.vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
        record->id = i;
        record->transponders.emplace_back().vehicle_global_id = i;
    }
    for (int i = 0; i < 3000; ++i)
        scene.wildlife.fish.push_back({{i * 1.0, -5.0, i * 2.0}, i % 4});
    for (int i = 0; i < 1000; ++i)
    {
        vx_mat4d rock;
        rock.set_translation({i * 3.0, 0.0, 1.0});
        scene.minerals.add_rock(rock, i % 4);
        scene.tracked_fires.push_back(vx_make_owned<tracked_fire_record>())->objective_id =
            static_cast<std::uint32_t>(i);
    }
}

struct save_fixture : save_bench_world
{
    save_fixture() : save_bench_world("mv_save_bench_") { fill_world(*scene); }
};

void BM_StartSaveOnTheTickThread(benchmark::State& state)
{
    save_fixture fixture;
    for (auto _ : state)
    {
        fixture.saves.start_save(fixture.context, vx_string());
        state.PauseTiming();
        fixture.saves.wait_for_save();
        state.ResumeTiming();
    }
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartSaveOnTheTickThread)->Unit(benchmark::kMillisecond);

void BM_SaveTaskOnItsWorker(benchmark::State& state)
{
    save_fixture fixture;
    for (auto _ : state)
    {
        state.PauseTiming();
        fixture.saves.start_save(fixture.context, vx_string());
        state.ResumeTiming();
        fixture.saves.wait_for_save();
    }
}
BENCHMARK(BM_SaveTaskOnItsWorker)->Unit(benchmark::kMillisecond);

} // namespace
