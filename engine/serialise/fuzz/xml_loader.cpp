// Fuzz target: the XML loader. Any text must load or fail cleanly (no crash, no escaping
// exception, no stack exhaustion); a loaded tree stays within the nesting limit; a record read
// from it writes text that loads again, and a second round gives the same text.

#include "cmake/fuzz_require.h"
#include "engine/serialise/tests/sample_record.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/xml_nesting.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace
{

std::uint32_t tree_depth(const vx_xml_node* root)
{
    std::uint32_t deepest = 0;
    std::vector<std::pair<const vx_xml_node*, std::uint32_t>> pending{{root, 0}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const vx_xml_node* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() == rapidxml::node_element)
            {
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return deepest;
}

std::string write_text(sample_record& record, const vx_serialise_context& context)
{
    vx_archive writer(e_archive_mode::xml, true);
    writer.serialise_child(context, writer.root(), "record", record);
    vx_array<std::uint8_t> output;
    fuzz_require(writer.copy_output(output));
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

sample_record read_text(std::string_view text, const vx_serialise_context& context)
{
    vx_archive reader(e_archive_mode::xml, false);
    fuzz_require(
        reader.load_input(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    sample_record record;
    reader.serialise_child(context, reader.root(), "record", record);
    // A quaternion read from outside need not be a unit one; its matrix does not give it back.
    record.transform = vx_mat4d();
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        vx_xml_document document(false);
        if (document.parse_text(text))
        {
            fuzz_require(tree_depth(document.root()) <= xml_max_depth);
        }
        else
        {
            fuzz_require(document.root()->first_node() == nullptr);
        }
    }

    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    vx_archive reader(e_archive_mode::xml, false);
    if (!reader.load_input(std::span(data, size)))
    {
        return 0;
    }
    sample_record record;
    reader.serialise_child(context, reader.root(), "record", record);
    record.transform = vx_mat4d();

    const std::string first = write_text(record, context);
    sample_record second_record = read_text(first, context);
    const std::string second = write_text(second_record, context);
    sample_record third_record = read_text(second, context);
    fuzz_require(write_text(third_record, context) == second);
    return 0;
}
