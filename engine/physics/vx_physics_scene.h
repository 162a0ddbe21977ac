#pragma once
// The rigid-body, rope and sensor world of one game world, over Bullet in double precision.
//
// Game code never changes the Bullet world directly: it queues commands (event), which the
// logic thread executes between two steps (execute_events). The step runs once per tick on the
// "physics" worker; afterwards read_back copies the simulated state into the handles, which is
// all game code reads. Only the logic thread touches the lists and the queue, and never while a
// step runs: wait_for_step() ends a posted step.
//
// The scene is the one entry point of game code; its work is done by four parts: the Bullet
// world and its step (simulation), the command queue (events), the lists of records with their
// create and destroy work (registry), and the spatial questions (query).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_command_record.h"
#include "engine/physics/vx_physics_event.h"
#include "engine/physics/vx_physics_event_queue.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_simulation.h"

#include <cstdint>
#include <utility>

class vx_worker_pool;

class btConvexShape;
class vx_worker_thread;

class vx_physics_scene
{
public:
    // A queued command (vx_physics_event.h).
    using event = vx_physics_event;

    // Commands of bodies, ropes and ghosts (vx_physics_scene_events.h).
    class event_create_box;
    class event_create_cylinder;
    class event_create_sphere;
    class event_create_capsule;
    class event_create_capsule_tree;
    class event_create_convex_mesh;
    class event_create_triangle_mesh_prebuilt;
    class event_create_compound_shape;
    class event_destroy_box;
    class event_destroy_cylinder;
    class event_destroy_sphere;
    class event_destroy_capsule;
    class event_destroy_capsule_tree;
    class event_destroy_convex_mesh;
    class event_destroy_compound_shape;
    class event_destroy_triangle_mesh;
    class event_create_rope;
    class event_destroy_rope;
    class event_set_object_rope_rest_length;
    class event_set_object_rope_node_impulse;
    class event_set_object_rope_node_link_data;
    class event_create_ghost;
    class event_destroy_ghost;
    class event_set_transform_ghost;
    class event_set_object_ghost_ignore_collisions;
    class event_set_object_ghost_ignore_collisions_ghost;
    // Constraint commands (vx_physics_commands_constraints.h).
    class event_create_constraint_fixed;
    class event_create_constraint_ball_socket;
    class event_create_constraint_cone_twist;
    class event_create_constraint_slider;
    class event_create_constraint_hinge;
    class event_destroy_constraint_fixed;
    class event_destroy_constraint_ball_socket;
    class event_destroy_constraint_cone_twist;
    class event_destroy_constraint_slider;
    class event_destroy_constraint_hinge;
    class event_set_constraint_silder_linear_limits;
    class event_set_constraint_silder_angular_limits;
    class event_set_constraint_slider_power;
    class event_set_constraint_slider_power_angular;
    class event_set_constraint_cone_twist_limits;
    class event_set_constraint_cone_twist_damping;
    class event_set_constraint_cone_twist_power;
    class event_set_constraint_fixed_set_frames;
    class event_set_constraint_ball_socket_pivot_a;
    class event_set_constraint_ball_socket_feedback;
    class event_set_constraint_hinge_angular_limits;
    class event_set_constraint_hinge_power;
    class event_set_constraint_hinge_set_frames;
    // Body state commands (vx_physics_commands_state.h).
    class event_set_transform;
    class event_set_transform_kinematic;
    class event_set_friction;
    class event_set_collision_flags;
    class event_set_collision_masks;
    class event_set_ignore_collision_check;
    class event_set_clear_ignore_collision_checks;
    class event_set_ccd;
    class event_set_linear_velocity;
    class event_set_angular_velocity;
    class event_set_impulse;
    class event_set_impulse_threshold;
    class event_set_torque;
    class event_set_damping;
    class event_set_gravity;
    class event_set_active;
    class event_set_activate;
    class event_sleep_island;
    class event_set_activate_threshold;
    class event_set_deactivation_time;
    class event_set_sleeping_thresholds;
    class event_set_angular_factor;
    class event_set_angular_factor_axes;
    class event_set_linear_factor;
    class event_set_mass;
    class event_set_contact_read_back;

    // Game ticks per second (one step each), and the cap on substeps per step.
    static constexpr std::uint32_t ticks_per_second = vx_physics_simulation::ticks_per_second;
    static constexpr int max_substeps = vx_physics_simulation::max_substeps;

