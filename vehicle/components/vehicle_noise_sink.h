#pragma once
// The tick's noise-source list as `emit_point` feeds it; the world implements it.

#include "engine/core/math/vx_vec_types.h"

class vehicle_noise_sink
{
public:
    virtual ~vehicle_noise_sink() = default;
    // Appends a noise source {world position, loudness}.
    virtual void add_noise(const vx_vec3d& position, float loudness) = 0;
};
