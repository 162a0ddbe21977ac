#pragma once
// c_vehicle_local_container: every vehicle that exists as a simulated object in this process,
// one vehicle_local_entry each, with the worker "vehicle_save" (vehicle files are parsed and built
// there) and the pool "vehicle_tick" (per-body tick tasks, independent bodies side by side).
// Everything here runs on the thread of the world tick, apart from the load tasks on
// "vehicle_save" and the body tasks on "vehicle_tick".
//
// Entry states: 0 being removed, 1 added, 2 loading, 3 in an unload group, 4 initial state
// requested, 5 ready, 6 loaded and waiting for its group. Only state 5 is ticked, queried and
// coupled. While a load task is in flight the task alone touches the entry's vehicle; its done
// flag is read only under the task's mutex.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/vehicle_rocket_wash_sink.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_harm_owner_registry.h"
#include "vehicle/scene/vehicle_network_steps.h"
#include "world/scene/vehicle_body_results_apart.h"
#include "world/scene/vehicle_carrier_index.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class vx_log_output;
class c_scene_peer_session;
class vehicle_fire_requests;
class c_particle_effect_fire;
class vx_physics_scene;
class c_game_data;
class c_component_definition_library;
class c_scene_vehicle_component_base;
class c_server_to_client_event_add_vehicle;
class c_server_to_client_event_set_initial_vehicle_state;
class c_server_to_client_event_delta_update_vehicle_state;
class c_server_to_client_event_sync_vehicle_physics;
class c_server_to_client_event_set_train_connector_state;
class c_server_to_client_event_create_connection;
class c_server_to_client_event_destroy_connection;
class c_server_to_client_event_handle_force;
class c_network_message_server_to_client_set_vehicle_data;
struct vehicle_local_entry;

inline constexpr std::int32_t vehicle_state_removing = 0;
inline constexpr std::int32_t vehicle_state_added = 1;
inline constexpr std::int32_t vehicle_state_loading = 2;
inline constexpr std::int32_t vehicle_state_unloading = 3;
inline constexpr std::int32_t vehicle_state_requested = 4;
inline constexpr std::int32_t vehicle_state_ready = 5;
inline constexpr std::int32_t vehicle_state_loaded = 6;

// Parses and builds an entry's vehicle on "vehicle_save".
class c_vehicle_local_thread_task_load final : public vx_thread_task
{
public:
    ~c_vehicle_local_thread_task_load() override { wait_while_in_flight(); }
    void run() override;
    // Read under the task's mutex.
    [[nodiscard]] bool is_done() const { return state() == e_task_state::done; }
    // Reads file_path into text; false when it cannot be read.
    bool read_file();

    // Set once the vehicle is attached: posted again, the task only frees its text and the
    // body records, on the loading worker.
    bool release_only = false;

    vehicle_local_entry* entry = nullptr;
    // The inflated file text.
    vx_array<std::uint8_t> text;
    // When set, run() first reads the user file `file_path` (compressed or plain, at most
    // `file_size_limit` bytes of text) under this lock into `text`; a file that cannot be read
    // fails the load.
    vx_fair_mutex* file_lock = nullptr;
    vx_string file_path;
    std::uint32_t file_size_limit = 0;
    // False when the received block did not inflate: the load fails without reading it.
    bool text_usable = true;
    vx_physics_scene* physics = nullptr;
    const c_game_data* game_data = nullptr;
    // The world's "infinite money" rule as it was when the load was posted: the settings change
    // on the tick thread while the worker runs.
    bool infinite_money = false;
    const c_component_definition_library* definitions = nullptr;
    // 0: the file is XML text; 1: the binary form.
    std::uint8_t is_binary = 0;
    std::uint8_t is_first_spawn = 0;
    std::uint8_t is_player_created = 0;
    // Where a failed load is reported; null: the console.
    vx_log_output* log = nullptr;
    // Where a state file that cannot be read or parsed is reported; null: the shared console log.
    rate_limited_log* state_lines = nullptr;
    std::uint64_t memory_budget = vehicle_load_default_memory_budget;
    std::chrono::milliseconds time_budget = vehicle_load_default_time_budget;
    vehicle_part_caps part_caps;
    vehicle_logic_limits logic_limits;
    // The bodies' drawing seam (the client's chunk meshing); null on the server.
    vehicle_body_render_seam* render_seam = nullptr;
    // One build record per loaded body, for the body's entry into the scene.
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> body_builds;

