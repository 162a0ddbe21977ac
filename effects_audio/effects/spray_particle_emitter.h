#pragma once
// spray_particle_emitter: a shared particle emitter of spray (a body's door spray). Only its position and
// rate so far.

#include "engine/core/math/vx_vec_types.h"

struct spray_particle_emitter
{
    vx_vec3d position;
    float rate = 0.0f;
};
