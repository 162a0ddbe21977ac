#include "engine/physics/vx_physics_pair_filter.h"

#include "engine/physics/vx_physics_simulation.h"

bool vx_physics_pair_filter::refused_outright(const btBroadphaseProxy* proxy0,
                                              const btBroadphaseProxy* proxy1)
{
    if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
        (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
    {
        return true;
    }
    for (const btBroadphaseProxy* proxy : {proxy0, proxy1})
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object != nullptr && object->getUserIndex2() == vx_physics_no_pairs_mark)
        {
            return true;
        }
    }
    return false;
}
