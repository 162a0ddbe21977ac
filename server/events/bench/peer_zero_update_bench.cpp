// The server's own client applying the update of a busy tick with 32 players: their relayed
// inputs, transforms and animation states, and on a statistics tick 32 x 32 statistics events.
// Reports the share of the 16.7 ms tick budget and the heap allocations per update.

#include "bench_allocation_counter.h"
#include "server/events/tests/event_application_rig.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr std::uint16_t player_count = 32;

void fill_update(event_application_rig& rig, bool statistics)
{
    for (std::uint16_t peer = 1; peer <= player_count; ++peer)
    {
        auto& input = rig.add<c_server_to_client_event_set_input>();
        input.peer_id = peer;
        input.input.axes[0] = 0.5f;
        auto& transform = rig.add<c_server_to_client_event_set_peer_transform>();
        transform.peer_id = peer;
        transform.position = {peer * 2.0, 0.0, 1.0};
        auto& animation = rig.add<c_server_to_client_event_set_animation_state>();
        animation.peer_id = peer;
        animation.state_a = peer % 3;
    }
    if (statistics)
    {
        for (std::uint16_t to = 0; to < player_count; ++to)
        {
            for (std::uint16_t about = 1; about <= player_count; ++about)
            {
                auto& stats = rig.add<c_server_to_client_event_set_net_stats>();
                stats.peer_id = about;
                stats.tick_rate = 60;
            }
        }
    }
}

void peer_zero_update(benchmark::State& state)
{
    const bool statistics = state.range(0) != 0;
    auto rig = std::make_unique<event_application_rig>();
    for (std::uint16_t peer = 1; peer <= player_count; ++peer)
    {
        c_scene_object_character& character = rig->characters.add_character(0, peer);
        rig->network.add_player(peer, "Player", false, false, false).character =
            &rig->characters.record_of(character);
    }
    fill_update(*rig, statistics);
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        apply_server_events(rig->state, nullptr, rig->network, rig->deferred, rig->events, rig->application);
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    state.counters["events"] = static_cast<double>(rig->events.size());
    state.counters["allocs_per_update"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Seconds per update as a share of the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(peer_zero_update)->Arg(0)->Arg(1)->ArgName("statistics")->Unit(benchmark::kMicrosecond);

} // namespace
