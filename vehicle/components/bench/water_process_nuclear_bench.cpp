// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The processing fluid parts and the reactor parts' per-tick steps.
//
// BM_WaterProcessNuclearTick/N: N vehicles, each a box body in a real physics scene with a water
// jet on a sea-water network spun by its shaft, a radiator and two heat exchangers between
// networks, and a reactor of four assemblies in a square, each holding a joined fuel rod, beside
// four control rods; run for 600 ticks before timing, then one tick of simulate_tick and post_tick
// of every part. The physics step between ticks is not timed. budget_percent is the time as a
// share of a 16.7 ms tick; allocs_per_tick the heap allocations of one tick (the goal is none);
// impulses_per_tick the jet impulses queued.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Small hand-made definitions are turned into vehicles whose networks are wired directly, so no
// vehicle network step runs here. The vehicles share one bench_definitions and their parts receive
// pointers into it, so it has to stay in place while they live. Each call of bench_process_tick
// first writes the shaft speed and flows a network step would have left, then runs the parts.
// Scene events and the physics step come after it, outside the measured interval. Time,
// allocations and impulses are summed over the iterations and divided by the tick count at the
// end.
constexpr double process_tick_budget_ns = 16.7e6;
constexpr int process_warm_up_ticks = 600;

// One node set serves the jet, the radiator and the exchanger; only the stored kind differs. The
// nodes are all given the same empty position, so name and type are what tell them apart.
c_component_definition bench_fluid_definition(e_water_component_type kind)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(24);
    for (const char* name : {"A", "B", "C", "D"})
        builder.logic_node({}, m::input, t::fluid, 0, name);
    builder.logic_node({}, m::input, t::on_off, 0, "On")
        .logic_node({}, m::input, t::number, 0, "Steer")
        .logic_node({}, m::input, t::number, 0, "Left")
        .logic_node({}, m::input, t::number, 0, "Right")
        .logic_node({}, m::input, t::electric, 0, "Electric")
        .logic_node({}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    definition.water_component_type = static_cast<std::int32_t>(kind);
    definition.dynamic_body_position = {0, 1, 0};
    for (int i = 0; i < 4; ++i)
        definition.voxels.push_back(c_definition_voxel{}).position = {i, 0, 0};
    return definition;
}

// The four voxels form a column from y 0 to y 3. bench_build_reactor counts on that height when it
// places a fuel rod at y 4, directly above its assembly.
c_component_definition bench_reactor_definition(e_nuclear_kind kind)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(54);
    builder.logic_node({}, m::output, t::number, 0, "Out")
        .logic_node({}, m::output, t::number, 0, "Spare")
        .logic_node({}, m::input, t::on_off, 0, "Release")
        .logic_node({}, m::input, t::number, 0, "Insert");
    c_component_definition definition = builder.take();
    definition.nuclear_component_type = static_cast<std::int32_t>(kind);
    for (int i = 0; i < 4; ++i)
        definition.voxels.push_back(c_definition_voxel{}).position = {0, i, 0};
    return definition;
}

struct bench_definitions
{
    c_component_definition jet = bench_fluid_definition(e_water_component_type::water_jet);
    c_component_definition radiator = bench_fluid_definition(e_water_component_type::radiator);
    c_component_definition exchanger = bench_fluid_definition(e_water_component_type::heat_exchanger_liquid);
    // bench_build_reactor picks these by index: 0 is the assembly, 1 the fuel rod, 2 the control
    // rod. Reordering them would build the wrong parts without a compile error.
    std::array<c_component_definition, 3> reactor{bench_reactor_definition(e_nuclear_kind::assembly),
                                                  bench_reactor_definition(e_nuclear_kind::fuel_rod),
                                                  bench_reactor_definition(e_nuclear_kind::control_rod)};
};

struct bench_process_vehicle
{
    vx_physics_scene_object_box* body = nullptr;
    std::vector<std::unique_ptr<c_scene_vehicle_component_water>> fluids;
    std::vector<std::unique_ptr<c_scene_vehicle_component_nuclear>> reactor;
    // Network 0 feeds the jet, 1 and 2 are shared by the radiator and both exchangers, and 3 and 4
    // belong to one exchanger each. The slots are linked to these members, so the vehicle is kept
    // behind a unique_ptr and does not move when the list of vehicles grows.
    std::array<c_vehicle_fluid_network, 6> networks;
    c_vehicle_torque_network shaft;
};

