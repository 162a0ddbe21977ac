#pragma once
// effect_point_list: moving effect points of a body, advanced each tick by the body tick.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

struct effect_point
{
    vx_vec3 position;
    vx_vec3 velocity;
    float life = 0.0f;
};

struct effect_point_list
{
    vx_ring_array<effect_point> points;
    float value = 1.0f;
};