    // When set (with file_lock), run() also reads this user file after a good load and parses it
    // as XML into `parsed_state`, so that the tick thread only applies it. A missing file leaves it
    // null; one over file_size_limit is not read and sets `state_too_large`. The archive is handed
    // to the tick thread with the finished task and used there alone.
    vx_string state_path;
    vx_owned_ptr<vx_archive> parsed_state;
    bool state_too_large = false;
    // The run-time part of parsed_state (networks, islands, compartments, fires, component values)
    // was applied here, before the vehicle is attached; the tick applies only the transforms and
    // physics. Not on a first spawn, nor for a state in the older transforms-only form.
    bool state_runtime_applied = false;

private:
    void read_state_file();
};

// The line for a vehicle state file that is there but cannot be read or parsed: it names the file
// and the reason, and the vehicle starts without it. Null `lines`: the shared console log.
void log_vehicle_state_unread(rate_limited_log* lines, const vx_string& path, const std::string& reason);

struct vehicle_local_entry
{
    // Members go in reverse order: tooltip, state bytes, load task (waiting while it is in
    // flight), vehicle, name.
    std::uint8_t unload_request = 0;
    // Raised when the vehicle's transform was set from outside (scripts): the streaming moves the
    // loaded bodies there with their velocities zeroed, then clears it.
    std::uint8_t moved = 0;
    std::uint32_t vehicle_id = 0;
    vx_string name;
    vx_vec3d edit_grid_position;
    vx_owned_ptr<c_scene_vehicle> vehicle;
    std::int32_t state = vehicle_state_added;
    vx_owned_ptr<c_vehicle_local_thread_task_load> load_task;
    // The last full state in binary form, the base of the next delta.
    vx_array<std::uint8_t> state_bytes;
    std::int32_t map_kind = 0;
    std::uint64_t last_sync_tick = 0;
    std::uint8_t is_render_vehicle = 0;
    std::uint8_t is_first_spawn = 0;
    std::uint8_t no_sleep = 0;
    std::uint8_t is_editable = 0;
    std::uint8_t is_invulnerable = 0;
    // The tile around which a no-sleep vehicle keeps the world awake; set once it is first seen.
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    bool tile_placed = false;
    // A delta arrived while the load was in flight: state_bytes is read into the vehicle once
    // the load has finished.
    bool is_state_unread = false;
    // Taken from the load task when it is attached: whether the task read the state file ahead,
    // its parsed state (null: no file, or one too large) and whether it was too large.
    bool state_read_ahead = false;
    vx_owned_ptr<vx_archive> read_ahead_state;
    bool read_ahead_too_large = false;
    bool read_ahead_runtime_applied = false;
    vx_string custom_tooltip;

    [[nodiscard]] bool is_ready() const { return state == vehicle_state_ready; }
    [[nodiscard]] bool is_ready_with_bodies() const
    {
        return is_ready() && vehicle && vehicle->body_count() > 0;
    }
    // A load task posted and not yet finished with (queued or running).
    [[nodiscard]] bool is_loading() const { return load_task && load_task->in_flight(); }
};

// What add_vehicle takes besides the id.
struct vehicle_add_arguments
{
    std::uint32_t vehicle_id = 0;
    vx_mat4d transform;
    vx_string name;
    vx_vec3d edit_grid_position;
    std::uint8_t is_static = 0;
    std::int32_t map_kind = 0;
    std::uint8_t is_render_vehicle = 0;
    std::uint8_t is_first_spawn = 0;
    vx_string custom_tooltip;
    std::uint8_t is_editable = 0;
    std::uint8_t is_invulnerable = 0;
};

