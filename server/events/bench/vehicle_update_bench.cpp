// A client's update over a fleet of 200 ready vehicles of 3 bodies and 4 moving parts each: one
// body motion state (126) per vehicle and 50 physics corrections (45). Applied on a client, and
// by the server's own client (peer 0) in the same world, where the mirrored cases change nothing.
// Reports the share of the 16.7 ms tick budget and the heap allocations per update.

#include "bench_allocation_counter.h"
#include "engine/core/math/vx_mat.h"
#include "engine/serialise/vx_archive.h"
#include "net/messages/byte_array_compression.h"
#include "server/events/tests/event_application_rig.h"

#include <benchmark/benchmark.h>

#include <deque>

namespace
{

constexpr std::uint32_t fleet_vehicles = 200;
constexpr std::uint32_t fleet_bodies = 3;
constexpr std::uint32_t fleet_parts = 4;
constexpr std::uint32_t fleet_syncs = 50;

// The vehicles of the fleet, each in its ready entry, with their moving parts.
class vehicle_fleet
{
public:
    explicit vehicle_fleet(event_application_rig& rig)
    {
        for (std::uint32_t v = 0; v < fleet_vehicles; ++v)
        {
            vehicle_add_arguments arguments;
            arguments.vehicle_id = v + 1;
            vx_mat4d place;
            place.set_translation({20.0 * v, 0.0, 40.0});
            auto owned = vx_make_owned<c_scene_vehicle>(place);
            c_scene_vehicle* vehicle = owned.get();
            for (std::uint32_t b = 0; b < fleet_bodies; ++b)
            {
                auto body = vx_make_owned<c_scene_vehicle_body>(static_cast<std::int32_t>(b + 1));
                body->vehicle = vehicle;
                vx_mat4d local;
                local.set_translation({0.0, 0.0, 2.0 * b});
                body->local_transform = vx_mat4_from_mat4d(local);
                body->motion.transform = place * local;
                vehicle->bodies.push_back(std::move(body));
            }
            for (std::uint32_t p = 0; p < fleet_parts; ++p)
            {
                body_sync_state& part = parts.emplace_back();
                part.local_transform.set_translation({1.0, 0.5 * p, 0.0});
                vehicle->bodies.at(p % fleet_bodies)->moving_parts.push_back(&part);
            }
            rig.scene.vehicles.add_vehicle(arguments, std::move(owned))->state = vehicle_state_ready;
            vehicles.push_back(vehicle);
        }
    }

    // The vehicle's state as a 45 carries it: its transforms in binary, compressed.
    static vx_array<std::uint8_t> physics_block(c_scene_vehicle& vehicle)
    {
        vx_archive archive(e_archive_mode::binary, true);
        vehicle.serialise_state(archive, archive.root(), vehicle_state_transform);
        vx_array<std::uint8_t> bytes;
        vx_array<std::uint8_t> block;
        (void)archive.copy_output(bytes);
        (void)byte_array_compress(bytes, block);
        return block;
    }

    std::deque<body_sync_state> parts;
    std::vector<c_scene_vehicle*> vehicles;
};

void fill_fleet_update(event_application_rig& rig, vehicle_fleet& fleet, std::uint32_t tick)
{
    for (std::uint32_t v = 0; v < fleet_vehicles; ++v)
    {
        auto& motion = rig.add<c_server_to_client_event_set_vehicle_body_motion_state>();
        motion.vehicle_id = v + 1;
        motion.sequence = tick;
        for (std::uint32_t j = 0; j < fleet_bodies + fleet_parts; ++j)
        {
            c_body_motion_state element;
            element.kind = j == 0 ? body_motion_full : (j % 3 == 1 ? 0 : body_motion_narrow);
            element.position = {20.0 * v + 0.01 * j, 0.05, 40.0 + j};
            motion.bodies.push_back(element);
        }
    }
    for (std::uint32_t s = 0; s < fleet_syncs; ++s)
    {
        auto& sync = rig.add<c_server_to_client_event_sync_vehicle_physics>();
        const std::uint32_t v = s * (fleet_vehicles / fleet_syncs);
        sync.vehicle_id = v + 1;
        sync.physics_state = vehicle_fleet::physics_block(*fleet.vehicles[v]);
    }
}

void fleet_update(benchmark::State& state)
{
    const bool authority = state.range(0) != 0;
    auto rig = std::make_unique<event_application_rig>();
    rig->state.is_authority = authority;
    vehicle_fleet fleet(*rig);
    fill_fleet_update(*rig, fleet, 100);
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
    // The fleet's vehicles are the container's; its entries go before the parts they point at.
    rig->scene.vehicles.entries.destroy();
}
BENCHMARK(fleet_update)->Arg(0)->Arg(1)->ArgName("authority")->Unit(benchmark::kMicrosecond);

} // namespace
