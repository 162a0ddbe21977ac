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
    // The same from what decides it: each proxy's filter group and mask, and whether its object
    // is marked to make no pairs (marked_no_pairs).
    static bool refused_outright(int group0, int mask0, bool no_pairs0, int group1, int mask1, bool no_pairs1)
    {
        return (group0 & mask1) == 0 || (group1 & mask0) == 0 || no_pairs0 || no_pairs1;
    }
    static bool marked_no_pairs(const btBroadphaseProxy* proxy);
};