    // Empty: no Bullet world until init_world.
    vx_physics_scene();
    // Waits for a posted step, then tears everything down (constraints, bodies, ropes, ghosts,
    // groups, unexecuted commands, the Bullet world).
    ~vx_physics_scene();
    vx_physics_scene(const vx_physics_scene&) = delete;
    vx_physics_scene& operator=(const vx_physics_scene&) = delete;

    // Makes the Bullet world and queues the default static 1 m box at the origin, which it
    // returns. `owner` and `substep_handler` receive every substep.
    vx_physics_scene_object_box* init_world(void* owner = nullptr,
                                            vx_physics_substep_handler substep_handler = nullptr);

    // Runs the queued commands in push order (commands queued meanwhile run in the same pass),
    // then deletes them all and frees the queue.
    void execute_events();
    // Adds free command blocks for `count` more of each command that per-tick setters of bodies
    // and joints queue (velocities, impulses, factors, damping, activation, transforms, joint
    // frames, pivots, motor power), so a tick queueing that many more takes nothing from the
    // heap. Owners of bodies driven every tick call it as they make them.
    static void reserve_tick_commands(std::uint32_t count);
    // Gives back what reserve_tick_commands added, as those bodies go.
    static void release_tick_commands(std::uint32_t count) noexcept;
    // Copies the simulated state into the handles after a finished step: the body lists, the
    // ropes, the joint values, the ghosts' contacts, the contact points of the bodies that ask.
    void read_back();
    // Appends a command at the back of the queue; the queue owns it. Never runs Bullet code. While
    // the calling thread has a command record bound, the command goes to the record instead.
    void push_event(vx_owned_ptr<event> command)
    {
        if (vx_physics_command_record* record = vx_physics_command_record::bound())
            record->push(std::move(command));
        else
            m_events.push_event(std::move(command));
    }
    // Appends a command at the back of the queue itself, whatever the thread has bound, with what
    // its own_target answers.
    void push_queued(vx_owned_ptr<event> command, const void* own_target)
    {
        m_events.push_event(std::move(command), own_target);
    }
    template <typename E, typename... Args>
    void push(Args&&... args)
    {
        push_event(vx_make_owned<E>(std::forward<Args>(args)...));
    }
    // Queues the create command E, which takes `object` over, and returns the object.
    template <typename E, typename T, typename... Args>
    T* push_create(vx_owned_ptr<T> object, Args&&... args)
    {
        T* handle = object.get();
        push<E>(std::move(object), std::forward<Args>(args)...);
        return handle;
    }

    // The parts. Their lists and Bullet objects are read-only outside the physics code.
    [[nodiscard]] vx_physics_simulation& simulation() { return m_simulation; }
    [[nodiscard]] const vx_physics_simulation& simulation() const { return m_simulation; }
    [[nodiscard]] vx_physics_registry& registry() { return m_registry; }
    [[nodiscard]] const vx_physics_registry& registry() const { return m_registry; }
    [[nodiscard]] const vx_physics_event_queue& events() const { return m_events; }
    // The static unit box made by init_world (held by the box list), or null.
    [[nodiscard]] vx_physics_scene_object_box* default_box() const { return m_default_box; }

    // ---- Step protocol (vx_physics_simulation) ----
    int step(std::uint32_t rate, std::uint32_t tick_count, bool authority)
    {
        return m_simulation.step(rate, tick_count, authority);
    }
    bool post_step(vx_worker_thread& worker, std::uint32_t rate, bool authority)
    {
        return m_simulation.post_step(worker, rate, authority);
    }
    bool wait_for_step() { return m_simulation.wait_for_step(); }
    [[nodiscard]] bool step_pending() const { return m_simulation.step_pending(); }
    void wait_for_step_run() { m_simulation.wait_for_step_run(); }
    [[nodiscard]] bool step_running() const { return m_simulation.step_running(); }
    void assert_no_step() { m_simulation.assert_no_step(); }
    [[nodiscard]] int last_substeps() const { return m_simulation.last_substeps(); }
    // The physics threads, lent to the logic thread's own side-by-side work while no step is
    // posted; null while one is, before init_world, or when the machine has too few threads.
    [[nodiscard]] vx_worker_pool* idle_threads();

    // Overlapped mode, start of the tick: ends a posted step, runs the commands queued while it
    // ran, and reads back.
    void tick_begin_overlapped();
    // Overlapped mode, after the world tick: runs the queued commands and posts the next step.
    void tick_end_overlapped(vx_worker_thread& worker, std::uint32_t rate, bool authority);
    // Synchronous mode, after the world tick: runs the queued commands, steps (on `worker`, or
    // on this thread when it is null), waits, and reads back.
    void tick_synchronous(vx_worker_thread* worker, std::uint32_t rate, bool authority);

