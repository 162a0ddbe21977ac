// What one player's request flood costs the others: one sender and 8 bystanders joined, the sender's
// requests of one tick handled, then each update serialised as the tick's end sends it.
// - BM_RefusedSettingsFlood/N: N settings changes (request 70) from a plain player while the menu
//   is locked, in messages of at most 1024 requests (what intake keeps of one message).
// - BM_ChatFlood/N: N chat lines of 8192 bytes in one message.
// - BM_PlayerRequestStep/N: the request step of one tick with N players, each sending its inputs
//   (set_input, buttons, one axis, movement) and one 256-byte voice packet; reported as a share of
//   the 16.7 ms tick (budget_%), with the bytes the tick queued on every update and the heap
//   allocations of the step.
// input_bytes is the size of the sender's request messages as they arrive; bystander_bytes what
// they added to one bystander's update; bystander_per_input the second over the first, and
// all_bystanders_per_input the same over every bystander together; sender_bytes what they added
// to the sender's own update.

#include "bench_allocation_counter.h"
#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"
#include "world/objects/c_object_record.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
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

void BM_PlayerRequestStep(benchmark::State& state)
{
    const auto players = static_cast<std::uint16_t>(state.range(0));
    discard_log log;
    c_server_config config;
    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [&net] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_network_session session{config, log};
    session.reset_host(api);
    session.start_server_session();
    session.add_joined(*session.find_connection(0));
    c_addon_notifications_none addons;
    vx_fair_mutex file_lock;
    c_game_settings settings;
    c_client_request_handler handler{session, addons, file_lock, [] {}, settings};
    std::vector<std::unique_ptr<c_object_record>> characters;
    c_network_message_list input;
    for (std::uint16_t id = 1; id <= players; ++id)
    {
        c_network_peer& peer = session.add_peer(id, 0x1000 + id);
        peer.set_name("Player " + std::to_string(id));
        session.add_joined(peer);
        characters.push_back(
            std::make_unique<c_object_record>(id, vx_mat4d(), dynamic_object_type_character));
        peer.character = characters.back().get();
        peer.world_position = {static_cast<double>(id) * 3.0, 0.0, 0.0};
        c_client_to_server_request_queue& requests = network_message_list_add_request(input, id).requests;
        requests.push(vx_make_owned<c_client_to_server_request_set_input>());
        requests.push(vx_make_owned<c_client_to_server_request_set_input_buttons>());
        auto axis = vx_make_owned<c_client_to_server_request_set_input_axis>();
        axis->value = 0.5f;
        requests.push(std::move(axis));
        requests.push(vx_make_owned<c_client_to_server_request_set_input_move>());
        auto voice = vx_make_owned<c_client_to_server_request_send_voice_message>();
        voice->audio.set_count(256);
        requests.push(std::move(voice));
    }
    const auto open_updates = [&]
    {
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
        {
            peer->outgoing.destroy();
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
    };
    std::vector<std::uint8_t> scratch;
    const auto queued_bytes = [&]
    {
        std::uint64_t total = 0;
        for (c_network_peer* peer : session.joined())
        {
            vx_array<std::uint8_t> block;
            network_message_list_serialise(block, peer->outgoing, scratch);
            total += block.size();
        }
        return total;
    };
    open_updates();
    const std::uint64_t empty = queued_bytes();
    std::uint64_t queued = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        open_updates();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        for (vx_owned_ptr<c_network_message>& message : input)
            handler.handle_client_request(static_cast<c_network_message_client_to_server_request&>(*message));
        allocations += bench_allocation_count() - before;
        state.PauseTiming();
        queued = queued_bytes() - empty;
        state.ResumeTiming();
    }
    state.counters["bytes_queued_per_tick"] = static_cast<double>(queued);
    state.counters["allocs_per_tick"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PlayerRequestStep)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusedSettingsFlood)->Arg(1)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatFlood)->Arg(1)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);
