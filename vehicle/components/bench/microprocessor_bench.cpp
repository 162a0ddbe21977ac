// Microcontrollers on vehicles.
//
// BM_MicroprocessorTick/N: simulate_tick of N chips for one tick. Each chip is a 3 x 2 design of
// 40 blocks (counters, timers, a PID, function blocks, composite reads and writes, arithmetic)
// between six bridges, its inputs changed every tick. BM_MicroprocessorTickLua/N: the same chips
// with a Lua script block running a 20-line onTick. budget_percent is the time as a share of a
// 16.7 ms tick, allocs_per_tick the heap allocations of one tick (the goal is none for the logic).
// BM_MicroprocessorLoad/N: N chips read from their saved record, refreshed and given their ports,
// as the loading worker does at a restart. BM_MicroprocessorBindScripts/N: their bind_named_parts
// on the tick thread (blocks rebuilt, Lua states started).

#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{

// Every benchmark here starts from chip_bench_build, which writes one fixed design onto a chip,
// refreshes it and binds its ports. The tick benchmarks go through chip_bench_fleet, which also
// binds the named parts, and then step all chips with changing inputs. The load benchmark turns
// one built chip into bytes and reads those bytes back into new chips in each pass. The script
// benchmark times the binding of named parts alone and undoes it between passes. Chips are given
// the address of the definition in chip_bench_design, so that object has to outlive them.
constexpr double chip_tick_budget_ns = 16.7e6;

// 40 blocks: a constant, four counters, four timers, a PID, three function blocks, composite
// writes and reads, and arithmetic and logic.
constexpr std::array<std::uint32_t, 40> chip_block_types = {
    16, 37, 37, 37, 37, 49, 50, 48, 51, 23, 10, 36, 45, 32, 32, 30, 31, 31, 31, 31,
    29, 29, 6,  7,  8,  9,  11, 12, 13, 14, 17, 18, 35, 38, 42, 0,  1,  2,  15, 15};

// Reads eight numbers and one on/off value, and writes four numbers and two on/off values. With
// all eight numbers at 2, sum is 16, mean 2 and spread 0, so on/off output 1 is false.
const char* const chip_bench_script = R"(function onTick()
  local a = input.getNumber(1)
  local b = input.getNumber(2)
  local on = input.getBool(1)
  local sum = 0
  for i = 1, 8 do
    sum = sum + input.getNumber(i)
  end
  local mean = sum / 8
  local spread = math.abs(a - mean) + math.abs(b - mean)
  if on then
    output.setNumber(1, mean)
  else
    output.setNumber(1, -mean)
  end
  output.setNumber(2, spread)
  output.setNumber(3, math.sin(a) * math.cos(b))
  output.setBool(1, spread > 1)
  output.setBool(2, a > b)
  output.setNumber(4, math.floor(sum))
end)";

// Owns the definition that the chips point to. Each benchmark declares it before its chips, so
// that it is destroyed after them.
struct chip_bench_design
{
    c_component_definition definition = component_definition_builder(37).file_name("microprocessor").take();
};

// Adds one node to the design. The counter is raised before it is used, so each node gets an id of
// its own.
void chip_bench_node(c_scene_vehicle_component_microprocessor& chip, const vx_vec3i& at,
                     e_logic_node_mode mode, e_logic_node_type type)
{
    vx_owned_ptr<c_microprocessor_node> node = vx_make_owned<c_microprocessor_node>();
    node->id = ++chip.design.node_id_counter;
    node->position = at;
    node->mode = mode;
    node->type = type;
    node->label = vx_string("n");
    chip.design.nodes.push_back(std::move(node));
}