    // ---- Bodies ----
    vx_physics_scene_object_box* create_box(const vx_vec3d& position, const vx_vec3& half_extents, float mass,
                                            std::int32_t group, std::int32_t mask, bool no_forces,
                                            bool keep_awake);
    vx_physics_scene_object_cylinder* create_cylinder(const vx_vec3d& position, float length, float radius,
                                                      float mass, std::int32_t group, std::int32_t mask,
                                                      bool no_forces, std::int32_t axis);
    vx_physics_scene_object_sphere* create_sphere(const vx_vec3d& position, float radius, float mass,
                                                  std::int32_t group, std::int32_t mask, bool keep_awake);
    vx_physics_scene_object_capsule* create_capsule(const vx_vec3d& position, float radius, float height,
                                                    float mass, std::int32_t group, std::int32_t mask,
                                                    bool no_forces, bool keep_awake, std::int32_t axis);
    // Tree trunks: along y, neither flag.
    vx_physics_scene_object_capsule* create_capsule_tree(const vx_vec3d& position, float radius, float height,
                                                         float mass, std::int32_t group, std::int32_t mask);
    // The caller made the object with its hull pieces; the command builds it again and adds it.
    void create_convex_mesh(vx_owned_ptr<vx_physics_scene_object_convex_mesh> object);
    // The scene keeps the group; one create command per object, in the group's order.
    vx_physics_mesh_group* create_triangle_meshes_prebuilt(vx_owned_ptr<vx_physics_mesh_group> group);
    // With an empty compound; add its children before the queue next runs.
    vx_physics_scene_object_compound_shape* create_compound_shape(const vx_vec3d& position, float mass,
                                                                  std::int32_t group, std::int32_t mask,
                                                                  bool no_forces, bool keep_awake);

    // Each clears the object's user_data at once, then queues the destroy.
    void destroy_box(vx_physics_scene_object_box* object);
    void destroy_cylinder(vx_physics_scene_object_cylinder* object);
    void destroy_sphere(vx_physics_scene_object_sphere* object);
    void destroy_capsule(vx_physics_scene_object_capsule* object);
    void destroy_capsule_tree(vx_physics_scene_object_capsule* object);
    void destroy_convex_mesh(vx_physics_scene_object_convex_mesh* object);
    void destroy_compound_shape(vx_physics_scene_object_compound_shape* object);
    // Queues a destroy for each object of the group and deletes the group record at once.
    void destroy_triangle_meshes(vx_physics_mesh_group* group);

    // ---- Ropes ----
    // Builds the rope at once and takes over the caller's anchors (the list is left empty).
    vx_physics_rope* create_rope(const vx_vec3d& start, const vx_vec3& start_velocity, const vx_vec3d& end,
                                 const vx_vec3& end_velocity, std::uint32_t segments, float mass,
                                 vx_ring_array<vx_physics_rope_anchor>& anchors, float rest_length);
    void destroy_rope(vx_physics_rope* rope);
    void set_rope_rest_length(vx_physics_rope* rope, float length);
    void set_rope_node_impulse(vx_physics_rope* rope, std::int32_t node, const vx_vec3& force);
    void set_rope_node_link_data(vx_physics_rope* rope, vx_array<vx_physics_rope_node> nodes,
                                 vx_array<vx_physics_rope_link> links);

    // ---- Ghosts ----
    // The ghost owns `shape` from now on.
    // A ghost made with `forms_pairs` false only answers ray and shape queries (see
    // vx_physics_ghost_object::forms_pairs).
    vx_physics_ghost_object* create_ghost(vx_owned_ptr<btConvexShape> shape, std::int32_t group,
                                          std::int32_t mask, bool forms_pairs = true);
    void destroy_ghost(vx_physics_ghost_object* ghost);
    // Also stored at once as the ghost's cached transform.
    void set_transform_ghost(vx_physics_ghost_object* ghost, const vx_mat4d& transform);
    void set_ghost_ignore_collisions(vx_physics_ghost_object* ghost, vx_physics_scene_object* other, bool on);
    void set_ghost_ignore_collisions_ghost(vx_physics_ghost_object* ghost, vx_physics_ghost_object* other,
                                           bool on);

