#pragma once
// The elements of "playlist.xml": "playlist", the outer "locations" with the counters, the inner
// "locations" list of "l" and each location's "components" list of "c"; and the single "c"
// element of a component copied to text and pasted back. Both archive modes. The records' own
// keys are their serialise bodies (scripting/missions).

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/missions/addon_component_record.h"
#include "scripting/missions/addon_location_counters.h"
#include "scripting/missions/c_mission_location_descriptor.h"

#include <string_view>

class c_playlist;

void serialise_child_playlist(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist);
// The outer "locations": addon_location_counters::serialise.
void serialise_child_locations(vx_archive& archive, vx_xml_node* parent, addon_location_counters& block);
// Container "locations", items "l"; each new entry starts as a new location.
void serialise_addon_location_list(vx_archive& archive, vx_xml_node* parent,
                                   vx_ring_array<vx_owned_ptr<c_mission_location_descriptor>>& list);
// Container "components", items "c"; each new entry starts as a new component.
void serialise_addon_component_list(vx_archive& archive, vx_xml_node* parent,
                                    vx_ring_array<vx_owned_ptr<addon_component_record>>& list);
void serialise_child_addon_component(vx_archive& archive, vx_xml_node* parent,
                                     addon_component_record& component);

// The component as a document holding one "c" element.
[[nodiscard]] vx_string addon_component_copy_text(addon_component_record& component);
// A new component read from such a text; false (the record as made) when it does not parse.
bool addon_component_paste_text(std::string_view text, addon_component_record& out);
