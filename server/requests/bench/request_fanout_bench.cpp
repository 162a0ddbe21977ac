// What one player's request flood costs the others: one sender and 8 bystanders joined, the sender's
// requests of one tick handled, then each update serialised as the tick's end sends it.
// - BM_RefusedSettingsFlood/N: N settings changes (request 70) from a plain player while the menu
//   is locked, in messages of at most 1024 requests (what intake keeps of one message).
// - BM_ChatFlood/N: N chat lines of 8192 bytes in one message.
// input_bytes is the size of the sender's request messages as they arrive; bystander_bytes what
// they added to one bystander's update; bystander_per_input the second over the first, and
// all_bystanders_per_input the same over every bystander together; sender_bytes what they added
// to the sender's own update.

#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr std::uint16_t sender_id = 1;
constexpr std::uint16_t bystander_count = 8;
constexpr std::uint32_t requests_per_message = 1024;

class discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

struct fanout_fixture
{
    fanout_fixture()
    {
        settings.host_lock = true;
        session.reset_host(api);
        session.start_server_session();
        for (std::uint16_t id = sender_id; id <= sender_id + bystander_count; ++id)
        {
            c_network_peer& peer = session.add_peer(id, 0x1000 + id);
            peer.set_name("Player " + std::to_string(id));
            session.add_joined(peer);
        }
    }

    // The messages' size as one block from the sender.
    std::uint64_t input_bytes()
    {
        vx_array<std::uint8_t> block;
        network_message_list_serialise(block, input, scratch);
        return block.size();
    }

    void open_updates()
    {
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
        {
            peer->outgoing.destroy();
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
    }

    // One peer's update as it is sent.
    std::uint64_t update_bytes(std::uint16_t peer_id)
    {
        vx_array<std::uint8_t> block;
        network_message_list_serialise(block, session.find_peer(peer_id)->outgoing, scratch);
        return block.size();
    }

    c_client_to_server_request_queue& next_message()
    {
        if (input.empty() || last_size() >= requests_per_message)
        {
            network_message_list_add_request(input, sender_id);
        }
        return static_cast<c_network_message_client_to_server_request&>(*input.at(input.size() - 1)).requests;
    }
    [[nodiscard]] std::uint32_t last_size() const
    {
        return static_cast<const c_network_message_client_to_server_request&>(*input.at(input.size() - 1))
            .requests.size();
    }

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    discard_log log;
    c_network_session session{config, log};
    c_addon_notifications_none addons;
    vx_fair_mutex file_lock;
    c_game_settings settings;
    c_client_request_handler handler{session, addons, file_lock, [] {}, settings};
    c_network_message_list input;
    std::vector<std::uint8_t> scratch;
};

void run_flood(benchmark::State& state, fanout_fixture& fixture)
{
    const std::uint64_t input = fixture.input_bytes();
    fixture.open_updates();
    const std::uint64_t empty = fixture.update_bytes(sender_id + 1);
    std::uint64_t added = 0;
    std::uint64_t answered = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fixture.open_updates();
        state.ResumeTiming();
        for (vx_owned_ptr<c_network_message>& message : fixture.input)
        {
            fixture.handler.handle_client_request(
                static_cast<c_network_message_client_to_server_request&>(*message));
        }
        state.PauseTiming();
        added = fixture.update_bytes(sender_id + 1) - empty;
        answered = fixture.update_bytes(sender_id) - empty;
        state.ResumeTiming();
    }
    const double ratio = static_cast<double>(added) / static_cast<double>(input);
    state.counters["input_bytes"] = static_cast<double>(input);
    state.counters["bystander_bytes"] = static_cast<double>(added);
    state.counters["bystander_per_input"] = ratio;
    state.counters["all_bystanders_per_input"] = ratio * bystander_count;
    state.counters["sender_bytes"] = static_cast<double>(answered);
}

void BM_RefusedSettingsFlood(benchmark::State& state)
{
    fanout_fixture fixture;
    std::array<bool, c_client_to_server_request_sync_creative_menu_settings::setting_count> switches{};
    switches.fill(true);
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        queue_request_sync_creative_menu_settings(fixture.next_message(), switches);
    }
    run_flood(state, fixture);
}

void BM_ChatFlood(benchmark::State& state)
{
    fanout_fixture fixture;
    const std::string line(binary_string_max, 'a');
    vx_string text;
    text.assign_bytes(line.data(), static_cast<std::uint32_t>(line.size()));
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        queue_request_send_chat_message(fixture.next_message(), text);
    }
    run_flood(state, fixture);
}

} // namespace

BENCHMARK(BM_RefusedSettingsFlood)->Arg(1)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatFlood)->Arg(1)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);
