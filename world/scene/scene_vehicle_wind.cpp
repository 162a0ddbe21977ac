#include "world/scene/scene_vehicle_wind.h"

#include "world/environment/c_scene_weather.h"

#include <algorithm>
#include <cmath>

vx_vec3 scene_vehicle_wind::wind_at(const vx_vec3d& position) const
{
    const weather_field_sample sample = m_weather.sample_at(position);
    if (!std::isfinite(sample.wind_direction) || !std::isfinite(sample.wind_strength))
        return {};
    const float strength = std::clamp(sample.wind_strength, 0.0f, 1.0f);
    const float speed = (strength * 0.3999f + 0.0001f) * 100.0f;
    vx_vec3 direction(-std::sin(sample.wind_direction), 0.0f, std::cos(sample.wind_direction));
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (!(length > 0.0f))
        direction = {1.0f, 0.0f, 0.0f};
    else
        direction = direction * (1.0f / length);
    return direction * speed;
}
