#pragma once
// The elements through which the scene file reaches each part of the world: the "scene" element
// itself, the counters that some child elements hold, and the cargo zones' element list (the
// add-on lists' own, "tracked_fires" and "scripts", are beside their records in scripting/).
//
// A single child element is dropped again when it ends empty (XML writing), is left alone when
// missing (XML reading) and leaves no trace in binary mode. A list element is always written.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "world/scene/world_state_records.h"

#include <cstdint>

class c_scene;
class vehicle_registry;
struct test_location_record;

// "scene" with c_scene::serialise as its body.
void serialise_child_scene(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                           const char* name, c_scene& scene);

// "vehicles": attribute "vehicle_counter" (left out when 0), then the registry records.
void serialise_child_vehicles(vx_archive& archive, vx_xml_node* parent, vehicle_registry& registry);

// "wildlife": attribute "fish_uid", then the fish. Reading a present element (and every binary
// read) first empties the fish list.
template <typename Fish, typename Body>
void serialise_child_wildlife(vx_archive& archive, vx_xml_node* parent, std::uint32_t& fish_uid,
                              vx_ring_array<Fish>& fish, Body&& fish_body)
{
    archive.serialise_child(parent, "wildlife",
                            [&](vx_xml_node* node)
                            {
                                if (!archive.is_writing())
                                    fish.destroy();
                                archive.serialise_u32(node, "fish_uid", fish_uid, 0);
                                archive.serialise_list(node, "fish", "f", fish, fish_body);
                            });
}

// "test_location": three inner "test_location" lists, in the order vehicles ("vehicle" items),
// objects ("object"), zones ("zone"); the n-th inner element gives the n-th list.
void serialise_child_test_location(vx_archive& archive, vx_xml_node* parent, test_location_record& location);

// "cargo" with items "zone", standing directly in "scene".
template <typename Zone, typename Body>
void serialise_cargo_zone_list(vx_archive& archive, vx_xml_node* parent, vx_ring_array<Zone>& list,
                               Body&& body)
{
    archive.serialise_list(parent, "cargo", "zone", list, body);
}
