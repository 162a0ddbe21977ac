#pragma once
// c_tree_manager_base: what the world's temperature asks of the trees: how strongly the burning
// trees burn at a point (0..1).

#include "engine/core/math/vx_vec_types.h"

class c_tree_manager_base
{
public:
    [[nodiscard]] virtual float fire_exposure_at(const vx_vec3d& position) const = 0;
    // Builds now what fire_exposure_at would build on its first call after the burning trees
    // changed, so that many threads may ask at once until they change again.
    virtual void prepare_fire_queries() const {}

protected:
    ~c_tree_manager_base() = default;
};
