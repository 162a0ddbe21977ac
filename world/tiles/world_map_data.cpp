/*
 * Fills a 512 x 512 buffer, one byte per pixel, with 255 and has the resource manager create the
 * mask texture.
 */
#include "world/tiles/world_map_data.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <algorithm>

void world_map_data::create_mask(c_resource_manager_deferred& resources)
{
    vx_array<std::uint8_t> pixels(std::uint32_t{mask_size} * mask_size);
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{255});
    resources.create_texture_from_data(mask_size, mask_size, pixels, mask_texture, 1);
}