// The world parts the per-tick update passes on.
struct vehicle_update_context
{
    vx_physics_scene* physics = nullptr;
    bool authority = false;
    // Sends a creature's damage (object id, amount) to every peer; none drops it.
    std::function<void(std::uint32_t, float)> damage_creature;
    // Handed to every body's tick (the physics scene, vehicle and body fields are filled in).
    vehicle_body_tick_args body_args{};
    // Where the engine islands announce themselves (none: dropped).
    vehicle_engine_source_sink engine_sources{};
    vehicle_island_world islands{};
    // The bogie step's world (the container fills in the physics scene and the authority).
    vehicle_train_step trains{};
    // Each vehicle's body fire steps: where a body's fire end goes (null: dropped), the particle
    // manager's fire list that shows the flames (null: none shown) and the settings' damage switch.
    vehicle_fire_requests* fire_requests = nullptr;
    vx_ring_array<c_particle_effect_fire*>* fire_effects = nullptr;
    bool vehicle_damage = true;
    // Where the authority announces couplings made and broken (null: to none).
    c_scene_peer_session* session = nullptr;
};

// The harm of one component's contacts on characters and creatures; creature damage goes to
// the sink on the authority only.
void vehicle_apply_contact_harm(const vehicle_harm_component& component, bool authority,
                                const std::function<void(std::uint32_t, float)>& damage_creature);

// The threads of the "vehicle_tick" pool for a setting: the setting itself, or with 0 the
// process's cores less two (the tick thread and "physics"), at least one.
[[nodiscard]] std::uint32_t vehicle_tick_thread_count(std::uint32_t setting);

// Harm of a rotor turning at r: clamp((|r| - 2) * 0.125, 0, 1).
[[nodiscard]] float vehicle_rotor_harm(float rotation);
// The voxel of a body-space position (metres): floor(x * 4 + 0.5) on each axis.
[[nodiscard]] vx_vec3i vehicle_voxel_of(const vx_vec3d& position);

class c_vehicle_local_container
{
public:
    // Starts "vehicle_save" and the "vehicle_tick" pool (vehicle_tick_thread_count(0) threads,
    // each above normal priority).
    c_vehicle_local_container();
    // With workers false, neither worker exists: the vehicles of such a container are never
    // loaded (a scene that is only read and written).
    explicit c_vehicle_local_container(bool with_workers);
    virtual ~c_vehicle_local_container();
    c_vehicle_local_container(const c_vehicle_local_container&) = delete;
    c_vehicle_local_container& operator=(const c_vehicle_local_container&) = delete;

    // ---- queries (first entry with the id)
    // The body's physics transform; ready, index in range and a physics object.
    [[nodiscard]] virtual bool get_body_transform(std::uint32_t id, std::uint32_t body_index,
                                                  vx_mat4d& transform) const;
    // Ready with bodies.
    [[nodiscard]] virtual bool get_vehicle_transform(std::uint32_t id, vx_mat4d& transform) const;
    [[nodiscard]] virtual bool get_vehicle_bounds(std::uint32_t id, vx_aabbd& bounds) const;
    // Ready and index in range.
    [[nodiscard]] virtual c_scene_vehicle_body* get_body(std::uint32_t id, std::uint32_t body_index) const;
    // Any state; null while its load is in flight.
    [[nodiscard]] virtual c_scene_vehicle* get_vehicle(std::uint32_t id) const;

