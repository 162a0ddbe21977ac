#pragma once
// c_storm: one storm column, advanced each tick with the clock, clouds, ocean and physics.

#include "engine/core/math/vx_vec_types.h"

struct c_storm
{
    vx_vec3d position;
    float strength = 0.0f;
};
