/*
 * Turns the game's records of physics bodies into Bullet bodies and takes them down again. A
 * record starts with a pose, mass and filter; once it has a shape, create_rigid_body makes the
 * body, links it back to the record and adds it to the world. Compounds collect child shapes
 * first, either directly or through a prepared set handed over whole. On the way out,
 * notify_destroy tells the listeners and unlinks the body from the world, and the destructor frees
 * it. Bullet holds plain pointers throughout, so the order is world entry, then body, then shape,
 * then child shapes.
 */
#include "engine/physics/vx_physics_scene_object.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_world.h"

#include <algorithm>

// The comparison is false for zero, negative and NaN masses, so these get inverse mass 0 without a
// division; mass 4 gives 0.25. The mass itself is stored as passed.
vx_physics_scene_object::vx_physics_scene_object(const vx_vec3d& position, float mass_, std::int32_t group,
                                                 std::int32_t mask)
    : mass(mass_), inverse_mass(mass_ > 0.0f ? 1.0f / mass_ : 0.0f), collision_group(group),
      collision_mask(mask)
{
    transform.set_translation(position);
}

// Defaulted here because the header only forward-declares the body's class, and deleting the body
// needs the full type.
vx_physics_scene_object::~vx_physics_scene_object() = default;

vx_physics_scene_object* vx_physics_scene_object::from_bullet(const btCollisionObject* object)
{
    // The cast from void* is valid because create_rigid_body stores a pointer of exactly this base
    // type. Storing a pointer of another type there would break it.
    return object != nullptr ? static_cast<vx_physics_scene_object*>(object->getUserPointer()) : nullptr;
}

btCollisionObject* vx_physics_scene_object::collision_object() const
{
    return body.get();
}

// The shape must not be null, even for mass 0, since its bounds are read at the end, and it must
// outlive the body.
void vx_physics_scene_object::create_rigid_body(btDynamicsWorld& world, btCollisionShape* shape,
                                                bool no_forces, bool keep_awake)
{
    // A repeated call replaces the body, so the old one leaves the world before its owner is
    // overwritten.
    drop_body(world);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f)
    {
        // Bullet derives a compound's inertia from its bounding box at this moment, so children
        // added later do not change it. Mass 0 skips this and keeps zero inertia, which Bullet
        // treats as static.
        shape->calculateLocalInertia(mass, inertia);
    }
    // Bullet's defaults otherwise: no damping, friction 0.5, no restitution.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    // The pose comes from the cached transform, so a rebuilt body appears where the object was
    // last known to be. Velocities are not passed on: the new body starts at rest.
    info.m_startWorldTransform = mat4d_to_bt_transform(transform);
    body = vx_make_owned<vx_physics_rigid_body>(info);
    // Set before the body enters the world, so that whatever meets it there can already find its
    // object.
    body->setUserPointer(this);
    body->setWorldTransform(info.m_startWorldTransform);

    if (no_forces)
    {
        // Added to the existing flags, because Bullet has already marked a body of mass 0 as
        // static and that mark must stay.
        body->setCollisionFlags(body->getCollisionFlags() | physics_no_forces_flag);
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    // Set for every body, with or without the flag, so that the target starts out as the creation
    // pose.
    body->set_target_transform(body->getWorldTransform());
    // Linear and angular speed limits, half of Bullet's defaults: a body must be slower than both
    // before it may fall asleep.
    body->setSleepingThresholds(0.4, 0.5);
    if (keep_awake)
    {
        // Must precede the add: Bullet puts a static body to sleep on adding it, but leaves this
        // state alone.
        body->setActivationState(DISABLE_DEACTIVATION);
    }

    // Defaults apply only when both values are 0; group 4 with mask 0 is passed on as it is and
    // matches nothing. By Bullet's group and mask test two static bodies do not pair (2 & 125 is
    // 0), while a dynamic and a static one do (1 & 125 is 1, 2 & 127 is 2). The object's own
    // fields stay 0.
    if (collision_group == 0 && collision_mask == 0)
    {
        const bool dynamic = mass > 0.0f;
        world.addRigidBody(body.get(), dynamic ? physics_dynamic_group : physics_static_group,
                           dynamic ? physics_dynamic_mask : physics_static_mask);
    }
    else
    {
        world.addRigidBody(body.get(), collision_group, collision_mask);
    }
    if (mass == 0.0f)
    {
        // Bullet can pass over inactive bodies when it refreshes bounds in a step, so a static
        // body's broadphase entry is brought up to date here.
        world.updateSingleAabb(body.get());
    }

    btVector3 aabb_min;
    btVector3 aabb_max;
    // Measured at the identity pose, the bounds are in the object's own frame: a box with half
    // extents (1, 2, 3) gives (-1, -2, -3) to (1, 2, 3).
    btTransform identity;
    identity.setIdentity();
    shape->getAabb(identity, aabb_min, aabb_max);
    local_aabb_min = vx_vec3d_from_bt(aabb_min);
    local_aabb_max = vx_vec3d_from_bt(aabb_max);
}

