#pragma once
// render_target_set: the render targets of one view of the renderer's frame. The renderer's setup
// fills the lists; the four parameters belong to the frame pipeline.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vx_resource_target.h"

#include <cstdint>

struct render_target_set
{
    vx_ring_array<vx_resource_target*> targets;
    vx_ring_array<vx_resource_target_multiple*> target_groups;
    std::int32_t parameter_a = 2;
    std::int32_t parameter_b = 2;
    std::int32_t parameter_c = 16;
    std::int32_t parameter_d = 1;
};
