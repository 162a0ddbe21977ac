#pragma once
// effect_object_list: timed effect objects with a kind and a position.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct effect_object
{
    std::int32_t kind = 0;
    vx_vec3d position;
    std::int32_t ticks_left = 0;
    bool spent = false;
};

struct effect_object_list
{
    vx_ring_array<effect_object> objects;
};
