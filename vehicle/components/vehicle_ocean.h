#pragma once
// The ocean as components read it; the world implements it.

#include "engine/core/math/vx_vec.h"

struct ocean_surface_sample
{
    // The surface point below or above the position.
    vx_vec3d point;
    vx_vec3 water_velocity;
    float wave_height = 0.0f;
};

class vehicle_ocean
{
public:
    virtual ~vehicle_ocean() = default;
    // The surface point, water velocity and wave height at the world position.
    [[nodiscard]] virtual ocean_surface_sample get_surface(const vx_vec3d& position) const = 0;
};
