#pragma once
// Handles of the bodies in the physics scene. Each owns its Bullet body and shapes and caches
// what the game reads (transform, velocities), so that game code never reads Bullet while a
// step may run. The user pointer of every body made here is its scene object. Bullet's classes
// are only named here: code that touches a body or shape includes vx_physics_world.h (the body)
// or vx_bullet.h itself.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_body_contact.h"
#include "engine/physics/vx_physics_list.h"

#include <atomic>
#include <cstdint>

class btBoxShape;
class btCapsuleShape;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btCylinderShape;
class btDynamicsWorld;
class btSphereShape;
class vx_physics_rigid_body;
class vx_physics_scene;
class vx_physics_registry;
class vx_physics_scene_object;
class vx_physics_constraint;
class vx_physics_rope;

// Default filtering of a body made with group 0 and mask 0; 127 stands for all groups.
inline constexpr std::int32_t physics_all_groups = 127;
inline constexpr std::int32_t physics_dynamic_group = 1;
inline constexpr std::int32_t physics_dynamic_mask = 127;
inline constexpr std::int32_t physics_static_group = 2;
inline constexpr std::int32_t physics_static_mask = 125;

// Collision flag of this scene (not a Bullet flag): the body follows its target transform and
// ignores force, impulse and torque commands.
inline constexpr int physics_no_forces_flag = 0x800;

// Called once when the object it is registered with is destroyed.
struct vx_physics_destroy_listener
{
    using handler_fn = void (*)(void* user, vx_physics_scene& scene, vx_physics_scene_object& object);

    void* user = nullptr;
    handler_fn handler = nullptr;
};

class vx_physics_scene_object : public vx_physics_list_entry
{
public:
    // Identity rotation at `position`; inverse mass 1 / mass for mass > 0, else 0; no body.
    vx_physics_scene_object(const vx_vec3d& position, float mass, std::int32_t group, std::int32_t mask);
    virtual ~vx_physics_scene_object();
    vx_physics_scene_object(const vx_physics_scene_object&) = delete;
    vx_physics_scene_object& operator=(const vx_physics_scene_object&) = delete;

    // Makes `body` on `shape` (the object's shape, not taken over) and adds it to the world.
    void create_rigid_body(btDynamicsWorld& world, btCollisionShape* shape, bool no_forces, bool keep_awake);
    // Takes an existing body out of the world and deletes it.
    void drop_body(btDynamicsWorld& world);
    // Calls and clears the destroy listeners, then takes the body out of the world.
    void notify_destroy(vx_physics_scene& scene, btDynamicsWorld& world);
    void add_destroy_callback(void* user, vx_physics_destroy_listener::handler_fn handler);
    // Removes the first listener registered with this user and handler.
    void remove_destroy_callback(void* user, vx_physics_destroy_listener::handler_fn handler);

    [[nodiscard]] const vx_mat4d& get_transform() const { return transform; }
    [[nodiscard]] vx_vec3 get_angular_velocity() const { return angular_velocity; }
    // Velocity of the body's material at a world point (linear plus angular about its origin).
    [[nodiscard]] vx_vec3 velocity_at(const vx_vec3d& point) const;
    // The game's record behind a Bullet object, or null (ropes, objects of no scene).
    [[nodiscard]] static vx_physics_scene_object* from_bullet(const btCollisionObject* object);
    // The object's Bullet collision object (its body; a ghost's ghost object), or null.
    [[nodiscard]] virtual btCollisionObject* collision_object() const;

    float mass = 0.0f;
    float inverse_mass = 0.0f;
    // The body's own gravity is (0, -gravity, 0).
    float gravity = 10.0f;
    // Cached world transform, refreshed by the read-back after every step.
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    float linear_damping = 0.0f;
    float angular_damping = 0.0f;
    // Null until the create command has run; always null for ghosts.
    vx_owned_ptr<vx_physics_rigid_body> body;
    // The game's record. Cleared (on the logic thread) when the destroy is queued, read by the
    // substep handler on the physics worker: one pointer-sized value, written and read whole.
    std::atomic<void*> user_data = nullptr;
    std::int32_t collision_group = 0;
    std::int32_t collision_mask = 0;
    // Collision flags as last set by the game (Bullet's flags plus physics_no_forces_flag).
    std::int32_t collision_flags = 0;
    // How strongly radar and sonar see the object; 0 or less: not at all.
    float radar_signature = 0.0f;
    vx_ring_array<vx_physics_destroy_listener> destroy_listeners;
    // Bounds of the shape in the object's own frame, set when the body is made.
    vx_vec3d local_aabb_min;
    vx_vec3d local_aabb_max;
    // Not owned: the joints and ropes that hold this object's body.
    vx_ring_array<vx_physics_constraint*> constraints;
    vx_ring_array<vx_physics_rope*> anchored_ropes;
    // Contact read-back: the most points kept per step (0: none kept), and this body's points
    // of the last step, refreshed by every read-back while it asks (the strongest when more).
    std::uint32_t contact_capacity = 0;
    vx_ring_array<vx_physics_body_contact> body_contacts;

private:
    friend class vx_physics_registry;

    // The objects whose ignore lists name this one, once per entry, so that a dying object is
    // taken out of exactly those lists.
    vx_ring_array<vx_physics_scene_object*> m_ignored_by;
};

