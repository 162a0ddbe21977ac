/*
 * Ties fixed element and attribute names to the archive's generic calls. The same calls serve
 * reading and writing, so a changed name or call order changes both directions at once and
 * existing data no longer matches.
 */
#include "engine/serialise/formats/definition_lists.h"

void vx_vec3i_serialise(vx_vec3i& value, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_s32(node, "x", value.x, 0);
    archive.serialise_s32(node, "y", value.y, 0);
    archive.serialise_s32(node, "z", value.z, 0);
}

void serialise_child_vec3i(vx_archive& archive, vx_xml_node* parent, const char* name, vx_vec3i& value)
{
    // The archive's callback gets only the node, so the lambda brings in the value and the archive
    // by reference; reading therefore fills the caller's own value.
    archive.serialise_child(parent, name,
                            [&](vx_xml_node* node) { vx_vec3i_serialise(value, archive, node); });
}

void serialise_surface_colors(vx_archive& archive, vx_xml_node* parent, vx_array<vx_color>& colors)
{
    archive.serialise_color_list(parent, "surface_colors", "color", colors);
}

void serialise_col_extra(vx_archive& archive, vx_xml_node* parent, vx_array<vx_color>& colors)
{
    archive.serialise_color_list(parent, "col_extra", "c", colors);
}

void jet_engine_connection::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_vec3i(node, "pos", pos, {});
    archive.serialise_vec3i(node, "normal", normal, {});
}

void serialise_jet_engine_connections(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                                      vx_ring_array<jet_engine_connection>& list)
{
    archive.serialise_list(parent, list_name, "j", list);
}
