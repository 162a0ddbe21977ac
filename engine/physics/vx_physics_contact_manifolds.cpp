#include "engine/physics/vx_physics_contact_manifolds.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_scene_object.h"

void vx_physics_contact_manifolds::read(btDynamicsWorld& world)
{
    m_manifolds.clear();
    m_points.clear();
    btDispatcher& dispatcher = *world.getDispatcher();
    const int count = dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold == nullptr || manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        vx_physics_contact_manifold_view& view = m_manifolds.emplace_back();
        view.object_a = vx_physics_scene_object::from_bullet(a);
        view.object_b = vx_physics_scene_object::from_bullet(b);
        view.ignored = a != nullptr && b != nullptr && (!a->checkCollideWith(b) || !b->checkCollideWith(a));
        view.awake = (a != nullptr && a->isActive()) || (b != nullptr && b->isActive());
        view.manifold = manifold;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            vx_physics_contact_point_view& out = m_points.emplace_back();
            out.impulse = static_cast<float>(point.getAppliedImpulse());
            out.local_a = vx_vec3_from_bt(point.m_localPointA);
            out.local_b = vx_vec3_from_bt(point.m_localPointB);
            out.world_a = vx_vec3d_from_bt(point.getPositionWorldOnA());
            out.world_b = vx_vec3d_from_bt(point.getPositionWorldOnB());
            out.normal = vx_vec3_from_bt(point.m_normalWorldOnB);
        }
    }
    // Spans into the point store, now that it no longer grows.
    std::size_t first = 0;
    for (std::size_t m = 0; m < m_manifolds.size(); ++m)
    {
        const auto* manifold = static_cast<const btPersistentManifold*>(m_manifolds[m].manifold);
        const auto n = static_cast<std::size_t>(manifold->getNumContacts());
        m_manifolds[m].points = std::span<const vx_physics_contact_point_view>(m_points.data() + first, n);
        first += n;
    }
}

void vx_physics_contact_manifolds::clear_points(const vx_physics_contact_manifold_view& manifold)
{
    if (manifold.manifold != nullptr)
        static_cast<btPersistentManifold*>(manifold.manifold)->clearManifold();
}
