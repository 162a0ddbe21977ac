#pragma once
// c_scene_build_settings: the running settings the world's build and release steps take.

#include "engine/platform/http/vx_http_port_policy.h"
#include "vehicle/microcontroller/graph/microprocessor_script_settings.h"
#include "vehicle/scene/vehicle_logic_limits.h"

// The ports of 127.0.0.1 the add-on scripts' HTTP requests may reach when the configuration says
// nothing.
inline constexpr vx_http_port_policy addon_http_default_ports{1024, 65535};

// The running settings the build and release steps take.
struct c_scene_build_settings
{
    // No window: nothing is drawn or played.
    bool headless = true;
    float audio_volume = 1.0f;
    // Meshes are wanted (a client).
    bool meshes = false;
    // The microcontroller scripts' HTTP ports and time budget.
    microprocessor_script_settings scripts;
    // The ports of 127.0.0.1 the add-on scripts' HTTP requests may reach.
    vx_http_port_policy addon_http_ports = addon_http_default_ports;
    // The microcontroller caps of every vehicle load and the logic's share of the tick.
    vehicle_logic_limits logic;
    // The graphics setting "Monitor Quality" (1-3): the monitors' picture scale.
    std::int32_t monitor_quality = 2;
    // The configuration's "wildlife_enabled" and "fish_spawn_rate" (0..3).
    bool wildlife_enabled = true;
    std::uint32_t fish_spawn_rate = 2;
};
