#pragma once
// script_event: a callback held back to the next script phase. queued_component_action: a vehicle
// component change a script asked for, applied at once and kept for seven passes.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

enum e_script_event_kind : std::int32_t
{
    script_event_vehicle_spawn = 0,
    script_event_vehicle_load = 1,
    script_event_vehicle_unload = 2,
    script_event_vehicle_teleport = 3,
    script_event_vehicle_despawn = 4,
    script_event_object_load = 5,
    script_event_object_unload = 6,
};

struct script_event
{
    std::int32_t kind = script_event_vehicle_spawn;
    // Kinds 5 and 6.
    std::uint32_t object_id = 0;
    // Kinds 0 to 4.
    std::uint32_t vehicle_id = 0;
    // Kinds 0, 3 and 4; -1 for none.
    std::int16_t peer_id = -1;
    // Kinds 0 and 3.
    vx_vec3d position;
    // Kind 0.
    std::int32_t cost = 0;
};

enum e_component_action_kind : std::int32_t
{
    component_action_button = 0,
    component_action_keypad = 1,
    component_action_tank = 2,
    component_action_battery = 3,
    component_action_hopper = 4,
    component_action_weapon = 5,
};

struct queued_component_action
{
    vx_vec3i voxel;
    std::uint32_t vehicle_id = 0;
    // Passes since it was applied.
    std::uint32_t age = 0;
    float a = 0.0f;
    float b = 0.0f;
    std::int32_t c = 0;
    std::int32_t kind = component_action_button;
    // The script index of the add-on that queued it; 0xFFFFFFFF for none.
    std::uint32_t owner = 0xFFFFFFFFu;
};
