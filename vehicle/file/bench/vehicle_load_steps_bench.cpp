// Costs of the load steps over generated vehicles and of the vehicle state.
//
// BM_LoadStep/<step>/<components>/<bodies>/<wires>: one step of the load over a vehicle of that
// many single-voxel engine parts (an electric port and crankshaft couplings toward both x
// neighbours each) spread over the bodies, with as many electric wires, chained (0) or in stars
// (1) within each body. Steps: 0 the link and overlap pass, 1 coupling pairing and machine
// islands, 2 the wire networks, 3 body groups and mass balancing. Each iteration starts from a
// freshly generated vehicle (untimed). budget_percent is the time as a share of a 16.7 ms tick.
// BM_State/<form>: the state of a 1,000-part vehicle: 0 binary write, 1 binary read, 2 XML write,
// 3 XML read, 4 the binary header check alone (a state refused at its last header item).

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/vehicle_body_couplings.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_link_networks.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/file/vehicle_mass_group.h"
#include "vehicle/file/vehicle_state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

constexpr double tick_budget_ns = 16.7e6;

c_component_definition& part_definition()
{
    static c_component_definition definition = []
    {
        component_definition_builder builder(
            static_cast<std::int32_t>(e_vehicle_component_type::modular_engine));
        builder.mass(10.0f)
            .file_name("bench_part")
            .logic_node({}, e_logic_node_mode::input, e_logic_node_type::electric)
            .coupling({}, 0, "crankshaft", "")
            .coupling({}, 1, "crankshaft", "");
        c_component_definition made = builder.take();
        c_definition_voxel voxel;
        voxel.flags = 1;
        made.voxels.push_back(voxel);
        return made;
    }();
    return definition;
}

// Parts in rows of 100 along x, per body.
vx_vec3i cell_of(std::uint32_t index)
{
    return {static_cast<std::int32_t>(index % 100) - 50, static_cast<std::int32_t>(index / 100 % 100) - 50,
            static_cast<std::int32_t>(index / 10000) - 50};
}

std::unique_ptr<c_vehicle_record> make_vehicle(std::uint32_t components, std::uint32_t bodies, bool star)
{
    auto vehicle = std::make_unique<c_vehicle_record>();
    const std::uint32_t per_body = components / bodies;
    for (std::uint32_t b = 0; b < bodies; ++b)
    {
        c_scene_vehicle_body& body = vehicle->add_body(static_cast<std::int32_t>(b + 1));
        for (std::uint32_t i = 0; i < per_body; ++i)
        {
            std::unique_ptr<c_scene_vehicle_component_base> part =
                create_component(part_definition(), {cell_of(i), &body}, b + 1);
            body.add_component(part);
        }
    }
    // Wires within the first body's cells: bodies are separate groups, and an electric wire only
    // joins ports of one group.
    for (std::uint32_t w = 0; w < components; ++w)
    {
        c_vehicle_logic_node_link& link = vehicle->logic_node_links.emplace_back();
        const std::uint32_t i = w % per_body;
        link.voxel_pos_0 = cell_of(star ? (i / 100) * 100 : i);
        link.voxel_pos_1 = cell_of((i + 1) % per_body);
        link.type = e_logic_node_type::electric;
    }
    return vehicle;
}

void run_step(c_vehicle_record& vehicle, std::int64_t step)
{
    switch (step)
    {
    case 0:
    {
        name_count_list tally;
        validate_logic_node_links(vehicle, tally);
        break;
    }
    case 1:
        for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            pair_couplings(*body);
            build_modular_engine_islands(*body, vehicle.engine_islands, vehicle.coolant_islands);
            build_steam_islands(*body, vehicle.ore_islands, vehicle.piston_islands);
            build_train_islands(*body);
        }
        break;
    case 2:
        link_electric_and_rope_networks(vehicle);
        break;
    default:
        group_bodies(vehicle);
        balance_body_masses(vehicle);
        break;
    }
}

void BM_LoadStep(benchmark::State& state)
{
    const auto components = static_cast<std::uint32_t>(state.range(1));
    const auto bodies = static_cast<std::uint32_t>(state.range(2));
    double total_ns = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<c_vehicle_record> vehicle = make_vehicle(components, bodies, state.range(3) != 0);
        group_bodies(*vehicle);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        run_step(*vehicle, state.range(0));
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(vehicle->networks.electric_networks.size());
        state.PauseTiming();
        vehicle.reset();
        state.ResumeTiming();
    }
    state.counters["budget_percent"] =
        100.0 * total_ns / static_cast<double>(state.iterations()) / tick_budget_ns;
}

void load_step_args(benchmark::internal::Benchmark* bench)
{
    for (std::int64_t step : {0, 1, 2, 3})
        for (std::int64_t components : {100, 1000, 10000})
            for (std::int64_t bodies : {1, 10})
                for (std::int64_t star : {0, 1})
                    bench->Args({step, components, bodies, star});
}
BENCHMARK(BM_LoadStep)->Apply(load_step_args)->Unit(benchmark::kMicrosecond)->Iterations(5);

// A 1,000-part vehicle with a network or island of every kind.
std::unique_ptr<c_vehicle_record> state_vehicle()
{
    std::unique_ptr<c_vehicle_record> vehicle = make_vehicle(1000, 1, false);
    for (int i = 0; i < 4; ++i)
    {
        vehicle->networks.fluid_networks.push_back(vx_make_owned<c_vehicle_fluid_network>());
        vehicle->networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>());
    }
    run_step(*vehicle, 1);
    for (vx_owned_ptr<c_scene_vehicle_component_base>& component : vehicle->bodies.at(0)->components)
    {
        component->damage = 3;
    }
    return vehicle;
}

void BM_State(benchmark::State& state)
{
    const std::int64_t form = state.range(0);
    const e_archive_mode mode = form == 2 || form == 3 ? e_archive_mode::xml : e_archive_mode::binary;
    const vx_serialise_context context(nullptr, nullptr, 6);
    std::unique_ptr<c_vehicle_record> vehicle = state_vehicle();
    vx_array<std::uint8_t> bytes;
    {
        vx_archive archive(mode, true);
        serialise_vehicle_state(*vehicle, context, archive, archive.root());
        (void)archive.copy_output(bytes);
    }
    if (form == 4)
    {
        bytes.set_count(bytes.size() + 1);
    }
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (form == 0 || form == 2)
        {
            vx_archive archive(mode, true);
            serialise_vehicle_state(*vehicle, context, archive, archive.root());
            vx_array<std::uint8_t> out;
            benchmark::DoNotOptimize(archive.copy_output(out));
        }
        else
        {
            vx_archive archive(mode, false);
            (void)archive.load_input(bytes);
            benchmark::DoNotOptimize(serialise_vehicle_state(*vehicle, context, archive, archive.root()));
        }
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["budget_percent"] =
        100.0 * total_ns / static_cast<double>(state.iterations()) / tick_budget_ns;
}
BENCHMARK(BM_State)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
