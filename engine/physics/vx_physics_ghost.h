#pragma once
// Ghost sensors: overlap probes that report what touches them after every step.

#include "engine/physics/vx_physics_scene_object.h"

class btCollisionWorld;
class btConvexShape;
class btPairCachingGhostObject;
// The manifold list a ghost reads its pairs through, kept with the ghost.
struct vx_physics_ghost_manifolds;

// One contact of a ghost, as handed to game code.
struct vx_physics_contact
{
    // Contact point on the other object, world space.
    vx_vec3d point;
    // From the other object toward the ghost.
    vx_vec3 normal;
    // Null when the other Bullet object has no scene object (a rope).
    vx_physics_scene_object* other = nullptr;
};

class vx_physics_ghost_object final : public vx_physics_scene_object
{
public:
    // At the origin, mass 0, group and mask 0; the ghost owns `shape` and sets it on a new
    // pair-caching ghost object whose user pointer is this handle.
    explicit vx_physics_ghost_object(vx_owned_ptr<btConvexShape> shape);
    ~vx_physics_ghost_object() override;

    [[nodiscard]] btCollisionObject* collision_object() const override;
    // Refills the contact records from the ghost's pairs in the world's pair cache.
    void collect_contacts(btCollisionWorld& world);
    // Appends copies of all contact records, in order.
    void get_contacts(vx_ring_array<vx_physics_contact>& destination) const;

    vx_owned_ptr<btPairCachingGhostObject> ghost;
    vx_owned_ptr<btConvexShape> shape;
    // False for a ghost that only answers ray and shape queries: it forms no pair with anything,
    // so a crowd of them in one place costs nothing per step. Set before the ghost is added.
    bool forms_pairs = true;
    vx_ring_array<vx_physics_contact> contacts;

private:
    // Kept from step to step, and freed with the ghost by the allocator that made it (a list
    // shared by the thread would outlive the allocator hooks installed at start-up).
    vx_owned_ptr<vx_physics_ghost_manifolds> m_manifolds;
};
