#pragma once
// c_scene_streaming: which vehicle records are loaded into the local container and which object
// records have a live object, by their distance to the observers. Things whose bounds touch are
// gathered into a streaming_group and loaded or unloaded together. Each step also completes the
// load groups whose vehicles have finished loading, executes the unload groups, deletes the
// records pending removal and tells the peers (add and remove events, map entries, paced state
// sync).

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "world/scene/vehicle_state_file_writer.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class c_component_definition_library;
class c_server_to_client_event_add_vehicle;
class c_object_record;
class c_object_registry;
class c_scene_peer;
class c_scene_peer_session;
class c_scene_ropes;
class c_scene_vehicle;
class rate_limited_log;
class world_map_vehicles;
struct addon_zone_record;
struct vehicle_local_entry;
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
    vx_ring_array<c_object_record*> objects;
    vx_ring_array<vehicle_registry_record*> vehicles;
    vx_aabbd bounds{{DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX}};

    // Appends the record; its world box (local bounds by transform) grown by the margin joins the
    // group bounds. A box that is not finite is kept out.
    void add_object(c_object_record& record);
    // Removes the record keeping the order of the rest; false when it is not there.
    bool remove_object(const c_object_record& record);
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

// What the step reaches beyond the scene's records: the add-on host, the tile grid, the
// presentation's vehicle references, the currency record and the first-spawn fill. The defaults
// do nothing (a world without add-ons or tiles).
class streaming_world
{
public:
    virtual ~streaming_world() = default;
    // Every tile of the tile grid's streaming list is simulating.
    [[nodiscard]] virtual bool tiles_ready() const { return true; }
    // The add-on host's notification list: 1 vehicle loaded, 2 unloaded, 5 object loaded, 6 unloaded.
    virtual void notify(std::int32_t /*kind*/, std::uint32_t /*id*/) {}
    // Every add-on's onVehicleDespawn.
    virtual void on_vehicle_despawn(std::uint32_t /*vehicle_id*/, std::int32_t /*peer_id*/) {}
    // The vehicle leaves: presentation references to it are cleared.
    virtual void clear_vehicle_references(const c_scene_vehicle* /*vehicle*/) {}
    // Fills the tanks, hoppers and fuel rods of a vehicle spawned for the first time.
    virtual void fill_first_spawn(vehicle_local_entry& /*entry*/, const vehicle_registry_record& /*record*/)
    {
    }
    // Currency and research points for the set_currency event after each add_vehicle.
    [[nodiscard]] virtual std::uint32_t currency() const { return 0; }
    [[nodiscard]] virtual std::uint32_t research_points() const { return 0; }
    // The vehicle ids of the drill-rod links and their rods' object ids (record clean-up).
    virtual void drill_rods_of_vehicle(std::uint32_t /*vehicle_id*/,
                                       std::vector<std::uint32_t>& /*object_ids*/)
    {
    }
};

// Events one step appends to one peer's update beyond the vehicle add and remove events; map
// events past the cap wait for a later tick (additions) or are skipped (updates).
inline constexpr std::uint32_t streaming_peer_event_cap = 1024;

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
    // Null: no object streams.
    c_object_registry* objects = nullptr;
    // Null: no peer is told anything.
    c_scene_peer_session* session = nullptr;
    // Null: the map has no vehicle entries.
    world_map_vehicles* map = nullptr;
    // Null: the ropes stay as they are.
    c_scene_ropes* rope_store = nullptr;
    // The scene's add-on zones; null: none.
    vx_ring_array<vx_owned_ptr<addon_zone_record>>* zones = nullptr;
    // Null: the defaults of streaming_world.
    streaming_world* world = nullptr;
    rate_limited_log* log = nullptr;
    // The network tick: the clock of the state sync.
    std::uint64_t network_tick = 0;
    // The state sync runs only on a dedicated server.
    bool dedicated = false;
    // The game settings' seasonal event bits: the costumes characters without a player wear.
    std::uint32_t seasonal_flags = 0;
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
// The event that tells a peer of a loaded vehicle (on load completion and at a join).
[[nodiscard]] vx_owned_ptr<c_server_to_client_event_add_vehicle>
make_add_vehicle_event(const vehicle_registry_record& record, const vehicle_local_entry& entry);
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
    // Stored objects that go live in one tick, over all groups; the rest wait (with a line).
    std::uint32_t objects_live_per_tick = 64;
    // The state files of unloading vehicles, written off the tick thread.
    vehicle_state_file_writer state_files;

    // One step: requested unloads, the regroup pass (on the first call, then every 61 calls),
    // group completion, unloading, the map pass and record clean-up, then on a dedicated server
    // the paced state sync.
    void update(const streaming_context& context);
    // Seeds, growth and merging into loading_groups and unloading_groups.
    void regroup(const streaming_context& context);
    // Ready entries whose unload was requested leave the container.
    void process_requested_unloads(const streaming_context& context);
    // Ready entries with the moved flag: bodies to the record's transform, velocities zeroed
    // (through physics commands), flag cleared. An entry whose reload was requested is left to it.
    void process_moved_vehicles(const streaming_context& context);
    // Completion of load groups, execution of unload groups, the map pass and record clean-up.
    void process_groups_and_map(const streaming_context& context);
    // One object's physics state or one vehicle's state delta, paced by its size.
    void sync_one_state(const streaming_context& context);

private:
    // Starts the record's load from its working file; false when the file cannot be read or
    // no entry could be added.
    bool start_load(const streaming_context& context, vehicle_registry_record& record);
    // Object seeds and the live objects to unload.
    void collect_object_seeds(const streaming_context& context,
                              vx_ring_array<vx_owned_ptr<streaming_group>>& loads,
                              vx_ring_array<vx_owned_ptr<streaming_group>>& unloads);
    // A group whose vehicles have all finished loading goes live: its objects within the budget
    // (each takes one), then its vehicles; false while a vehicle is loading or objects wait.
    bool complete_group(const streaming_context& context, streaming_group& group,
                        std::uint32_t& object_budget);
    // One rate-limited line: how many objects of the load groups wait for a later tick.
    void log_deferred_objects(const streaming_context& context) const;
    void execute_unload_group(const streaming_context& context, streaming_group& group);
    // The vehicle leaves the container; its state file is written, or deleted when `delete_state`.
    void unload_vehicle(const streaming_context& context, vehicle_registry_record& record, bool delete_state);
    void map_pass_and_clean_up(const streaming_context& context);
    // On a map update tick: zone entries to every peer, despawned zones erased.
    void map_zone_pass(const streaming_context& context);
    void remove_pending_objects(const streaming_context& context);

    // The reused buffer of the state sync.
    vx_array<std::uint8_t> m_sync_buffer;
};
