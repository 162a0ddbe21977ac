// The scene's side of the ocean tick: the sea floor under the event and the ocean time.

#include "world/scene/c_scene.h"

#include <cmath>

namespace
{

// Without a loaded tile the floor follows the wave-amplitude map: -50 m where the map is 0.3.
constexpr float open_sea_scale = 0.3f;
constexpr float open_sea_floor = -50.0f;

} // namespace

float c_scene::ocean_floor_height() const
{
    const vx_vec3d origin{ocean.event.origin.x, 0.0, ocean.event.origin.y};
    if (std::isfinite(origin.x) && std::isfinite(origin.z))
    {
        const c_pseudo_data_tile* tile = tiles.find_tile_at_position(origin);
        if (tile != nullptr && tile->is_simulating() && tile->data)
        {
            const float height = tile_terrain_height_at(*tile->data, origin.x, origin.z);
            if (height != 0.0f && std::isfinite(height))
                return height;
        }
    }
    return ocean_get_wave_scale(ocean, origin) / open_sea_scale * open_sea_floor;
}

void c_scene::tick_ocean(c_scene_tick_state& state)
{
    ocean.floor_height = ocean_floor_height();
    const std::uint32_t time = state.arguments.session != nullptr
                                   ? static_cast<std::uint32_t>(state.arguments.network_tick)
                                   : ocean.ocean_time + 1;
    ocean.tick(time);
}

void c_scene::update_ocean_render_resources(c_resource_manager_deferred& resources)
{
    if (tiles.island_mask_texture.empty() || wave_texture_revision != tiles.island_mask_revision)
    {
        tiles.upload_island_mask(&resources);
        wave_texture_revision = tiles.island_mask_revision;
    }
    ocean.build_render_vertices(resources);
}
