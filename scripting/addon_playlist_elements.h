#pragma once
// The elements of "playlist.xml": "playlist", the outer "locations" with the counters, the inner
// "locations" list of "l" and each location's "components" list of "c"; and the single "c"
// element of a component copied to text and pasted back. Both archive modes.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/addon_location.h"

#include <cstdint>
#include <string_view>

class c_playlist;

// "component_type", "id", "vehicle_parent_id", "spawn_transform", "name".
void addon_component_record_serialise(addon_component& component, vx_archive& archive, vx_xml_node* node);
// "id", "tile", "name", "is_env_mod", "env_mod_spawn_num" (default 1), then "components".
void addon_location_record_serialise(addon_location& location, vx_archive& archive, vx_xml_node* node);
// "location_id_counter", the "locations" list, "component_id_counter".
void addon_locations_serialise(std::uint32_t& location_id_counter, vx_ring_array<addon_location>& locations,
                               std::uint32_t& component_id_counter, vx_archive& archive, vx_xml_node* node);

void serialise_child_playlist(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist);
void serialise_child_locations(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist);
void serialise_addon_location_list(vx_archive& archive, vx_xml_node* parent,
                                   vx_ring_array<addon_location>& list);
void serialise_addon_component_list(vx_archive& archive, vx_xml_node* parent,
                                    vx_ring_array<addon_component>& list);
void serialise_child_addon_component(vx_archive& archive, vx_xml_node* parent, addon_component& component);

// The component as a document holding one "c" element.
[[nodiscard]] vx_string addon_component_copy_text(addon_component& component);
// A new component read from such a text; false (the record as made) when it does not parse.
bool addon_component_paste_text(std::string_view text, addon_component& out);
