#pragma once
// c_mineral_manager: the world's mineral rocks, added with the tiles of a new world.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/c_mineral_rock.h"

#include <cstdint>

class c_mineral_manager
{
public:
    // Appends a full rock of the ore type at the world transform.
    c_mineral_rock& add_rock(const vx_mat4d& transform, std::int32_t ore_type)
    {
        c_mineral_rock& rock = rocks.emplace_back();
        rock.transform = transform;
        rock.type = ore_type;
        return rock;
    }

    vx_ring_array<c_mineral_rock> rocks;
};
