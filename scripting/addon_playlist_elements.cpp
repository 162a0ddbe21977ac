#include "scripting/addon_playlist_elements.h"

#include "engine/serialise/vx_archive.h"
#include "scripting/c_playlist.h"

#include <cstring>

void addon_component_record_serialise(addon_component& component, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_s32(node, "component_type", component.type, 0);
    archive.serialise_u32(node, "id", component.id, 0);
    archive.serialise_u32(node, "vehicle_parent_id", component.parent_id, 0);
    archive.serialise_mat4d(node, "spawn_transform", component.spawn_transform, vx_mat4d());
    archive.serialise_string(node, "name", component.name, "");
}

void addon_location_record_serialise(addon_location& location, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "id", location.id, 0);
    archive.serialise_string(node, "tile", location.tile, "");
    archive.serialise_string(node, "name", location.name, "");
    archive.serialise_bool(node, "is_env_mod", location.is_env_mod, false);
    archive.serialise_s32(node, "env_mod_spawn_num", location.env_mod_spawn_num, 1);
    serialise_addon_component_list(archive, node, location.components);
}

void addon_locations_serialise(std::uint32_t& location_id_counter, vx_ring_array<addon_location>& locations,
                               std::uint32_t& component_id_counter, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "location_id_counter", location_id_counter, 0);
    serialise_addon_location_list(archive, node, locations);
    archive.serialise_u32(node, "component_id_counter", component_id_counter, 0);
}

void serialise_child_playlist(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist)
{
    archive.serialise_child(parent, "playlist",
                            [&](vx_xml_node* node) { playlist.serialise(archive, node); });
}

void serialise_child_locations(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist)
{
    archive.serialise_child(parent, "locations",
                            [&](vx_xml_node* node)
                            {
                                addon_locations_serialise(playlist.location_id_counter, playlist.locations,
                                                          playlist.component_id_counter, archive, node);
                            });
}

void serialise_addon_location_list(vx_archive& archive, vx_xml_node* parent,
                                   vx_ring_array<addon_location>& list)
{
    archive.serialise_list(parent, "locations", "l", list,
                           [&](addon_location& location, vx_xml_node* node)
                           { addon_location_record_serialise(location, archive, node); });
}

void serialise_addon_component_list(vx_archive& archive, vx_xml_node* parent,
                                    vx_ring_array<addon_component>& list)
{
    archive.serialise_list(parent, "components", "c", list,
                           [&](addon_component& component, vx_xml_node* node)
                           { addon_component_record_serialise(component, archive, node); });
}

void serialise_child_addon_component(vx_archive& archive, vx_xml_node* parent, addon_component& component)
{
    archive.serialise_child(
        parent, "c", [&](vx_xml_node* node) { addon_component_record_serialise(component, archive, node); });
}

vx_string addon_component_copy_text(addon_component& component)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_addon_component(archive, archive.root(), component);
    vx_array<std::uint8_t> bytes;
    (void)archive.copy_output(bytes);
    vx_string text;
    text.assign_bytes(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    return text;
}

bool addon_component_paste_text(std::string_view text, addon_component& out)
{
    out = addon_component{};
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    serialise_child_addon_component(archive, archive.root(), out);
    return true;
}