    // ---- entry life cycle
    // Appends an entry in state 1 with an empty vehicle. Null, with nothing added, for an id
    // already present.
    vehicle_local_entry* add_vehicle(const vehicle_add_arguments& arguments);
    // The same with a vehicle of the caller's.
    vehicle_local_entry* add_vehicle(const vehicle_add_arguments& arguments,
                                     vx_owned_ptr<c_scene_vehicle> vehicle);
    // Inflates the file block and posts its load; only for an entry in state 1, which goes to
    // 2. A block that does not inflate gives a failed load. A non-empty base state replaces the
    // entry's state bytes. False when nothing was posted (no such entry, other state, or no
    // worker).
    bool post_load_task(std::uint32_t id, std::span<const std::uint8_t> file_block,
                        vx_array<std::uint8_t> base_state, vx_physics_scene* physics,
                        const c_game_data* game_data, const c_component_definition_library* definitions,
                        std::uint8_t is_first_spawn, std::uint8_t is_player_created);
    // The same with the file's plain text, moved into the task: nothing is packed or unpacked on
    // the caller's thread.
    bool post_load_text_task(std::uint32_t id, vx_array<std::uint8_t> text, vx_physics_scene* physics,
                             const c_game_data* game_data, const c_component_definition_library* definitions,
                             std::uint8_t is_first_spawn, std::uint8_t is_player_created);
    // The same with the vehicle's user file, read and inflated by the task on "vehicle_save"
    // under `file_lock` (which outlives the container): the caller's thread reads nothing. With a
    // state path the task also reads and parses that state file after a good load
    // (c_vehicle_local_thread_task_load::state_path).
    bool post_load_file_task(std::uint32_t id, vx_fair_mutex& file_lock, vx_string path,
                             std::uint32_t size_limit, vx_physics_scene* physics,
                             const c_game_data* game_data, const c_component_definition_library* definitions,
                             std::uint8_t is_first_spawn, std::uint8_t is_player_created,
                             vx_string state_path = {});
    // Withdraws a load still queued, else waits for the running one; then the vehicle leaves
    // the scene and the entry is deleted. False when there is no entry with the id.
    bool remove_vehicle(std::uint32_t id, vx_physics_scene& physics);
    // Removes every entry.
    void remove_all(vx_physics_scene& physics);
    // Client: each loading entry whose load is done goes to 4, and its id is handed to the
    // request sink (request 39). Nothing on the authority.
    void request_vehicle_states(bool authority, const std::function<void(std::uint32_t)>& request);
    // The load of an entry in state 2 has finished (read under the task's mutex).
    [[nodiscard]] static bool is_load_done(const vehicle_local_entry& entry);
    // Attaches a loaded entry (state 2, 4 or 6, load finished) and deletes its task; the caller
    // sets the state.
    bool attach_loaded(vehicle_local_entry& entry, vx_physics_scene& physics);
    // Hands a load task that is done with to "vehicle_save", which frees its text and body
    // records there; the tasks so handed are deleted once they have run.
    void release_spent_load(vx_owned_ptr<c_vehicle_local_thread_task_load> task);
    // The scene links for one entry entering or leaving the scene.
    [[nodiscard]] vehicle_scene_links scene_links_for(vx_physics_scene& physics,
                                                      const vehicle_local_entry& entry);

    // A new detail level for every vehicle; one whose load is in flight takes it when attached.
    void set_vehicle_detail(std::uint32_t detail);

    // ---- lookups
    [[nodiscard]] vehicle_local_entry* get_entry(std::uint32_t id) const;
    // The component of a ready body at a voxel; null when there is none.
    [[nodiscard]] c_scene_vehicle_component_base* find_component(std::uint32_t id, std::uint32_t body_index,
                                                                 const vx_vec3i& voxel) const;
    // Appends every body of every ready entry (its compartment set).
    void collect_compartment_sets(vx_ring_array<const c_scene_vehicle_body*>& list) const;

