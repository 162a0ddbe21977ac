// Intake under a request flood: 8 honest players each send one short request list a tick while
// some flooders each send 64 messages of 1,024 voice-state requests a tick (about 200 KB), as the
// transport hands them over. One iteration is one server tick's intake: the events taken into
// each peer's intake, the messages within the tick's budget decoded, and their requests handled.
// - BM_IntakeFlood/<flooders>/<bounded>: bounded 1 is the intake's own budget and cap; 0 takes
//   every message at once, as the server did before the budget.
// received_MB is what arrived per tick; cpu_ns_per_received_MB the tick's time over it; tick_ms
// the tick's time; held_MB what the intakes held after the last tick and held_growth_MB its growth
// over the second half of the run (flat when the cap holds).

#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr std::uint16_t flood_honest_count = 8;
constexpr std::uint32_t flood_messages_per_tick = 64;

class flood_discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

vx_array<std::uint8_t> flood_voice_state_block(std::uint32_t count)
{
    c_network_message_list list;
    c_network_message_client_to_server_request& message = network_message_list_add_request(list, 0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto request = vx_make_owned<c_client_to_server_request_update_voice_state>();
        request->is_talking = (i & 1u) != 0;
        message.requests.push(std::move(request));
    }
    vx_array<std::uint8_t> block;
    std::vector<std::uint8_t> scratch;
    (void)network_message_list_serialise(block, list, scratch);
    return block;
}

void flood_hand_over(c_network_session& session, std::uint16_t peer_id, const vx_array<std::uint8_t>& block)
{
    host_transport_event event;
    event.kind = e_host_event::message;
    event.peer_id = peer_id;
    event.data.assign_bytes(block);
    session.handle_host_event(event);
}

std::uint64_t flood_held_bytes(const c_network_session& session)
{
    std::uint64_t total = 0;
    for (const vx_owned_ptr<c_network_peer>& peer : session.peers())
    {
        total += peer->intake.held_bytes();
    }
    return total;
}

void BM_IntakeFlood(benchmark::State& state)
{
    const auto flooders = static_cast<std::uint16_t>(state.range(0));
    const bool bounded = state.range(1) != 0;
    flood_discard_log log;
    c_server_config config;
    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [&net] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_network_session session{config, log};
    if (!bounded)
    {
        session.intake_limits = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    }
    session.reset_host(api);
    session.start_server_session();
    c_addon_notifications_none addons;
    vx_fair_mutex file_lock;
    c_game_settings settings;
    c_client_request_handler handler{session, addons, file_lock, [] {}, settings};
    for (std::uint16_t id = 1; id <= flood_honest_count + flooders; ++id)
    {
        c_network_peer& peer = session.add_peer(id, 0x1000 + id);
        peer.set_name("Player " + std::to_string(id));
        session.add_joined(peer);
    }
    const vx_array<std::uint8_t> flood = flood_voice_state_block(1024);
    const vx_array<std::uint8_t> play = flood_voice_state_block(3);
    const std::uint64_t received = std::uint64_t{flood_honest_count} * play.size() +
                                   std::uint64_t{flooders} * flood_messages_per_tick * flood.size();
    c_game_message_rings rings;
    const c_handshake_world world{};
    std::int64_t iterations = 0;
    std::uint64_t held_at_half = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
        {
            peer->outgoing.destroy();
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
        state.ResumeTiming();
        for (std::uint16_t id = 1; id <= flood_honest_count; ++id)
        {
            flood_hand_over(session, id, play);
        }
        for (std::uint16_t id = flood_honest_count + 1; id <= flood_honest_count + flooders; ++id)
        {
            for (std::uint32_t k = 0; k < flood_messages_per_tick; ++k)
            {
                flood_hand_over(session, id, flood);
            }
        }
        session.take_host_events();
        session.process_peer_messages(rings, world, addons, 0);
        for (vx_owned_ptr<c_network_message_client_to_server_request>& message : rings.pending_requests)
        {
            handler.handle_client_request(*message);
        }
        rings.pending_requests.destroy();
        if (++iterations == static_cast<std::int64_t>(state.max_iterations / 2))
        {
            held_at_half = flood_held_bytes(session);
        }
    }
    const double mb = static_cast<double>(received) / 1e6;
    state.counters["received_MB"] = mb;
    state.counters["tick_ms"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_ns_per_received_MB"] = benchmark::Counter(
        mb * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["held_MB"] = static_cast<double>(flood_held_bytes(session)) / 1e6;
    state.counters["held_growth_MB"] =
        (static_cast<double>(flood_held_bytes(session)) - static_cast<double>(held_at_half)) / 1e6;
    session.close_session();
}

BENCHMARK(BM_IntakeFlood)
    ->ArgsProduct({{0, 2}, {1}})
    ->Args({2, 0})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