// The definition is set before the ports are bound and registered, and callers add the ports to
// networks only after that. The returned reference stays valid as fluids grows, because growth
// moves the unique_ptr and not the part.
c_scene_vehicle_component_water& bench_fluid(bench_process_vehicle& v, c_component_definition& definition)
{
    auto& part = *v.fluids.emplace_back(std::make_unique<c_scene_vehicle_component_water>());
    part.set_definition(&definition);
    part.bind_ports();
    part.register_ports();
    return part;
}

c_scene_vehicle_component_nuclear& bench_reactor(bench_process_vehicle& v, c_component_definition& definition,
                                                 const vx_vec3i& at)
{
    auto& part = *v.reactor.emplace_back(std::make_unique<c_scene_vehicle_component_nuclear>());
    part.set_definition(&definition);
    // The position is set before the ports are bound, so a part is already in its place when it
    // registers.
    part.voxel_position = at;
    part.bind_ports();
    part.register_ports();
    return part;
}

// Assemblies at the corners of a square, each coupled to two neighbours and to one control rod.
void bench_build_reactor(bench_process_vehicle& v, bench_definitions& d)
{
    std::array<c_scene_vehicle_component_nuclear*, 4> assemblies{};
    for (int i = 0; i < 4; ++i)
    {
        // The index gives the place in the square: i = 3 puts the assembly at (1, 0, 1), its rod
        // at (1, 4, 1) and its control rod at (3, 0, 1). Control rods take x 2 and 3, clear of the
        // assemblies at x 0 and 1.
        assemblies[i] = &bench_reactor(v, d.reactor[0], {i % 2, 0, i / 2});
        auto& rod = bench_reactor(v, d.reactor[1], {i % 2, 4, i / 2});
        rod.fuel_factor = 1.0f;
        assemblies[i]->partner = &rod;
        rod.partner = assemblies[i];
        auto& control = bench_reactor(v, d.reactor[2], {i % 2 + 2, 0, i / 2});
        control.number_input.value = 0.5f;
        assemblies[i]->links[2].linked_component = &control;
    }
    // A second pass is needed because an assembly links to ones with a higher index, which do not
    // exist yet during the first.
    for (int i = 0; i < 4; ++i)
    {
        // Flipping bit 0 gives the neighbour along x and flipping bit 1 the one along z. Assembly
        // 0 links to 1 and 2, assembly 3 to 2 and 1; the diagonal stays unlinked, and each link
        // has its counterpart on the other side.
        assemblies[i]->links[0].linked_component = assemblies[i ^ 1];
        assemblies[i]->links[1].linked_component = assemblies[i ^ 2];
    }
}

std::unique_ptr<bench_process_vehicle> bench_make_vehicle(vx_physics_scene& scene, bench_definitions& d,
                                                          int i)
{
    auto v = std::make_unique<bench_process_vehicle>();
    // Boxes stand 20 apart along x, with their centres 1 below the sea level of 0 that the
    // benchmark sets.
    v->body = scene.create_box({20.0 * i, -1.0, 0.0}, {1.0f, 0.5f, 3.0f}, 100.0f, 1, -1, true, false);
    // The jet has to be the first fluid part, since the impulse count reads fluids[0].
    auto& jet = bench_fluid(*v, d.jet);
    v->networks[0].add_slot(&jet.fluid_1);
    v->shaft.add_slot(&jet.torque_value);
    auto& radiator = bench_fluid(*v, d.radiator);
    radiator.contained_volume.vol(e_fluid_type::fresh_water) = 4.0f;
    radiator.contained_volume.recompute_total();
    radiator.contained_volume.temp = 90.0f;
    radiator.input_on_off.value = true;
    v->networks[1].add_slot(&radiator.fluid_1);
    v->networks[2].add_slot(&radiator.fluid_2);
    for (int k = 0; k < 2; ++k)
    {
        auto& exchanger = bench_fluid(*v, d.exchanger);
        v->networks[1].add_slot(&exchanger.fluid_1);
        v->networks[2].add_slot(&exchanger.fluid_2);
        // Both remaining ports of an exchanger join the same network, 3 for the first exchanger
        // and 4 for the second.
        v->networks[3 + k].add_slot(&exchanger.fluid_3);
        v->networks[3 + k].add_slot(&exchanger.fluid_4);
    }
    for (c_vehicle_fluid_network& network : v->networks)
    {
        network.contents.vol(e_fluid_type::fresh_water) = 0.5f;
        network.contents.recompute_total();
    }
    // The loop above gave this network fresh water too, so that is zeroed before the sea water
    // goes in; otherwise the jet would start on a mixture.
    v->networks[0].contents.vol(e_fluid_type::fresh_water) = 0.0f;
    v->networks[0].contents.vol(e_fluid_type::sea_water) = 0.6f;
    v->networks[0].contents.recompute_total();
    bench_build_reactor(*v, d);
    return v;
}

