/*
 * Converts a microcontroller design to and from the text of a design file, with an XML archive
 * doing the printing and parsing. Both directions hand the element "microprocessor" to the
 * design's own serialise under the same full flags, so a single function defines the format for
 * writing and reading.
 */
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include "engine/core/vx_log_output.h"

#include <span>

namespace
{

void design_text_log(vx_log_output* log, const char* line)
{
    if (log != nullptr)
    {
        log->write(line);
    }
}

} // namespace

std::string microprocessor_design_write_text(c_microprocessor_definition& design)
{
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "microprocessor",
        [&](vx_xml_node* node) { design.serialise(context, archive, node); }, false);
    vx_array<std::uint8_t> output;
    (void)archive.copy_output(output);
    // Built from pointer and length, so the bytes need no terminating null.
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

bool microprocessor_design_read_text(c_microprocessor_definition& design, std::string_view text,
                                     vx_log_output* log)
{
    // Reset comes before parsing, so a text that fails to parse leaves an empty design rather than
    // the previous one.
    design.reset();
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    {
        design_text_log(log, "[microcontroller] design text does not parse\n");
        return false;
    }
    vx_xml_node* element = vx_xml_document::first_child(archive.root(), "microprocessor");
    if (element == nullptr)
    {
        design_text_log(log, "[microcontroller] design text holds no \"microprocessor\" element\n");
        return false;
    }
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    return design.serialise(context, archive, element, log);
}
