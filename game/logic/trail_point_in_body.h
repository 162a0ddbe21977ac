#pragma once
// Puts a trail point (a follower's or a creature owner's) in the frame of the vehicle body it was
// laid on.

#include "engine/core/math/vx_mat_types.h"
#include "game/logic/c_logic_motion_view.h"

#include <cstdint>

// False, with the point untouched, when the body is not found.
template <typename Point>
bool place_trail_point_in_body(c_logic_motion_view& view, Point& point, std::uint32_t vehicle_id,
                               std::uint32_t body_id, std::int32_t kind, const vx_vec3d& position)
{
    vx_mat4d body;
    if (!view.find_body_transform(vehicle_id, body_id, body))
        return false;
    point.kind = kind;
    point.vehicle_id = vehicle_id;
    point.body_id = body_id;
    point.local_position = vx_mat4d::inverse_transformed_point(body, position);
    return true;
}
