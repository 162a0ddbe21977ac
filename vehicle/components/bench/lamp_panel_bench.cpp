// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// BM_LampPanelTick: simulate_tick of 1,000 lamps (a quarter lightly damaged), 200 swivel lamps
// swinging end to end and 200 panels of four instruments whose input changes every tick, all
// on one powered network. budget_percent is the time as a share of a 16.7 ms tick (the goal is
// at most 1); allocs_per_tick the heap allocations of one tick (the goal is none).

#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Parts are built and bound once, before the timed loop, by giving each one a definition, ports
// and a slot on the shared network. The definitions, the network and its store are passed by
// address and declared ahead of the vectors of parts, so they are destroyed after them. A tick
// then writes the changing inputs and runs the lamps, swivels and panels in turn. Time and
// allocations are summed over all ticks and turned into averages at the end.
constexpr double lamp_tick_budget_ns = 16.7e6;

// One port layout serves the three part types; the type number and composite_type tell them apart.
// The rotation limits are a quarter turn to either side, in radians.
c_component_definition lamp_bench_definition(std::int32_t type, std::int32_t composite_type)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(type);
    builder.logic_node({}, m::input, t::on_off)
        .logic_node({}, m::input, t::composite)
        .logic_node({}, m::output, t::composite)
        .logic_node({}, m::input, t::number)
        .logic_node({}, m::input, t::electric);
    c_component_definition definition = builder.take();
    definition.composite_type = composite_type;
    definition.dynamic_min_rotation = -1.5707964f;
    definition.dynamic_max_rotation = 1.5707964f;
    return definition;
}

// Any part class with these members can be passed. The network is given the address of the part's
// own electric slot, so a part must not move after this call. The callers keep parts in
// unique_ptr, and growing a vector then moves just the pointers.
template <class Part>
void bind(Part& part, c_component_definition& definition, int index, c_vehicle_link_network& network)
{
    part.set_definition(&definition);
    // Spreads the parts over a 17 x 5 x 3 block: index 20 lands on {3, 0, 2}. The pattern repeats
    // after 255 parts, so index 255 shares {0, 0, 0} with index 0.
    part.voxel_position = {index % 17, index % 5, index % 3};
    part.bind_ports();
    part.register_ports();
    network.add_slot(&part.electric);
    part.electric.charge_fraction = 1.0f;
}

void BM_LampPanelTick(benchmark::State& state)
{
    c_component_definition lamp_definition = lamp_bench_definition(10, 0);
    c_component_definition swivel_definition = lamp_bench_definition(11, 0);
    c_component_definition panel_definition = lamp_bench_definition(38, 2);
    c_vehicle_charge_store store{1e9f, 1e9f};
    c_vehicle_link_network network;
    network.store = &store;

    std::vector<std::unique_ptr<c_scene_vehicle_component_light>> lamps;
    std::vector<std::unique_ptr<c_scene_vehicle_component_light_dynamic>> swivels;
    std::vector<std::unique_ptr<c_scene_vehicle_component_composite>> panels;
    for (int i = 0; i < 1000; ++i)
    {
        auto lamp = std::make_unique<c_scene_vehicle_component_light>();
        bind(*lamp, lamp_definition, i, network);
        lamp->input_on_off.value = true;
        lamp->damage = i % 4 == 0 ? 1u : 0u;
        lamps.push_back(std::move(lamp));
    }
    for (int i = 0; i < 200; ++i)
    {
        auto swivel = std::make_unique<c_scene_vehicle_component_light_dynamic>();
        bind(*swivel, swivel_definition, i, network);
        swivel->input_on_off.value = true;
        swivels.push_back(std::move(swivel));
        auto panel = std::make_unique<c_scene_vehicle_component_composite>();
        bind(*panel, panel_definition, i, network);
        using e_type = c_scene_vehicle_component_composite::e_instrument_type;
        panel->instruments[0].type = e_type::dial;
        panel->instruments[1].type = e_type::seven_segment;
        panel->instruments[2].type = e_type::button;
        panel->instruments[3].type = e_type::radial_segment;
        // Called once the type is set, and during setup, so that any allocation it makes stays out
        // of allocs_per_tick.
        panel->instruments[3].resize_col_extra();
        panel->input_on_off.value = true;
        panels.push_back(std::move(panel));
    }
    c_vehicle_tick_context context;

    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        // Integer division holds the target for 400 ticks: ticks 0 to 399 give 1, 400 to 799 give
        // -1, and 800 gives 1 again.
        const float swing = (ticks / 400u) % 2u == 0 ? 1.0f : -1.0f;
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        for (auto& lamp : lamps)
            lamp->simulate_tick(context);
        for (auto& swivel : swivels)
        {
            swivel->number_input.value = swing;
            swivel->simulate_tick(context);
        }
        for (auto& panel : panels)
        {
            // Runs from 0 to 10 and wraps, so two ticks in a row never carry the same value.
            panel->input_composite.value.channels[0] = static_cast<float>(ticks % 11u);
            panel->simulate_tick(context);
        }
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    // For example, 1.67e8 ns over 1,000 ticks is 167,000 ns a tick, which is 1 percent of the
    // budget.
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / lamp_tick_budget_ns;
}

} // namespace

BENCHMARK(BM_LampPanelTick)->Unit(benchmark::kMicrosecond);
