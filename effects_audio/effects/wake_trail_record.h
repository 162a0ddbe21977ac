#pragma once
// wake_trail_record: the foam trail behind a floating body. Only its start values and an update count so
// far; the trail's geometry comes with its own drawing.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

struct wake_trail_point
{
    vx_vec3d position;
    float width = 0.0f;
    float age = 0.0f;
};

struct wake_trail_record
{
    // Runs on the body's tick worker; counts the updates until the trail is built.
    void update() { ++update_count; }

    std::array<float, 4> shape_values{0.375f, 0.625f, 0.5f, 0.875f};
    float reference_size = 25.0f;
    float minimum_size = 15.0f;
    std::uint32_t minimum_quad_count = 50;
    vx_ring_array<wake_trail_point> points;
    vx_ring_array<std::uint32_t> quads;
    std::uint32_t update_count = 0;
};
