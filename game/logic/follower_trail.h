#pragma once
// The follower trail: a leader leaves points where it walks, climbs and jumps, kept in its
// follower's trail (c_trail_point); the follower walks them point by point. Leader and follower
// are linked by object id and looked up every tick. The steps are c_game_logic's
// (follower_trail.cpp): resolve_trail_point, record_trail, follow_leader, end_following.

#include "world/characters/c_trail_point.h"

#include <cstdint>

// A new point once the last lies further than 0.25 m from the leader.
inline constexpr double trail_point_spacing_squared = 0.0625;
// More stuck ticks than this, or further than this from the leader, and the follower gives up.
inline constexpr std::int32_t follow_stuck_limit_ticks = 240;
inline constexpr double follow_far_distance = 8.0;
// The movement input bit of a jump.
inline constexpr std::uint32_t movement_input_jump = 16;

// Whether the follow step stops its short cut at the point.
[[nodiscard]] constexpr bool is_trail_waypoint(std::int32_t kind)
{
    return kind == trail_point_ladder_entry || kind == trail_point_ladder_exit || kind == trail_point_jump ||
           kind == trail_point_jump_on_body;
}
