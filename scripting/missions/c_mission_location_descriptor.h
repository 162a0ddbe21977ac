#pragma once
// c_mission_location_descriptor: one mission location of an add-on, bound to a world tile and
// owning its components in file order; the "l" element of "playlist.xml".

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/missions/addon_component_record.h"

#include <cstdint>

class c_mission_location_descriptor
{
public:
    // A new location: the creation values below, no components.
    c_mission_location_descriptor() = default;

    // Back to a new location's values; the components are freed.
    void init();

    // "id", "tile", "name", "is_env_mod", "env_mod_spawn_num", then the "components" list; both
    // directions and both archive modes. Components of the retired kind are dropped afterwards.
    void serialise(vx_archive& archive, vx_xml_node* node);

    std::uint32_t id = 0;
    // The world tile the location stands on; empty for open ocean.
    vx_string tile;
    vx_string name;
    // Placed by the world itself when a new world starts.
    bool is_env_mod = false;
    // How many copies a new world places of an environment-mod location; 0 leaves it to the world.
    // An absent key reads 0.
    std::uint32_t env_mod_spawn_num = 1;
    vx_ring_array<vx_owned_ptr<addon_component_record>> components;
};
