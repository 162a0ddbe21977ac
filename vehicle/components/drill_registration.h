#pragma once
// drill_registration: a drill's entry in the world layers' mining list.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>

class c_scene_vehicle_component_steam;

// A drilling component's head: base and tip in the world, and what the component exposes of
// itself, kept up to date by the component. The in-rock flag is set by the drilling pass.
struct drill_registration
{
    static constexpr std::uint32_t ore_kind_count = 12;

    vx_vec3d base;
    vx_vec3d tip;
    bool in_rock = false;
    std::uint32_t vehicle_id = 0;
    // The drill whose store mined ore goes to; not owned, cleared by the drill before it goes.
    c_scene_vehicle_component_steam* component = nullptr;
    std::uint32_t body_id = 0;
    vx_vec3i voxel;
    // Its magnitude is used; a value that is not finite counts as 0.
    float drill_speed = 0.0f;
    std::int32_t hopper_capacity = 0;
    // The store's amount of each ore type (0 coal to 11 uranium ingot), as the hopper events, the
    // ore items' uses and request 93 number them.
    std::array<std::int32_t, ore_kind_count> hopper_counts{};
};