void vx_physics_scene_object::drop_body(btDynamicsWorld& world)
{
    if (body)
    {
        // The world keeps a plain pointer to the body, so it must let go before the body is
        // deleted. It has to be the world the body was added to.
        world.removeRigidBody(body.get());
        body.destroy();
    }
}

void vx_physics_scene_object::notify_destroy(vx_physics_scene& scene, btDynamicsWorld& world)
{
    // A listener may not add listeners to a dying object; take the list first.
    vx_ring_array<vx_physics_destroy_listener> listeners(std::move(destroy_listeners));
    // The walk uses the local list, so a handler that removes another listener does not stop that
    // one from being called.
    for (const vx_physics_destroy_listener& listener : listeners)
    {
        // Registration accepts a null handler, so it is skipped here.
        if (listener.handler != nullptr)
        {
            listener.handler(listener.user, scene, *this);
        }
    }
    listeners.destroy();
    if (body)
    {
        // Done after the listeners, which still find the body in the world. Unlike drop_body this
        // leaves the body allocated; the destructor deletes it.
        world.removeRigidBody(body.get());
    }
}

void vx_physics_scene_object::add_destroy_callback(void* user,
                                                   vx_physics_destroy_listener::handler_fn handler)
{
    // Duplicates are kept: a pair registered twice is called twice and needs two removals.
    destroy_listeners.push_back({user, handler});
}

void vx_physics_scene_object::remove_destroy_callback(void* user,
                                                      vx_physics_destroy_listener::handler_fn handler)
{
    for (std::uint32_t i = 0; i < destroy_listeners.size(); ++i)
    {
        const vx_physics_destroy_listener& listener = destroy_listeners.at(i);
        if (listener.user == user && listener.handler == handler)
        {
            destroy_listeners.erase_at(i);
            // Leaving at once matters, as the erase invalidates the reference and shifts the
            // indices. A pair that is not found changes nothing.
            return;
        }
    }
}

// The body goes before the shapes it refers to.

vx_physics_scene_object_box::vx_physics_scene_object_box(const vx_vec3d& position,
                                                         const vx_vec3& half_extents_, float mass_,
                                                         std::int32_t group, std::int32_t mask,
                                                         bool no_forces_, bool keep_awake_)
    : vx_physics_scene_object(position, mass_, group, mask), half_extents(half_extents_),
      no_forces(no_forces_), keep_awake(keep_awake_)
{
}

// C++ destroys a derived class's members before those of its base, so without this explicit step
// the shape would go while the body still pointed to it. The body must already be out of the
// world, since no world is at hand here.
vx_physics_scene_object_box::~vx_physics_scene_object_box()
{
    body.destroy();
}

vx_physics_scene_object_cylinder::vx_physics_scene_object_cylinder(const vx_vec3d& position, float length_,
                                                                   float radius_, float mass_,
                                                                   std::int32_t group, std::int32_t mask,
                                                                   bool no_forces_, std::int32_t axis_)
    : vx_physics_scene_object(position, mass_, group, mask), length(length_), radius(radius_),
      no_forces(no_forces_), axis(axis_)
{
}

vx_physics_scene_object_cylinder::~vx_physics_scene_object_cylinder()
{
    body.destroy();
}

