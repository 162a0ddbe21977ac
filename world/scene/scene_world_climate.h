/*
 * Adapts the ocean and the weather to the world_climate interface, so code that holds a
 * world_climate can query both without including their headers.
 */
#pragma once
// scene_world_climate: the scene's sea and weather as the forest fires and the temperature read
// them.

#include "world/environment/world_climate.h"

class c_scene_ocean;
class c_scene_weather;

class scene_world_climate final : public world_climate
{
public:
    scene_world_climate(const c_scene_ocean& ocean, const c_scene_weather& weather)
        : m_ocean(ocean), m_weather(weather)
    {
    }

    [[nodiscard]] float ocean_height_at(const vx_vec3d& position) const override;
    void weather_at(const vx_vec3d& position, weather_sample& out) const override;
    [[nodiscard]] float air_temperature_at(const vx_vec3d& position, bool fixed_wind) const override;
    [[nodiscard]] float water_temperature_at(const vx_vec3d& position) const override;

private:
    // Held by reference and not owned: the ocean and the weather must outlive this object.
    const c_scene_ocean& m_ocean;
    const c_scene_weather& m_weather;
};
