#pragma once
// c_scene_vehicle_body: one rigid body of a loaded vehicle. It owns its components and keeps them
// in a sparse voxel grid (the body's spatial truth: a component is placed whole or not at all),
// the motion state the broadcasts send, the body's compartments, wake and effects, and its
// threaded tick task.
//
// Threads: the body belongs to the simulation thread. Its tick task runs on the "vehicle_tick"
// worker and touches only the compartment set and the wake data (wake_trail, wake_particles);
// between posting the task and waiting for it, the simulation thread must not touch those. The
// body owns the task: replacing it or destroying the body waits for the old task first, so a
// queued or running task is never deleted.

#include "effects_audio/effects/bubble_list.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/spray_particle_emitter.h"
#include "effects_audio/effects/wake_particles.h"
#include "effects_audio/effects/wake_trail.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/bodies/c_vehicle_climate_pass.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/bodies/c_vehicle_motion_state.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/bodies/c_vehicle_voxel.h"
#include "vehicle/bodies/vehicle_body_breach.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/vehicle_bubble_sink.h"
#include "vehicle/components/vehicle_compartment_map.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_convex_piece.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/c_vehicle_opening_seal.h"
#include "vehicle/geometry/ladder_segment.h"
#include "vehicle/geometry/vehicle_render_chunk_set.h"
#include "vehicle/geometry/vehicle_shape_view.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class c_scene_vehicle;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_dynamic_base;
class c_vehicle_block_shape_set;
class c_vehicle_fluid_network;
class c_vehicle_torque_network;
class vehicle_body_render_seam;
class vx_log_output;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_scene_object_compound_shape;
struct c_definition_voxel;
struct vehicle_body_load_data;

// What a vehicle body's physics object carries as its user data.
using vehicle_body_tag = physics_owner_record;

class c_scene_vehicle_component_train;
class vehicle_world_layers;

// A body's bubble list as its components feed it.
class vehicle_body_bubbles final : public vehicle_bubble_sink
{
public:
    explicit vehicle_body_bubbles(bubble_list& list) : m_list(&list) {}
    void add_box(const vx_vec3d& centre, const vx_vec3& velocity, const vx_vec3& size, float amount) override
    {
        bubble_list_add_box(*m_list, centre, velocity, amount, size);
    }

private:
    bubble_list* m_list;
};

// One per train island (the consist): its trucks, its speed in revolutions per second and the
// fractional part of its travelled revolutions, advanced by the body tick.
struct vehicle_train_group_state
{
    vx_ring_array<c_scene_vehicle_component_base*> members;
    float speed = 0.0f;
    // The island's first truck; its master gives the direction of travel.
    c_scene_vehicle_component_train* train = nullptr;
    // Drive input gathered by the members this tick, and last tick's.
    float gathered_input = 0.0f;
    float previous_input = 0.0f;
    // Wheel turn, 0 to 1.
    float angle = 0.0f;
};

class c_scene_object_movable;

class c_scene_vehicle_body
{
public:
    class threaded_tick_task;

    // Voxel pitch in metres.
    static constexpr double voxel_size = 0.25;
    // Voxel coordinates a component may occupy, on every axis.
    static constexpr std::int32_t voxel_limit = 255;

    // Segments of a body's wake trail at the largest size.
    static constexpr std::uint32_t wake_trail_capacity = 500;

    explicit c_scene_vehicle_body(std::int32_t id = 0);
    c_scene_vehicle_body(const c_scene_vehicle_body&) = delete;
    c_scene_vehicle_body& operator=(const c_scene_vehicle_body&) = delete;
    // Waits for the tick task, then deletes the components.
    ~c_scene_vehicle_body();

    // ---- motion --------------------------------------------------------------------------
    void set_target_transform(std::int32_t tick, const vx_mat4d& transform)
    {
        motion.set_target_transform(tick, transform);
    }
    // The largest half extent of the voxel bounds.
    [[nodiscard]] double largest_half_extent() const;

