#pragma once
// vehicle_shape_view: the pieces of a body's shape view mesh. The mesh itself is a client
// resource; here it stays null.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

struct vehicle_shape_view_piece
{
    vx_vec3 min;
    vx_vec3 max;
};

struct vehicle_shape_view
{
    vx_ring_array<vehicle_shape_view_piece> pieces;
    const void* geometry = nullptr;
};
