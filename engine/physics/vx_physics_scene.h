#pragma once
// The rigid-body, rope and sensor world of one game world, over Bullet in double precision.
//
// Game code never changes the Bullet world directly: it queues commands (event), which the
// logic thread executes between two steps (execute_events). The step runs once per tick on the
// "physics" worker; afterwards read_back copies the simulated state into the handles, which is
// all game code reads. Only the logic thread touches the lists and the queue, and never while a
// step runs: wait_for_step() ends a posted step, and debug builds assert when the scene's Bullet
// side is touched between a post and its wait.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_list.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"

#include <atomic>
#include <cstdint>
#include <utility>

class vx_worker_thread;
class vx_physics_step_task;
struct vx_physics_segment;
struct vx_physics_ray_hit;

// The joint kinds of the scene.
enum class e_physics_constraint_kind
{
    fixed,
    ball_socket,
    cone_twist,
    slider,
    hinge,
};

// Called on the physics worker after every substep, with the owner given to init_world as the
// world's user info (world->getWorldUserInfo()).
using vx_physics_substep_handler = btInternalTickCallback;

class vx_physics_scene
{
public:
    // A queued command. Commands are executed in push order by execute_events and deleted
    // after the batch; a command deleted without having run releases what it still holds.
    class event
    {
    public:
        event() = default;
        event(const event&) = delete;
        event& operator=(const event&) = delete;
        virtual ~event() = default;
        virtual void execute(vx_physics_scene& scene);
    };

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
    class event_set_activate_threshold;
    class event_set_deactivation_time;
    class event_set_sleeping_thresholds;
    class event_set_angular_factor;
    class event_set_angular_factor_axes;
    class event_set_linear_factor;
    class event_set_mass;

    // One owned list per constraint kind.
    using constraint_list = vx_ring_array<vx_owned_ptr<vx_physics_constraint>>;

    // Game ticks per second (one step each), and the cap on substeps per step.
    static constexpr std::uint32_t ticks_per_second = 60;
    static constexpr int max_substeps = 1000;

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
    // Copies the simulated state into the handles after a finished step: the body lists, the
    // ropes, the joint values, the ghosts' contacts.
    void read_back();
    void read_back_bodies();
    void read_back_ropes();
    void read_back_constraints();
    // Appends a command at the back of the queue; the queue owns it. Never runs Bullet code.
    void push_event(vx_owned_ptr<event> command);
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

    // ---- Step protocol ----
    // One stepSimulation: time step tick_count / 60 s, substeps of 1 / rate s on the authority,
    // else of 1/60 s. Runs on the calling thread (the worker's task calls it). Gives the number
    // of substeps run.
    int step(std::uint32_t rate, std::uint32_t tick_count, bool authority);
    // Posts one step to `worker` and returns at once (overlapped mode). No step may be pending.
    void post_step(vx_worker_thread& worker, std::uint32_t rate, bool authority);
    // Waits for the posted step, if any; true when there was one. The one call that ends the
    // window in which commands, read-back and queries are not allowed.
    bool wait_for_step();
    // True between post_step and wait_for_step.
    [[nodiscard]] bool step_pending() const { return stepping.load(std::memory_order_acquire); }
    // Debug check for everything that reads or changes the Bullet world on the logic thread.
    void assert_no_step() const;
    // Substeps run by the last step that finished.
    [[nodiscard]] int last_substeps() const { return last_step_substeps; }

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
    vx_physics_ghost_object* create_ghost(vx_owned_ptr<btConvexShape> shape, std::int32_t group,
                                          std::int32_t mask);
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

