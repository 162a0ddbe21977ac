#pragma once
// c_tree_manager_base: what the world's temperature asks of the trees: how strongly the burning
// trees burn at a point (0..1).

#include "engine/core/math/vx_vec_types.h"

class c_tree_manager_base
{
public:
    [[nodiscard]] virtual float fire_exposure_at(const vx_vec3d& position) const = 0;

protected:
    ~c_tree_manager_base() = default;
};
