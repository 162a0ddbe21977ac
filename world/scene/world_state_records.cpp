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
    archive.serialise_value_list(
        parent, "links", "l", list, std::uint32_t{0xFFFFFFFF},
        [](vx_xml_document& document, vx_xml_node* element, std::uint32_t& value,
           const std::uint32_t& entry_default)
        { document.serialise_attr_u32(element, "index", value, entry_default, true); });
}

void script_value_snapshot::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_s32(node, "type", type, 0);
    archive.serialise_string(node, "name", name, "");
    archive.serialise_string(node, "value", value, "");
}

script_table_snapshot::script_table_snapshot() = default;
script_table_snapshot::~script_table_snapshot() = default;
script_table_snapshot::script_table_snapshot(const script_table_snapshot& other) = default;
script_table_snapshot::script_table_snapshot(script_table_snapshot&& other) noexcept = default;
script_table_snapshot& script_table_snapshot::operator=(const script_table_snapshot& other) = default;
script_table_snapshot& script_table_snapshot::operator=(script_table_snapshot&& other) noexcept = default;

void script_table_snapshot::serialise(const vx_serialise_context& context, vx_archive& archive,
                                      vx_xml_node* node)
{
    archive.serialise_s32(node, "key_type", key_type, 2);
    archive.serialise_string(node, "name", name, "");
    serialise_script_vars(archive, node, values);
    serialise_script_tables(context, archive, node, tables);
}

void serialise_child_g_savedata(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                script_table_snapshot& root)
{
    archive.serialise_child(context, parent, "g_savedata", root);
}
