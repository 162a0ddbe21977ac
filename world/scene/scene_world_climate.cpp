/*
 * Passes climate questions straight to the ocean and the weather and keeps no results between
 * calls.
 */
#include "world/scene/scene_world_climate.h"

#include "world/environment/c_scene_ocean.h"
#include "world/environment/c_scene_weather.h"

float scene_world_climate::ocean_height_at(const vx_vec3d& position) const
{
    return ocean_get_surface(m_ocean, position).wave_height;
}

void scene_world_climate::weather_at(const vx_vec3d& position, weather_sample& out) const
{
    // The last argument is fixed at true, so callers cannot choose it as they choose fixed_wind
    // for the air temperature.
    m_weather.sample(out, position, true);
}

float scene_world_climate::air_temperature_at(const vx_vec3d& position, bool fixed_wind) const
{
    return m_weather.get_temperature(position, fixed_wind);
}

float scene_world_climate::water_temperature_at(const vx_vec3d& position) const
{
    return m_weather.get_water_temperature(position);
}
