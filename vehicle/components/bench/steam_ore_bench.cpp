// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The steam power and ore steps.
//
// BM_SteamOreTick/N: N vehicles, each a turbine between a steam supply and a condenser network on a
// shaft spinning at 5, two pistons on one crank fed from the same steam, and a hopper, a smelter
// (iron) and a drill sharing one ore store of 27 cells, the drill on a shaft spinning at 12.
// Between ticks, untimed, each port is granted what it asked and each shaft turns at its
// network's speed (a stand-in for the vehicle's network step), the steam is topped up, the crank
// turns (the piston network step) and the store is kept between 10 and 20 iron ore so the smelter
// keeps working. After 600 warm ticks one tick of simulate_tick and post_tick of every part is
// timed. budget_percent is the time as a share of a 16.7 ms tick; allocs_per_tick the heap
// allocations of one tick (the goal is none). The hopper intake against the loose lumps is the
// world's and has its own benchmark (world/scene/bench/hopper_intake_bench.cpp); the goal is at
// most 2 % of the tick for both together.

#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr double ore_tick_budget_ns = 16.7e6;
constexpr int ore_warm_up_ticks = 600;
using sk = e_steam_component_type;

c_component_definition bench_ore_definition(sk kind, std::uint32_t voxels)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(53);
    for (int i = 0; i < 5; ++i)
        builder.logic_node({i, 0, 0}, m::input, t::fluid);
    for (int i = 0; i < 3; ++i)
        builder.logic_node({i, 1, 0}, m::output, t::number);
    builder.logic_node({0, 2, 0}, m::input, t::on_off);
    builder.logic_node({1, 2, 0}, m::input, t::power).logic_node({2, 2, 0}, m::input, t::power);
    c_component_definition definition = builder.take();
    definition.steam_component_type = static_cast<std::int32_t>(kind);
    definition.force_emitter_max_force = 1.0f;
    for (std::uint32_t i = 0; i < voxels; ++i)
    {
        c_definition_voxel& voxel = definition.voxels.push_back(c_definition_voxel{});
        voxel.position = {static_cast<std::int32_t>(i % 3), static_cast<std::int32_t>(i / 3 % 3),
                          static_cast<std::int32_t>(i / 9)};
    }
    return definition;
}

struct bench_ore_vehicle
{
    enum part_index
    {
        turbine,
        piston_a,
        piston_b,
        hopper,
        smelter,
        drill,
        part_count
    };
    std::array<std::unique_ptr<c_scene_vehicle_component_steam>, part_count> parts;
    c_vehicle_fluid_network supply;
    c_vehicle_fluid_network spent;
    c_vehicle_torque_network turbine_shaft;
    c_vehicle_torque_network crank_shaft;
    c_vehicle_torque_network drill_shaft;
    c_vehicle_piston_island crank;
    c_vehicle_ore_island store;

    void between_ticks()
    {
        supply.contents.vol(e_fluid_type::steam) = 0.8f;
        supply.contents.recompute_total();
        spent.contents.clear_volumes();
        turbine_shaft.speed = 5.0f;
        drill_shaft.speed = 12.0f;
        crank.rotations_per_second =
            std::clamp((crank.rotations_per_second + crank.force) * 0.99f, -10.0f, 10.0f);
        crank.force = 0.0f;
        const float turned = crank.cam_rotation + crank.rotations_per_second / 60.0f;
        crank.cam_rotation = turned - std::floor(turned);
        if (store.amounts[1] < 10)
            store.amounts[1] = 20;
        store.amounts[6] = 0;
        for (auto& part : parts)
        {
            for (c_vehicle_fluid_slot& port : part->fluid_inputs)
                port.flow = port.is_linked() ? port.demand : 0.0f;
            // The shafts turn at their network's speed.
            for (c_vehicle_torque_slot* port : {&part->torque_value_1, &part->torque_value_2})
                port->flow = port->network != nullptr ? port->network->speed : 0.0f;
        }
    }
};

