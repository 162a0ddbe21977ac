/*
 * Turns the overlaps Bullet finds for a ghost into a flat list of contact points.
 * collect_contacts() rebuilds the list from manifolds the world's collision step has already
 * filled, so it has to run after that step; get_contacts() only copies the result out. The handle
 * owns the Bullet ghost, its shape and a scratch manifold list that is reused between calls.
 */
#include "engine/physics/vx_physics_ghost.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_world.h"

#include <utility>

struct vx_physics_ghost_manifolds
{
    btManifoldArray list;
};

vx_physics_ghost_object::vx_physics_ghost_object(vx_owned_ptr<btConvexShape> shape_)
    : vx_physics_scene_object(vx_vec3d(), 0.0f, 0, 0), ghost(vx_make_owned<btPairCachingGhostObject>()),
      shape(std::move(shape_)), m_manifolds(vx_make_owned<vx_physics_ghost_manifolds>())
{
    ghost->setCollisionShape(shape.get());
    ghost->setUserPointer(static_cast<vx_physics_scene_object*>(this));
}

vx_physics_ghost_object::~vx_physics_ghost_object()
{
    // The ghost goes before its shape because it refers to the shape by plain pointer. This body
    // does not take the ghost out of a world, so that has to happen earlier.
    ghost.destroy();
    shape.destroy();
    m_manifolds.destroy();
}

btCollisionObject* vx_physics_ghost_object::collision_object() const
{
    return ghost.get();
}

void vx_physics_ghost_object::collect_contacts(btCollisionWorld& world)
{
    // Both lists keep their storage from step to step: a probe that touches something every
    // tick allocates only when it touches more than before.
    contacts.clear_keeping_storage();
    if (!ghost)
    {
        return;
    }
    btOverlappingPairCache* world_pairs = world.getPairCache();
    btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
    btManifoldArray& manifolds = m_manifolds->list;
    for (int i = 0; i < pairs.size(); ++i)
    {
        const btBroadphasePair& pair = pairs[i];
        // The ghost's own cache only says which proxies overlap. The algorithm that holds the
        // manifolds belongs to the world's pair, which has none until the dispatcher has processed
        // it.
        btBroadphasePair* found = world_pairs->findPair(pair.m_pProxy0, pair.m_pProxy1);
        if (found == nullptr || found->m_algorithm == nullptr)
        {
            continue;
        }
        // getAllContactManifolds() appends, so without this reset the manifolds of earlier pairs
        // would be read again.
        manifolds.resize(0);
        found->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
        {
            const btPersistentManifold* manifold = manifolds[m];
            const bool ghost_is_a = manifold->getBody0() == ghost.get();
            const bool ghost_is_b = manifold->getBody1() == ghost.get();
            if (!ghost_is_a && !ghost_is_b)
            {
                continue;
            }
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                // Bullet's normal points from body B toward body A. With the ghost as A it already
                // runs from the other object to the ghost; with the ghost as B it is negated, so
                // (0, 1, 0) is stored as (0, -1, 0).
                if (ghost_is_a)
                {
                    contacts.push_back({vx_vec3d_from_bt(point.getPositionWorldOnB()),
                                        vx_vec3_from_bt(point.m_normalWorldOnB),
                                        from_bullet(manifold->getBody1())});
                }
                else
                {
                    contacts.push_back({vx_vec3d_from_bt(point.getPositionWorldOnA()),
                                        vx_vec3_from_bt(-point.m_normalWorldOnB),
                                        from_bullet(manifold->getBody0())});
                }
            }
        }
    }
}

void vx_physics_ghost_object::get_contacts(vx_ring_array<vx_physics_contact>& destination) const
{
    for (const vx_physics_contact& contact : contacts)
    {
        destination.push_back(contact);
    }
}
