/*
 * Plain data: a ring array of vectors beside three preset numbers and two resource handles, with
 * no method tying count to the array's size.
 */
#pragma once
// wind_particle_record: wind streaks around the viewer.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

struct wind_particle_record
{
    vx_ring_array<vx_vec3> particles;
    std::uint32_t range = 240;
    std::uint32_t height = 120;
    std::uint32_t count = 20;
    c_resource_handle texture;
    c_resource_handle geometry;
};
