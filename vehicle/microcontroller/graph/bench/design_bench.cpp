// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Microcontroller designs.
//
// BM_DesignEvaluate/N: one evaluation tick of a design of N blocks of the 21 logic and arithmetic
// types with random links, a third of the inputs changed before each tick. ns_per_block is the
// tick's time per block, budget_percent its share of a 16.7 ms tick (shown with a time suffix),
// allocs_per_tick the heap allocations of one tick (the goal is none). BM_DesignReadXml /
// BM_DesignReadBinary: reading a 1,000-block design, as a vehicle's loading worker does.

#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{

constexpr double design_tick_budget_ns = 16.7e6;
constexpr std::array<std::uint32_t, 21> design_block_types = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 11,
                                                              12, 13, 14, 15, 16, 17, 18, 35, 38, 42};

// N random blocks, each input linked to a random output of the same kind when one exists.
void design_build(c_microprocessor_definition& design, std::uint32_t count, std::mt19937& random)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        vx_owned_ptr<c_microprocessor_component_base> block =
            microprocessor_component_create(design_block_types.at(random() % design_block_types.size()));
        block->id = ++design.id_counter;
        design.root.components.push_back(std::move(block));
    }
    for (auto& block : design.root.components)
    {
        for (c_microprocessor_logic_node_input* input : block->inputs)
        {
            for (int attempt = 0; attempt < 8; ++attempt)
            {
                const auto& source = design.root.components.at(random() % count);
                const std::uint32_t index = random() % source->outputs.size();
                if (source->outputs.at(index)->get_type() == input->get_type())
                {
                    input->link_component_id = source->id;
                    input->link_node_index = index;
                    break;
                }
            }
        }
    }
    design.root.refresh_links();
}

void BM_DesignEvaluate(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::mt19937 random(7);
    c_microprocessor_definition design;
    design_build(design, count, random);
    // The unlinked inputs change, a third of all inputs, each tick.
    std::vector<c_microprocessor_logic_node_input*> changing;
    std::uint32_t inputs = 0;
    for (auto& block : design.root.components)
    {
        for (c_microprocessor_logic_node_input* input : block->inputs)
        {
            ++inputs;
            if (changing.size() * 3 < inputs)
            {
                input->link(nullptr);
                changing.push_back(input);
            }
        }
    }
    microprocessor_tick_args args;
    std::uint64_t allocations = 0;
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 1.0f;
        for (c_microprocessor_logic_node_input* input : changing)
        {
            if (auto* number = input->as_f32())
            {
                number->value = value;
            }
            else if (auto* on = input->as_bool())
            {
                on->value = !on->value;
            }
        }
        const std::uint64_t before = bench_allocation_count();
        design.root.evaluate(args);
        allocations += bench_allocation_count() - before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ns_per_block"] =
        benchmark::Counter(iterations * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["budget_percent"] =
        benchmark::Counter(iterations * design_tick_budget_ns * 1e-11,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / iterations;
}
BENCHMARK(BM_DesignEvaluate)->Arg(100)->Arg(1000)->Arg(10000);

std::string design_text_of(std::uint32_t count)
{
    std::mt19937 random(11);
    c_microprocessor_definition design;
    design_build(design, count, random);
    return microprocessor_design_write_text(design);
}

void BM_DesignReadXml(benchmark::State& state)
{
    const std::string text = design_text_of(1000);
    for (auto _ : state)
    {
        c_microprocessor_definition design;
        benchmark::DoNotOptimize(microprocessor_design_read_text(design, text));
        design.link_nodes_to_bridges();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DesignReadXml);

void BM_DesignReadBinary(benchmark::State& state)
{
    c_microprocessor_definition source;
    (void)microprocessor_design_read_text(source, design_text_of(1000));
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    vx_array<std::uint8_t> bytes;
    {
        vx_archive writer(e_archive_mode::binary, true);
        source.serialise(context, writer, writer.root());
        (void)writer.copy_output(bytes);
    }
    for (auto _ : state)
    {
        c_microprocessor_definition design;
        vx_archive reader(e_archive_mode::binary, false);
        (void)reader.load_input(bytes);
        benchmark::DoNotOptimize(design.serialise(context, reader, reader.root()));
        design.link_nodes_to_bridges();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DesignReadBinary);

} // namespace
