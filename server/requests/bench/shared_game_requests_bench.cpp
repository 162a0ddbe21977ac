// What the island and creative requests cost one server tick, as a share of the 16.7 ms tick and in
// heap allocations, over a world of 4,096 tile records:
// - BM_SharedGameRequestsAtBudget: 32 joined players each send one message with their tick's
//   budget of island purchases (23, a tile they cannot afford), animal, creature and fish spawns
//   (35, 36, 37). The records and events made are counted beside the allocations.
// - BM_PurchaseAll: one admin's request 24 buys all 4,096 tiles and tells the 33 peers of each.

#include "bench_allocation_counter.h"
#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"
#include "server/requests/c_creative_spawn_requests.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

// Connection 0 joins the session as well, so whatever goes to every joined peer reaches 32 + 1 =
// 33 updates.
constexpr std::uint16_t shared_bench_players = 32;
// Tiles per side of the square grid, 64 x 64 = 4,096. The offset of 32 in the rig's constructor is
// half of it, and fill_budget_message repeats both numbers, so all of them change together.
constexpr std::int32_t shared_bench_tile_side = 64;

// Throws every line away, so the lines of dropped requests add no output time to the measurement.
class shared_bench_discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

// One server and its world, wired by reference. Members are initialised in declaration order and
// later ones take references to earlier ones (handler to session and settings, creative to session
// and scene), so reordering them would hand out objects not yet built. The clock lambda in api
// keeps this, so a rig must stay at its address.
struct shared_bench_rig
{
    shared_bench_rig()
    {
        session.reset_host(api);
        session.start_server_session();
        // Connection 0 is looked up after the session has started and is dereferenced without a
        // test, so these steps keep their order.
        session.add_joined(*session.find_connection(0));
        for (std::uint16_t id = 1; id <= shared_bench_players; ++id)
        {
            c_network_peer& peer = session.add_peer(id, 0x2000 + id);
            peer.set_name("Player " + std::to_string(id));
            session.add_joined(peer);
        }
        // Creative spawns for everyone.
        settings.creative_menu = true;
        settings.host_lock = false;
        for (std::int32_t x = 0; x < shared_bench_tile_side; ++x)
        {
            for (std::int32_t z = 0; z < shared_bench_tile_side; ++z)
            {
                // x and z run from 0 to 63, which places the tiles at -32 to 31.
                c_pseudo_data_tile* tile = scene.tiles.create_tile(x - 32, z - 32);
                tile->is_purchasable = true;
                tile->purchase_cost = 40000;
            }
        }
        // Half the cost of one tile: a purchase changes neither the money nor the tile, so every
        // tick repeats the same work.
        scene.game_data.currency = 20000;
        handler.set_world(&scene);
        handler.set_creative_spawn_requests(&creative);
    }

