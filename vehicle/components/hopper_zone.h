#pragma once
// hopper_zone: a hopper's catching box in the world layers' list: the body's world transform, the
// box in the body's frame, which part owns it and which ore types it takes.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene_vehicle_component_steam;

struct hopper_zone
{
    vx_mat4d body_transform;
    vx_vec3d box_min;
    vx_vec3d box_max;
    // Not owned; cleared by the part before it goes.
    c_scene_vehicle_component_steam* component = nullptr;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // Bit t takes ore type t; -1 takes every type.
    std::int32_t ore_filter = -1;

    // Whether the filter takes the type (0..11).
    [[nodiscard]] bool takes(std::int32_t ore_type) const
    {
        return ore_type >= 0 && ore_type < 32 &&
               (static_cast<std::uint32_t>(ore_filter) & (1u << static_cast<std::uint32_t>(ore_type))) != 0;
    }
    // Whether the world point, brought into the body's frame, lies in the box (edges included).
    [[nodiscard]] bool contains(const vx_vec3d& world) const
    {
        const vx_vec3d p = vx_mat4d::inverse_transformed_point(body_transform, world);
        return p.x >= box_min.x && p.x <= box_max.x && p.y >= box_min.y && p.y <= box_max.y &&
               p.z >= box_min.z && p.z <= box_max.z;
    }
};
