#pragma once
// The weather as components read it; the world implements it.

#include "engine/core/math/vx_vec_types.h"

class vehicle_weather
{
public:
    virtual ~vehicle_weather() = default;
    // The wind velocity at the world position, in metres per second.
    [[nodiscard]] virtual vx_vec3 wind_at(const vx_vec3d& position) const = 0;
};
