/*
 * Decides from two proxies alone whether a pair is refused, by group and mask first and then by
 * the mark on each object.
 */
#include "engine/physics/vx_physics_pair_filter.h"

#include "engine/physics/vx_physics_simulation.h"

bool vx_physics_pair_filter::refused_outright(const btBroadphaseProxy* proxy0,
                                              const btBroadphaseProxy* proxy1)
{
    // The marks are read only when the groups allow the pair.
    return refused_outright(proxy0->m_collisionFilterGroup, proxy0->m_collisionFilterMask, false,
                            proxy1->m_collisionFilterGroup, proxy1->m_collisionFilterMask, false) ||
           marked_no_pairs(proxy0) || marked_no_pairs(proxy1);
}

// The mark sits in the object's second user index; a proxy without an object counts as unmarked.
bool vx_physics_pair_filter::marked_no_pairs(const btBroadphaseProxy* proxy)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != nullptr && object->getUserIndex2() == vx_physics_no_pairs_mark;
}
