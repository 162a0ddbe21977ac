// What the object and vehicle requests cost one server tick, as a share of the 16.7 ms tick and in
// heap allocations:
// - BM_ObjectRequestsAtBudget: 32 joined players each send one message with their tick's budget of
//   object spawns (a flare, a glow stick, a grenade and a loose ore); every new object's snapshot is
//   written for each of the other 31 players.
// - BM_VehicleState/N: one request 39 for a loaded vehicle whose body holds N components: the
//   initial state with its delta against the stored bytes, the compressed physics state and the
//   walk over the components.

#include "bench_allocation_counter.h"
#include "net/messages/network_messages.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/requests/c_client_request_handler.h"
#include "server/requests/c_object_requests.h"
#include "server/requests/c_vehicle_requests.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

constexpr std::uint16_t objbench_players = 32;

class objbench_discard_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "discard"; }
};

struct objbench_rig
{
    objbench_rig()
    {
        session.reset_host(api);
        session.start_server_session();
        for (std::uint16_t id = 1; id <= objbench_players; ++id)
        {
            c_network_peer& peer = session.add_peer(id, 0x2000 + id);
            peer.set_name("Player " + std::to_string(id));
            session.add_joined(peer);
        }
        handler.set_object_requests(&objects);
        handler.set_vehicle_requests(&vehicles);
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

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(1);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    objbench_discard_log log;
    c_network_session session{config, log};
    c_addon_notifications_none addons;
    vx_fair_mutex file_lock;
    c_game_settings settings;
    c_client_request_handler handler{session, addons, file_lock, [] {}, settings};
    c_scene scene{c_scene::without_workers};
    c_object_requests objects{session, scene, handler.budget()};
    c_vehicle_requests vehicles{scene, addons, handler.budget()};
};

void objbench_report(benchmark::State& state, std::uint64_t allocations)
{
    state.counters["allocs_per_tick"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Seconds per tick's work as a share of the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ObjectRequestsAtBudget(benchmark::State& state)
{
    auto rig = std::make_unique<objbench_rig>();
    c_network_message_list input;
    for (std::uint16_t id = 1; id <= objbench_players; ++id)
    {
        network_message_list_add_request(input, id);
        auto& requests =
            static_cast<c_network_message_client_to_server_request&>(*input.at(input.size() - 1)).requests;
        auto flare = vx_make_owned<c_client_to_server_request_launch_flare>();
        flare->velocity = {0.0f, 30.0f, 0.0f};
        flare->flag_a = true;
        requests.push(std::move(flare));
        requests.push(vx_make_owned<c_client_to_server_request_launch_glowstick>());
        requests.push(vx_make_owned<c_client_to_server_request_spawn_grenade>());
        auto ore = vx_make_owned<c_client_to_server_request_spawn_coal>();
        ore->amount = 7;
        requests.push(std::move(ore));
    }
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig->scene.objects.clear(rig->scene.physics);
        rig->open_updates();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        for (vx_owned_ptr<c_network_message>& message : input)
            rig->handler.handle_client_request(
                static_cast<c_network_message_client_to_server_request&>(*message));
        allocations += bench_allocation_count() - before;
    }
    state.counters["objects"] = static_cast<double>(rig->scene.objects.live_records().size());
    objbench_report(state, allocations);
}
BENCHMARK(BM_ObjectRequestsAtBudget)->Unit(benchmark::kMicrosecond);

void BM_VehicleState(benchmark::State& state)
{
    auto rig = std::make_unique<objbench_rig>();
    vehicle_registry_record& record = rig->scene.vehicle_registry.add_record(vx_mat4d());
    vehicle_add_arguments arguments;
    arguments.vehicle_id = record.id;
    auto vehicle = vx_make_owned<c_scene_vehicle>(vx_mat4d());
    c_scene_vehicle_body& body = *vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
    body.collision_identity = {1, record.id, 0};
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        auto block = vx_make_owned<c_scene_vehicle_component_connector>();
        block->voxel_position = {static_cast<std::int32_t>(i % 32), static_cast<std::int32_t>(i / 32), 0};
        block->body = &body;
        body.components.push_back(std::move(block));
    }
    record.entry = rig->scene.vehicles.add_vehicle(arguments, std::move(vehicle));
    record.entry->state = vehicle_state_ready;
    c_network_peer& asker = *rig->session.find_peer(1);
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig->open_updates();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        rig->vehicles.get_vehicle_state(asker, record.id);
        allocations += bench_allocation_count() - before;
    }
    objbench_report(state, allocations);
}
BENCHMARK(BM_VehicleState)->Arg(100)->Arg(500)->Arg(2000)->ArgName("blocks")->Unit(benchmark::kMicrosecond);

} // namespace