    // ---- voxel grid ----------------------------------------------------------------------
    // Stores the record under its coordinates (the grid takes it); false, and the record freed,
    // when a coordinate lies outside -255 .. 255. Does not test occupancy.
    bool insert_voxel(vx_owned_ptr<c_vehicle_voxel> voxel);
    // The record at the cell, or null (free, or outside the grid).
    [[nodiscard]] c_vehicle_voxel* find_component_at_voxel(const vx_vec3i& voxel) const;
    [[nodiscard]] c_scene_vehicle_component_base* get_component_at_voxel(const vx_vec3i& voxel) const;
    // Claims every voxel of the component or none (a voxel taken or out of range).
    bool add_component_voxels(c_scene_vehicle_component_base& component);
    // Gives back the cells of the component's voxels that this component holds.
    void remove_component_voxels(const c_scene_vehicle_component_base& component);
    // Places the component and takes it over; false (the caller keeps it, the body unchanged)
    // when one of its voxels is taken or out of range.
    bool add_component(std::unique_ptr<c_scene_vehicle_component_base>& component);
    // Removes and deletes a component of this body; false, the body unchanged, for any other.
    bool remove_component(c_scene_vehicle_component_base* component);
    // Takes the component at the list index out of the body without deleting it (its body
    // pointer is left); null for an index past the end.
    std::unique_ptr<c_scene_vehicle_component_base> detach_component_at(std::uint32_t index);
    // Occupied voxels.
    [[nodiscard]] std::uint32_t occupied_voxel_count() const { return component_voxels.count(); }
    // The box of the occupied voxels in body metres; `out` unchanged for an empty grid.
    void compute_voxel_bounds(vx_aabbd& out) const;
    // The mass-weighted centre of the components in body metres, and their total mass. With no
    // mass the centre is the middle of the voxel bounds (the origin for an empty grid). A
    // non-finite or negative mass counts as 0, logged once per definition when a log is given.
    vx_vec3 compute_centre_of_mass(vx_vec3& centre, float& total_mass, vx_log_output* log = nullptr) const;

    // ---- door openings -------------------------------------------------------------------
    // Rebuilds `openings` and `door_seals`: one opening per closed loop of custom door frame
    // pieces, per door and per turret ring, one seal per closed loop of panel pieces; the
    // controlling frame pieces, doors and turrets get their opening. The voxel grid, the
    // component list and the definitions must be complete.
    void build_door_openings(std::uint32_t vehicle_id);

    // ---- tick (c_scene_vehicle_body_tick.cpp) --------------------------------------------
    // The body's per-tick work; nothing without a physics object.
    void tick(const vehicle_body_tick_args& args);
    // Whether this tick (with its climate and fire steps) may run on another thread beside other
    // vehicles: its post-tick parts say so, it has no winches, jets, doors to seal, breaches or
    // train groups, no fire, and it sprays no doors where effects are drawn. It then reads only
    // itself and the unchanging world, and hands the rest on through the tick's sinks.
    [[nodiscard]] bool ticks_apart(bool draws_effects);
    // The tick context the body's components see: the arguments' world part with the body's own
    // (physics object, centre of mass, impulse scale, ids, peers, the vehicle's static flag).
    [[nodiscard]] c_vehicle_tick_context tick_context(const vehicle_body_tick_args& args) const;
    void sync_wheel_groups();
    // Authority only: lines seals up, welds and unwelds them, tells the joined peers.
    void update_door_seals(vx_physics_scene* scene, vehicle_body_network_host* host);
    void update_breach_flow(vehicle_ocean* ocean, vehicle_oil_map* oil_map, std::uint32_t vehicle_id);
    void update_door_spray(vehicle_ocean* ocean, vehicle_particle_sink* particles);
    void update_train_groups();
    // After the body's components simulated: ambient temperature and fluid conversion, every
    // compartment and refinery tank at climate step `tick_counter`.
    void update_compartment_climate(vehicle_world_layers* layers, std::uint32_t tick_counter);
    // The same within the vehicle's tick budget, going on where the last call stopped
    // (c_vehicle_climate_pass); true when the body's pass ended in this call.
    bool step_compartment_climate(vehicle_world_layers* layers, vehicle_tick_budget& budget);
    // The fire step (args.fires) and the damage of the components it reached: the whole step
    // without a budget, else the next share within it; true when the fire step ended. The body
    // tick runs it unless the vehicle does (args.fires_within_budget).
    bool step_fires(const vehicle_body_tick_args& args, vehicle_tick_budget* budget);
    void add_physics_contact(std::int32_t kind, float impulse, const vx_vec3& position, const vx_vec3& second,
                             bool hot, float radius);
    // Before this body or a body of `partner_body`'s vehicle leaves the scene: every seal of this
    // body whose partner is that body loses its constraint (given the scene, on the authority)
    // and its partner. A null partner releases every seal of this body.
    void release_door_seals(vx_physics_scene* scene, const c_scene_vehicle_body* partner_body);

