#pragma once
// vehicle_registry: every vehicle of the world, loaded or not, and the last vehicle id handed out
// ("vehicles"). A record is what remains of a vehicle while it is not loaded: its transforms,
// bounds, flags, transponders and the id that names its working files.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/scene/vehicle_file_paths.h"
#include "world/scene/discarded_vehicle_ids.h"
#include "world/scene/vehicle_placement.h"
#include "world/scene/world_state_records.h"

#include <cstdint>
#include <memory>
#include <vector>

class rate_limited_log;
class c_scene_ropes;
class c_vehicle_local_container;
class vx_physics_scene;
struct vehicle_local_entry;

using vehicle_transponder = transponder_record;

struct vehicle_registry_record
{
    // Fields in saved order; defaults are those of a new record (reading a missing value gives
    // 0 for on_map, player_created, is_editable and parent_mission_component_id).
    std::uint8_t pending_removal = 0;
    std::uint8_t is_discard = 0;
    std::uint32_t id = 0;
    // 2 once the streaming has started the load, 0 otherwise.
    std::int32_t load_state = 0;
    vx_mat4d transform;
    vx_mat4d initial_transform;
    vx_vec2i tile_offset;
    vx_string edit_grid_id;
    vx_vec3d edit_grid_position;
    vx_string custom_tooltip;
    std::uint8_t on_map = 1;
    std::uint8_t player_created = 1;
    std::uint8_t is_static = 0;
    std::uint8_t is_render_vehicle = 1;
    std::uint8_t is_first_spawn = 1;
    std::uint8_t is_no_sleep = 0;
    std::uint8_t is_editable = 1;
    std::uint8_t is_invulnerable = 0;
    std::uint8_t is_mission = 0;
    // The container entry while the vehicle is loaded.
    vehicle_local_entry* entry = nullptr;
    // Not saved: the vehicle's load failed in this run, so it is not loaded again and its files
    // are kept as they are.
    bool load_refused = false;
    // Own-space box of the vehicle.
    vx_aabbd bounds;
    // Squared observer distance stored when the vehicle was loaded.
    float stored_load_distance = 0.0f;
    vx_string source_path = vx_string("Error");
    vx_string addon_tags;
    vx_string parent_mission_path;
    std::int32_t parent_mission_component_id = -1;
    vx_ring_array<vehicle_transponder> transponders;
    // Not saved: an add-on spawned the vehicle no-sleep (both add-on spawn paths set it; a record
    // read back with a parent mission path or add-on tags takes its saved "is_no_sleep").
    std::uint8_t addon_no_sleep = 0;

    void mark_despawn() { pending_removal = 1; }

    // Both directions and modes; values equal to their absent value are left out of XML.
    void serialise(vx_archive& archive, vx_xml_node* node);
    void serialise_transponders(vx_archive& archive, vx_xml_node* node);
};

// One box of the debug view: a record's world box and its colour.
struct vehicle_debug_box
{
    vx_aabbd box;
    vx_color colour;
};

// View flag bit of the vehicle bounds.
inline constexpr std::uint32_t vehicle_debug_bounds_flag = 0x1000;

// What settling a read registry changed.
struct vehicle_registry_fixups
{
    // Records dropped for repeating an earlier record's id.
    std::uint32_t repeated_ids = 0;
    // Records whose transform was not finite or not invertible.
    std::uint32_t bad_transforms = 0;
    // The counter was below the largest id.
    bool counter_raised = false;
    // Records kept but not loaded in this run: neither transform was finite and invertible.
    std::vector<std::uint32_t> refused_ids;

    [[nodiscard]] bool any() const { return repeated_ids != 0 || bad_transforms != 0 || counter_raised; }
};

class vehicle_registry
{
public:
    vx_ring_array<vx_owned_ptr<vehicle_registry_record>> records;
    // The last vehicle id handed out; 0 in a new world, so the first id is 1.
    std::uint32_t vehicle_counter = 0;
    // The vehicles discarded since the running save began, shared with its task.
    std::shared_ptr<discarded_vehicle_ids> discarded = std::make_shared<discarded_vehicle_ids>();

    // After reading: the counter raised to at least the largest record id (so the next id is new),
    // a record repeating an earlier id dropped (the first keeps its files), and a transform that is
    // not finite or not invertible replaced by the initial transform, or by the identity with the
    // record refused for this run, so that no later save writes it. Kept for a log line.
    vehicle_registry_fixups settle_loaded_records();
    vehicle_registry_fixups load_fixups;

    // The largest id the counter hands out.
    static constexpr std::uint32_t last_vehicle_id = 4294967295u;

    // A new record with the next id and both transforms set; appended. The caller checks
    // has_free_id first.
    vehicle_registry_record& add_record(const vx_mat4d& transform);
    // True while the counter can hand out another id (ids are never reused, so the counter
    // never wraps).
    [[nodiscard]] bool has_free_id() const { return vehicle_counter < last_vehicle_id; }
    // A new record whose vehicle file is copied into its working file. A path the source check
    // refuses, an unreadable file or a text over the container's inflate limit gives the record
    // marked pending_removal, no working file, and one line on the log (when given). No record is
    // made (null, with one line naming the caller's path and the caller) for a transform the
    // placement rule refuses, for a text that holds no "vehicle" element (a tile file, say), or
    // with every id handed out.
    vehicle_registry_record* add_vehicle_file(vx_fair_mutex& file_lock, vx_string path,
                                              const vx_mat4d& transform, std::uint8_t kind,
                                              rate_limited_log* log,
                                              const vehicle_placement_caller& caller = {});
    // First record with the id, or null.
    [[nodiscard]] vehicle_registry_record* find(std::uint32_t id) const;
    // Notes the vehicle in `discarded`, then deletes the ropes with an end on the vehicle (when
    // given), the record's working files (vehicle file, its ".bin", state file) and its container
    // entry. The record itself stays; the caller deletes it.
    void discard_vehicle(vx_fair_mutex& file_lock, vehicle_registry_record& record,
                         c_vehicle_local_container& container, vx_physics_scene& physics,
                         c_scene_ropes* ropes = nullptr);
    // The boxes the debug view draws: records within 1000 m of the camera, only with the bounds
    // flag; red without entry, green for a ready entry, yellow otherwise.
    [[nodiscard]] std::vector<vehicle_debug_box> draw_debug_bounds(const vx_vec3d& camera_position,
                                                                   std::uint32_t view_flags) const;

    // Each ready entry with bodies copies its vehicle's transform and own-space bounds into the
    // first record of its id and sets the record's is_static when the vehicle is static (never
    // cleared). The record's is_no_sleep is the vehicle's no-sleep part or the add-on's wish, so
    // a vehicle that lost its part may sleep again; the entry's no_sleep follows it.
    // The vehicles are read side by side on the container's tick pool (from
    // `refreshed_side_by_side_from` entries); the records are written after, in entry order.
    void update_from_vehicles(c_vehicle_local_container& container);
    static constexpr std::uint32_t refreshed_side_by_side_from = 512;

    // "vehicle_data" with one "vehicle" per record; XML reading appends, binary replaces.
    void serialise(vx_archive& archive, vx_xml_node* node);

private:
    // What update_from_vehicles read of one entry's vehicle.
    struct vehicle_read
    {
        vehicle_registry_record* record = nullptr;
        vx_aabbd bounds;
        bool has_bounds = false;
    };
    vx_pool_split m_refresh_split;
    std::vector<vehicle_read> m_refresh_reads;
};
