#pragma once
// wake_particle_set: the spray particles of a body's wake. Only the list and an update count so
// far.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct wake_particle
{
    vx_vec3d position;
    vx_vec3 velocity;
    float life = 0.0f;
};

struct wake_particle_set
{
    // Runs on the body's tick worker after the wake trail.
    void update() { ++update_count; }

    vx_ring_array<wake_particle> particles;
    std::uint32_t update_count = 0;
};
