// One server tick frame with no world: 32 joined remote peers and the server's own peer 0, every
// remote peer with a character and a reported transform, through the application state and the
// host session. The transport is never pumped: the host's queued sends are dropped untimed.
// - BM_TickFramePlain: a tick without broadcasts.
// - BM_TickFrameStatisticsAndTransforms: a tick with both broadcasts (quadratic in the peers).
// budget_percent is one tick's time as a share of a 2.5 ms tick budget.

#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/session/c_session_hooks_adapter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace
{

constexpr std::uint16_t tick_peer_count = 32;
constexpr double tick_budget_ns = 2.5e6;

class tick_discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

struct tick_fixture
{
    tick_fixture()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        auto hooks = std::make_unique<c_session_hooks_adapter>(config, log);
        adapter = hooks.get();
        c_application_state_game_parts parts;
        parts.session = std::move(hooks);
        parts.network = &api;
        state = std::make_unique<c_application_state_game>(std::move(parts));
        adapter->reset_host(api);
        adapter->start_server_session();
        c_network_session& session = adapter->session();
        for (std::uint16_t id = 1; id <= tick_peer_count; ++id)
        {
            c_network_peer& peer = session.add_peer(id, 0x1000 + id);
            peer.character = reinterpret_cast<c_object_record*>(&character_storage);
            peer.transform_received = 1;
            peer.reported_world_position = {1000.5, 20.25, -3000.125};
            session.add_joined(peer);
        }
        // Peer 0 admits itself, loads and joins in the first ticks.
        for (int tick = 0; tick < 4; ++tick)
        {
            state->server_tick();
        }
        drop_commands();
    }
    ~tick_fixture() { network_roles_reset_for_tests(); }

    void drop_commands()
    {
        vx_owned_ptr<host_send_command> command;
        while (adapter->session().host()->pop_send_command(command))
        {
        }
    }

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    tick_discard_log log;
    int character_storage = 0;
    c_session_hooks_adapter* adapter = nullptr;
    std::unique_ptr<c_application_state_game> state;
};

void run_ticks(benchmark::State& state, bool broadcasts)
{
    tick_fixture fixture;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        state.PauseTiming();
        fixture.drop_commands();
        // The counters stand just before their periods, or just after them.
        fixture.state->stats_counter = broadcasts ? 15 : 0;
        fixture.state->transform_counter = broadcasts ? fixture.state->transform_period - 1 : 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        fixture.state->server_tick();
        total += std::chrono::steady_clock::now() - start;
    }
    const double per_tick_ns = static_cast<double>(total.count()) / static_cast<double>(state.iterations());
    state.counters["budget_percent"] = 100.0 * per_tick_ns / tick_budget_ns;
    state.counters["joined"] = fixture.adapter->session().joined().size();
}

void BM_TickFramePlain(benchmark::State& state)
{
    run_ticks(state, false);
}

void BM_TickFrameStatisticsAndTransforms(benchmark::State& state)
{
    run_ticks(state, true);
}

} // namespace

BENCHMARK(BM_TickFramePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFrameStatisticsAndTransforms)->Unit(benchmark::kMicrosecond);