void bench_process_tick(recording_vehicle_services& services, vx_physics_scene& scene,
                        std::vector<std::unique_ptr<bench_process_vehicle>>& vehicles, std::uint32_t tick)
{
    for (auto& v : vehicles)
    {
        c_vehicle_tick_context context = services.context(&scene, v->body);
        context.settings = services.settings;
        context.particles = nullptr;
        context.game_tick = tick;
        // Networks as their step would leave them: the shaft turning, a little flow granted.
        v->shaft.speed = 30.0f;
        // Flows are written again before each tick, so the parts get the same input however long
        // the run is. This setup lies inside the measured interval.
        for (auto& part : v->fluids)
        {
            part->torque_value.flow = v->shaft.speed;
            for (c_vehicle_fluid_slot* port :
                 {&part->fluid_1, &part->fluid_2, &part->fluid_3, &part->fluid_4})
                port->flow = 0.01f;
        }
        for (auto& part : v->fluids)
            part->simulate_tick(context);
        for (auto& part : v->reactor)
            part->simulate_tick(context);
        // post_tick starts only after every reactor part of this vehicle has simulated, so linked
        // assemblies have all finished that phase first.
        for (auto& part : v->reactor)
            part->post_tick(context);
        // The jet's network refills from its port.
        v->networks[0].contents.vol(e_fluid_type::sea_water) = 0.6f;
        v->networks[0].contents.recompute_total();
    }
}

void BM_WaterProcessNuclearTick(benchmark::State& state)
{
    vx_physics_scene scene;
    scene.init_world();
    recording_vehicle_services services;
    services.settings.infinite_batteries = true;
    services.accepting_noise = false;
    services.sea_level = 0.0;
    // Declared before the vehicles and therefore destroyed after them, as are the scene and the
    // services.
    bench_definitions definitions;
    std::vector<std::unique_ptr<bench_process_vehicle>> vehicles;
    for (int i = 0; i < state.range(0); ++i)
        vehicles.push_back(bench_make_vehicle(scene, definitions, i));
    scene.execute_events();
    std::uint32_t tick = 0;
    // Events are executed after each warm-up tick, but scene.step is not called until the timed
    // loop. The tick number runs on, so the first timed tick is 600.
    for (int t = 0; t < process_warm_up_ticks; ++t)
    {
        bench_process_tick(services, scene, vehicles, tick++);
        scene.execute_events();
    }

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::uint64_t impulses = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        // impulses_applied is a running total, so its sum is taken before and after the tick. With
        // 500 before and 700 after, the iteration adds 200. Both sums are made outside the
        // measured interval.
        std::uint64_t impulses_before = 0;
        for (auto& v : vehicles)
            impulses_before += v->fluids[0]->impulses_applied;
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        bench_process_tick(services, scene, vehicles, tick++);
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        state.PauseTiming();
        for (auto& v : vehicles)
            impulses += v->fluids[0]->impulses_applied;
        impulses -= impulses_before;
        scene.execute_events();
        // Stepping after the events lets the body react to this tick before the next one reads it.
        scene.step(60, 1, true);
        scene.read_back();
        state.ResumeTiming();
    }

    // At least one tick is assumed, so the averages never divide by zero.
    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["impulses_per_tick"] = static_cast<double>(impulses) / per_tick;
    // An average of 334,000 ns per tick gives 2 percent. It uses the summed interval and not the
    // time the library reports.
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / process_tick_budget_ns;
}

} // namespace

BENCHMARK(BM_WaterProcessNuclearTick)->Arg(100)->Unit(benchmark::kMicrosecond);