    // ---- mechanisms (c_scene_vehicle_body_mechanisms.cpp) --------------------------------
    // Once per body when the vehicle enters the scene, in this order; each walks the voxel grid
    // along rows of pieces and looks no further than the body.
    // Rail pieces (connector kind 6) in line: the first in list order owns the rail and keeps
    // its extent.
    void link_rails();
    // Queues each piston's slider limits from the extender pieces in line with it.
    void set_piston_travel_limits(vx_physics_scene& scene);
    // Ladders in line (a gap of one free cell allowed) become climbable segments, made in (and
    // owned by) the scene's ladder list; the body keeps their pointers.
    void build_ladder_segments(vx_ring_array<ladder_segment*>& ladder_list);
    // Removes this body's segments from the scene's ladder list, which deletes them (one the list
    // no longer holds is deleted here). The climbers of each segment let go first (their joints
    // through `physics` when given).
    void release_ladder_segments(vx_ring_array<ladder_segment*>& ladder_list, vx_physics_scene* physics);
    // The tracked wheels' tread loops, built anew.
    void build_tread_loops();
    // Jet engine parts joined through ducts and junctions.
    void link_jet_engine_chains();
    // Guns lengthened by barrel pieces in line.
    void link_weapon_barrels();

    // ---- collisions and damage (c_scene_vehicle_body_damage.cpp) -------------------------
    // The body's place in the vehicle from its physics transform, then handle_collisions.
    void process_physics_results(vx_physics_scene* scene, vehicle_particle_sink* particles,
                                 const vx_mat4d& inverse_vehicle_transform, vehicle_body_fire_steps* fires,
                                 vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                                 std::int32_t body_index);
    // After the physics read-back: `step_physics_effects` of the physics-effect list (with a
    // scene), then every queued contact in order: blade hits break blades, block hits damage.
    // Nothing without a physics object.
    void handle_collisions(vx_physics_scene* scene, vehicle_particle_sink* particles,
                           vehicle_body_fire_steps* fires, vehicle_damage_reports* scripts,
                           std::uint32_t vehicle_id, std::int32_t body_index);
    // Authority, after the read-back: the strongest hard hit on each rotor body this step
    // (impulse above rotor_hard_hit_impulse) queued as a blade contact (kind 1). Gives how many
    // were queued; they are the last entries of `physics_contacts`.
    std::uint32_t queue_rotor_hits();
    void apply_collision_damage(vehicle_particle_sink* particles, const vx_vec3& position, float impulse,
                                float radius, vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                                std::int32_t body_index);
    void apply_repair(vehicle_particle_sink* particles, const vx_vec3i& centre,
                      const vx_vec3d& world_position, std::int32_t amount, float radius,
                      vehicle_damage_reports* scripts, std::uint32_t vehicle_id, std::int32_t body_index);
    // Resolves the ten collision sounds into the body's members (names only on the server).
    void create_collision_sounds();
    // The damage mesh of the chunk keyed `key` (a multiple of 16), rebuilt through the seam the
    // body was attached with; the server (no seam) only counts the calls.
    void rebuild_damage_chunk(const vx_vec3i& key);
    // The cell of a point given relative to the centre of mass.
    [[nodiscard]] vx_vec3i voxel_of_point(const vx_vec3& position) const;
    // ---- build and physics shape (c_scene_vehicle_body_build.cpp) ---------------------------
    // On the loading worker, once per body after the file was read: centre of mass, bounds,
    // collision pieces, door openings, compartments, merged hulls, the
    // fire maps resized, components bound to compartments. Touches no GPU or physics object.
    // Past `deadline` the compartment walks stop and the body keeps no compartments (the load that
    // set it is abandoned).
    void build(vehicle_body_load_data& load, std::uint32_t vehicle_id,
               vehicle_body_render_seam* render = nullptr, vx_log_output* log = nullptr,
               std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    // One piece per solid voxel of every component, and a box record per component whose
    // definition has flag 0x400 and a collision shape.
    void add_collision_pieces(c_vehicle_block_shape_set& hulls);
    // On the simulation thread when the vehicle enters the scene: the drawing steps through the
    // seam (null: none), then the compound physics shape. False, with a log line, when the shape
    // would not be finite (the body stays out of the physics scene).
    bool attach(vehicle_body_render_seam* render, vx_physics_scene& scene, const vx_mat4d& vehicle_transform,
                vehicle_body_load_data& load, bool authority, vx_log_output* log = nullptr);
    // On the loading worker after the build: the compound's children (merged hulls, whose shapes
    // move out of `load`, and component boxes) made into `load.children`, so that the attach only
    // hands them over. Touches no physics scene.
    void prepare_physics_children(vehicle_body_load_data& load) const;
    // Whether the compound attach would make is finite: the body's world transform about its
    // centre of mass, its mass and its mesh collision entries.
    [[nodiscard]] bool physics_shape_is_finite(const vx_mat4d& vehicle_transform,
                                               const vehicle_body_load_data& load) const;
    // The compound of the merged hulls and the component boxes (those `load` has prepared, else
    // made here). The hulls' convex shapes move into the physics object. Group/mask 0/0 on the authority,
    // 128/32 (no forces) on a client.
    bool create_physics_shape(vx_physics_scene& scene, vehicle_body_load_data& load,
                              const vx_mat4d& vehicle_transform, bool authority, bool with_shape_view,
                              vx_log_output* log = nullptr);
    // Shape view pieces (body metres), CPU vertex lists.
    void add_shape_view_box(const vx_vec3& min, const vx_vec3& max);
    void add_shape_view_hull(const c_vehicle_convex_hull& hull, const vx_vec3& centre);
    // When the vehicle leaves the scene: tick lists emptied, components' physics released, door
    // seals dropped, the physics object destroyed, ladder segments taken out of the scene's list.
    void release(vehicle_body_render_seam* render, vx_physics_scene& scene,
                 vx_ring_array<const void*>* scene_ladders = nullptr);
    // Before the body is deleted: components, grid, chunks, shape view and compartments go.
    void clear(vehicle_body_render_seam* render = nullptr);

    // Build step 7: the compartment set from the components, openings and seals; the list the
    // components bind to follows it.
    void rebuild_compartments(c_vehicle_block_shape_set& hulls, std::uint32_t vehicle_id, vx_log_output* log,
                              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

    // Clears every fire map and empties the active list; the fire step's previous total stays.
    void extinguish_all_fires() { fires.extinguish_all(); }

    // ---- fluid and torque networks (c_scene_vehicle_body_networks.cpp) --------------------
    // Rebuilds the networks of this body's transfer surfaces into the vehicle's lists: ports
    // matched by position, facing and node type, floods through transmission lines, networks of
    // fewer than two ports dissolved.
    void
    link_fluid_and_torque_networks(vx_ring_array<vx_owned_ptr<c_vehicle_fluid_network>>& fluid_networks,
                                   vx_ring_array<vx_owned_ptr<c_vehicle_torque_network>>& torque_networks);

    // ---- tick task -----------------------------------------------------------------------
    // The body's task for this tick, set up afresh: the previous one is waited for and reused
    // (made on first use); the caller posts it.
    threaded_tick_task& replace_tick_task(const vehicle_compartment_step_contexts& contexts,
                                          bool run_wake = true);
    // Waits until no worker holds the current task; nothing without one.
    void wait_tick_task();

    // ---- water step ----------------------------------------------------------------------
    // Update thread: prepares the compartment set, replaces the task, marks the set in flight
    // and posts the task (false, the mark cleared, when the worker refuses it).
    bool post_water_task(vx_task_poster& worker, const compartment_water_prepare& prepare,
                         vehicle_oil_map* oil_map, bool run_wake = true);
    // Update thread: waits for the task, clears the mark, takes the water-level snapshot, adds the
    // queued contamination and queues the forces (authority, dynamic bodies only).
    void finish_water_task(vx_physics_scene& scene, bool is_authority, vehicle_water_layers* layers,
                           vx_log_output* log = nullptr);
    // Whether the world point lies in a compartment of this body, with its water level; reads
    // only the snapshot taken after the last wait.
    [[nodiscard]] water_level_result query_water_level(const vx_vec3d& point) const
    {
        return compartments.query_water_level(point);
    }

    // ---- record, in order ----------------------------------------------------------------
    c_vehicle_motion_state motion;
    vx_ring_array<vehicle_body_breach> breaches;
    vx_ring_array<vehicle_body_physics_contact> physics_contacts;
    c_scene_vehicle* vehicle = nullptr;
    vehicle_body_tag collision_identity;
    vx_mat4 initial_local_transform;
    vx_mat4 local_transform;
    vx_mat4 previous_local_transform;
    vx_aabbd voxel_bounds;
    vx_aabbd bounds_about_centre_of_mass;
    // Occupied voxel to its record; the count falls on removal.
    vx_cell_octree_counted<c_vehicle_voxel, 256> component_voxels;
    // Owned, in insertion order.
    vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>> components;
    // The dynamic ones among them, in insertion order.
    vx_ring_array<c_scene_vehicle_component_dynamic_base*> dynamic_components;
    // Changes with every change of dynamic_components by the body.
    std::uint64_t dynamic_revision = 0;
    // Some electric port of the components may hold a disturbance counter above 0: the tick
    // lowers the counters while set and clears it once every one is 0. Set by a raise, a loaded
    // counter and an added component.
    bool ports_disturbed = true;
    // The registration group, emptied when the vehicle enters the scene.
    c_vehicle_tick_lists tick_lists;
    vehicle_render_chunk_set block_chunks;
    vehicle_render_chunk_set damage_chunks;
    // The foam trail and spray behind the hull, stepped by the body's task on "vehicle_tick".
    wake_trail trail;
    wake_particle_set wake_particles;
    // The generator state the wakes draw from: the thread that runs the task keeps its own.
    std::uint32_t wake_random = 1;
    // The bubbles of its propellers and water outlets; the jets of its outlets, hoses and rigs.
    bubble_list bubbles;
    // The tick context's bubble sink: this body's list.
    mutable vehicle_body_bubbles bubble_sink{bubbles};
    particle_strip_set particle_strips;
    vehicle_shape_view shape_view;
    vx_shared_ptr<spray_particle_emitter> spray_emitter;
    // While the vehicle is in the scene; null otherwise.
    vx_physics_scene_object* physics_object = nullptr;
    // The physics transform after the last step that left the body finite; a body that turns
    // non-finite is put back there at rest (c_scene_vehicle::keep_bodies_finite).
    vx_mat4d last_finite_transform;
    bool has_last_finite_transform = false;
    vx_vec3 centre_of_mass;
    float mass = 0.0f;
    // The mass before balancing over the balanced mass, times 10.
    float mass_ratio = 10.0f;
    c_vehicle_compartment_set compartments;
    // Filled by the compartment rebuild for the components' bind_compartment, with the map of
    // `compartments`.
    vehicle_compartment_list compartment_list;
    c_vehicle_body_fires fires;
    // Where the compartment climate goes on in the next tick.
    c_vehicle_climate_pass climate_pass;
    // Hull openings and custom door panels, rebuilt by build_door_openings.
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>> openings;
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>> door_seals;
    // Made by build_ladder_segments in the scene's ladder list, which owns them.
    vx_ring_array<ladder_segment*> ladder_segments;
    vx_ring_array<vx_ring_array<c_scene_vehicle_component_base*>> wheel_groups;
    vx_ring_array<vehicle_train_group_state> train_groups;
    // Made by the train island build.
    vx_ring_array<vx_owned_ptr<c_vehicle_train_island>> train_islands;
    std::array<vx_string, 2> door_open_sounds;
    // 10 after a collision effect, lowered by 1 each tick down to 0.
    std::int32_t collision_cooldown = 0;
    std::array<vx_string, 4> crash_small_sounds;
    std::array<vx_string, 4> crash_large_sounds;
    bool is_static = false;
    std::int32_t unique_id = 0;
    // Movable objects stuck to this body (bombs; not owned), in the order they were stuck.
    vx_ring_array<c_scene_object_movable*> attached_movables;
    // Components refused on load because a voxel was taken, by display name.
    name_count_list overlap_tally;
    // Components read but not placed (a turn that is none, off the grid or on a taken voxel).
    std::uint32_t refused_components = 0;
    vx_owned_ptr<threaded_tick_task> tick_task;
    // The compartment of a larger body of another vehicle holding this body's centre (null when
    // none), its water height and that body's velocity at this body's centre.
    const void* host_compartment = nullptr;
    float host_water_level = -1000.0f;
    vx_vec3 host_velocity;
    vx_vec3 wave_drift;
    vx_ring_array<const void*> attachments;

    // Doors that seal against doors of other vehicles.
    vx_ring_array<vehicle_door_seal> sealing_doors;
    // Components fire reached this tick, emptied by the tick.
    vx_ring_array<c_scene_vehicle_component_base*> fire_burnt;
    // The crash sound last chosen: 0-3 small, 4-7 large; -1 none.
    std::int32_t collision_sound = -1;
    // Damage chunk rebuilds asked for (drawn only where something draws).
    std::uint32_t damage_chunk_rebuilds = 0;
    // The drawing seam of the last attach, until clear; null on the server.
    vehicle_body_render_seam* render_seam = nullptr;
    // Door spray particles emitted (drawn only where something draws).
    std::uint32_t door_spray_particles = 0;

    // Built by build_tread_loops.
    vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>> tread_loops;

    // ---- seams until their owners land ---------------------------------------------------
    // The sync records of its components' moving parts (collect_extra_bodies), from attach to
    // release.
    vx_ring_array<body_sync_state*> moving_parts;
    // The body's voxels as the vehicle file's outer form gives them (count and inclusive
    // bounds), until the body loader fills the grid.
    std::uint32_t voxel_count = 0;
    vx_vec3i voxel_min;
    vx_vec3i voxel_max;
};

// The body's tick work on the "vehicle_tick" worker: the compartment water step, then the wake
// trail and the wake particles.
class c_scene_vehicle_body::threaded_tick_task final : public vx_thread_task
{
public:
    threaded_tick_task(c_scene_vehicle_body& body_, const vehicle_compartment_step_contexts& contexts_,
                       bool run_wake_);
    // Waits until no worker holds the task.
    ~threaded_tick_task() override;

    void run() override;
    // It reads and writes only its body: the tick thread may run it while it would wait for it.
    [[nodiscard]] bool runs_on_waiter() const override { return true; }

    c_scene_vehicle_body* body;
    vehicle_compartment_step_contexts contexts;
    bool run_wake;
    // The water step of the set; off for tasks posted without prepare.
    bool run_water = false;
    vehicle_oil_map* oil_map = nullptr;
};

// Heat cracks oil into diesel and jet fuel above 300 degrees; below, diesel and jet fuel combine
// back into oil. The total is not changed.
void fluid_contents_convert_by_temperature(c_fluid_contents& contents);

// The voxels a component occupies: a microcontroller's own list, else its definition's (empty
// without a definition).
[[nodiscard]] const vx_ring_array<c_definition_voxel>&
component_voxel_source(const c_scene_vehicle_component_base& component);
