#pragma once
// vx_physics_pair_filter: the scene's broadphase filter. It refuses pairs by their groups and
// masks and pairs with a query-only object outright; what it refuses beyond that (a moving body's
// share of new pairs) depends on the pair cache and is its own business.

#include "engine/physics/vx_bullet.h"

class vx_physics_pair_filter : public btOverlapFilterCallback
{
public:
    // True when the filter refuses the pair whatever the pair cache holds, counting nothing.
    static bool refused_outright(const btBroadphaseProxy* proxy0, const btBroadphaseProxy* proxy1);
};
