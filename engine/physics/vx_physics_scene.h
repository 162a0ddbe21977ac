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
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"

#include <atomic>
#include <cstdint>
#include <utility>

class vx_worker_thread;
class vx_physics_step_task;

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
    // Constraint commands and body state commands are declared here as they are added.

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
    // Takes a dying collision object out of every ghost's ignore list.
    void forget_in_ghosts(const btCollisionObject* object);
    template <typename T>
    void destroy_from_list(vx_ring_array<vx_owned_ptr<T>>& list, T* object);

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
void vx_physics_scene::destroy_from_list(vx_ring_array<vx_owned_ptr<T>>& list, T* object)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i).get() == object)
        {
            object->notify_destroy(*this, *world);
            detach_joints(*object);
            list.erase_swap_last(i);
            return;
        }
    }
}
