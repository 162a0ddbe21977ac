#pragma once
// addon_location: the locations of an add-on and their components as the world places them, and
// the record a spawned component leaves behind.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_object_record;
struct vehicle_registry_record;

// Component kinds of a location.
enum e_addon_component_type : std::int32_t
{
    addon_component_zone = 0,
    addon_component_object = 1,
    addon_component_character = 2,
    addon_component_vehicle = 3,
    addon_component_flare = 4,
    addon_component_fire = 5,
    addon_component_loot = 6,
    addon_component_button = 7,
    addon_component_animal = 8,
    addon_component_ice = 9,
    addon_component_cargo_zone = 10,
    addon_component_path_node = 11,
    addon_component_creature = 12,
};

struct addon_component
{
    std::int32_t type = addon_component_zone;
    std::uint32_t id = 0;
    // "vehicle_parent_id": the component this one moves with; 0 for none.
    std::uint32_t parent_id = 0;
    // "spawn_transform", relative to the placement.
    vx_mat4d spawn_transform;
    vx_string name;
    // "graph_links": component ids of the path nodes this node leads to.
    vx_ring_array<std::uint32_t> graph_links;
    // Vehicles: the file and its location kind, filled in when the location is placed.
    vx_string vehicle_file;
    std::int32_t vehicle_file_kind = 0;
    // Vehicles spawned by scripts: the box, the offset in the component's own frame added to its
    // position, and the settings the registry record takes.
    vx_aabbd spawn_bounds;
    vx_vec3 spawn_local_offset;
    bool vehicle_is_static = false;
    bool vehicle_is_no_sleep = false;
    bool vehicle_is_editable = false;
    bool vehicle_is_invulnerable = false;
    bool vehicle_is_show_on_map = false;
    bool vehicle_is_transponder_active = false;
};

struct addon_location
{
    std::uint32_t id = 0;
    // "tile": a tile file name, empty for open ocean, or "arctic_ocean".
    vx_string tile;
    vx_string name;
    bool is_env_mod = false;
    // Instances a new world places; 0: one per tile record.
    std::int32_t env_mod_spawn_num = 1;
    vx_ring_array<addon_component> components;
};

// What spawning one component made.
struct addon_spawned_record
{
    std::uint32_t component_id = 0;
    std::int32_t type = addon_component_zone;
    // The vehicle the component is attached to; 0 and null for none.
    std::uint32_t parent_vehicle_id = 0;
    vehicle_registry_record* parent_vehicle = nullptr;
    // A spawned vehicle: its id and registry record.
    std::uint32_t vehicle_id = 0;
    vehicle_registry_record* vehicle = nullptr;
    c_object_record* object = nullptr;
    // A zone: its index in the world's add-on zone list; -1 for none.
    std::int32_t zone_index = -1;
};
