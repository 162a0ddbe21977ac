// Function and composite blocks.
//
// BM_FunctionBlockEvaluate: one evaluation of an eight-input function block with a formula of
// typical size. BM_CompositeLargeWrite: one evaluation of a large composite write with 32 linked
// inputs. allocs_per_eval counts heap allocations per evaluation (the goal is none).

#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_FunctionBlockEvaluate(benchmark::State& state)
{
    c_microprocessor_component_function_8_inputs block;
    block.expression = "clamp(x*y+sin(z),0,100)";
    block.rebuild_from_properties();
    microprocessor_tick_args args;
    const std::uint64_t allocations_before = bench_allocation_count();
    for (auto _ : state)
    {
        block.in[0].value += 0.25f;
        block.evaluate(args);
        benchmark::DoNotOptimize(block.out.value);
    }
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(bench_allocation_count() - allocations_before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FunctionBlockEvaluate);

void BM_CompositeLargeWrite(benchmark::State& state)
{
    c_microprocessor_component_composite_write_f32_large block;
    block.set_input_count(32);
    block.set_start_channel(-1);
    block.in_start_channel.value = 7.0f;
    for (auto& pin : block.in)
    {
        pin.link_component_id = 1;
    }
    microprocessor_tick_args args;
    const std::uint64_t allocations_before = bench_allocation_count();
    for (auto _ : state)
    {
        block.in[3].value += 1.0f;
        block.evaluate(args);
        benchmark::DoNotOptimize(block.out.value.channels[9]);
    }
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(bench_allocation_count() - allocations_before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CompositeLargeWrite);

} // namespace
