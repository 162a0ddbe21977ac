#pragma once
// scene_vehicle_wind: the weather's wind as the vehicles' body tasks read it. The wind vector of
// the weather sample at the point: direction (-sin d, 0, cos d), speed (strength x 0.3999 +
// 0.0001) x 100 m/s, so 0.01 to 40 m/s.

#include "vehicle/scene/c_scene_vehicle.h"

class c_scene_weather;

class scene_vehicle_wind final : public vehicle_wind_source
{
public:
    explicit scene_vehicle_wind(const c_scene_weather& weather) : m_weather(weather) {}
    // A direction or strength that is not finite gives no wind.
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const override;

private:
    const c_scene_weather& m_weather;
};
