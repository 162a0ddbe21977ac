#pragma once
// addon_zone_record: the world's record of one spawned add-on location component, owned by the
// world's zone list (c_scene::addon_zones) and saved with the world as a "zone" element of
// "cargo". It keeps the component's ids, tags and boxes, the world transform at spawn, and links
// to the live object, vehicle or parent vehicle the spawn made or found; those links are run-time
// only and come back after a load through relink.
//
// The spawn itself lives above the world, with the add-on components
// (scripting/missions/addon_zone_spawn.h). Zone queries read a zone through get_world_transform
// and push_lua_table.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>
#include <string_view>

class c_object_record;
class c_object_registry;
class vehicle_registry;
struct vehicle_registry_record;
struct lua_State;

// The longest tag text a zone keeps; a longer one is cut there (a line says so).
inline constexpr std::uint32_t addon_zone_tag_text_limit = 4096;
// The most tags a zone's tag list holds; further pieces are dropped (a line says so).
inline constexpr std::uint32_t addon_zone_tag_count_limit = 256;
// The most records the world's zone list holds; a spawn or a save beyond it makes no zone.
inline constexpr std::uint32_t addon_zone_list_limit = 4096;

// Component kinds as the zone record keeps them (the values of e_mission_component_type).
inline constexpr std::int32_t addon_zone_kind_zone = 0;
inline constexpr std::int32_t addon_zone_kind_object = 1;
inline constexpr std::int32_t addon_zone_kind_character = 2;
inline constexpr std::int32_t addon_zone_kind_vehicle = 3;
inline constexpr std::int32_t addon_zone_kind_flare = 4;
inline constexpr std::int32_t addon_zone_kind_fire = 5;
inline constexpr std::int32_t addon_zone_kind_loot = 6;
inline constexpr std::int32_t addon_zone_kind_button = 7;
inline constexpr std::int32_t addon_zone_kind_animal = 8;
inline constexpr std::int32_t addon_zone_kind_cargo_zone = 10;
inline constexpr std::int32_t addon_zone_kind_creature = 12;

struct addon_zone_record
{
    // The id of the component it was spawned from.
    std::uint32_t unique_id = 0;
    std::int32_t component_type = addon_zone_kind_zone;
    // The vehicle this zone rides on; 0 and null for none.
    std::uint32_t vehicle_parent_id = 0;
    vehicle_registry_record* parent_vehicle = nullptr;
    // Relative to the parent vehicle (the component's vehicle_parent_transform).
    vx_mat4 parent_relative_transform;
    vx_string display_name;
    // The component's comma-separated tag text as a whole (a cargo zone's cargo types).
    vx_string tags;
    vx_vec3d spawn_position_world;
    // The world transform at spawn; follows a parent vehicle (get_world_transform).
    vx_mat4d transform;
    // e_mission_zone_type: 0 box, 2 radius.
    std::int32_t zone_type = 0;
    // In the zone's own frame; min <= max on every axis.
    vx_aabbd zone_box;
    float zone_radius = 10.0f;
    // The object registry record the spawn made (object-like kinds), and its live pointer.
    std::uint32_t dynamic_object_id = 0;
    c_object_record* live_object = nullptr;
    // The vehicle a vehicle component spawned, and its registry record.
    std::uint32_t global_vehicle_id = 0;
    vehicle_registry_record* live_vehicle = nullptr;
    vx_string vehicle_button_name;
    vx_vec3i vehicle_button_position;
    // `tags` split at every "," (empty pieces kept), at most addon_zone_tag_count_limit entries.
    vx_ring_array<vx_string> tag_list;
    bool show_zone_on_map = false;

    // Not saved: taken out of the world (the map pass tells the players and erases it).
    bool despawned = false;
    // Not saved: the last read or split cut the tag text or the tag list at its limit.
    bool tags_cut = false;

    // The "zone" element, both directions and both archive modes. Reading corrects what a save
    // cannot hold: transforms and the position that are not finite read their defaults, a box
    // that is not finite reads 0 and is ordered per axis, a radius that is not finite reads 0,
    // tag texts are cut at their limits (tags_cut). An absent "zone_radius" reads 0.
    void serialise(vx_archive& archive, vx_xml_node* node);

    // Restores the run-time pointers after the world's save was read: parent vehicles of zones,
    // cargo zones and buttons, registry records of object-like kinds (a fire also takes its
    // parent vehicle id back into its record), the spawned vehicle of a vehicle component.
    // Lookups that find nothing leave the pointer null.
    void relink(c_object_registry& objects, const vehicle_registry& vehicles);

    // The zone's current world transform: the live object's or live vehicle's own; else, on a
    // parent vehicle, the vehicle's frame (moved to the centre of its body box while loaded) times
    // parent_relative_transform, which is stored; else the stored transform. A parent found marked
    // for removal is dropped for good and the stored transform stays.
    [[nodiscard]] vx_mat4d get_world_transform();

    // Fills the table on top of the Lua stack: "name", "transform", for zones and cargo zones
    // "size", "radius" and "type", then "parent_vehicle_id", "parent_relative_transform",
    // "tags_full" and "tags" (a sequence).
    void push_lua_table(lua_State* state);

    // Sets `tags` and `tag_list` from a component's tag text, within the limits; tags_cut tells
    // whether anything was cut.
    void set_tags(std::string_view text);

    // Whether one entry of the tag list equals the text.
    [[nodiscard]] bool has_tag(std::string_view tag) const;
    // The map icon: 2 cargo terminal, 1 hospital, 0 plain.
    [[nodiscard]] std::uint32_t map_icon() const
    {
        if (has_tag("type=cargo_terminal"))
            return 2;
        return has_tag("hospital") ? 1 : 0;
    }
};

// Fills the initial values: ids 0, pointers null, identity transforms, empty strings and list,
// zero position, box and button position, zone_type 0, zone_radius 10, not on the map.
void addon_zone_record_init(addon_zone_record& record);

// Whether the kind is one whose record lives in the object registry (1, 2, 4, 5, 6, 8, 12).
[[nodiscard]] bool addon_zone_kind_is_object(std::int32_t kind);