    // ---- Constraints (vx_physics_commands_constraints.cpp) ----
    // Each create call makes the record and returns it at once; the Bullet constraint is made
    // when the command runs, between the bodies of both objects (none when either is missing).
    vx_physics_constraint* create_constraint_fixed(vx_physics_scene_object* object_a,
                                                   vx_physics_scene_object* object_b, const vx_mat4d& frame_a,
                                                   const vx_mat4d& frame_b, std::int32_t disable_collisions);
    vx_physics_constraint* create_constraint_ball_socket(vx_physics_scene_object* object_a,
                                                         vx_physics_scene_object* object_b,
                                                         const vx_vec3d& pivot_a, const vx_vec3d& pivot_b,
                                                         std::int32_t disable_collisions);
    // Never collides its two bodies.
    vx_physics_constraint* create_constraint_cone_twist(vx_physics_scene_object* object_a,
                                                        vx_physics_scene_object* object_b,
                                                        const vx_mat4d& frame_a, const vx_mat4d& frame_b);
    vx_physics_constraint* create_constraint_slider(vx_physics_scene_object* object_a,
                                                    vx_physics_scene_object* object_b,
                                                    const vx_mat4d& frame_a, const vx_mat4d& frame_b,
                                                    std::int32_t disable_collisions);
    vx_physics_constraint* create_constraint_hinge(vx_physics_scene_object* object_a,
                                                   vx_physics_scene_object* object_b, const vx_mat4d& frame_a,
                                                   const vx_mat4d& frame_b, std::int32_t disable_collisions);
    void destroy_constraint_fixed(vx_physics_constraint* record);
    void destroy_constraint_ball_socket(vx_physics_constraint* record);
    void destroy_constraint_cone_twist(vx_physics_constraint* record);
    void destroy_constraint_slider(vx_physics_constraint* record);
    void destroy_constraint_hinge(vx_physics_constraint* record);
    // Parameters: written into the Bullet constraint when the command runs; the record's own
    // frames and pivots keep their creation values. Motors take the maximum first.
    void set_constraint_slider_linear_limits(vx_physics_constraint* record, float lower, float upper);
    void set_constraint_slider_angular_limits(vx_physics_constraint* record, float lower, float upper);
    void set_constraint_slider_power(vx_physics_constraint* record, bool on, float maximum_force,
                                     float target_velocity);
    void set_constraint_slider_power_angular(vx_physics_constraint* record, bool on, float maximum_force,
                                             float target_velocity);
    void set_constraint_cone_twist_limits(vx_physics_constraint* record, float swing_span_1,
                                          float swing_span_2, float twist_span, float softness,
                                          float bias_factor);
    void set_constraint_cone_twist_damping(vx_physics_constraint* record, float damping);
    void set_constraint_cone_twist_power(vx_physics_constraint* record, bool on, float maximum_motor_impulse,
                                         const vx_quat& target_rotation);
    void set_constraint_fixed_frames(vx_physics_constraint* record, const vx_mat4d& frame_a,
                                     const vx_mat4d& frame_b);
    void set_constraint_ball_socket_pivot_a(vx_physics_constraint* record, const vx_vec3& pivot);
    void set_constraint_ball_socket_feedback(vx_physics_constraint* record, bool on);
    void set_constraint_hinge_angular_limits(vx_physics_constraint* record, float lower, float upper);
    void set_constraint_hinge_power(vx_physics_constraint* record, bool on, float maximum_motor_impulse,
                                    float target_velocity);
    void set_constraint_hinge_frames(vx_physics_constraint* record, const vx_mat4d& frame_a,
                                     const vx_mat4d& frame_b);