    // A new tick; the events of the last one counted first.
    std::uint64_t open_updates()
    {
        std::uint64_t events = 0;
        // The handler hands this number to its request budget, so without a new one the senders
        // would go on spending the budget of the last tick.
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
        {
            if (peer->update_message != nullptr)
                events += peer->update_message->events.size();
            // The update message lives in this list, so its events are counted before the list is
            // emptied, and the pointer is set anew straight after.
            peer->outgoing.destroy();
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
        return events;
    }

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    shared_bench_discard_log log;
    c_network_session session{config, log};
    c_addon_notifications_none addons;
    vx_fair_mutex file_lock;
    c_game_settings settings;
    c_client_request_handler handler{session, addons, file_lock, [] {}, settings};
    c_scene scene{c_scene::without_workers};
    c_creative_spawn_requests creative{session, scene};
};

void shared_bench_report(benchmark::State& state, std::uint64_t allocations)
{
    const double ticks = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / ticks;
    // Seconds per tick's work as a share of the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Spreads the senders along x: id 1 is at 10, id 32 at 320.
vx_mat4d shared_bench_at(std::uint16_t id)
{
    vx_mat4d transform;
    transform.set_translation({static_cast<double>(id) * 10.0, 0.0, 50.0});
    return transform;
}

// Appends one message of nine requests: two purchases and two creatures in turn, one animal and
// four fish. With 32 senders a tick handles 288 requests.
void fill_budget_message(c_network_message_list& input, std::uint16_t id)
{
    network_message_list_add_request(input, id);
    auto& requests =
        static_cast<c_network_message_client_to_server_request&>(*input.at(input.size() - 1)).requests;
    for (int i = 0; i < 2; ++i)
    {
        auto purchase = vx_make_owned<c_client_to_server_request_purchase_island>();
        // Ids 1 to 32 give x from -31 to 0, and z is 0 or 1, so the 64 purchases of a tick name 64
        // different tiles, all inside the grid.
        purchase->tile_x = static_cast<std::int32_t>(id % 64) - 32;
        purchase->tile_z = i;
        requests.push(std::move(purchase));
        auto creature = vx_make_owned<c_client_to_server_request_spawn_creature>();
        creature->transform = shared_bench_at(id);
        creature->kind = 5;
        creature->size = 1.0f;
        requests.push(std::move(creature));
    }
    auto animal = vx_make_owned<c_client_to_server_request_debug_spawn_animal>();
    animal->transform = shared_bench_at(id);
    animal->kind = 2;
    animal->size = 1.0f;
    requests.push(std::move(animal));
    for (int i = 0; i < 4; ++i)
    {
        auto fish = vx_make_owned<c_client_to_server_request_spawn_fish>();
        fish->position = {static_cast<double>(id), -3.0, 0.0};
        fish->kind = static_cast<std::uint32_t>(i);
        fish->size = 1.0f;
        requests.push(std::move(fish));
    }
}

void BM_SharedGameRequestsAtBudget(benchmark::State& state)
{
    auto rig = std::make_unique<shared_bench_rig>();
    // Built once and handled again in every iteration, so a request added to it must come through
    // its handler unchanged. Request 33, for one, has its file path moved out.
    c_network_message_list input;
    for (std::uint16_t id = 1; id <= shared_bench_players; ++id)
        fill_budget_message(input, id);
    std::uint64_t allocations = 0;
    std::uint64_t records = 0;
    std::uint64_t events = 0;
    (void)rig->open_updates();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without this the records of earlier ticks would pile up and be counted again in each
        // later one.
        rig->scene.objects.clear(rig->scene.physics);
        events += rig->open_updates();
        state.ResumeTiming();
        // Read after the untimed part, so clearing the records and opening the updates stay out of
        // the count.
        const std::uint64_t before = bench_allocation_count();
        for (vx_owned_ptr<c_network_message>& message : input)
            rig->handler.handle_client_request(
                static_cast<c_network_message_client_to_server_request&>(*message));
        allocations += bench_allocation_count() - before;
        records += rig->scene.objects.records().size();
    }
    // Each pass counts the events of the one before it, so those of the last pass are added here.
    events += rig->open_updates();
    const double ticks = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["records_per_tick"] = static_cast<double>(records) / ticks;
    state.counters["events_per_tick"] = static_cast<double>(events) / ticks;
    shared_bench_report(state, allocations);
}
BENCHMARK(BM_SharedGameRequestsAtBudget)->Unit(benchmark::kMicrosecond);

void BM_PurchaseAll(benchmark::State& state)
{
    auto rig = std::make_unique<shared_bench_rig>();
    c_network_peer& admin = *rig->session.find_peer(1);
    admin.admin_flag = 1;
    std::uint64_t allocations = 0;
    std::uint64_t events = 0;
    (void)rig->open_updates();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The flags and the purchased list are reset together, so each pass again finds all the
        // tiles for sale.
        for (c_pseudo_data_tile* tile : rig->scene.tiles.tiles)
            tile->purchased = false;
        rig->scene.tiles.purchased_tiles.destroy();
        events += rig->open_updates();
        c_network_message_list input;
        network_message_list_add_request(input, 1);
        static_cast<c_network_message_client_to_server_request&>(*input.at(0))
            .requests.push(vx_make_owned<c_client_to_server_request_purchase_islands_all>());
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        rig->handler.handle_client_request(
            static_cast<c_network_message_client_to_server_request&>(*input.at(0)));
        allocations += bench_allocation_count() - before;
        state.PauseTiming();
        // Freed while the clock is stopped, so the release of the message is not timed.
        input.destroy();
        state.ResumeTiming();
    }
    events += rig->open_updates();
    // One event per tile and peer would read as 4,096 x 33 = 135,168.
    state.counters["events_per_tick"] =
        static_cast<double>(events) /
        (state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0);
    state.counters["tiles"] = static_cast<double>(rig->scene.tiles.tiles.size());
    shared_bench_report(state, allocations);
}
BENCHMARK(BM_PurchaseAll)->Unit(benchmark::kMillisecond);

} // namespace
