#pragma once
// addon_location_counters: an add-on's location block (the last location id handed out, the
// locations, the last component id handed out); the content of the outer "locations" element of
// "playlist.xml".

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/missions/c_mission_location_descriptor.h"

#include <cstdint>

struct addon_location_counters
{
    std::uint32_t location_id_counter = 0;
    vx_ring_array<vx_owned_ptr<c_mission_location_descriptor>> locations;
    // A new component takes this plus one and stores it back.
    std::uint32_t component_id_counter = 0;

    // "location_id_counter", the inner "locations" list of "l", "component_id_counter"; both
    // directions and both archive modes. Ids are taken as read: nothing checks that they are
    // unique or below the counters.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
