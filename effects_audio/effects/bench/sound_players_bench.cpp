// The sound players against the 16.7 ms world tick: 10,000 bound layered sources of three layers,
// each driven every tick by its owner's set_playing and set_levels (on/off and intensity varying
// by source), plus 1,000 switched and 1,000 triggered sounds switching on and off. Goal: at most
// 0.5 % of the tick, and no allocation per tick in steady state. The second run, with a tenth of
// the layered sources, shows the share that stays once the sources sit in the cache; the third,
// with none, the switched and triggered sounds alone. Each owner passes the place it keeps.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/sound_source.h"
#include "effects_audio/effects/switched_loop_sound.h"
#include "effects_audio/effects/triggered_loop_sound.h"
#include "effects_audio/records/sfx_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t small_count = 1000;

struct sound_world
{
    explicit sound_world(std::uint32_t layered_count)
        : sources(layered_count), switched(small_count), triggered(small_count)
    {
        data.name = "engine";
        for (int i = 0; i < 3; ++i)
            data.layers.emplace_back().loop_blend_duration = 15.0f;
        for (sound_source& source : sources)
            source.bind(&binding, &data);
        for (std::uint32_t i = 0; i < layered_count; ++i)
            places.push_back({static_cast<double>(i), 0.0, 0.0});
        for (std::uint32_t i = 0; i < small_count; ++i)
            small_places.push_back({0.0, static_cast<double>(i), 0.0});
        for (triggered_loop_sound& sound : triggered)
            sound.audio_binding = &binding;
    }

    void step()
    {
        ++tick;
        // Each owner holds its own source and place: the loop keeps them at hand rather than
        // reading the vectors again after every store into a source.
        sound_source* const owned = sources.data();
        const vx_vec3d* const owned_places = places.data();
        const std::uint32_t count = static_cast<std::uint32_t>(sources.size());
        const std::uint32_t now = tick;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Each source runs 240 ticks out of 300, with an intensity that sweeps its layers.
            const std::uint32_t phase = (now + i * 7) % 300;
            const bool on = phase < 240;
            const vx_vec3d& at = owned_places[i];
            sound_source& source = owned[i];
            source.set_playing(on, at);
            source.position = at;
            source.set_levels(0.8f, 1.0f, static_cast<float>(phase % 100) * 0.01f);
        }
        switched_loop_sound* const owned_switched = switched.data();
        triggered_loop_sound* const owned_triggered = triggered.data();
        const vx_vec3d* const owned_small_places = small_places.data();
        for (std::uint32_t i = 0; i < small_count; ++i)
        {
            const bool on = (now + i * 13) % 200 < 120;
            const vx_vec3d& at = owned_small_places[i];
            owned_switched[i].update(on, at, 0.7f, 1.0f, 1.0f, 1.0f, 0.75f, 10.0f);
            owned_triggered[i].update(at, on, on ? 1.0f : 0.0f);
        }
    }

    int binding = 0;
    sfx_data data;
    std::vector<sound_source> sources;
    // Where each owner is: owners keep their places in memory, not built afresh for the call.
    std::vector<vx_vec3d> places;
    std::vector<vx_vec3d> small_places;
    std::vector<switched_loop_sound> switched;
    std::vector<triggered_loop_sound> triggered;
    std::uint32_t tick = 0;
};

void sound_players_tick(benchmark::State& state)
{
    auto world = std::make_unique<sound_world>(static_cast<std::uint32_t>(state.range(0)));
    for (int i = 0; i < 600; ++i)
        world->step();
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        world->step();
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = bench_allocation_count() - before;
    std::uint32_t sounding = 0;
    for (const sound_source& source : world->sources)
        sounding += source.is_sounding() ? 1u : 0u;
    state.counters["sounding"] = static_cast<double>(sounding);
    state.counters["allocs_per_tick"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Seconds per tick as a share of the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(sound_players_tick)->Arg(10000)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
