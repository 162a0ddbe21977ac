// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The fluid parts' per-tick steps.
//
// BM_FluidComponentStep/<sub-type>: simulate_tick of one fluid part of the sub-type between two
// filled networks, per component. BM_PumpStep: the electric pump, per component.
// BM_FluidPass: 50 vehicles of 10 fluid parts each (two ports, one in a compartment, three tanks,
// two valves, two pumps and a pressure sensor) for one tick, the body's task marked in flight
// while they step and cleared after, as the vehicle tick does. budget_percent is the time as a
// share of a 16.7 ms tick; allocs_per_tick the heap allocations of one tick (the goal is none).
// BM_WaterSnapshot: the body's snapshot of 8 compartments, per body.

#include "vehicle/components/c_scene_vehicle_component_pump.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Measures fluid parts singly, as a whole pass over many vehicles, and the compartment snapshot by
// itself. The parts share one definition helper, and their two fluid slots are joined to a pair of
// networks, one richer in water and one in air. Before a step the benchmark writes the slots'
// flows by hand, as no network solver runs here, and then calls simulate_tick. The networks'
// contents are put back every 1,024 steps so that long runs keep working on similar fluid.
constexpr double fluid_tick_budget_ns = 16.7e6;

// Serves both the water parts (type 24) and the pumps (type 25), so it declares one node list for
// both and sets the sub-type and the pump pressure whichever is built. The nodes are all inputs,
// the two fluid ones first.
c_component_definition fluid_bench_definition(std::int32_t type, std::int32_t sub_type)
{
    component_definition_builder builder(type);
    builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::fluid)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::fluid)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::number)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::electric)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::power);
    c_component_definition definition = builder.take();
    definition.water_component_type = sub_type;
    definition.pump_pressure = 2.0f;
    for (int i = 0; i < 8; ++i)
        definition.voxels.push_back(c_definition_voxel{});
    return definition;
}

// Two networks, one mostly water, one mostly air, refilled so every step has work.
struct fluid_bench_networks
{
    fluid_bench_networks() { refill(); }
    // Resets the contents before setting volumes, so nothing from earlier steps remains. The slots
    // added to the networks are not touched, so parts stay joined across a refill.
    void refill()
    {
        a.contents.init();
        a.contents.vol(e_fluid_type::fresh_water) = 0.6f;
        a.contents.vol(e_fluid_type::air) = 0.2f;
        // The volumes are written through vol() directly, so the total has to be brought up to
        // date afterwards: 0.6 + 0.2 = 0.8 here, which makes this network three quarters water.
        a.contents.recompute_total();
        b.contents.init();
        b.contents.vol(e_fluid_type::air) = 0.3f;
        b.contents.recompute_total();
    }
    c_vehicle_fluid_network a;
    c_vehicle_fluid_network b;
};

void BM_FluidComponentStep(benchmark::State& state)
{
    // The benchmark argument is the sub-type itself, so one function covers the whole range
    // registered at the end.
    c_component_definition definition = fluid_bench_definition(24, static_cast<std::int32_t>(state.range(0)));
    c_scene_vehicle_component_water part;
    part.set_definition(&definition);
    part.bind_ports();
    part.register_ports();
    part.input_on_off.value = true;
    part.input_pivot.value = 0.7f;
    part.input_interactive = true;
    // Declared after the part whose slots it takes by address, so it is destroyed first and does
    // not outlive them.
    fluid_bench_networks networks;
    networks.a.add_slot(&part.fluid_1);
    networks.b.add_slot(&part.fluid_2);
    c_vehicle_torque_network shaft;
    shaft.add_slot(&part.torque_value);
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;
    std::uint32_t tick = 0;
    for (auto _ : state)
    {
        // The direction reverses every step, with the second port given the opposite flow: at tick
        // 0 the first port has -0.01 and the second 0.01, at tick 1 the signs swap. Both flows are
        // set again before each step, so nothing carries over from the last one.
        part.fluid_1.flow = (tick & 1u) != 0 ? 0.01f : -0.01f;
        part.fluid_2.flow = -part.fluid_1.flow;
        part.torque_value.flow = 2.0f;
        context.game_tick = tick++;
        part.simulate_tick(context);
        // tick has already been advanced, so this first holds after 1,024 steps. The refill is
        // inside the timed loop, but its cost is spread over those steps.
        if ((tick & 1023u) == 0)
            networks.refill();
    }
}

void BM_PumpStep(benchmark::State& state)
{
    c_component_definition definition = fluid_bench_definition(25, 0);
    c_scene_vehicle_component_pump pump;
    pump.set_definition(&definition);
    pump.bind_ports();
    pump.register_ports();
    pump.input_on_off.value = true;
    fluid_bench_networks networks;
    networks.a.add_slot(&pump.input_water);
    networks.b.add_slot(&pump.output_water);
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;
    std::uint32_t tick = 0;
    for (auto _ : state)
    {
        // Unlike the water parts, the pump sees the same flow direction on every step: positive on
        // the input, negative on the output.
        pump.input_water.flow = 0.01f;
        pump.output_water.flow = -0.01f;
        pump.simulate_tick(context);
        if ((++tick & 1023u) == 0)
            networks.refill();
    }
}

