#pragma once
// c_vehicle_control_access: what the request handler needs of the world to check a use of a
// vehicle button or keypad before relaying it; the world's vehicle container implements it.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene_vehicle_component_base;

// How far from a character's position a control may be used: the reach from the eye (squared
// 9.1 m) plus the eye's height above the character's position and one update of movement.
inline constexpr double vehicle_control_reach_squared = 9.1;
inline constexpr double vehicle_control_eye_margin = 2.0;
inline constexpr double vehicle_control_move_margin = 1.0;

class c_vehicle_control_access
{
public:
    virtual ~c_vehicle_control_access() = default;

    // The component at the voxel of the body (by index) of a ready vehicle, and its world
    // position; null when the vehicle is not ready, the index is out of range or no component is
    // there.
    [[nodiscard]] virtual c_scene_vehicle_component_base* find_control(std::uint32_t vehicle_id,
                                                                       std::uint32_t body_index,
                                                                       const vx_vec3i& voxel,
                                                                       vx_vec3d& position) = 0;
    // The world position of the component at the voxel, as find_control finds it; false without
    // one.
    [[nodiscard]] virtual bool find_component_position(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                       const vx_vec3i& voxel, vx_vec3d& position)
    {
        return find_control(vehicle_id, body_index, voxel, position) != nullptr;
    }
};