    // ---- Body state, forces and activation (vx_physics_commands_state.cpp) ----
    // Also stores the transform in the object at once.
    void set_transform(vx_physics_scene_object* object, const vx_mat4d& transform);
    // The target a no-forces body travels to from the next step on; wakes the body.
    void set_transform_kinematic(vx_physics_scene_object* object, const vx_mat4d& transform);
    void set_friction(vx_physics_scene_object* object, float friction);
    // Also stores the flags in the object at once.
    void set_collision_flags(vx_physics_scene_object* object, std::int32_t flags);
    // The object's group and mask follow when the command runs.
    void set_collision_masks(vx_physics_scene_object* object, std::int32_t group, std::int32_t mask);
    void set_ignore_collision_check(vx_physics_scene_object* object, vx_physics_scene_object* other, bool on);
    void clear_ignore_collision_checks(vx_physics_scene_object* object);
    void set_ccd(vx_physics_scene_object* object, float swept_sphere_radius);
    // Both also store the velocity in the object at once.
    void set_linear_velocity(vx_physics_scene_object* object, const vx_vec3& velocity);
    void set_angular_velocity(vx_physics_scene_object* object, const vx_vec3& velocity);
    // A force at a point relative to the centre of mass (world axes) for the next step. An
    // all-zero force queues nothing.
    void apply_impulse(vx_physics_scene_object* object, const vx_vec3& force, const vx_vec3& point,
                       bool activate);
    // The force limited first (physics_clamp_force).
    void apply_impulse_clamped(vx_physics_scene_object* object, const vx_vec3& force, const vx_vec3& point,
                               bool activate, float maximum, float scale);
    // The force limited first; wakes a sleeping body only when it differs enough from
    // `last_force`, which the command holds a reference to.
    void apply_impulse_threshold(vx_physics_scene_object* object, const vx_vec3& force,
                                 const vx_shared_ptr<vx_vec3>& last_force, const vx_vec3& point,
                                 float maximum, float scale);
    void apply_torque(vx_physics_scene_object* object, const vx_vec3& torque);
    // Nothing when both equal the object's dampings; else stores them in the object at once.
    void set_damping(vx_physics_scene_object* object, float linear, float angular);
    // Also stores the gravity in the object at once.
    void set_gravity(vx_physics_scene_object* object, float gravity);
    void set_active(vx_physics_scene_object* object);
    void set_activate(vx_physics_scene_object* object);
    // Puts the body and every body of its island (as the last step joined them: constraints and
    // touching contacts) to sleep at rest, kept-awake bodies too. They stay asleep until a force
    // or an awake body wakes them.
    void sleep_island(vx_physics_scene_object* object);
    // Wakes a sleeping body only when the value differs enough from `last_value`.
    void set_activate_threshold(vx_physics_scene_object* object, float value,
                                const vx_shared_ptr<float>& last_value);
    void set_deactivation_time(vx_physics_scene_object* object, float seconds);
    void set_sleeping_thresholds(vx_physics_scene_object* object, float linear, float angular);
    void set_angular_factor(vx_physics_scene_object* object, float factor);
    void set_angular_factor_axes(vx_physics_scene_object* object, const vx_vec3& factors);
    void set_linear_factor(vx_physics_scene_object* object, const vx_vec3& factors);
    // Also stores the mass and its inverse in the object at once.
    void set_mass(vx_physics_scene_object* object, float mass);
    // From the read-back after the next step on, the body keeps up to `capacity` contact points
    // a step in its `body_contacts` (the strongest when more; the overflow is logged, at most
    // once per physics_contact_cap_log_interval read-backs); 0 stops it.
    void set_contact_read_back(vx_physics_scene_object* object, std::uint32_t capacity);

    // ---- Queries (vx_physics_query; no step may run) ----
    bool ray_cast_closest(const vx_physics_segment& segment, vx_vec3d& point,
                          vx_physics_scene_object*& object, std::int32_t group, std::int32_t mask)
    {
        return m_query.ray_cast_closest(segment, point, object, group, mask);
    }
    bool ray_cast_all(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                      std::int32_t group, std::int32_t mask)
    {
        return m_query.ray_cast_all(segment, hits, group, mask);
    }
    bool ray_cast_all_solid(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                            std::int32_t group, std::int32_t mask)
    {
        return m_query.ray_cast_all_solid(segment, hits, group, mask);
    }
    bool ray_cast_first(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                        vx_physics_ray_filter filter, const void* context, vx_physics_ray_hit& hit)
    {
        return m_query.ray_cast_first(segment, group, mask, filter, context, hit);
    }
    bool ray_cast_any(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                      vx_physics_ray_filter filter, const void* context)
    {
        return m_query.ray_cast_any(segment, group, mask, filter, context);
    }
    bool ray_cast_last(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                       vx_physics_ray_filter filter, const void* context, vx_physics_ray_hit& hit)
    {
        return m_query.ray_cast_last(segment, group, mask, filter, context, hit);
    }
    bool overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& objects)
    {
        return m_query.overlap_sphere(centre, radius, objects);
    }

private:
    // Declared first: the world outlives everything that refers to it.
    vx_physics_simulation m_simulation;
    vx_physics_registry m_registry{*this, m_simulation};
    vx_physics_event_queue m_events;
    vx_physics_query m_query{m_simulation};
    // Not owned here: the static unit box made by init_world, held by the box list.
    vx_physics_scene_object_box* m_default_box = nullptr;
};
