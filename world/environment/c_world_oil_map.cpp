#include "world/environment/c_world_oil_map.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <algorithm>

void c_world_oil_map::build(c_resource_manager_deferred& resources)
{
    for (vx_array<std::uint32_t>& array : cells)
    {
        array.set_count(cells_per_side * cells_per_side);
        std::fill(array.begin(), array.end(), 0u);
    }
    update_counter = 0;
    current_array = 1;
    vx_array<std::uint8_t> blank(cells_per_side * cells_per_side);
    std::fill(blank.begin(), blank.end(), std::uint8_t{0});
    resources.create_texture_from_data(cells_per_side, cells_per_side, blank, textures[0], 1);
    texture_dirty = true;
}

void c_world_oil_map::release(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& texture : textures)
        resources.queue_destroy_object(texture);
}
