/*
 * Gives the archive what it needs for two lists of plain values: the element names, the default
 * entry and the routine for one XML element.
 */
#include "world/scene/world_state_records.h"

#include "world/scene/world_state_lists.h"

void serialise_tile_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                         vx_ring_array<vx_vec2i>& list)
{
    archive.serialise_value_list(
        parent, list_name, "tile", list, vx_vec2i{},
        [](vx_xml_document& document, vx_xml_node* element, vx_vec2i& value, const vx_vec2i& entry_default)
        { document.serialise_elem_vec2i(element, "value", value, entry_default); });
}

void serialise_node_links(vx_archive& archive, vx_xml_node* parent, vx_ring_array<std::uint32_t>& list)
{
    // With 0xFFFFFFFF as the default rather than 0, a link to index 0 stays distinct from no link.
    archive.serialise_value_list(
        parent, "links", "l", list, std::uint32_t{0xFFFFFFFF},
        [](vx_xml_document& document, vx_xml_node* element, std::uint32_t& value,
           const std::uint32_t& entry_default)
        { document.serialise_attr_u32(element, "index", value, entry_default, true); });
}
