// The end of a server tick: 32 joined peers, each with one update of about 30 events (chat,
// statistics, transforms, animation states and flag updates), serialised and handed to the host.
// - BM_SendPeerMessages: the session's sends through its reused, growing scratch buffer.
// - BM_SendPeerMessagesFreshBuffer: the same lists, each through a fresh 10 MiB buffer.
// budget_percent is the time of one tick's sends as a share of the sends' budget, 15% of a
// 16.7 ms tick (2.505 ms). The host is never pumped: its queued commands are dropped untimed.

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/session/c_network_session.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr std::uint32_t peer_count = 32;
constexpr double send_budget_ns = 0.15 * 16.7e6;

class discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

struct send_fixture
{
    send_fixture()
    {
        session.reset_host(api);
        session.start_server_session();
        for (std::uint16_t id = 1; id <= peer_count; ++id)
        {
            c_network_peer& peer = session.add_peer(id, 0x1000 + id);
            session.add_joined(peer);
        }
    }

    // The tick's update of every joined peer: the others' statistics, transforms and animation
    // states every few ticks, plus a chat line and a flag update.
    void fill_updates()
    {
        for (c_network_peer* peer : session.joined())
        {
            auto& update = network_message_list_add_update(peer->outgoing, 100, 16);
            auto chat = vx_make_owned<c_server_to_client_event_chat_message>();
            chat->message = "a line of chat of about forty characters";
            chat->sender_name = "Somebody";
            update.events.push_back(std::move(chat));
            auto flags = vx_make_owned<c_server_to_client_event_update_peer_data>();
            flags->peer_id = 3;
            update.events.push_back(std::move(flags));
            for (std::uint16_t other = 1; other <= 9; ++other)
            {
                auto stats = vx_make_owned<c_server_to_client_event_set_net_stats>();
                stats->peer_id = other;
                update.events.push_back(std::move(stats));
                auto transform = vx_make_owned<c_server_to_client_event_set_peer_transform>();
                transform->peer_id = other;
                transform->position = {1000.5, 20.25, -3000.125};
                update.events.push_back(std::move(transform));
                auto animation = vx_make_owned<c_server_to_client_event_set_animation_state>();
                animation->peer_id = other;
                update.events.push_back(std::move(animation));
            }
        }
    }

    void drop_commands()
    {
        vx_owned_ptr<host_send_command> command;
        while (session.host()->pop_send_command(command))
        {
        }
    }

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    discard_log log;
    c_network_session session{config, log};
};

// The untimed part of every turn: last turn's commands dropped, this tick's updates made.
void prepare(benchmark::State& state, send_fixture& fixture)
{
    state.PauseTiming();
    fixture.drop_commands();
    fixture.fill_updates();
    state.ResumeTiming();
}

// Times one tick's sends on the steady clock, for the share of the budget.
template <typename Send>
void timed(std::chrono::nanoseconds& total, Send&& send)
{
    const auto start = std::chrono::steady_clock::now();
    send();
    total += std::chrono::steady_clock::now() - start;
}

void report(benchmark::State& state, std::chrono::nanoseconds total, std::uint64_t bytes)
{
    const double per_tick_ns = static_cast<double>(total.count()) / static_cast<double>(state.iterations());
    state.counters["budget_percent"] = 100.0 * per_tick_ns / send_budget_ns;
    state.counters["block_bytes"] = static_cast<double>(bytes) / peer_count;
}

void BM_SendPeerMessages(benchmark::State& state)
{
    send_fixture fixture;
    std::uint64_t bytes = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        prepare(state, fixture);
        const std::uint32_t before = fixture.session.bytes_sent();
        timed(total, [&] { fixture.session.send_peer_messages(); });
        bytes = fixture.session.bytes_sent() - before;
    }
    report(state, total, bytes);
}

void BM_SendPeerMessagesFreshBuffer(benchmark::State& state)
{
    send_fixture fixture;
    std::uint64_t bytes = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        prepare(state, fixture);
        bytes = 0;
        timed(total,
              [&]
              {
                  for (c_network_peer* peer : fixture.session.joined())
                  {
                      std::vector<std::uint8_t> fresh;
                      fresh.reserve(network_block_limit);
                      vx_array<std::uint8_t> block;
                      network_message_list_serialise(block, peer->outgoing, fresh);
                      bytes += block.size();
                      fixture.api.send_to_peer(fixture.session.host(), peer->peer_id, std::move(block), 0);
                      peer->outgoing.destroy();
                  }
              });
    }
    report(state, total, bytes);
}

} // namespace

BENCHMARK(BM_SendPeerMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendPeerMessagesFreshBuffer)->Unit(benchmark::kMicrosecond);