class vx_physics_scene_object_box final : public vx_physics_scene_object
{
public:
    vx_physics_scene_object_box(const vx_vec3d& position, const vx_vec3& half_extents, float mass,
                                std::int32_t group, std::int32_t mask, bool no_forces, bool keep_awake);
    ~vx_physics_scene_object_box() override;

    vx_owned_ptr<btBoxShape> shape;
    vx_vec3 half_extents;
    bool no_forces = false;
    bool keep_awake = false;
};

// Axis codes of cylinders and capsules: 1 = x, 3 = z, anything else y.
inline constexpr std::int32_t physics_axis_x = 1;
inline constexpr std::int32_t physics_axis_z = 3;

class vx_physics_scene_object_cylinder final : public vx_physics_scene_object
{
public:
    vx_physics_scene_object_cylinder(const vx_vec3d& position, float length, float radius, float mass,
                                     std::int32_t group, std::int32_t mask, bool no_forces,
                                     std::int32_t axis);
    ~vx_physics_scene_object_cylinder() override;

    // Shape by axis, then the body (never kept awake).
    void build_shape(btDynamicsWorld& world);

    vx_owned_ptr<btCylinderShape> shape;
    float length = 0.0f;
    float radius = 0.0f;
    bool no_forces = false;
    bool keep_awake = false;
    std::int32_t axis = 0;
};

class vx_physics_scene_object_capsule final : public vx_physics_scene_object
{
public:
    static constexpr float min_radius = 0.01f;
    static constexpr float max_radius = 256000.0f;

    vx_physics_scene_object_capsule(const vx_vec3d& position, float radius, float height, float mass,
                                    std::int32_t group, std::int32_t mask, bool no_forces, bool keep_awake,
                                    std::int32_t axis);
    ~vx_physics_scene_object_capsule() override;

    // Clamps the radius (and keeps the clamped value), makes the shape by axis, then the body.
    void build_shape(btDynamicsWorld& world);

    vx_owned_ptr<btCapsuleShape> shape;
    float radius = 0.0f;
    float height = 0.0f;
    bool no_forces = false;
    bool keep_awake = false;
    std::int32_t axis = 0;
};

class vx_physics_scene_object_sphere final : public vx_physics_scene_object
{
public:
    vx_physics_scene_object_sphere(const vx_vec3d& position, float radius, float mass, std::int32_t group,
                                   std::int32_t mask, bool keep_awake);
    ~vx_physics_scene_object_sphere() override;

    vx_owned_ptr<btSphereShape> shape;
    float radius = 0.0f;
    // Spheres never follow a target transform.
    bool no_forces = false;
    bool keep_awake = false;
};

// A compound shape and the box and other child shapes it owns, filled apart from any scene (a
// loading worker builds it while the simulation runs) and handed whole to a compound object.
class vx_physics_compound_children
{
public:
    vx_physics_compound_children();
    ~vx_physics_compound_children();
    vx_physics_compound_children(const vx_physics_compound_children&) = delete;
    vx_physics_compound_children& operator=(const vx_physics_compound_children&) = delete;

    void add_box(const vx_mat4d& local_transform, const vx_vec3& half_extents);
    // Takes the shape over.
    void add_owned_child(const vx_mat4d& local_transform, vx_owned_ptr<btCollisionShape> child);
    // As the compound object's add_shared_child.
    void add_shared_child(const vx_mat4d& local_transform, const btCollisionShape* child);
    [[nodiscard]] int child_count() const;

    // Dynamic child tree, no initial capacity.
    vx_owned_ptr<btCompoundShape> shape;
    vx_ring_array<vx_owned_ptr<btBoxShape>> box_children;
    vx_ring_array<vx_owned_ptr<btCollisionShape>> owned_children;
};

// A compound of box, sphere and other convex children. Children are added right after the create
// call, before the queue next runs: the body's inertia comes from the children present then.
class vx_physics_scene_object_compound_shape final : public vx_physics_scene_object
{
public:
    vx_physics_scene_object_compound_shape(const vx_vec3d& position, float mass, std::int32_t group,
                                           std::int32_t mask);
    ~vx_physics_scene_object_compound_shape() override;

    void add_box(const vx_mat4d& local_transform, const vx_vec3& half_extents);
    void add_sphere(const vx_mat4d& local_transform, float radius);
    // Takes the shape over.
    void add_owned_child(const vx_mat4d& local_transform, vx_owned_ptr<btCollisionShape> child);
    // A shape that stays with its owner (a definition), which outlives the object. Bullet only
    // reads it.
    void add_shared_child(const vx_mat4d& local_transform, const btCollisionShape* child);
    // Takes over a prepared shape with its children, in place of the empty one; false (nothing
    // taken) once the object holds a child. Called where the add calls are.
    bool take_children(vx_physics_compound_children&& children);

    // Dynamic child tree, no initial capacity.
    vx_owned_ptr<btCompoundShape> shape;
    vx_ring_array<vx_owned_ptr<btBoxShape>> box_children;
    vx_ring_array<vx_owned_ptr<btSphereShape>> sphere_children;
    vx_ring_array<vx_owned_ptr<btCollisionShape>> owned_children;
};
