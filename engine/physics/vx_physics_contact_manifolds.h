#pragma once
// vx_physics_contact_manifolds: the dispatcher's contact manifolds of one substep as plain views,
// read on the physics worker inside the substep callback. Storage is kept between substeps.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <span>
#include <vector>

class btDynamicsWorld;
class vx_physics_scene_object;

struct vx_physics_contact_point_view
{
    // The impulse the solver applied at the point in this substep.
    float impulse = 0.0f;
    // The point in each object's own frame.
    vx_vec3 local_a;
    vx_vec3 local_b;
    // The point on each object, world space.
    vx_vec3d world_a;
    vx_vec3d world_b;
    // World normal on b, pointing toward a.
    vx_vec3 normal;
};

struct vx_physics_contact_manifold_view
{
    // The game records of the two bodies; either may be null (ropes, objects of no scene).
    vx_physics_scene_object* object_a = nullptr;
    vx_physics_scene_object* object_b = nullptr;
    // Either body's ignore list names the other.
    bool ignored = false;
    // Either body is awake: the pair was stepped (two sleeping bodies keep their last points).
    bool awake = true;
    std::span<const vx_physics_contact_point_view> points;
    // The Bullet manifold behind the view (opaque); null for views made by hand.
    void* manifold = nullptr;
};

class vx_physics_contact_manifolds
{
public:
    // Reads every manifold of the world's dispatcher that holds points.
    void read(btDynamicsWorld& world);
    [[nodiscard]] std::span<const vx_physics_contact_manifold_view> manifolds() const { return m_manifolds; }

    // Drops the manifold's points; its two body pointers stay as they are, since the next substep
    // walks every manifold again.
    static void clear_points(const vx_physics_contact_manifold_view& manifold);

private:
    std::vector<vx_physics_contact_manifold_view> m_manifolds;
    std::vector<vx_physics_contact_point_view> m_points;
};
