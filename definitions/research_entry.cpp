/*
 * Moves research entries between memory and an archive, with the same calls for reading and
 * writing, so the order of the calls is also the binary layout.
 */
#include "definitions/research_entry.h"

#include <bit>

void research_entry::serialise(vx_archive& archive, vx_xml_node* element)
{
    research_entry_serialise(archive, element, *this);
}

void research_entry_serialise(vx_archive& archive, vx_xml_node* element, research_entry& entry)
{
    archive.serialise_s32(element, "type", entry.type, 0);
    // The bits travel through an unsigned copy that is stored back after the call. An id of -1
    // becomes 0xffffffff, the default, so XML omits it, while an id of 0 is written.
    auto tech_id = std::bit_cast<std::uint32_t>(entry.tech_id);
    archive.serialise_u32(element, "tech_id", tech_id, 0xffffffffu);
    entry.tech_id = std::bit_cast<std::int32_t>(tech_id);
    archive.serialise_string(element, "component_name", entry.component_name, "");
    auto ticks = std::bit_cast<std::uint32_t>(entry.ticks);
    archive.serialise_u32(element, "ticks", ticks, 0);
    entry.ticks = std::bit_cast<std::int32_t>(ticks);
}

void serialise_child_tech_tree(vx_archive& archive, vx_xml_node* parent,
                               vx_ring_array<vx_owned_ptr<research_entry>>& entries)
{
    archive.serialise_child(parent, "tech_tree",
                            [&](vx_xml_node* node)
                            { archive.serialise_list(node, "active_research", "r", entries); });
}
