// The ocean's costs against the 16.7 ms tick, seed 12345: the wave field's computation on one
// core, the ocean's part of the world tick with the wave thread running and the ticks 16.7 ms
// apart (steady, and with the spectrum rebuilt every tick), 10,000 surface queries at random
// open-sea points without and with a rogue wave, and the heap allocations per tick. The idle tick:
// the ocean's CPU per tick (every thread of the process) when nothing reads the sea, with the
// fields computed ahead and with them deferred to their first query.

#include "bench_allocation_counter.h"
#include "engine/core/random.h"
#include "world/environment/c_scene_ocean.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace
{

constexpr std::uint32_t bench_seed = 12345;
constexpr auto tick_interval = std::chrono::microseconds(16667);
constexpr std::uint32_t queries_per_run = 10000;

void BM_OceanComputeField(benchmark::State& state)
{
    const auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(bench_seed);
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 1.0f / 60.0f;
        ocean->wave_thread->compute_field(t);
        ocean->wave_thread->keep_previous_vertices();
    }
}
BENCHMARK(BM_OceanComputeField)->Unit(benchmark::kMillisecond);

// The tick waits for the field the thread computed while the rest of the world tick ran; here the
// rest of the tick is a sleep until the next 16.7 ms mark.
void BM_OceanTickPart(benchmark::State& state)
{
    const bool rebuild = state.range(0) != 0;
    const auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start(bench_seed);
    std::uint32_t time = 0;
    std::uint64_t allocations = 0;
    // Settle: the first computations allocate the previous-vertices copy.
    for (std::uint32_t i = 0; i < 5; ++i)
        ocean->tick(++time);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::this_thread::sleep_for(tick_interval);
        if (rebuild)
            ocean->target_wind_x = (time % 2) != 0 ? 0.5f : 0.0f;
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        ocean->tick(++time);
        allocations += bench_allocation_count() - before;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["rebuilds"] = static_cast<double>(ocean->spectrum_rebuilds);
}
BENCHMARK(BM_OceanTickPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(120)->UseRealTime();

void BM_OceanIdleTick(benchmark::State& state)
{
    const auto ocean = std::make_unique<c_scene_ocean>();
    ocean->set_deferral(state.range(0) != 0);
    ocean->start(bench_seed);
    std::uint32_t time = 0;
    // Settle past the unread stretch after which deferral starts.
    for (std::uint32_t i = 0; i < 120; ++i)
        ocean->tick(++time);
    const std::uint32_t computed_before = ocean->fields_computed();
    // The sleep stands for the rest of the tick and is timed too: the field asked for ahead is
    // computed during it, and the process's CPU time counts the wave thread.
    for (auto _ : state)
    {
        std::this_thread::sleep_for(tick_interval);
        ocean->tick(++time);
    }
    state.counters["fields_per_tick"] = benchmark::Counter(
        static_cast<double>(ocean->fields_computed() - computed_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OceanIdleTick)
    ->ArgName("deferral")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(240)
    ->MeasureProcessCPUTime();

void BM_OceanSurfaceQueries(benchmark::State& state)
{
    const auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(bench_seed);
    if (state.range(0) != 0)
    {
        start_event(ocean->event, {0.0f, 0.0f}, e_ocean_event_type::rogue_wave, 1.0f, 1.0f, 0);
        ocean->ocean_time = 900;
    }
    std::uint32_t seed = bench_seed;
    const auto coordinate = [&] { return static_cast<double>(random_lcg_next(seed) % 4000) - 2000.0; };
    double sum = 0.0;
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < queries_per_run; ++i)
            sum += ocean_get_surface(*ocean, {coordinate(), 0.0, coordinate()}).wave_height;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_OceanSurfaceQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
