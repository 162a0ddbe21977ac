#pragma once
// c_mineral_manager: the world's mineral deposits.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct mineral_deposit
{
    vx_vec3d position;
    std::int32_t amount = 0;
};

class c_mineral_manager
{
public:
    vx_ring_array<mineral_deposit> deposits;
};
