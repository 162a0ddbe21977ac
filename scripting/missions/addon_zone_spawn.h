#pragma once
// addon_zone_record_spawn_component: spawns one add-on location component into the world and fills
// its zone record (world/scene/addon_zone_record.h). Zones, cargo zones and buttons create nothing;
// objects, characters, flares, fires, loot, animals and creatures become object registry records
// marked as mission records of the add-on; a vehicle component adds a vehicle from its file, which
// must lie inside the add-on's own folder. Every spawn that went through is reported to the
// scripts (onSpawnAddonComponent, and onVehicleSpawn for a vehicle) through the operations.
//
// Callers: the world's location spawns (apply_base set, the location's frame as base) and the
// script operations that spawn a whole location (the same) or one component (apply_base clear,
// the component's world transform as base). The caller owns the zone record: it keeps records of
// zones and cargo zones in the world's zone list (addon_zone_list_append) and links parents.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "scripting/missions/addon_component_record.h"
#include "world/scene/addon_zone_record.h"

#include <cstdint>
#include <string_view>

class c_object_registry;
class script_notification_operations;
class c_world_tiles;
class rate_limited_log;
class vehicle_registry;
class vx_fair_mutex;
class vx_platform;

// What one component spawn reaches of the world and knows of its add-on.
struct addon_zone_spawn_services
{
    c_object_registry& objects;
    vehicle_registry& vehicles;
    // Vehicle files are read under it.
    vx_fair_mutex& file_lock;
    // The sea floor under sea-floor components; null: no lift.
    c_world_tiles* tiles = nullptr;
    // Refusals; null prints nothing.
    rate_limited_log* log = nullptr;
    // Told of every spawn that went through; null: nobody.
    script_notification_operations* operators = nullptr;
    vx_platform* platform = nullptr;
    // The add-on's folder path as its playlist holds it and its store (location kind): a vehicle
    // file must lie inside that folder; spawned records carry the path as parent_mission_path.
    std::string_view addon_path;
    std::int32_t addon_store = 0;
    // The location's id, for the lines.
    std::uint32_t location_id = 0;
};

// How a spawn ended.
enum class e_addon_zone_spawn : std::uint8_t
{
    // Spawned (or found live) and reported.
    reported,
    // Refused (vehicle file outside the add-on, creature kind unknown) or no vehicle record:
    // nothing made, no report; the record holds steps 1 to 3.
    not_spawned,
};

// The spawn of one component, steps 1 to 6. `zone` is new (addon_zone_record_init) or one whose
// live object or vehicle exists already. A character component whose type is outside 1..2 is
// changed to 2 in `component` itself.
e_addon_zone_spawn addon_zone_record_spawn_component(addon_zone_record& zone,
                                                     const addon_zone_spawn_services& services,
                                                     addon_component_record& component, const vx_mat4d& base,
                                                     std::int32_t report_value, std::int32_t addon_index,
                                                     bool apply_base);

// Whether a vehicle component's file lies inside its add-on's folder: the path passes the add-on
// path check for its store, begins with the folder path and "/", and is no link. Null when it
// does, else a short reason.
[[nodiscard]] const char* addon_vehicle_file_refusal(vx_fair_mutex& lock, std::string_view folder_path,
                                                     std::int32_t store, std::string_view file_path);

// Whether an object component's kind is one the mission editor offers (2, 4, 5, 9 to 11, 13 to 23,
// 25 to 56); another kind spawns nothing, with a line.
[[nodiscard]] bool addon_object_kind_is_placeable(std::int32_t kind);

// The animal record an animal component makes: 0 and 4 a shark (size 1 and 11), 1 a whale, 5 a
// kraken, any other kind 3 at size 1.
struct addon_animal_kind
{
    std::int32_t kind = 3;
    float size = 1.0f;
};
[[nodiscard]] addon_animal_kind addon_animal_kind_of(std::int32_t descriptor);

// Appends a zone record to the world's zone list; null (the record dropped) when the list holds
// addon_zone_list_limit records already.
addon_zone_record* addon_zone_list_append(vx_ring_array<vx_owned_ptr<addon_zone_record>>& list,
                                          vx_owned_ptr<addon_zone_record> zone);