// One vehicle of the pass: its parts, networks and one compartment.
struct fluid_bench_vehicle
{
    // Parts and networks are held by pointer so their addresses stay put while the vectors grow;
    // the networks are given the addresses of the parts' slots. The networks are declared after
    // the parts and pumps and so are destroyed before them.
    std::vector<std::unique_ptr<c_scene_vehicle_component_water>> parts;
    std::vector<std::unique_ptr<c_scene_vehicle_component_pump>> pumps;
    std::vector<std::unique_ptr<fluid_bench_networks>> networks;
    c_vehicle_compartment_set compartments;
};

void BM_FluidPass(benchmark::State& state)
{
    using kind = e_water_component_type;
    // The order matters: the setup below picks the second port by its index, 1, to place it in the
    // compartment.
    const kind layout[] = {kind::port, kind::port,        kind::tank,           kind::tank,
                           kind::tank, kind::check_valve, kind::valve_electric, kind::pressure_sensor};
    // One definition per layout entry, complete before any part takes an address into it, as
    // growing the vector later could move them.
    std::vector<c_component_definition> definitions;
    for (const kind k : layout)
        definitions.push_back(fluid_bench_definition(24, static_cast<std::int32_t>(k)));
    c_component_definition pump_definition = fluid_bench_definition(25, 0);

    std::vector<std::unique_ptr<fluid_bench_vehicle>> vehicles;
    for (int v = 0; v < 50; ++v)
    {
        auto vehicle = std::make_unique<fluid_bench_vehicle>();
        c_vehicle_compartment& room =
            *vehicle->compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        room.volume = 100.0f;
        room.top_height = 2.0f;
        room.bottom_height = -2.0f;
        // Taken once the room is in the set and has its volume and heights. The timed loop takes
        // no further snapshot, so that cost is left to BM_WaterSnapshot.
        vehicle->compartments.take_water_snapshot();
        for (std::size_t i = 0; i < definitions.size(); ++i)
        {
            auto part = std::make_unique<c_scene_vehicle_component_water>();
            part->set_definition(&definitions[i]);
            part->bind_ports();
            part->register_ports();
            part->input_on_off.value = true;
            if (i == 1)
            {
                part->compartment = &room;
                // Has to agree with the pointer above: the room is the first and sole entry of
                // this vehicle's set.
                part->compartment_index = 0;
            }
            // Each part gets its own pair of networks, so parts do not affect one another through
            // shared fluid. With the pumps that is 10 pairs per vehicle, 500 in all.
            auto& networks = *vehicle->networks.emplace_back(std::make_unique<fluid_bench_networks>());
            networks.a.add_slot(&part->fluid_1);
            networks.b.add_slot(&part->fluid_2);
            vehicle->parts.push_back(std::move(part));
        }
        for (int p = 0; p < 2; ++p)
        {
            auto pump = std::make_unique<c_scene_vehicle_component_pump>();
            pump->set_definition(&pump_definition);
            pump->bind_ports();
            pump->register_ports();
            pump->input_on_off.value = true;
            auto& networks = *vehicle->networks.emplace_back(std::make_unique<fluid_bench_networks>());
            networks.a.add_slot(&pump->input_water);
            networks.b.add_slot(&pump->output_water);
            vehicle->pumps.push_back(std::move(pump));
        }
        vehicles.push_back(std::move(vehicle));
    }
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;

    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        const float flow = (ticks & 1u) != 0 ? 0.01f : -0.01f;
        for (auto& vehicle : vehicles)
        {
            // The mark spans all the steps of this vehicle's parts and pumps, and is cleared
            // before the next vehicle starts. The shared context is pointed at this vehicle's
            // compartments before any of them steps.
            vehicle->compartments.mark_in_flight(true);
            context.compartments = &vehicle->compartments;
            context.game_tick = static_cast<std::uint32_t>(ticks);
            for (auto& part : vehicle->parts)
            {
                part->fluid_1.flow = flow;
                part->fluid_2.flow = -flow;
                part->simulate_tick(context);
            }
            for (auto& pump : vehicle->pumps)
            {
                pump->input_water.flow = 0.01f;
                pump->output_water.flow = -0.01f;
                pump->simulate_tick(context);
            }
            vehicle->compartments.mark_in_flight(false);
        }
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        // Placed after both measurements are closed, so the refill counts in neither
        // allocs_per_tick nor budget_percent, though it does count in the time the library
        // reports.
        if ((++ticks & 1023u) == 0)
        {
            for (auto& vehicle : vehicles)
                for (auto& networks : vehicle->networks)
                    networks->refill();
        }
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    // An average pass of 0.334 ms gives 100 * 0.334e6 / 16.7e6 = 2 percent.
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / fluid_tick_budget_ns;
}

void BM_WaterSnapshot(benchmark::State& state)
{
    c_vehicle_compartment_set set;
    for (int i = 0; i < 8; ++i)
    {
        c_vehicle_compartment& room = *set.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        room.volume = 10.0f;
    }
    std::uint64_t snapshots = 0;
    std::uint64_t allocated = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        set.take_water_snapshot();
        allocated += bench_allocation_count() - before;
        ++snapshots;
        // Keeps the compiler from dropping the snapshot as unused; it sits outside the counted
        // span.
        benchmark::DoNotOptimize(set.water_snapshot.compartments.size());
    }
    // The divisor is the number of snapshots, so here a tick means one snapshot. Whatever the
    // first one allocates is averaged in with the rest.
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(snapshots));
}

} // namespace

// Both ends are included, so this registers 29 runs, sub-types 0 to 28.
BENCHMARK(BM_FluidComponentStep)->DenseRange(0, 28, 1);
BENCHMARK(BM_PumpStep);
BENCHMARK(BM_FluidPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterSnapshot);
