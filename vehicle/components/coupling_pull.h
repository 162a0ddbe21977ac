#pragma once
// coupling_pull: a world point a coupling component is pulled toward (or aligned by) this tick,
// with the pair's mass: the smaller body mass, or the larger when the smaller is 0.

#include "engine/core/math/vx_vec_types.h"

struct coupling_pull
{
    vx_vec3d point;
    float mass = 0.0f;
};