// The bench design on the chip: six bridges, the 40 blocks (and the script block), every input
// linked to an output of its kind, chosen by a fixed seed.
void chip_bench_build(c_scene_vehicle_component_microprocessor& chip, c_component_definition& definition,
                      bool with_script)
{
    // The six nodes below fill the 3 x 2 cells one each: x runs from 0 to 2, with inputs at z 0
    // and outputs at z 1.
    chip.design.width = 3;
    chip.design.length = 2;
    chip_bench_node(chip, {0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
    chip_bench_node(chip, {1, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
    chip_bench_node(chip, {2, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
    chip_bench_node(chip, {0, 0, 1}, e_logic_node_mode::output, e_logic_node_type::number);
    chip_bench_node(chip, {1, 0, 1}, e_logic_node_mode::output, e_logic_node_type::number);
    chip_bench_node(chip, {2, 0, 1}, e_logic_node_mode::output, e_logic_node_type::on_off);
    // All six nodes are in the design before this call. The bridge lists are read further down,
    // ahead of refresh_from_design.
    chip.set_definition(&definition);

    auto& group = chip.design.root;
    for (std::uint32_t type : chip_block_types)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(type);
        block->id = ++chip.design.id_counter;
        // Blocks are made from a bare type number, so the class is found at run time; a cast that
        // does not match gives null and leaves the block alone.
        if (auto* three = dynamic_cast<c_microprocessor_component_function*>(block.get()))
            three->expression = "x*0.5+y-z";
        if (auto* eight = dynamic_cast<c_microprocessor_component_function_8_inputs*>(block.get()))
            eight->expression = "clamp(x*y+sin(z),0,100)";
        if (auto* one = dynamic_cast<c_microprocessor_component_function_1_input*>(block.get()))
            one->expression = "x*x";
        group.components.push_back(std::move(block));
    }
    if (with_script)
    {
        vx_owned_ptr<c_microprocessor_component_base> block =
            microprocessor_component_create(c_microprocessor_component_lua_script::type_id);
        block->id = ++chip.design.id_counter;
        // The cast is unchecked and relies on the factory returning the script class for that
        // class's own type_id.
        static_cast<c_microprocessor_component_lua_script&>(*block).script = vx_string(chip_bench_script);
        group.components.push_back(std::move(block));
    }

    // Sources: the blocks' outputs and the input bridges'.
    std::vector<c_microprocessor_component_base*> sources;
    for (auto& block : group.components)
        sources.push_back(block.get());
    // Input bridges feed signals into the design and so count as sources; output bridges are only
    // linked to, further down. The pointers stay good because no block is added after this.
    for (c_microprocessor_component_base* bridge : group.input_bridges)
        sources.push_back(bridge);
    // The generator is local and its seed fixed, so every chip gets the same wiring. Plain modulo
    // is used because the results of the standard distributions differ between library
    // implementations, while the raw mt19937 sequence does not.
    std::mt19937 random(17);
    // Draws a random source and one of its outputs until the types agree, at most 64 times; a
    // source without outputs uses up a draw. If no draw fits, the input keeps the link it had.
    // Were one draw in ten to fit, the chance of 64 misses would be about 0.1 percent.
    auto link = [&](c_microprocessor_logic_node_input& input)
    {
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            c_microprocessor_component_base* source = sources.at(random() % sources.size());
            if (source->outputs.empty())
                continue;
            // The check above keeps the divisor from being zero.
            const std::uint32_t index = random() % source->outputs.size();
            if (source->outputs.at(index)->get_type() == input.get_type())
            {
                // A link is stored as an id and an output index, not as a pointer, so the blocks
                // need their ids before any linking starts.
                input.link_component_id = source->id;
                input.link_node_index = index;
                return;
            }
        }
    };
    // The sources include the block being linked, so a block may feed itself and the links may
    // form loops.
    for (auto& block : group.components)
    {
        for (c_microprocessor_logic_node_input* input : block->inputs)
            link(*input);
    }
    for (c_microprocessor_component_base* bridge : group.output_bridges)
        link(*bridge->inputs.at(0));
    // Blocks, expressions and links are all written by now. The refresh comes first and the ports
    // are bound after it, so a change to the design belongs above this line.
    chip.refresh_from_design();
    chip.bind_ports();
    chip.register_ports();
}

// Returns chips ready for simulate_tick. Binding the named parts here keeps the start of the Lua
// states out of the timed loop; chip_bench_tick undoes it with unbind_named_parts.
std::vector<std::unique_ptr<c_scene_vehicle_component_microprocessor>>
chip_bench_fleet(chip_bench_design& design, std::int64_t count, bool with_script)
{
    std::vector<std::unique_ptr<c_scene_vehicle_component_microprocessor>> chips;
    c_named_part_context context;
    for (std::int64_t i = 0; i < count; ++i)
    {
        auto chip = std::make_unique<c_scene_vehicle_component_microprocessor>();
        chip_bench_build(*chip, design.definition, with_script);
        chip->bind_named_parts(context);
        chips.push_back(std::move(chip));
    }
    return chips;
}

void chip_bench_tick(benchmark::State& state, bool with_script)
{
    chip_bench_design design;
    auto chips = chip_bench_fleet(design, state.range(0), with_script);
    c_vehicle_tick_context context;
    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        // Climbs from 0 to 24 in quarter steps and restarts after 97 ticks. At tick 96 the first
        // input is 24 and the second is 3 - 24 = -21.
        const float value = static_cast<float>(ticks % 97) * 0.25f;
        for (auto& chip : chips)
        {
            chip->number_inputs.at(0)->value = value;
            chip->number_inputs.at(1)->value = 3.0f - value;
            // Tests one bit of the tick number: off for ticks 0 to 7, on for 8 to 15, off again
            // from 16.
            chip->on_off_inputs.at(0)->value = (ticks & 8u) != 0;
            chip->simulate_tick(context);
        }
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    // Runs after the last measured tick, so the teardown is in neither the time nor the allocation
    // count.
    for (auto& chip : chips)
        chip->unbind_named_parts();
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / chip_tick_budget_ns;
}

void BM_MicroprocessorTick(benchmark::State& state)
{
    chip_bench_tick(state, false);
}
// With no unit set, times are reported in nanoseconds, the library's default.
BENCHMARK(BM_MicroprocessorTick)->Arg(50)->Arg(200);

void BM_MicroprocessorTickLua(benchmark::State& state)
{
    chip_bench_tick(state, true);
}
BENCHMARK(BM_MicroprocessorTickLua)->Arg(50)->Arg(200);

// The chip's saved record (design and state), as a vehicle file holds it.
vx_array<std::uint8_t> chip_bench_record(chip_bench_design& design)
{
    c_scene_vehicle_component_microprocessor chip;
    // Built with the script, so the record carries its source text as well.
    chip_bench_build(chip, design.definition, true);
    vx_archive archive(e_archive_mode::xml, true);
    // The element name and the number given to serialise must match those in
    // BM_MicroprocessorLoad, which reads this record back.
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { chip.serialise(7, archive, element); }, false);
    vx_array<std::uint8_t> bytes;
    (void)archive.copy_output(bytes);
    return bytes;
}

void BM_MicroprocessorLoad(benchmark::State& state)
{
    chip_bench_design design;
    const vx_array<std::uint8_t> record = chip_bench_record(design);
    for (auto _ : state)
    {
        // Declared inside the loop, so destroying the chips is part of the measured time too.
        std::vector<std::unique_ptr<c_scene_vehicle_component_microprocessor>> chips;
        for (std::int64_t i = 0; i < state.range(0); ++i)
        {
            auto chip = std::make_unique<c_scene_vehicle_component_microprocessor>();
            chip->set_definition(&design.definition);
            // Each chip parses the bytes through an archive of its own, so the parsing cost is
            // paid once per chip. The flag is false for reading, where chip_bench_record passes
            // true for writing.
            vx_archive archive(e_archive_mode::xml, false);
            (void)archive.load_input(std::span<const std::uint8_t>(record.data(), record.size()));
            archive.serialise_child(archive.root(), "c",
                                    [&](vx_xml_node* element) { chip->serialise(7, archive, element); });
            // Ports are bound after the record is read, because the nodes come from the record.
            chip->bind_ports();
            chip->register_ports();
            chips.push_back(std::move(chip));
        }
        benchmark::DoNotOptimize(chips.data());
    }
}
BENCHMARK(BM_MicroprocessorLoad)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MicroprocessorBindScripts(benchmark::State& state)
{
    chip_bench_design design;
    std::vector<std::unique_ptr<c_scene_vehicle_component_microprocessor>> chips;
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        auto chip = std::make_unique<c_scene_vehicle_component_microprocessor>();
        // Leaves the named parts unbound, so the first pass starts from the same unbound state as
        // the later ones.
        chip_bench_build(*chip, design.definition, true);
        chips.push_back(std::move(chip));
    }
    c_named_part_context context;
    for (auto _ : state)
    {
        for (auto& chip : chips)
            chip->bind_named_parts(context);
        // Unbinding brings the chips back for the next pass; the pause keeps it out of the result.
        state.PauseTiming();
        for (auto& chip : chips)
            chip->unbind_named_parts();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MicroprocessorBindScripts)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
