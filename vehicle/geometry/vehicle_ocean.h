#pragma once
// The ocean as vehicles read it; the world implements it.

#include "engine/core/math/vx_vec_types.h"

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

// The sea under a world position; without an ocean a flat, still sea at 0.
[[nodiscard]] inline ocean_surface_sample ocean_get_surface(const vehicle_ocean* ocean,
                                                            const vx_vec3d& position)
{
    if (ocean == nullptr)
    {
        return {{position.x, 0.0, position.z}, {}, 0.0f};
    }
    return ocean->get_surface(position);
}
