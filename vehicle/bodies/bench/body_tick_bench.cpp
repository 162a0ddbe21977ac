// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Body tick and collision damage costs.
//
// BM_CollisionDamage: apply_collision_damage at R = 16 (radius 4 m) in the middle of a solid
// 50 x 10 x 10 body of 5,000 blocks; allocs_per_call counts the heap allocations of one call
// (the breach and its sides and holes; the scan table is made once per thread and reused).
// BM_BodyTick: the tick of a 500-block body with 4 breaches between its compartment and the sea
// and 20 door seals against a second body, every seal lined up and tested each tick.
// budget_percent is the time as a share of a 16.7 ms tick.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/vehicle_ocean.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

constexpr double tick_budget_ns = 16.7e6;

c_component_definition one_block_definition()
{
    c_component_definition definition;
    definition.type = 0;
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    return definition;
}

void place(c_scene_vehicle_body& body, c_component_definition& definition, const vx_vec3i& cell)
{
    std::unique_ptr<c_scene_vehicle_component_base> block = create_component(definition, {cell, &body}, 0);
    body.add_component(block);
}

class flat_sea final : public vehicle_ocean
{
public:
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        ocean_surface_sample sample;
        sample.point = {position.x, 0.0, position.z};
        return sample;
    }
};

void BM_CollisionDamage(benchmark::State& state)
{
    c_component_definition definition = one_block_definition();
    c_scene_vehicle_body body(1);
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = 0; z < 10; ++z)
                place(body, definition, {x - 25, y - 5, z - 5});
    vx_physics_scene_object_box object({0.0, 0.0, 0.0}, {1.0f, 1.0f, 1.0f}, 1.0f, 0, 0, false, false);
    body.physics_object = &object;
    // The first call makes this thread's scan table.
    body.apply_collision_damage(nullptr, {}, 2500.0f, 4.0f, nullptr, 1, 0);
    std::uint64_t counted = 0;
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        body.apply_collision_damage(nullptr, {}, 2500.0f, 4.0f, nullptr, 1, 0);
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        counted += bench_allocation_count() - before;
        // Back to an intact body without breaches, outside the measured part.
        body.breaches.destroy();
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
            component->damage = 0;
    }
    body.physics_object = nullptr;
    const auto calls = static_cast<double>(state.iterations());
    state.counters["allocs_per_call"] = static_cast<double>(counted) / calls;
    state.counters["call_us"] = total_ns / calls / 1000.0;
    state.counters["budget_percent"] = 100.0 * total_ns / calls / tick_budget_ns;
}
BENCHMARK(BM_CollisionDamage)->Unit(benchmark::kMicrosecond);

void BM_BodyTick(benchmark::State& state)
{
    c_component_definition definition = one_block_definition();
    c_scene_vehicle_body body(1);
    // A 10 x 5 x 10 box hull has 500 - 8 x 3 x 8 = 308 wall blocks; the rest is a floor slab.
    int blocks = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 10; ++z)
            {
                const bool wall = x == 0 || x == 9 || y == 0 || y == 4 || z == 0 || z == 9;
                if (wall)
                {
                    place(body, definition, {x, y, z});
                    ++blocks;
                }
                else
                {
                    body.compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {x, y, z});
                }
            }
    for (int x = 0; blocks < 500; ++x)
        for (int z = 0; z < 10 && blocks < 500; ++z, ++blocks)
            place(body, definition, {x, -1, z});
    c_vehicle_compartment& room = body.compartments.add_compartment();
    room.volume = 8 * 3 * 8;
    room.bottom_height = -2.0f;
    room.top_height = -1.0f;
    vx_physics_scene_object_box object({0.0, -1.0, 0.0}, {1.0f, 1.0f, 1.0f}, 1.0f, 0, 0, false, false);
    body.physics_object = &object;
    for (int b = 0; b < 4; ++b)
    {
        vehicle_body_breach& breach = body.breaches.emplace_back();
        breach.voxel_min = {0, 1, 2 * b};
        breach.voxel_max = {0, 1, 2 * b + 1};
        for (int z = 2 * b; z < 2 * b + 2; ++z)
        {
            body.get_component_at_voxel({0, 1, z})->damage = 5;
            vehicle_body_breach::find_or_add_side(breach.sides, 0).holes.push_back({{0, 1, z}, {1, 0, 0}});
            vehicle_body_breach::find_or_add_side(breach.sides, -1).holes.push_back({{0, 1, z}, {-1, 0, 0}});
        }
    }
    c_scene_vehicle_body partner(2);
    vx_physics_scene_object_box partner_object({0.0, -1.0, 0.0}, {1.0f, 1.0f, 1.0f}, 1.0f, 0, 0, false,
                                               false);
    partner.physics_object = &partner_object;
    for (int i = 0; i < 20; ++i)
    {
        vehicle_door_seal& seal = body.sealing_doors.emplace_back();
        seal.partner.body = &partner;
        seal.position = seal.partner.position = {i, 4, 0};
        seal.axis_a = seal.partner.axis_a = {1, 0, 0};
        seal.axis_b = seal.partner.axis_b = {0, 0, 1};
    }
    class authority final : public vehicle_body_network_host
    {
    public:
        [[nodiscard]] bool is_authority() const override { return true; }
        [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
        void push_to_joined_peers(const c_server_to_client_event_update_door_seal_state&) override {}
    } host;
    flat_sea sea;
    vehicle_body_tick_args args;
    args.ocean = &sea;
    args.host = &host;
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body.tick(args);
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // Keep the room from filling up over a long run, outside the measured part.
        room.contents.clear_volumes();
        room.fill = 0.0f;
    }
    body.physics_object = nullptr;
    partner.physics_object = nullptr;
    state.counters["tick_us"] = total_ns / static_cast<double>(state.iterations()) / 1000.0;
    state.counters["budget_percent"] =
        100.0 * total_ns / static_cast<double>(state.iterations()) / tick_budget_ns;
}
BENCHMARK(BM_BodyTick)->Unit(benchmark::kMicrosecond);

} // namespace
