#pragma once
// world_climate: the sea and the weather as the trees' fires and the world's temperature read
// them. The scene answers from its ocean and weather; tests answer with fixed values.

#include "engine/core/math/vx_vec_types.h"

struct weather_sample;

class world_climate
{
public:
    // The sea surface's height at the horizontal position (sea level 0).
    [[nodiscard]] virtual float ocean_height_at(const vx_vec3d& position) const = 0;
    // The weather (with tornadoes) at the position.
    virtual void weather_at(const vx_vec3d& position, weather_sample& out) const = 0;
    [[nodiscard]] virtual float air_temperature_at(const vx_vec3d& position, bool fixed_wind) const = 0;
    [[nodiscard]] virtual float water_temperature_at(const vx_vec3d& position) const = 0;

protected:
    ~world_climate() = default;
};

// Degrees Celsius without local heat: the air above the sea surface, the sea water from 24 m below
// it, blended between (c_world_layers_fields.cpp).
[[nodiscard]] float ambient_temperature_at(const vx_vec3d& position, const world_climate& climate,
                                           bool fixed_wind);
