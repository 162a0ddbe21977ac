/*
 * Hands position, links and tags to the archive in one fixed order, which is also the field order
 * of the binary form.
 */
#include "world/tiles/addon_node.h"

void addon_node::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_vec2(node, "pos", position, {});
    archive.serialise_value_list(
        node, "links", "l", links, std::uint32_t{0xFFFFFFFF},
        [](vx_xml_document& document, vx_xml_node* element, std::uint32_t& value,
           const std::uint32_t& entry_default)
        { document.serialise_attr_u32(element, "index", value, entry_default, true); });
    archive.serialise_string(node, "tags", tags, "");
}
