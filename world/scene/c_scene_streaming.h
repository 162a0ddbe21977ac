#pragma once
// c_scene_streaming: which vehicle records are loaded into the local container, by their distance
// to the observers. Things whose bounds touch are gathered into a streaming_group and loaded or
// unloaded together. Object records and the completion of groups are not streamed here yet: load
// groups wait in loading_groups.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class c_component_definition_library;
class c_scene_peer_session;
class c_game_data;
class c_vehicle_local_container;
class vehicle_registry;
class vx_physics_scene;
struct vehicle_registry_record;

// The rope manager's bounds of the ropes with exactly one end on the vehicle id: true and the box
// when there is such a rope. Empty: no ropes.
using streaming_rope_bounds = std::function<bool(std::uint32_t vehicle_id, vx_aabbd& box)>;

struct streaming_group
{
    float margin = 1.0f;
    vx_ring_array<vehicle_registry_record*> vehicles;
    vx_aabbd bounds{{DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX}};

    // Appends the record; its world box (bounds by transform, united with the box of its ropes)
    // grown by the margin joins the group bounds. A box that is not finite is kept out.
    void add_vehicle_record(vehicle_registry_record& record, const streaming_rope_bounds& ropes = {});
};

// A peer as streaming sees it.
struct streaming_peer
{
    std::uint16_t peer_id = 0;
    bool has_character = false;
    // The session's world position of this tick.
    vx_vec3d position;
    // Tiles of 1000 m.
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// The joined peers of the session with their streaming positions and tiles.
[[nodiscard]] std::vector<streaming_peer> streaming_peers_of(c_scene_peer_session& session);

// What one streaming step works on.
struct streaming_context
{
    std::span<const streaming_peer> peers;
    vehicle_registry& registry;
    c_vehicle_local_container& container;
    vx_fair_mutex& file_lock;
    vx_physics_scene* physics = nullptr;
    const c_game_data* game_data = nullptr;
    const c_component_definition_library* definitions = nullptr;
    streaming_rope_bounds ropes;
};

// Squared distance of two positions: summed in double, narrowed to float.
[[nodiscard]] float streaming_distance_sq(const vx_vec3d& a, const vx_vec3d& b);
// Smallest squared distance from the position to an observer: a peer other than 0 with a
// character, or a ready no-sleep vehicle with bodies. FLT_MAX without observers; observers at
// positions that are not finite are skipped.
[[nodiscard]] float streaming_nearest_observer_distance_sq(std::span<const streaming_peer> peers,
                                                           const c_vehicle_local_container& container,
                                                           const vx_vec3d& position);
// Closed intervals on all three axes; false when either box is not finite.
[[nodiscard]] bool streaming_bounds_overlap(const vx_aabbd& a, const vx_aabbd& b);
// For each group in order, later groups that overlap it are moved into it until none does.
void streaming_groups_merge_overlapping(vx_ring_array<vx_owned_ptr<streaming_group>>& groups,
                                        const streaming_rope_bounds& ropes = {});

class c_scene_streaming
{
public:
    float seed_radius = 1900.0f;
    float load_distance_sq = 3610000.0f;
    float unload_distance = 2100.0f;
    float unload_distance_sq = 4410000.0f;
    float force_unload_distance = 2500.0f;
    float force_unload_distance_sq = 6250000.0f;
    // Held in the record; nothing reads them yet.
    float near_distance = 1600.0f;
    float near_distance_sq = 2560000.0f;
    float mid_distance = 1800.0f;
    float mid_distance_sq = 3240000.0f;
    vx_ring_array<vx_owned_ptr<streaming_group>> loading_groups;
    vx_ring_array<vx_owned_ptr<streaming_group>> unloading_groups;
    std::int32_t regroup_countdown = 0;
    std::int32_t sync_countdown = 0;
    std::uint32_t map_tick_counter = 0;
    std::uint8_t objects_pending_removal = 0;

    // One step: the regroup pass on the first call, then every 61 calls.
    void update(const streaming_context& context);
    // Seeds, growth and merging into loading_groups and unloading_groups.
    void regroup(const streaming_context& context);

private:
    // Starts the record's load from its working file; false when the file cannot be read or
    // no entry could be added.
    bool start_load(const streaming_context& context, vehicle_registry_record& record);
};
