// A vehicle entering and leaving the scene on the tick thread, for bodies of 100, 1,000 and
// 10,000 one-voxel blocks with a ladder row, a slider track and a gun with barrels among them.
// attach_percent and detach_percent are each call's time as a share of a 16.7 ms tick.

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double attach_tick_budget_ns = 16.7e6;

// Holds a vehicle with a single body and the definitions its components were given. The vehicle is
// declared after the definitions and therefore destroyed before them.
struct attach_bench_vehicle
{
    explicit attach_bench_vehicle(std::int64_t blocks) : vehicle(vx_mat4d())
    {
        vehicle.vehicle_id = 1;
        auto body = vx_make_owned<c_scene_vehicle_body>(1);
        // Returns a raw pointer that stays valid while the vector grows, because the vector moves
        // the unique_ptr and not the definition. Each definition gets one default voxel.
        const auto define = [&](std::int32_t type)
        {
            definitions.push_back(
                std::make_unique<c_component_definition>(component_definition_builder(type).take()));
            definitions.back()->voxels.emplace_back();
            return definitions.back().get();
        };
        c_component_definition* block = define(0);
        c_component_definition* ladder = define(19);
        c_component_definition* slider = define(17);
        slider->connector_type = 6;
        c_component_definition* gun = define(44);
        gun->weapon_type = 2;
        gun->weapon_barrel_length_voxels = 1;
        c_component_definition* barrel = define(44);
        barrel->weapon_type = 4;
        barrel->weapon_barrel_length_voxels = 1;
        // Creates the component its definition's type calls for and sets definition and position
        // before the body receives it. It uses body by reference, so it must not be called once
        // body has been moved into the vehicle.
        const auto place = [&](c_component_definition* definition, const vx_vec3i& position)
        {
            std::unique_ptr<c_scene_vehicle_component_base> component =
                create_component_by_type(static_cast<std::uint32_t>(definition->type));
            component->set_definition(definition);
            component->voxel_position = position;
            (void)body->add_component(component);
        };
        // Mechanisms on the row z = -1, blocks from z = 0 on.
        for (std::int32_t x = 0; x < 8; ++x)
            place(ladder, {x, 0, -1});
        // Shares the z = -1 layer with the ladders but lies at y = 4, so the two rows do not
        // overlap.
        for (std::int32_t x = 0; x < 8; ++x)
            place(slider, {x, 4, -1});
        place(gun, {0, 8, -1});
        // Six barrels, y = 10 to 15, in the gun's column x = 0.
        for (std::int32_t y = 10; y < 16; ++y)
            place(barrel, {0, y, -1});
        constexpr std::int32_t side = 40;
        for (std::int64_t i = 0; i < blocks; ++i)
        {
            const auto n = static_cast<std::int32_t>(i);
            // Fills x first, then y, then z, with 1,600 blocks to a layer. Block 1,679 lands at
            // (39, 1, 1); the last of 10,000 at (39, 9, 6).
            place(block, {n % side, (n / side) % side, n / (side * side)});
        }
        // Counted after the last component is placed, so the mechanisms are included besides the
        // blocks.
        body->voxel_count = body->occupied_voxel_count();
        // Fixed for all three sizes; the largest reaches z = 6.
        body->voxel_max = {side, side, 10};
        vehicle.bodies.push_back(std::move(body));
    }

    std::vector<std::unique_ptr<c_component_definition>> definitions;
    c_scene_vehicle vehicle;
};

void BM_AttachAndDetach(benchmark::State& state)
{
    // Built once per run: the same vehicle is attached and detached in each iteration, so
    // detaching has to leave it fit for the next attach.
    attach_bench_vehicle fixture(state.range(0));
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    vx_ring_array<ladder_segment*> ladders;
    vehicle_component_list connectors;
    // Points to the locals above, and the same links serve both calls.
    vehicle_scene_links links;
    links.physics = &physics;
    links.ladders = &ladders;
    links.container_lists.connectors = &connectors;
    double attach_ns = 0.0;
    double detach_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        fixture.vehicle.attach_to_scene(links);
        // The middle reading ends the attach time and starts the detach time, so the two parts
        // meet without a gap.
        const auto middle = std::chrono::steady_clock::now();
        fixture.vehicle.detach_from_scene(links);
        const auto end = std::chrono::steady_clock::now();
        attach_ns += std::chrono::duration<double, std::nano>(middle - start).count();
        detach_ns += std::chrono::duration<double, std::nano>(end - middle).count();
        state.PauseTiming();
        // Runs the physics scene's events after each round with the library's timer paused, and
        // outside both clock spans, so this work counts in neither percentage.
        physics.execute_events();
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    // The mean per iteration against the budget: 167,000 ns per attach gives 1 percent.
    state.counters["attach_percent"] = attach_ns / iterations / attach_tick_budget_ns * 100.0;
    state.counters["detach_percent"] = detach_ns / iterations / attach_tick_budget_ns * 100.0;
}
BENCHMARK(BM_AttachAndDetach)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
