#pragma once
// heat_zone: a zone of the world layers that warms the characters in it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

// A source of warmth: a sphere (within the radius) or a box (half extents in its own frame).
struct heat_zone
{
    bool is_box = false;
    vx_mat4d transform;
    float radius = 0.0f;
    vx_vec3 half_extents;
    float warmth = 0.0f;

    [[nodiscard]] bool contains(const vx_vec3d& position) const;
};
