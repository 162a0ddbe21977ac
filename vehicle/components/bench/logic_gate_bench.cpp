// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The logic block's per-tick step and its binding.
//
// BM_LogicGateTick: simulate_tick of 10,000 logic blocks of mixed logic sub-types for one tick;
// a quarter of them see inputs that change every tick and a tenth are function blocks.
// budget_percent is the time as a share of a 16.7 ms tick; allocs_per_tick the heap allocations
// of one tick (the goal is none).
// BM_LogicGateBindFunctions: bind_ports of 10,000 function blocks (the formula translated and
// evaluated once each), what a vehicle pays when it loads.

#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double logic_tick_budget_ns = 16.7e6;
constexpr int logic_bench_count = 10000;

c_component_definition logic_bench_definition(std::int32_t sub_type)
{
    component_definition_builder builder(16);
    builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::number)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::number)
        .logic_node({}, e_logic_node_mode::input, e_logic_node_type::number)
        .logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off)
        .logic_node({}, e_logic_node_mode::output, e_logic_node_type::number);
    c_component_definition definition = builder.take();
    definition.logic_gate_type = sub_type;
    return definition;
}

// Logic sub-types other than the function block, cycled through.
constexpr std::array<std::int32_t, 20> logic_bench_sub_types = {0,  1,  2,  4,  6,  9,  11, 12, 13, 16,
                                                                26, 28, 29, 32, 34, 35, 36, 37, 43, 44};

void BM_LogicGateTick(benchmark::State& state)
{
    std::vector<c_component_definition> definitions;
    for (std::int32_t sub_type : logic_bench_sub_types)
        definitions.push_back(logic_bench_definition(sub_type));
    c_component_definition function_definition = logic_bench_definition(45);
    std::vector<std::unique_ptr<c_scene_vehicle_component_logic_gate>> blocks;
    for (int i = 0; i < logic_bench_count; ++i)
    {
        auto block = std::make_unique<c_scene_vehicle_component_logic_gate>();
        if (i % 10 == 0)
        {
            block->set_definition(&function_definition);
            block->property_text = vx_string("clamp(x*y+sin(z),0,100)");
        }
        else
        {
            block->set_definition(&definitions[static_cast<std::size_t>(i) % definitions.size()]);
        }
        block->voxel_position = {i % 17, i % 5, i % 3};
        block->bind_ports();
        block->register_ports();
        block->input_bool_1.value = true;
        block->input_float_2.value = 0.5f;
        blocks.push_back(std::move(block));
    }
    c_vehicle_tick_context context;

    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool phase = (ticks & 1u) != 0;
        const std::uint64_t before = bench_allocation_count();
        for (std::size_t i = 0; i < blocks.size(); ++i)
        {
            c_scene_vehicle_component_logic_gate& block = *blocks[i];
            if (i % 4 == 0)
            {
                block.input_bool_2.value = phase;
                block.input_float_1.value = phase ? 1.5f : -0.25f;
            }
            block.simulate_tick(context);
        }
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / logic_tick_budget_ns;
}

void BM_LogicGateBindFunctions(benchmark::State& state)
{
    c_component_definition definition = logic_bench_definition(45);
    std::vector<std::unique_ptr<c_scene_vehicle_component_logic_gate>> blocks;
    for (int i = 0; i < logic_bench_count; ++i)
    {
        auto block = std::make_unique<c_scene_vehicle_component_logic_gate>();
        block->set_definition(&definition);
        block->property_text = vx_string(i % 2 == 0 ? "x*2+1" : "clamp(x*y+sin(z),0,100)");
        blocks.push_back(std::move(block));
    }
    for (auto _ : state)
    {
        for (auto& block : blocks)
            block->bind_ports();
        benchmark::DoNotOptimize(blocks.front()->output_float_1.value);
    }
}

} // namespace

BENCHMARK(BM_LogicGateTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogicGateBindFunctions)->Unit(benchmark::kMillisecond);
