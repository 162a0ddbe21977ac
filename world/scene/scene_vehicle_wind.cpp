#include "world/scene/scene_vehicle_wind.h"

#include "world/environment/c_scene_weather.h"

#include <algorithm>
#include <cmath>

vx_vec3 scene_vehicle_wind::wind_at(const vx_vec3d& position) const
{
    // The weather's wind with the tornadoes, kept out by a shelter as far as it shelters.
    weather_sample sample;
    m_weather.sample(sample, position, true);
    const vx_vec3 wind(sample.wind_x, sample.wind_y, sample.wind_z);
    if (!std::isfinite(wind.x) || !std::isfinite(wind.y) || !std::isfinite(wind.z))
        return {};
    return wind * (1.0f - m_weather.zone_factor_at(position));
}
