#pragma once
// vehicle_shape_view: the pieces of a body's shape view (a debug mesh of its collision shape),
// built as CPU vertex lists only where something draws. The GPU geometry is a client resource;
// here it stays null.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// 28 bytes: position, RGBA colour, normal.
struct vehicle_shape_view_vertex
{
    vx_vec3 position;
    vx_color colour;
    vx_vec3 normal;
};

struct vehicle_shape_view_piece
{
    vx_ring_array<vehicle_shape_view_vertex> vertices;
    vx_ring_array<std::uint16_t> indices;
};

struct vehicle_shape_view
{
    vx_ring_array<vehicle_shape_view_piece> pieces;
    const void* geometry = nullptr;
};
