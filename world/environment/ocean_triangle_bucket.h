#pragma once
// ocean_triangle_bucket: a counted list of triangles of the ocean surface; the ocean keeps two
// arrays of 1024 of them.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_array.h"

#include <cstdint>

struct ocean_triangle_bucket
{
    static constexpr std::uint32_t triangle_count = 256;

    // Counter 0 and 256 default triangles.
    ocean_triangle_bucket& construct();

    std::uint32_t counter = 0;
    vx_array<vx_triangle> triangles;
};
