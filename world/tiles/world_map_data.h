#pragma once
// world_map_data: map flags per tile and the map mask texture.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class c_resource_manager_deferred;

struct world_map_data
{
    static constexpr std::uint16_t mask_size = 512;

    // The mask texture, mask_size x mask_size bytes, all 255.
    void create_mask(c_resource_manager_deferred& resources);

    vx_ring_array<std::uint8_t> tile_flags;
    c_resource_handle mask_texture;
};
