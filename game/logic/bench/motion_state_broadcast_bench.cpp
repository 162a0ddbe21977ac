// Motion-state broadcasts for 32 peers and 200 vehicles of three bodies, per tick. Reports the
// share of the 16.7 ms tick budget and the events and bytes each peer receives per second.

#include "engine/serialise/vx_binary_stream.h"
#include "game/logic/tests/logic_test_fakes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void motion_state_broadcasts(benchmark::State& state)
{
    fake_world world;
    fake_session session;
    session.add(0, true);
    for (std::uint16_t p = 1; p <= 32; ++p)
    {
        session.add(p).position = {std::cos(p) * 800.0, 0.0, std::sin(p) * 800.0};
    }
    for (std::uint32_t v = 0; v < 200; ++v)
    {
        fake_vehicle& vehicle = world.vehicles.emplace_back(v + 1, 3);
        for (std::uint32_t j = 0; j < 3; ++j)
        {
            vehicle.place(j, {(v % 20) * 100.0 - 1000.0 + j, 0.0, (v / 20) * 100.0 - 500.0});
        }
    }
    c_game_logic logic(world, {true, true});

    std::uint64_t events = 0;
    std::uint64_t bytes = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        ++session.tick;
        ++ticks;
        // Everything drifts a little every tick.
        for (fake_vehicle& vehicle : world.vehicles)
        {
            for (vx_mat4d& transform : vehicle.transforms)
            {
                transform.m[12] += 0.05;
            }
        }
        logic.broadcast_vehicle_body_motion_states(session);
        state.PauseTiming();
        for (fake_peer& peer : session.peers)
        {
            events += peer.events.size();
            std::vector<std::uint8_t> buffer;
            vx_binary_stream stream(vx_binary_output{buffer});
            serialise_event_list(peer.events, stream);
            bytes += buffer.size();
            peer.events.destroy();
        }
        state.ResumeTiming();
    }
    const double seconds_of_play = static_cast<double>(ticks) / 60.0;
    state.counters["events_per_peer_s"] = static_cast<double>(events) / 32.0 / seconds_of_play;
    state.counters["bytes_per_peer_s"] = static_cast<double>(bytes) / 32.0 / seconds_of_play;
    // Seconds per tick as a share of the 16.7 ms budget, in percent.
    state.counters["budget_pct"] =
        benchmark::Counter(static_cast<double>(ticks) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(motion_state_broadcasts)->Unit(benchmark::kMicrosecond);

} // namespace