std::unique_ptr<bench_ore_vehicle> make_vehicle(std::array<c_component_definition, 6>& definitions, int index)
{
    auto vehicle = std::make_unique<bench_ore_vehicle>();
    vehicle->store.capacity = 27;
    for (int p = 0; p < bench_ore_vehicle::part_count; ++p)
    {
        auto& part = vehicle->parts[static_cast<std::size_t>(p)];
        part = std::make_unique<c_scene_vehicle_component_steam>();
        part->set_definition(&definitions[static_cast<std::size_t>(p)]);
        part->voxel_position = {4 * p, index % 64, index / 64};
        part->bind_ports();
        part->register_ports();
        part->on_off_input.value = true;
    }
    auto& turbine = *vehicle->parts[bench_ore_vehicle::turbine];
    vehicle->supply.add_slot(&turbine.fluid_inputs[0]);
    vehicle->spent.add_slot(&turbine.fluid_inputs[1]);
    vehicle->turbine_shaft.add_slot(&turbine.torque_value_1);
    for (int p : {bench_ore_vehicle::piston_a, bench_ore_vehicle::piston_b})
    {
        auto& piston = *vehicle->parts[static_cast<std::size_t>(p)];
        piston.piston_island = &vehicle->crank;
        vehicle->supply.add_slot(&piston.fluid_inputs[1]);
        vehicle->supply.add_slot(&piston.fluid_inputs[2]);
        vehicle->spent.add_slot(&piston.fluid_inputs[0]);
        vehicle->spent.add_slot(&piston.fluid_inputs[3]);
        vehicle->crank_shaft.add_slot(&piston.torque_value_1);
    }
    vehicle->parts[bench_ore_vehicle::piston_b]->starting_rotation = 0.25f;
    for (int p : {bench_ore_vehicle::hopper, bench_ore_vehicle::smelter, bench_ore_vehicle::drill})
        vehicle->parts[static_cast<std::size_t>(p)]->ore_island = &vehicle->store;
    vehicle->drill_shaft.add_slot(&vehicle->parts[bench_ore_vehicle::drill]->torque_value_1);
    vehicle->between_ticks();
    return vehicle;
}

void bench_ore_tick(recording_vehicle_services& services, std::uint32_t tick,
                    std::vector<std::unique_ptr<bench_ore_vehicle>>& vehicles)
{
    c_vehicle_tick_context context = services.context();
    context.settings = services.settings;
    context.game_tick = tick;
    for (auto& vehicle : vehicles)
    {
        for (auto& part : vehicle->parts)
            part->simulate_tick(context);
        for (auto& part : vehicle->parts)
            part->post_tick(context);
    }
}

void BM_SteamOreTick(benchmark::State& state)
{
    recording_vehicle_services services;
    services.accepting_noise = false;
    std::array<c_component_definition, 6> definitions = {
        bench_ore_definition(sk::turbine, 8), bench_ore_definition(sk::piston, 8),
        bench_ore_definition(sk::piston, 8),  bench_ore_definition(sk::hopper, 27),
        bench_ore_definition(sk::smelter, 1), bench_ore_definition(sk::drill, 1)};
    std::vector<std::unique_ptr<bench_ore_vehicle>> vehicles;
    for (int i = 0; i < state.range(0); ++i)
        vehicles.push_back(make_vehicle(definitions, i));
    std::uint32_t tick = 1;
    for (int t = 0; t < ore_warm_up_ticks; ++t)
    {
        bench_ore_tick(services, tick++, vehicles);
        for (auto& vehicle : vehicles)
            vehicle->between_ticks();
    }

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        bench_ore_tick(services, tick++, vehicles);
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        state.PauseTiming();
        for (auto& vehicle : vehicles)
            vehicle->between_ticks();
        state.ResumeTiming();
    }
    float turbine_speed = 0.0f;
    float drill_speed = 0.0f;
    for (auto& vehicle : vehicles)
    {
        turbine_speed = std::max(turbine_speed, vehicle->parts[bench_ore_vehicle::turbine]->speed);
        drill_speed = std::max(drill_speed, vehicle->parts[bench_ore_vehicle::drill]->speed);
    }

    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / ore_tick_budget_ns;
    state.counters["zones"] = static_cast<double>(services.hopper_zones.size());
    state.counters["turbine_speed"] = turbine_speed;
    state.counters["drill_speed"] = drill_speed;
}

} // namespace

BENCHMARK(BM_SteamOreTick)->Arg(100)->Unit(benchmark::kMicrosecond);