    // ---- appliers of the server's vehicle events and message
    vehicle_local_entry* apply_add_vehicle(const c_server_to_client_event_add_vehicle& event);
    bool apply_set_vehicle_data(const c_network_message_server_to_client_set_vehicle_data& message,
                                vx_physics_scene* physics, const c_game_data* game_data,
                                const c_component_definition_library* definitions);
    // Only in state 4: attach, then the delta against state_bytes is read; state 5.
    bool apply_initial_vehicle_state(std::uint32_t id, std::span<const std::uint8_t> delta,
                                     vx_physics_scene& physics);
    // Any state: state_bytes follows the delta; the vehicle reads it once no load is in flight.
    bool apply_delta_vehicle_state(std::uint32_t id, std::span<const std::uint8_t> delta);
    // Only in state 5: the compressed transform state becomes each body's target.
    bool apply_sync_vehicle_physics(std::uint32_t id, std::span<const std::uint8_t> block, std::int32_t tick);
    // ---- couplings (c_vehicle_local_container_couplings.cpp)
    // Couples the component at voxel A of vehicle A with the one at voxel B of vehicle B: both
    // entries ready, both components connectors, docking doors or nuclear joins of one kind (a
    // fuel assembly with a fuel rod) and neither coupled already. Connector and fuel-rod
    // constraints are made only with `authority`; docking constraints on every process. False
    // when refused.
    bool apply_create_connection(vx_physics_scene* physics, std::uint32_t vehicle_a, const vx_vec3i& voxel_a,
                                 std::uint32_t vehicle_b, const vx_vec3i& voxel_b, bool authority = false);
    // Parts the coupled component at the voxel (first entry with the id that has a vehicle, any
    // state) from its partner; a connector's bodies get their mass back when no other connector
    // of theirs is coupled. False when nothing was coupled there.
    bool apply_destroy_connection(vx_physics_scene* physics, std::uint32_t vehicle_id, const vx_vec3i& voxel);
    // The event forms a client applies.
    bool apply_create_connection(const c_server_to_client_event_create_connection& event,
                                 vx_physics_scene* physics = nullptr);
    bool apply_destroy_connection(const c_server_to_client_event_destroy_connection& event,
                                  vx_physics_scene* physics = nullptr);
    // The coupling search of a tick: connectors, docking doors, nuclear joins. Pull and alignment
    // points on every process; on the authority couplings are made and broken, each announced to
    // every connected peer but peer 0 (`session` null: announced to none).
    void update_couplings(vx_physics_scene* physics, bool authority, c_scene_peer_session* session);
    // Belt-fed weapons of different bodies whose belt ends touch become partners for this tick.
    void pair_ammo_connectors();
    // Empties every coupling component's pull and alignment lists (until their own tick reads them).
    void clear_coupling_pulls();
    // Only in state 5 with bodies.
    bool apply_train_connector_state(const c_server_to_client_event_set_train_connector_state& event);
    // Only in state 5: an impulse on the body's physics object, velocity change limited to 150.
    bool apply_body_impulse(const c_server_to_client_event_handle_force& event, vx_physics_scene& physics);

