// Fuzz target: a design read from outside bytes, as the binary form and as design text. Either
// read succeeds or leaves a reset design; a design that was read links its nodes and evaluates
// three ticks, keeps its caps, and writes a text that reads back.

#include "cmake/fuzz_require.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"
#include "vehicle/microcontroller/graph/microprocessor_design_limits.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace
{

std::uint32_t fuzz_count_components(const c_microprocessor_component_group& group, std::uint32_t depth)
{
    fuzz_require(depth <= microprocessor_design_group_depth_limit);
    std::uint32_t count = group.components.size() + group.bridges.size();
    for (const vx_owned_ptr<c_microprocessor_component_group>& nested : group.groups)
    {
        count += fuzz_count_components(*nested, depth + 1);
    }
    return count;
}

void fuzz_run(c_microprocessor_definition& design, bool read)
{
    if (!read)
    {
        fuzz_require(design.nodes.empty() && design.root.components.empty() && design.root.bridges.empty() &&
                     design.root.groups.empty());
        return;
    }
    fuzz_require(fuzz_count_components(design.root, 0) <= microprocessor_design_component_limit);
    design.link_nodes_to_bridges();
    microprocessor_tick_args args;
    for (int tick = 0; tick < 3; ++tick)
    {
        design.root.evaluate(args);
    }
    const std::string text = microprocessor_design_write_text(design);
    c_microprocessor_definition again;
    fuzz_require(microprocessor_design_read_text(again, text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        c_microprocessor_definition design;
        const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
        vx_archive archive(e_archive_mode::binary, false);
        if (archive.load_input(std::span(data, size)))
        {
            fuzz_run(design, design.serialise(context, archive, archive.root()));
        }
    }
    {
        c_microprocessor_definition design;
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        fuzz_run(design, microprocessor_design_read_text(design, text));
    }
    return 0;
}
