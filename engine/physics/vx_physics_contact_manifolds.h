#pragma once
// vx_physics_contact_manifolds: the dispatcher's contact manifolds of one substep as plain views,
// read on the physics worker inside the substep callback. Storage is kept between substeps.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_pool_split.h"

#include <cstdint>
#include <span>
#include <vector>

class btDynamicsWorld;
class btPersistentManifold;
class vx_physics_scene_object;
class vx_worker_pool;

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
    // Manifolds from which a read is shared out on a pool, in runs of read_chunk.
    static constexpr std::uint32_t read_side_by_side_from = 1024;
    static constexpr std::uint32_t read_chunk = 256;

    // Reads every manifold of the world's dispatcher that holds points, in the dispatcher's
    // order; with a pool and enough manifolds, side by side (the same views).
    void read(btDynamicsWorld& world, vx_worker_pool* pool = nullptr);
    [[nodiscard]] std::span<const vx_physics_contact_manifold_view> manifolds() const { return m_manifolds; }

    // Drops the manifold's points; its two body pointers stay as they are, since the next substep
    // walks every manifold again.
    static void clear_points(const vx_physics_contact_manifold_view& manifold);

private:
    // Manifolds and points of one run of read_chunk manifolds, then where they start.
    struct run_count
    {
        std::uint32_t manifolds = 0;
        std::uint32_t points = 0;
    };

    // The view of a manifold with points, its points written from `points` on.
    static void fill(vx_physics_contact_manifold_view& view, btPersistentManifold& manifold,
                     vx_physics_contact_point_view* points);

    std::vector<vx_physics_contact_manifold_view> m_manifolds;
    std::vector<vx_physics_contact_point_view> m_points;
    std::vector<run_count> m_runs;
    vx_pool_split m_split;
};