    // ---- per tick
    // Every ready vehicle's steps in their fixed order, then finish_tick.
    void update(const vehicle_update_context& context);
    // Applies the body tasks' results and ends the network step of every ready vehicle with bodies.
    void finish_tick(const vehicle_update_context& context);
    // Lists `finishing` and `finishing_harm` for finish_tick; spread, also makes the bodies'
    // results of the vehicles that may go apart (body_results_apart).
    void list_harming_vehicles(const vehicle_update_context& context);
    // The network steps' ends of the vehicles listed by finish_tick, side by side on the tick pool.
    void end_network_steps();
    // The parts' simulate pass of every vehicle in `parts_stepping`, in vehicle order; side by
    // side on the tick pool where every vehicle's parts allow it (simulate_side_by_side).
    void simulate_parts(const vehicle_body_tick_args& component_args, vx_physics_scene* physics,
                        vx_worker_pool* pool);
    // Whether this update's simulate pass runs side by side: a pool, at least
    // `vehicle_network_steps::least_spread` vehicles, some stepping their networks apart, every
    // vehicle's parts able to, and no pass in the last `simulate_one_by_one_after` ticks that met
    // an order-dependent call.
    [[nodiscard]] bool simulate_side_by_side(vx_worker_pool* pool);
    // What every pass apart needs: a pool, at least `vehicle_network_steps::least_spread`
    // vehicles, some stepping their networks apart, and none of its one-by-one ticks left (one is
    // counted off when some are).
    [[nodiscard]] bool may_pass_apart(std::uint32_t& one_by_one_ticks, vx_worker_pool* pool);
    // The same for the bodies' tick: every vehicle's bodies able to (ticks_bodies_apart) and no
    // such pass in the last `simulate_one_by_one_after` ticks that met an order-dependent call.
    [[nodiscard]] bool tick_bodies_side_by_side(const vehicle_body_tick_args& args, vx_worker_pool* pool);
    // Where the bodies' tick runs side by side, the vehicles stepping apart tick their bodies on
    // the tick pool into their records; the random state they started from is returned, and the
    // update hands the records on at each vehicle's turn. Nothing where the pass stays in order.
    [[nodiscard]] std::optional<std::uint32_t> tick_bodies_apart(const vehicle_update_context& context,
                                                                 vx_worker_pool* pool);
    // Runs `call(vehicle, random_start)` on the pool for every vehicle stepping apart, after the
    // world's layers are made ready for reads from many threads; gives the random state the pass
    // starts from.
    template <typename Call>
    std::uint32_t run_apart(const vehicle_body_tick_args& args, vx_worker_pool* pool, Call call);
    // The bodies' tick arguments of the update, without the fire steps.
    [[nodiscard]] vehicle_body_tick_args bodies_tick_args(const vehicle_update_context& context);
    // One vehicle's bodies' tick with its fire steps; recorded from the random state given.
    void tick_bodies_of(c_scene_vehicle& vehicle, const vehicle_update_context& context,
                        std::optional<std::uint32_t> recorded_from);
    // Hands each ready vehicle's rocket wash contacts to `rocket_wash`.
    void hand_on_rocket_wash();
    // The carrier search alone (the first step of update): each ready vehicle's bodies lose their
    // host, then each body held by the sphere of a carrier with more voxels takes as host the
    // compartment there of the one with the fewest (the first of equal counts). Side by side on
    // the tick pool from `vehicle_network_steps::least_spread` vehicles.
    void find_carriers();
    // The vehicles handled by one chunk of the carrier search.
    static constexpr std::uint32_t carrier_vehicles_a_range = 16;
    // Clients, after the world tick: each ready vehicle with bodies moves its bodies toward their
    // targets by the ticks from the first body's target tick to the network tick (0 when the
    // target lies ahead). Nothing on the authority.
    void interpolate_vehicles(vx_physics_scene& physics, std::uint64_t network_tick, bool authority);

    [[nodiscard]] bool has_workers() const { return save_worker.has_value(); }
    // Remakes the "vehicle_tick" pool with vehicle_tick_thread_count(setting) threads, once every
    // body task has been waited for; nothing without workers or when the count stays.
    void set_tick_threads(std::uint32_t setting);

