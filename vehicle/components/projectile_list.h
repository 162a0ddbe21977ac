#pragma once
// projectile_list: projectiles in flight and the debris waiting to be spawned.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct projectile_record
{
    vx_vec3d position;
    vx_vec3 velocity;
    std::int32_t kind = 0;
};

struct debris_request
{
    vx_vec3d position;
    std::int32_t kind = 0;
};

class projectile_list
{
public:
    // Drops every projectile and debris request.
    void clear();

    vx_ring_array<projectile_record> projectiles;
    vx_ring_array<debris_request> debris;
};