void vx_physics_scene_object_cylinder::build_shape(btDynamicsWorld& world)
{
    // Bullet's cylinders take half extents. Length 4 and radius 1 give (2, 1, 1) along x, (1, 1,
    // 2) along z and (1, 2, 1) along y.
    const btScalar half_length = btScalar(length) / 2;
    const btScalar r = radius;
    // The old body refers to the old shape, so it has to go before the shape is replaced below.
    // The drop inside create_rigid_body then finds nothing to do.
    drop_body(world);
    if (axis == physics_axis_x)
    {
        shape = vx_make_owned<btCylinderShapeX>(btVector3(half_length, r, r));
    }
    else if (axis == physics_axis_z)
    {
        shape = vx_make_owned<btCylinderShapeZ>(btVector3(r, r, half_length));
    }
    else
    {
        shape = vx_make_owned<btCylinderShape>(btVector3(r, half_length, r));
    }
    // The constructor takes no keep_awake, so the field is false unless set from outside.
    create_rigid_body(world, shape.get(), no_forces, keep_awake);
}

vx_physics_scene_object_capsule::vx_physics_scene_object_capsule(const vx_vec3d& position, float radius_,
                                                                 float height_, float mass_,
                                                                 std::int32_t group, std::int32_t mask,
                                                                 bool no_forces_, bool keep_awake_,
                                                                 std::int32_t axis_)
    : vx_physics_scene_object(position, mass_, group, mask), radius(radius_), height(height_),
      no_forces(no_forces_), keep_awake(keep_awake_), axis(axis_)
{
}

vx_physics_scene_object_capsule::~vx_physics_scene_object_capsule()
{
    body.destroy();
}

// Radius 0.001 becomes 0.01 and 300000 becomes 256000; the height is not clamped. Bullet's capsule
// height runs between the centres of the end caps, so it is passed whole, not halved as for a
// cylinder: radius 0.5 and height 2 make a capsule 3 long.
void vx_physics_scene_object_capsule::build_shape(btDynamicsWorld& world)
{
    // A NaN radius fails both comparisons of a clamp; it becomes the smallest radius.
    radius = radius >= min_radius ? std::min(radius, max_radius) : min_radius;
    drop_body(world);
    if (axis == physics_axis_x)
    {
        shape = vx_make_owned<btCapsuleShapeX>(radius, height);
    }
    else if (axis == physics_axis_z)
    {
        shape = vx_make_owned<btCapsuleShapeZ>(radius, height);
    }
    else
    {
        shape = vx_make_owned<btCapsuleShape>(radius, height);
    }
    create_rigid_body(world, shape.get(), no_forces, keep_awake);
}

// Records the dimensions only, as the box does: the shape stays null until it is assigned from
// outside, ahead of create_rigid_body.
vx_physics_scene_object_sphere::vx_physics_scene_object_sphere(const vx_vec3d& position, float radius_,
                                                               float mass_, std::int32_t group,
                                                               std::int32_t mask, bool keep_awake_)
    : vx_physics_scene_object(position, mass_, group, mask), radius(radius_), keep_awake(keep_awake_)
{
}

vx_physics_scene_object_sphere::~vx_physics_scene_object_sphere()
{
    body.destroy();
}

namespace
{
// The add calls shared by a prepared child set and a compound object.
void add_box_child(btCompoundShape& shape, vx_ring_array<vx_owned_ptr<btBoxShape>>& boxes,
                   const vx_mat4d& local_transform, const vx_vec3& half_extents)
{
    // The owner is stored first and the plain pointer read back from it. Growth of the array moves
    // owners, not the shapes, so the compound's pointer stays valid.
    btBoxShape* child = boxes.push_back(vx_make_owned<btBoxShape>(to_bt(half_extents))).get();
    shape.addChildShape(mat4d_to_bt_transform(local_transform), child);
}

void add_owned_shape_child(btCompoundShape& shape, vx_ring_array<vx_owned_ptr<btCollisionShape>>& owned,
                           const vx_mat4d& local_transform, vx_owned_ptr<btCollisionShape> child)
{
    if (!child)
    {
        return;
    }
    // The parameter has been moved from by now, so the pointer must come from the stored owner.
    btCollisionShape* held = owned.push_back(std::move(child)).get();
    shape.addChildShape(mat4d_to_bt_transform(local_transform), held);
}

void add_shared_shape_child(btCompoundShape& shape, const vx_mat4d& local_transform,
                            const btCollisionShape* child)
{
    // A null child is skipped without notice; the child count shows whether one was added.
    if (child == nullptr)
    {
        return;
    }
    // The compound's interface takes a mutable pointer; it never scales or changes its children.
    shape.addChildShape(mat4d_to_bt_transform(local_transform), const_cast<btCollisionShape*>(child));
}
} // namespace

