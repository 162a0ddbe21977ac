#pragma once
// c_water_effects: splashes with their droplets and bubbles.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

struct water_splash
{
    vx_vec3d position;
    float size = 0.0f;
};

class c_water_effects
{
public:
    vx_ring_array<water_splash> splashes;
    vx_ring_array<water_splash> droplets;
    vx_ring_array<water_splash> bubbles;
    float half_extent = 1.0f;
};
