// Tick-thread cost of a save start (the world's binary snapshot and the posting of the task) for
// 500 registry records and a few thousand objects, as a share of one 60 Hz tick (16.7 ms); and
// the save task's own time on its worker (XML, files, the verified folder copy).

#include "save_bench_world.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double save_tick_budget_seconds = 1.0 / 60.0;

struct save_fixture : save_bench_world
{
    save_fixture() : save_bench_world("mv_save_bench_") { fill_save_bench_world(*scene); }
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
        benchmark::Counter(save_tick_budget_seconds / 100.0,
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
