#pragma once
// c_trail_point: one point of the trail a leader leaves for its follower. The world position is
// worked out again every tick from the other fields, so points on a vehicle body or a ladder
// move with it.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

enum e_trail_point_kind : std::int32_t
{
    trail_point_ground = 1,
    trail_point_body = 2,
    trail_point_ladder_entry = 3,
    trail_point_ladder_exit = 4,
    trail_point_jump = 5,
    trail_point_jump_on_body = 6,
};

struct c_trail_point
{
    std::int32_t kind = 0;
    // 0 when not on a vehicle.
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    // In the body's or ladder's frame (body and ladder points on vehicles), else world space.
    vx_vec3d local_position;
    // The voxel of a vehicle ladder (ladder entry and exit).
    vx_vec3i ladder_voxel_position;
    vx_vec3 exit_offset;
    // Yaw and pitch the leader had when it left the ladder.
    vx_vec2 exit_look_angles;
    // Where the leader left the ladder, in the ladder's frame.
    vx_vec3 exit_position;
    // A ladder object placed by a tile, and a position inside that tile.
    std::uint32_t tile_object_id = 0;
    vx_vec3d tile_lookup_position;
    vx_vec3d world_position;

    // Every field of `source` into `destination`.
    static void copy(c_trail_point& destination, const c_trail_point& source) { destination = source; }
};

// The follow path's step: the same record.
using c_follow_action = c_trail_point;
