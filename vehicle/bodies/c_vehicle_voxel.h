#pragma once
// c_vehicle_voxel: one voxel of a body occupied by a component, owned by the body's voxel grid.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_scene_vehicle_component_base;
struct c_vehicle_voxel;

// One voxel a segment enters, with where and through which face.
struct c_vehicle_voxel_segment_hit
{
    c_vehicle_voxel* voxel = nullptr;
    vx_ray_hit hit;
};

struct c_vehicle_voxel
{
    c_scene_vehicle_component_base* component = nullptr;
    // Each -255 .. 255.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    // Bits 0-2 of the definition voxel's flags (bit 0: solid); the rest 0.
    std::uint32_t flags = 0;

    // The segment (voxel units, min = start, max = end) against this cell's unit cube; voxels
    // with bit 0 or 1 always take part, those with only bit 2 when `include_flag2` is set.
    void intersect_segment(const vx_aabbd& segment, vx_ring_array<c_vehicle_voxel_segment_hit>& hits,
                           bool include_flag2)
    {
        if ((flags & 3u) == 0 && !((flags & 4u) != 0 && include_flag2))
            return;
        const vx_aabbd cube({x - 0.5, y - 0.5, z - 0.5}, {x + 0.5, y + 0.5, z + 0.5});
        vx_ray_hit hit;
        if (cube.intersect_segment(segment, hit))
            hits.push_back({this, hit});
    }
};