    // ---- Queries (vx_physics_query.cpp; no step may run) ----
    // The closest hit: its point and its object (null for a rope). False, outputs untouched, when
    // nothing is hit or the segment has no length.
    bool ray_cast_closest(const vx_physics_segment& segment, vx_vec3d& point,
                          vx_physics_scene_object*& object, std::int32_t group, std::int32_t mask);
    // Appends every hit, the list kept nearest first. False when nothing is hit.
    bool ray_cast_all(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                      std::int32_t group, std::int32_t mask);
    // As ray_cast_all, passing over ghosts and objects without contact response.
    bool ray_cast_all_solid(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                            std::int32_t group, std::int32_t mask);
    // Appends the scene objects whose bounds overlap the sphere's box (filtered as a static
    // object); true when the list holds anything afterwards.
    bool overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& objects);

    // ---- Constraint lists (vx_physics_lists.cpp) ----
    // Forgets every overlapping pair of both bodies (and its contacts), when both are set and built.
    void clear_contact_pairs(vx_physics_scene_object* object_a, vx_physics_scene_object* object_b);
    // Appends the record; when both objects have a body, links it to them and adds a Bullet
    // constraint of the kind to the world.
    vx_physics_constraint* add_constraint(constraint_list& list, vx_owned_ptr<vx_physics_constraint> record,
                                          e_physics_constraint_kind kind);
    // Takes the record out of the list (the last record moves into its place), removes and
    // deletes its Bullet constraint, unlinks it and deletes it; a record not in the list is left alone.
    void remove_constraint(constraint_list& list, vx_physics_constraint* record);

    // Bullet's contact-added hook: mirrors a contact normal that points to the back of a mesh
    // triangle onto the triangle's face side. Always returns false.
    static bool on_contact_added(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0,
                                 int index0, const btCollisionObjectWrapper* object1, int part1, int index1);
    // Bullet's default near callback; the scene filters by groups, masks and ignore lists only.
    static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

    // Shared create and destroy work of the commands. A destroyed body first loses the
    // constraints and rope anchors that still hold it, so that Bullet keeps no pointer to it.
    void detach_joints(vx_physics_scene_object& object);
    // Takes a dying collision object, already out of the world, out of the ignore list of every
    // body and ghost in the world, so that no list keeps its address for a later object to reuse.
    void forget_in_ignore_lists(const btCollisionObject* object);
    // ---- Object lists ----
    // Appends the capsule (plain or tree) and builds its shape and body in the world.
    vx_physics_scene_object_capsule*
    add_capsule(vx_ring_array<vx_owned_ptr<vx_physics_scene_object_capsule>>& list,
                vx_owned_ptr<vx_physics_scene_object_capsule> object);
    // Finds the object in the list (nothing when it is not there), runs its destroy listeners,
    // takes its body and joints out of the world and deletes it; the last object moves into its
    // place.
    template <typename T>
    void remove_object(vx_ring_array<vx_owned_ptr<T>>& list, T* object);
    // Runs the destroy listeners of every object in list order and takes the bodies out of the
    // world, then deletes every object and releases the list.
    template <typename T>
    void destroy_object_list(vx_ring_array<vx_owned_ptr<T>>& list);

    // ---- Members ----
    vx_owned_ptr<btDefaultCollisionConfiguration> collision_configuration;
    vx_owned_ptr<btCollisionDispatcher> dispatcher;
    vx_owned_ptr<btDbvtBroadphase> broadphase;
    vx_owned_ptr<btSequentialImpulseConstraintSolver> solver;
    vx_owned_ptr<vx_physics_world> world;
    vx_owned_ptr<btSoftBodyWorldInfo> soft_body_world_info;
    vx_ring_array<vx_owned_ptr<event>> event_queue;
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_box>> boxes;
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_cylinder>> cylinders;
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_sphere>> spheres;
    // Characters, birds, ragdoll bones.
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_capsule>> capsules;
    // Tree trunks (static).
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_capsule>> capsule_trees;
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_convex_mesh>> convex_meshes;
    // Static terrain and mesh objects.
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_triangle_mesh>> triangle_meshes;
    // Vehicle bodies and other compounds.
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_compound_shape>> compound_shapes;
    vx_ring_array<vx_owned_ptr<vx_physics_rope>> ropes;
    vx_ring_array<vx_owned_ptr<vx_physics_ghost_object>> ghosts;
    vx_ring_array<vx_owned_ptr<vx_physics_mesh_group>> mesh_groups;
    vx_ring_array<vx_owned_ptr<vx_physics_constraint>> fixed_constraints;
    vx_ring_array<vx_owned_ptr<vx_physics_constraint>> ball_socket_constraints;
    vx_ring_array<vx_owned_ptr<vx_physics_constraint>> cone_twist_constraints;
    vx_ring_array<vx_owned_ptr<vx_physics_constraint>> slider_constraints;
    vx_ring_array<vx_owned_ptr<vx_physics_constraint>> hinge_constraints;
    // Not owned here: the static unit box made by init_world, held by `boxes`.
    vx_physics_scene_object_box* default_box = nullptr;

private:
    // The teardown of the destructor.
    void destroy();

    // One for the scene's lifetime; installed in the pair cache by init_world.
    vx_owned_ptr<btGhostPairCallback> ghost_pair_callback;
    vx_owned_ptr<vx_physics_step_task> step_task;
    std::atomic<bool> stepping = false;
    int last_step_substeps = 0;
};

// Every constraint list in teardown order, for code that walks all of them.
template <typename F>
void for_each_constraint_list(vx_physics_scene& scene, F&& f)
{
    f(scene.fixed_constraints);
    f(scene.ball_socket_constraints);
    f(scene.cone_twist_constraints);
    f(scene.slider_constraints);
    f(scene.hinge_constraints);
}

template <typename T>
void vx_physics_scene::remove_object(vx_ring_array<vx_owned_ptr<T>>& list, T* object)
{
    const std::uint32_t i = physics_list_find(list, object);
    if (i == list.size())
    {
        return;
    }
    object->notify_destroy(*this, *world);
    detach_joints(*object);
    list.erase_swap_last(i);
}

template <typename T>
void vx_physics_scene::destroy_object_list(vx_ring_array<vx_owned_ptr<T>>& list)
{
    for (vx_owned_ptr<T>& object : list)
    {
        object->notify_destroy(*this, *world);
    }
    list.delete_all();
}
