#pragma once
// c_vehicle_opening_seal: the rectangle of a panel built from custom door panel pieces. Owned by
// the body's seal list; rebuilt with every body build.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene_vehicle_body;
struct c_vehicle_opening_rect;

struct c_vehicle_opening_seal
{
    // The body that holds the panel.
    c_scene_vehicle_body* body = nullptr;
    // The opening the load pairs it with.
    c_vehicle_opening_rect* opening = nullptr;
    vx_vec3i normal;
    vx_vec3i side;
    vx_vec3i up;
    // The panel spans side_extent + 1 by up_extent + 1 cells.
    std::int32_t side_extent = 0;
    std::int32_t up_extent = 0;
    // The least corner of the outline's box.
    vx_vec3i min_cell;
    // Set by the compartment collection.
    bool sealed = false;
};
