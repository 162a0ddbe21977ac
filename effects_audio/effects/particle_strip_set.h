#pragma once
// particle_strip_set: spray particle strips ray-cast against the world.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

struct particle_strip
{
    vx_vec3d start;
    vx_vec3 velocity;
};

struct particle_strip_set
{
    vx_ring_array<particle_strip> strips;
    float scale = 1.0f;
    c_resource_handle quads;
};
