#pragma once
// c_vehicle_opening_rect: a hole in a body's hull that something can close (a ring of custom door
// frame pieces, a door, a docking door or a turret ring), as a rectangle of cells. Owned by the
// body's opening list; rebuilt with every body build.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/geometry/face_mesh_row.h"

#include <cstdint>

struct c_vehicle_compartment_opening;
struct c_vehicle_opening_seal;

struct c_vehicle_opening_rect
{
    // The panel paired with this opening by the load; read by the door check.
    c_vehicle_opening_seal* panel = nullptr;
    // The compartment opening that uses it; written by the compartment rebuild.
    c_vehicle_compartment_opening* group = nullptr;
    // Filled by the compartment rebuild.
    face_mesh_rows mesh_rows;
    vx_vec3i normal;
    // Unit axes along the width and the height.
    vx_vec3i side;
    vx_vec3i up;
    // The rectangle spans side_extent + 1 by up_extent + 1 cells.
    std::int32_t side_extent = 0;
    std::int32_t up_extent = 0;
    // The first cell.
    vx_vec3i base;
    std::uint32_t vehicle_id = 0;
    // The docking door or turret ring joined to this one.
    c_vehicle_opening_rect* partner = nullptr;
    // Outlined by custom frame pieces.
    bool check_blocking = false;
    bool dock_or_turret = false;
    // Lets water through. A custom frame's follows its seal record's `misaligned`.
    bool open = false;
};
