// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The controls' per-tick steps.
//
// BM_ControlsTick: simulate_tick of 200 seats (an occupant, changing axes and keys, all 63 ports
// and the composite written) and 1,000 buttons (200 of each hand kind: push, toggle, hold, key
// switch, lever) for one tick. budget_percent is the time as a share of a 16.7 ms tick;
// allocs_per_tick the heap allocations of one tick (the goal is none).

#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Builds seats and buttons from two definition helpers, then steps them all in one loop. The
// untimed setup hands the components addresses of definitions owned by the benchmark function, and
// binds and registers their ports. In the loop a phase bit sets the inputs directly on the
// components just before their simulate_tick. Time and allocations are taken as differences around
// that work and averaged over the ticks at the end.
constexpr double control_tick_budget_ns = 16.7e6;
constexpr int bench_seat_count = 200;
// Times five kinds gives 1,000 buttons. The five is written out in the type loop, the button loop
// and the i % 5 pick, so a new kind changes all three.
constexpr int bench_buttons_per_kind = 200;

c_component_definition bench_seat_definition()
{
    component_definition_builder builder(1);
    for (int i = 0; i < 10; ++i)
        builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::number);
    for (int i = 0; i < 50; ++i)
        builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off);
    builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::composite);
    return builder.take();
}

c_component_definition bench_button_definition(std::int32_t type)
{
    component_definition_builder builder(8);
    builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::output, e_logic_node_type::number)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::electric);
    c_component_definition definition = builder.take();
    definition.button_type = type;
    return definition;
}

void BM_ControlsTick(benchmark::State& state)
{
    // Lends its address as a non-null occupant; declared before the seats, so it outlives them.
    int occupant = 0;
    c_component_definition seat_definition = bench_seat_definition();
    std::vector<std::unique_ptr<c_scene_vehicle_component_seat>> seats;
    for (int i = 0; i < bench_seat_count; ++i)
    {
        auto seat = std::make_unique<c_scene_vehicle_component_seat>();
        seat->set_definition(&seat_definition);
        seat->bind_ports();
        seat->register_ports();
        seat->occupant = reinterpret_cast<c_scene_object_character*>(&occupant);
        // One push key per seat, spread over 48 keys: seat 0 gets key 0, seat 47 key 47 and seat
        // 48 key 0 again.
        seat->hotkey_modes[i % 48] = c_scene_vehicle_component_seat::hotkey_mode_push;
        seats.push_back(std::move(seat));
    }
    // Filled completely before the buttons take addresses into it, since a later push_back could
    // reallocate and leave those pointers dangling.
    std::vector<c_component_definition> button_definitions;
    for (std::int32_t type = 0; type < 5; ++type)
        button_definitions.push_back(bench_button_definition(type));
    std::vector<std::unique_ptr<c_scene_vehicle_component_button>> buttons;
    for (int i = 0; i < bench_buttons_per_kind * 5; ++i)
    {
        auto button = std::make_unique<c_scene_vehicle_component_button>();
        button->set_definition(&button_definitions[static_cast<std::size_t>(i % 5)]);
        button->register_ports();
        button->bind_ports();
        buttons.push_back(std::move(button));
    }
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;

    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Flips every 64 ticks: false for ticks 0 to 63, true for 64 to 127, false again from 128.
        const bool phase = (ticks & 64u) != 0;
        const std::uint64_t before = bench_allocation_count();
        for (auto& seat : seats)
        {
            seat->axis_inputs[0] = phase ? 1.0f : -1.0f;
            // One key is written per tick, so a key holds its value for 48 ticks. Key 0 gets 0 at
            // ticks 0 and 48, then 1 at tick 96.
            seat->hotkey_inputs[ticks % 48] = phase ? 1 : 0;
            seat->simulate_tick(context);
        }
        for (auto& button : buttons)
        {
            button->press(phase, {0.25f, 0.0f, 0.0f});
            button->simulate_tick(context);
        }
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    // An average of 1.67 ms per tick gives 100 * 1.67e6 / 16.7e6 = 10 percent.
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / control_tick_budget_ns;
}

} // namespace

BENCHMARK(BM_ControlsTick)->Unit(benchmark::kMicrosecond);