    std::uint32_t vehicle_detail = 0;
    // Where load failures are reported; null: the console.
    vx_log_output* load_log = nullptr;
    // What each load may take (see vehicle_load_inputs); zero: no budget.
    std::uint64_t load_memory_budget = vehicle_load_default_memory_budget;
    std::chrono::milliseconds load_time_budget = vehicle_load_default_time_budget;
    // The per-vehicle part caps of every load (the server settings; see vehicle_part_caps).
    vehicle_part_caps load_part_caps;
    // The microcontroller caps each load applies, and the logic's share of the tick.
    vehicle_logic_limits logic_limits;
    // Each vehicle's share of the tick in cost units (vehicle_tick_account; 0: no share), taken
    // when it enters the scene.
    std::uint32_t tick_share = vehicle_tick_share_default;
    // The contact points the last physics step found on each vehicle's objects, by vehicle id.
    std::unordered_map<std::uint32_t, std::uint32_t> contact_points;
    // Who a vehicle's line names after its id: where it came from and where it is (the scene
    // fills it; empty: the place alone).
    std::function<std::string(const vehicle_local_entry&)> describe_vehicle;
    // Start of the world tick: every ready vehicle's account takes the tick and its contacts and
    // decides whether its parts step; a vehicle whose state settled or grew worse gets its one
    // line (rate-limited), and one put to sleep has its bodies' islands put to sleep.
    void account_vehicles(vx_physics_scene* physics, std::uint64_t tick);
    vx_ring_array<c_scene_vehicle_component_base*> connectors;
    vx_ring_array<c_scene_vehicle_component_base*> belt_links;
    vx_ring_array<c_scene_vehicle_component_base*> docking_doors;
    vx_ring_array<c_scene_vehicle_component_base*> nuclear_links;
    // The contact callback reads the entries on "physics" while a step runs; it holds this shared,
    // and adding or removing an entry holds it alone.
    mutable std::shared_mutex entries_guard;

private:
    struct coupling_search
    {
        vx_physics_scene* physics = nullptr;
        bool authority = false;
        c_scene_peer_session* session = nullptr;
    };
    void couple_connectors(const coupling_search& search);
    void couple_docking_doors(const coupling_search& search);
    void couple_nuclear(const coupling_search& search);
    // `fits` decides which two engaged components may join.
    template <typename C, typename Engaged, typename Fits>
    void couple_joins(const coupling_search& search, vx_ring_array<c_scene_vehicle_component_base*>& list,
                      C* (c_scene_vehicle_component_base::*as)(), Engaged engaged, Fits fits,
                      std::span<const vx_vec3> offsets, bool flip, float join);
    // Couples the pair (authority) and announces it, also when refused.
    void couple(const coupling_search& search, c_scene_vehicle_component_base& a,
                c_scene_vehicle_component_base& b);
    void announce_create(const coupling_search& search, const c_scene_vehicle_component_base& a,
                         const c_scene_vehicle_component_base& b);
    // Parts the component (authority) and announces it.
    void part(const coupling_search& search, c_scene_vehicle_component_base& component);
    void restore_coupled_mass(vx_physics_scene* physics, c_scene_vehicle_body* body);
    // The octree query results, kept between ticks.
    vx_ring_array<vx_bounds_octree<c_scene_vehicle_component_base*>::item*> m_coupling_found;
    // The search's trees (edge 1024 m, smallest item 4 m), emptied and refilled each tick with
    // their storage kept: the connectors' track and free trees, and one for doors and rod joins.
    vx_bounds_octree<c_scene_vehicle_component_base*> m_track_tree{vx_vec3{}, 1024.0f, 4.0f};
    vx_bounds_octree<c_scene_vehicle_component_base*> m_free_tree{vx_vec3{}, 1024.0f, 4.0f};
    vx_bounds_octree<c_scene_vehicle_component_base*> m_join_tree{vx_vec3{}, 1024.0f, 4.0f};
    // The account's lines, made on first use over the load log (or the console).
    std::optional<rate_limited_log> m_share_log;
    // The lines about unreadable vehicle state files, made on first use over the load log.
    std::optional<rate_limited_log> m_state_file_log;

public:
    vx_ring_array<vehicle_component_fire> pending_component_fires;
    // The characters and creatures that the contact harm may reach, by their physics objects.
    vehicle_harm_owner_registry harm_owners;
    // What a vehicle entering or leaving the scene is joined to besides the container's lists and
    // the physics scene (set by the scene; the container fills in the rest for each call, the
    // process's role among them).
    vehicle_scene_links scene_links;
    std::optional<vx_worker_thread> save_worker;
    std::optional<vx_worker_pool> tick_worker;
    vx_ring_array<vx_owned_ptr<vehicle_local_entry>> entries;
    // Load tasks of attached vehicles, posted again to free what they hold on "vehicle_save";
    // each is deleted here once it is no longer in flight.
    std::vector<vx_owned_ptr<c_vehicle_local_thread_task_load>> spent_loads;
    // Filled by the vehicle ticks of one update and consumed by it.
    vx_ring_array<vehicle_extinguish_point> extinguish_points;
    // The bodies' jet hits of this tick, turned into extinguish points by the tick.
    vx_ring_array<particle_strip_hit> strip_hits;
    // Takes the rocket motors' wash contacts after the vehicles have stepped.
    vehicle_rocket_wash_sink rocket_wash;
    // The carrier search's index, rebuilt each tick; kept for its storage.
    vehicle_carrier_index carrier_index;
    // One body of the carrier search: its sphere when it carries, and its world centre.
    struct carrier_body
    {
        const c_scene_vehicle* vehicle = nullptr;
        c_scene_vehicle_body* body = nullptr;
        std::uint32_t index = 0;
        std::uint8_t carries = 0;
        vx_vec3d reach_centre;
        double reach = 0.0;
        vx_vec3d centre;
    };
    // The ready vehicles of the search, where each one's bodies start in `carrier_bodies` (one
    // more at the end: the count), those bodies in vehicle and body order, and the place there of
    // each carrier by its number; kept for their storage.
    std::vector<const c_scene_vehicle*> carrier_vehicles;
    std::vector<std::uint32_t> carrier_body_first;
    std::vector<carrier_body> carrier_bodies;
    std::vector<std::uint32_t> carriers;
    vx_pool_split carrier_split;
    // The vehicles whose parts step in this update, in order, and their network steps.
    std::vector<c_scene_vehicle*> parts_stepping;
    vehicle_network_steps network_steps;
    // The vehicles whose network steps end this update, ended side by side: each writes only its
    // own networks and their slots, and reads stores nothing of the tick's end writes.
    std::vector<c_scene_vehicle*> network_steps_ending;
    vx_pool_split network_end_split;
    // The ready vehicles with bodies that finish_tick goes through, and whether each may harm
    // (c_scene_vehicle::may_harm), asked side by side beforehand.
    std::vector<c_scene_vehicle*> finishing;
    std::vector<std::uint8_t> finishing_harm;
    vx_pool_split harm_split;
    vehicle_body_results_apart body_results_apart;
    // Ticks the simulate pass stays one vehicle after the other once a pass side by side met a
    // call whose outcome could follow the threads' timing (a new world record, the oil map touched
    // by two vehicles, random numbers drawn by two), and the ticks of that left.
    static constexpr std::uint32_t simulate_one_by_one_after = 600;
    std::uint32_t simulate_one_by_one_ticks = 0;
    // Updates whose simulate pass ran side by side.
    std::uint64_t simulate_passes_side_by_side = 0;
    // The same for the bodies' tick.
    std::uint32_t bodies_one_by_one_ticks = 0;
    std::uint64_t tick_bodies_passes_side_by_side = 0;
    // Water tasks the tick thread took off the pool's queue and ran itself before the bodies' pass.
    std::uint64_t water_tasks_run_here = 0;
    // By `parts_stepping` index: 1 where a body's water task was still out when asked.
    std::vector<std::uint8_t> water_tasks_out;
    vx_pool_split simulate_split;

private:
    // Lists the ready vehicles' bodies in `carrier_bodies`, each with its host cleared.
    void list_carrier_bodies();
    // The host of one listed body among the carriers of `carrier_index`.
    void find_host(const carrier_body& carried) const;
    [[nodiscard]] vx_worker_pool* carrier_pool();
    // Posts the load task of an entry in state 1 (see post_load_task).
    bool post_load(vehicle_local_entry& entry, vx_owned_ptr<c_vehicle_local_thread_task_load> task,
                   vx_physics_scene* physics, const c_game_data* game_data,
                   const c_component_definition_library* definitions, std::uint8_t is_first_spawn,
                   std::uint8_t is_player_created);
    // The first entry with the id, with its index.
    [[nodiscard]] std::optional<std::uint32_t> index_of(std::uint32_t id) const;
    // Makes the id index again from the entries, the first entry of an id winning.
    void index_entries();

    // Entry index by vehicle id, kept by adding and removing entries; a lookup trusts it only where
    // the entry it names has the id, and otherwise walks the entries.
    std::unordered_map<std::uint32_t, std::uint32_t> m_index_by_id;
    // Reads full state bytes into the vehicle (flags 4).
    static bool read_state(vehicle_local_entry& entry);
};