vx_physics_compound_children::vx_physics_compound_children() : shape(vx_make_owned<btCompoundShape>(true, 0))
{
}

vx_physics_compound_children::~vx_physics_compound_children()
{
    // Members are destroyed in reverse order of declaration, which would free the children first.
    // The compound refers to them, so it goes explicitly before them.
    shape.destroy();
}

void vx_physics_compound_children::add_box(const vx_mat4d& local_transform, const vx_vec3& half_extents)
{
    add_box_child(*shape, box_children, local_transform, half_extents);
}

void vx_physics_compound_children::add_owned_child(const vx_mat4d& local_transform,
                                                   vx_owned_ptr<btCollisionShape> child)
{
    add_owned_shape_child(*shape, owned_children, local_transform, std::move(child));
}

void vx_physics_compound_children::add_shared_child(const vx_mat4d& local_transform,
                                                    const btCollisionShape* child)
{
    add_shared_shape_child(*shape, local_transform, child);
}

int vx_physics_compound_children::child_count() const
{
    // Shared children count too. After a handover the shape is gone and the count is 0.
    return shape ? shape->getNumChildShapes() : 0;
}

vx_physics_scene_object_compound_shape::vx_physics_scene_object_compound_shape(const vx_vec3d& position,
                                                                               float mass_,
                                                                               std::int32_t group,
                                                                               std::int32_t mask)
    : vx_physics_scene_object(position, mass_, group, mask), shape(vx_make_owned<btCompoundShape>(true, 0))
{
}

vx_physics_scene_object_compound_shape::~vx_physics_scene_object_compound_shape()
{
    body.destroy();
    // After the body, which uses the compound, and before the child arrays, which the compound
    // refers to.
    shape.destroy();
}

// The transform is relative to the body's origin, which Bullet takes as the centre of mass.
// Children placed off-centre do not move that centre.
void vx_physics_scene_object_compound_shape::add_box(const vx_mat4d& local_transform,
                                                     const vx_vec3& half_extents)
{
    add_box_child(*shape, box_children, local_transform, half_extents);
}

void vx_physics_scene_object_compound_shape::add_sphere(const vx_mat4d& local_transform, float radius)
{
    btSphereShape* child = sphere_children.push_back(vx_make_owned<btSphereShape>(radius)).get();
    shape->addChildShape(mat4d_to_bt_transform(local_transform), child);
}

void vx_physics_scene_object_compound_shape::add_owned_child(const vx_mat4d& local_transform,
                                                             vx_owned_ptr<btCollisionShape> child)
{
    add_owned_shape_child(*shape, owned_children, local_transform, std::move(child));
}

void vx_physics_scene_object_compound_shape::add_shared_child(const vx_mat4d& local_transform,
                                                              const btCollisionShape* child)
{
    add_shared_shape_child(*shape, local_transform, child);
}

bool vx_physics_scene_object_compound_shape::take_children(vx_physics_compound_children&& children)
{
    // An existing body also refuses the handover, because it points to the current shape. On
    // refusal the caller's set is left untouched, while a set with a shape but no children is
    // accepted.
    if (!children.shape || (shape && shape->getNumChildShapes() != 0) || body)
    {
        return false;
    }
    shape = std::move(children.shape);
    // The compound already points to these shapes, so only their ownership moves; dropping an
    // owner here would leave it with a dangling child.
    for (vx_owned_ptr<btBoxShape>& box : children.box_children)
    {
        box_children.push_back(std::move(box));
    }
    for (vx_owned_ptr<btCollisionShape>& owned : children.owned_children)
    {
        owned_children.push_back(std::move(owned));
    }
    children.box_children.destroy();
    children.owned_children.destroy();
    return true;
}

vx_vec3 vx_physics_scene_object::velocity_at(const vx_vec3d& point) const
{
    // Subtracted in double precision before narrowing, so that small arms survive far from the
    // world origin: 10000000.25 minus 10000000 gives 0.25, while as floats both would round to the
    // same value.
    const vx_vec3 arm = vx_vec3_from_vec3d(point - transform.translation());
    // With angular velocity (0, 2, 0) and arm (3, 0, 0) the cross product is (0, 0, -6); linear
    // velocity (1, 0, 0) makes it (1, 0, -6). Both velocities are the cached ones.
    return linear_velocity + vx_vec3_cross(angular_velocity, arm);
}
