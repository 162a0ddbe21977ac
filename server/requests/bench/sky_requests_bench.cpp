// What the sky's requests cost one server tick: 32 joined admins each send one message with their
// tick's relay budget of meteor showers (61, 11 relays each, magnitude 1), pulses (63), daylight
// hours (73) and weather steppings (42), and every event goes to the 33 peers. Reported as a share
// of the 16.7 ms tick (budget_%), with the events queued and the heap allocations beyond them
// (extra_allocs_per_tick: the step's allocations less one per event queued; open_allocs_per_tick:
// the opening of the tick's updates, untimed, each peer's update and its sized event list).

#include "bench_allocation_counter.h"
#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{

constexpr std::uint16_t sky_bench_senders = 32;

class sky_bench_discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

// One sender's tick: 2 x 11 + 4 + 3 + 3 = the 32 relays of its budget.
void queue_budget(c_client_to_server_request_queue& requests)
{
    for (int i = 0; i < 2; ++i)
    {
        auto meteor = vx_make_owned<c_client_to_server_request_spawn_meteor>();
        meteor->position = {1000.0, 0.0, 1000.0};
        meteor->magnitude = 1.0f;
        requests.push(std::move(meteor));
    }
    for (int i = 0; i < 4; ++i)
    {
        auto pulse = vx_make_owned<c_client_to_server_request_spawn_emp>();
        pulse->value = 100;
        pulse->radius = 50.0f;
        pulse->value_b = 200.0f;
        requests.push(std::move(pulse));
    }
    for (int i = 0; i < 3; ++i)
    {
        auto daylight = vx_make_owned<c_client_to_server_request_set_daylight_hours>();
        daylight->sunrise = 0.3f;
        daylight->sunset = 0.7f;
        daylight->value = 30;
        requests.push(std::move(daylight));
        requests.push(vx_make_owned<c_client_to_server_request_set_weather_stepping>());
    }
}

void BM_SkyRequestsAtBudget(benchmark::State& state)
{
    sky_bench_discard_log log;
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
    c_network_message_list input;
    for (std::uint16_t id = 1; id <= sky_bench_senders; ++id)
    {
        c_network_peer& peer = session.add_peer(id, 0x1000 + id);
        peer.set_name("Keeper " + std::to_string(id));
        peer.admin_flag = 1;
        session.add_joined(peer);
        queue_budget(network_message_list_add_request(input, id).requests);
    }
    // The tick's updates as the server opens and closes them: each peer's list sized from its last.
    std::uint64_t open_allocations = 0;
    const auto open_updates = [&]
    {
        ++session.network_tick;
        session.clear_update_messages();
        for (c_network_peer* peer : session.joined())
            peer->outgoing.destroy();
        const std::uint64_t before = bench_allocation_count();
        session.open_updates(16);
        open_allocations += bench_allocation_count() - before;
    };
    const auto queued_events = [&]
    {
        std::uint64_t total = 0;
        for (c_network_peer* peer : session.joined())
            total += peer->update_message->events.size();
        return total;
    };
    std::uint64_t events = 0;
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
        events = queued_events();
        state.ResumeTiming();
    }
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["events_per_tick"] = static_cast<double>(events);
    state.counters["extra_allocs_per_tick"] =
        static_cast<double>(allocations) / iterations - static_cast<double>(events);
    state.counters["open_allocs_per_tick"] = static_cast<double>(open_allocations) / iterations;
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SkyRequestsAtBudget)->Unit(benchmark::kMicrosecond);
