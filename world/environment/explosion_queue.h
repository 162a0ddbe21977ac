#pragma once
// explosion_queue: explosions waiting to be applied, and the lights and tree effects of recent ones.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// One explosion for the world's explosion step.
struct explosion_record
{
    vx_vec3d position;
    float magnitude = 0.0f;
    float size = 0.0f;
    std::int32_t ticks = 0;
};

struct explosion_queue
{
    vx_ring_array<explosion_record> pending;
    // Requests dropped while nothing applies them yet.
    std::uint64_t dropped = 0;
};

struct explosion_effect
{
    vx_vec3d position;
    std::int32_t ticks_left = 0;
};

struct explosion_effect_list
{
    vx_ring_array<explosion_effect> effects;
};
