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
    // One hit of the component pick.
    struct component_hit_data
    {
        std::uint32_t component_id = 0;
        // The segment test's distance (squared, from the segment start).
        float distance = 0.0f;
        vx_vec3d hit_point;
        vx_vec3 hit_normal;
        e_mission_component_type component_type = addon_component_zone;
    };

    // A new location: the creation values below, no components.
    c_mission_location_descriptor() = default;

    // Back to a new location's values; the components are freed.
    void init();

    // The components the segment (min the start, max the end, in the frame of the component
    // transforms) passes through: each component's box (spawn_bounds sorted per axis; a zone
    // ±0.5 m only) at get_spawn_transform, nearest first. `hits` is emptied first; true when any.
    bool pick_components(const vx_aabbd& segment, vx_ring_array<component_hit_data>& hits) const;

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

// Orders hits by distance, nearest first; equal distances compare equal.
[[nodiscard]] e_sort_compare_result
compare_component_hits(const c_mission_location_descriptor::component_hit_data& a,
                       const c_mission_location_descriptor::component_hit_data& b);
