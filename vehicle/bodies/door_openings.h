#pragma once
// The ends of custom door pieces, from which c_scene_vehicle_body::build_door_openings walks the
// loops of door frames and door panels.

#include "engine/core/math/vx_vec_types.h"

class c_scene_vehicle_component_base;

// The two end cells of a piece, the outward direction at each end and the piece's normal.
struct custom_door_piece_ends
{
    vx_vec3i a;
    vx_vec3i b;
    vx_vec3i da;
    vx_vec3i db;
    vx_vec3i n;
};

// Frame rows, by the definition's "custom_door_type": 0 straight, 1 corner, 4 controlling piece,
// 5 hinge (its first part). False, `out` untouched, for any other type or without a definition.
bool custom_door_frame_piece_ends(const c_scene_vehicle_component_base& piece, custom_door_piece_ends& out);

// Panel rows: 2 straight, 3 corner, 5 hinge (its second part); false and `out` untouched otherwise.
bool custom_door_panel_piece_ends(const c_scene_vehicle_component_base& piece, custom_door_piece_ends& out);

// Largest extent a door opening takes from its definition: 511 cells already span the body grid.
inline constexpr std::int32_t door_opening_extent_limit = 510;
