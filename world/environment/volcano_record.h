#pragma once
// volcano_record: one volcano of the world ("volcano_manager" keeps the list).

#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>

struct volcano_record
{
    vx_vec3d position;
    float radius = 0.0f;
    bool erupting = false;
    // The eruption strength is 1 - activity, clamped to 0..1.
    float activity = 1.0f;
    // Ticks until the next bomb.
    std::uint16_t bomb_countdown = 0;
    // The tile it stands on, looked up once; not owned.
    const void* tile = nullptr;
    // Its height and heat maps.
    std::array<c_resource_handle, 2> maps;
};
