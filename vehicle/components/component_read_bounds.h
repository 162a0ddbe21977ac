#pragma once
// component_read_bounds: the ranges a component's saved run-time values must lie in, beyond the
// ranges of their settings. Values read outside them are clamped with a report
// (engine/serialise/vx_read_corrections.h).

#include "engine/serialise/vx_read_corrections.h"

// Turns per second of a shaft, an engine or a wheel: above any geared engine's reach.
inline constexpr float component_shaft_speed_limit = 200.0f;
// Degrees of an engine, a coolant jacket or a fluid: below the coldest sea, above any fire.
inline constexpr float component_temperature_low = -100.0f;
inline constexpr float component_temperature_high = 2000.0f;

// A shaft speed as a reader keeps it.
[[nodiscard]] inline float read_shaft_speed(std::string_view key, float value)
{
    return read_bounded(key, value, 0.0f, -component_shaft_speed_limit, component_shaft_speed_limit);
}

// A temperature as a reader keeps it (not finite: `default_value`).
[[nodiscard]] inline float read_temperature(std::string_view key, float value, float default_value)
{
    return read_bounded(key, value, default_value, component_temperature_low, component_temperature_high);
}
