#pragma once
// addon_component_record: one component of an add-on's mission location (a zone, object,
// character, vehicle, fire, cargo zone, graph node and the rest), with the form of its "c"
// element in "playlist.xml".

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

// Component kinds of a location.
enum e_mission_component_type : std::int32_t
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
    // A retired kind: dropped whenever a location's component list is read or written.
    addon_component_ice = 9,
    addon_component_cargo_zone = 10,
    addon_component_path_node = 11,
    addon_component_creature = 12,
};

// Shapes of a zone component.
enum e_mission_zone_type : std::int32_t
{
    mission_zone_box = 0,
    mission_zone_radius = 2,
};

// The "type" text scripts receive for a kind: "zone" for zones, cargo zones and graph nodes, the
// empty string for the retired kind and any value out of range.
[[nodiscard]] vx_string addon_component_type_script_name(std::int32_t component_type);

// A new record holds the creation values the mission editor starts a component with; four of
// them (dynamic_object_type, character_outfit_category, character_type, vehicle_file_store)
// differ from what an absent file key reads.
struct addon_component_record
{
    e_mission_component_type component_type = addon_component_zone;
    // Relative to the location's frame; its translation is the component's position.
    vx_mat4 spawn_transform;
    // In the component's own frame: a zone's box, or the bounds of a spawned object or vehicle.
    vx_aabbd spawn_bounds;
    std::uint32_t id = 0;
    // The vehicle component of the same location this one rides on; 0 for none.
    std::uint32_t vehicle_parent_id = 0;
    vx_mat4 vehicle_parent_transform;
    // Comma-separated tags; a cargo zone's cargo types ("cargo_zone_import_cargo_type").
    vx_string name;
    vx_string display_name;
    bool is_sea_floor_object = false;
    bool show_zone_on_map = false;
    // Component ids a graph node links to.
    vx_ring_array<std::uint32_t> graph_links;
    e_mission_zone_type zone_type = mission_zone_box;
    // A radius zone's radius; a fire's size.
    float zone_radius = 2.5f;
    // The object registry's object kind.
    std::int32_t dynamic_object_type = 2;
    std::int32_t character_outfit_category = 11;
    // 1 survivor, 2 NPC.
    std::int32_t character_type = 1;
    // An outfit item given to the character; 0 for none.
    std::int32_t character_special_outfit = 0;
    // 0 a crate (floats), 1 a chest (sinks).
    std::int32_t loot_type = 0;
    std::int32_t animal_type = 0;
    std::int32_t creature_type = 0;
    // Added, in the component's own frame, to its position when it spawns.
    vx_vec3 spawn_local_offset{0.0f, 0.0f, 0.0f};
    vx_string vehicle_file_name;
    // The location kind of that file.
    std::int32_t vehicle_file_store = 1;
    bool vehicle_is_static = false;
    bool vehicle_is_no_sleep = false;
    bool vehicle_is_editable = false;
    bool vehicle_is_invulnerable = false;
    bool vehicle_is_show_on_map = false;
    bool vehicle_is_transponder_active = false;
    bool is_fire_lit = true;
    bool is_explosion = false;
    float explosion_magnitude = 1.0f;
    // Hue 0..1 of a flare's colour.
    float flare_hue = 0.0f;
    bool is_flare_lit = true;
    // The button on the parent vehicle that a button component stands for.
    vx_string vehicle_button_name;
    std::uint32_t ice_type = 0;
    float ice_scale = 1.0f;

    // The keys of "c", both directions and both archive modes. An absent key reads its file
    // default, which for a few keys is not the creation value above.
    void serialise(vx_archive& archive, vx_xml_node* node);

    // spawn_transform widened to double, its translation moved to the transform applied to
    // spawn_local_offset: where the component stands in its location's frame.
    [[nodiscard]] vx_mat4d get_spawn_transform() const;
};

// The mission editor's tables by kind: the label ("Zone", "Vehicle Button", "Mission Component"
// for the retired kind and unknown values), the colour (from a hue at saturation 0.75 and value
// 0.95; fixed for the retired kind and graph nodes) and the default box of a new component.
[[nodiscard]] vx_string addon_component_type_label(std::int32_t component_type);
[[nodiscard]] vx_color addon_component_type_colour(std::int32_t component_type);
[[nodiscard]] vx_aabbd addon_component_type_default_bounds(std::int32_t component_type);
