/*
 * Flattens the dispatcher's contact manifolds into two arrays in two passes: the first counts
 * manifolds and points per run, the second fills each run's own stretch. Summing the counts in
 * between gives every run its start, so threads can fill without a lock and the dispatcher's order
 * is kept. The views handed out point into these arrays and hold only until the next read.
 */
#include "engine/physics/vx_physics_contact_manifolds.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_scene_object.h"

void vx_physics_contact_manifolds::read(btDynamicsWorld& world, vx_worker_pool* pool)
{
    btDispatcher& dispatcher = *world.getDispatcher();
    const auto count = static_cast<std::uint32_t>(std::max(dispatcher.getNumManifolds(), 0));
    // Few manifolds are read in order on this thread: the same two passes, without the wake-ups.
    if (count < read_side_by_side_from)
        pool = nullptr;
    // Rounds up, so 1025 manifolds make 5 runs, the last holding a single one. Assigning also
    // zeroes the counts that the first pass adds to.
    m_runs.assign((count + read_chunk - 1) / read_chunk, {});
    // Each run's counts, then where each run's views and points start, then the views.
    auto count_run = [&](std::uint32_t begin, std::uint32_t end)
    {
        run_count& run = m_runs[begin / read_chunk];
        for (std::uint32_t m = begin; m < end; ++m)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(static_cast<int>(m));
            const int n = manifold != nullptr ? manifold->getNumContacts() : 0;
            run.manifolds += n > 0 ? 1 : 0;
            run.points += static_cast<std::uint32_t>(std::max(n, 0));
        }
    };
    m_split.run(pool, count, read_chunk, count_run);
    run_count total;
    for (run_count& run : m_runs)
    {
        // Turns counts into starts: runs of 2, 0 and 3 manifolds become 0, 2 and 2, with 5 in
        // total.
        const run_count own = run;
        run = total;
        total.manifolds += own.manifolds;
        total.points += own.points;
    }
    m_manifolds.resize(total.manifolds);
    // Both arrays get their full size before the second pass, since each view keeps a span into
    // the points and growth would leave it dangling.
    m_points.resize(total.points);
    auto fill_run = [&](std::uint32_t begin, std::uint32_t end)
    {
        run_count at = m_runs[begin / read_chunk];
        for (std::uint32_t m = begin; m < end; ++m)
        {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(static_cast<int>(m));
            // Must skip exactly what the counting pass left out, or later views would land in a
            // neighbouring run's stretch.
            if (manifold == nullptr || manifold->getNumContacts() <= 0)
                continue;
            fill(m_manifolds[at.manifolds++], *manifold, m_points.data() + at.points);
            at.points += static_cast<std::uint32_t>(manifold->getNumContacts());
        }
    };
    m_split.run(pool, count, read_chunk, fill_run);
}

void vx_physics_contact_manifolds::fill(vx_physics_contact_manifold_view& view,
                                        btPersistentManifold& manifold, vx_physics_contact_point_view* points)
{
    const btCollisionObject* a = manifold.getBody0();
    const btCollisionObject* b = manifold.getBody1();
    view.object_a = vx_physics_scene_object::from_bullet(a);
    view.object_b = vx_physics_scene_object::from_bullet(b);
    // Asked in both directions because each body consults only its own ignore list.
    view.ignored = a != nullptr && b != nullptr && (!a->checkCollideWith(b) || !b->checkCollideWith(a));
    view.awake = (a != nullptr && a->isActive()) || (b != nullptr && b->isActive());
    view.manifold = &manifold;
    const int n = manifold.getNumContacts();
    for (int p = 0; p < n; ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        vx_physics_contact_point_view& out = points[p];
        out.impulse = static_cast<float>(point.getAppliedImpulse());
        out.local_a = vx_vec3_from_bt(point.m_localPointA);
        out.local_b = vx_vec3_from_bt(point.m_localPointB);
        out.world_a = vx_vec3d_from_bt(point.getPositionWorldOnA());
        out.world_b = vx_vec3d_from_bt(point.getPositionWorldOnB());
        out.normal = vx_vec3_from_bt(point.m_normalWorldOnB);
    }
    view.points = std::span<const vx_physics_contact_point_view>(points, static_cast<std::size_t>(n));
}

void vx_physics_contact_manifolds::clear_points(const vx_physics_contact_manifold_view& manifold)
{
    if (manifold.manifold != nullptr)
        static_cast<btPersistentManifold*>(manifold.manifold)->clearManifold();
}
