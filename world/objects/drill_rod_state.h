#pragma once
// c_drill_rod_state: one drill-rod string of the world. The world layers list it and a drill-rod
// record holds the same entry while it exists, so either side sees the other's changes: the world
// layers' drill-rod logic sets `destroy`, the record's upkeep writes the ends, length, body and
// carried flag each tick, and a live record whose entry is destroyed removes itself.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vx_physics_scene_object;

struct c_drill_rod_state
{
    // The record's object id (0 until a record takes the entry).
    std::uint32_t pseudo_id = 0;
    // Set by the drill-rod logic: the string is gone and its record removes itself.
    bool destroy = false;
    // Set on the authority when the record was deleted while removed.
    bool record_deleted = false;
    // Copied each tick from the live rod's carried flag.
    bool is_carried = false;
    // The rod's ends in the world: its transform applied to (0, 0, -+5 x segments).
    vx_vec3d lower_end;
    vx_vec3d upper_end;
    std::int32_t segments = 1;
    // The live rod's body; null while the record is stored.
    vx_physics_scene_object* body = nullptr;
};
