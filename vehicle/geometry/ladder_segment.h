#pragma once
// ladder_segment: one climbable line, registered by ladder objects, tiles and vehicle ladders.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"

struct ladder_segment
{
    vx_vec3d bottom;
    vx_vec3d top;
    vx_mat3 orientation;
    // The object, tile or vehicle that registered it.
    const void* owner = nullptr;
};
