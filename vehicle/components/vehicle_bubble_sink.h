#pragma once
// The world's bubble list as components feed it; the world implements it.

#include "engine/core/math/vx_vec_types.h"

class vehicle_bubble_sink
{
public:
    virtual ~vehicle_bubble_sink() = default;
    // Adds min(5 x amount, the room left) bubbles in the box around the centre.
    virtual void add_box(const vx_vec3d& centre, const vx_vec3& velocity, const vx_vec3& size,
                         float amount) = 0;
};
