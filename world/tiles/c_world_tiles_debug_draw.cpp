// The tile grid's developer drawing, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <cmath>

namespace
{

constexpr std::uint32_t tiles_debug_flag_sea_floor = 0x800;
constexpr vx_color tiles_debug_sea_floor_colour{255, 0, 128, 255};
// Used as the half width of the drawn box, so each box reaches one lattice spacing to either side
// of the cell's origin in x and z.
constexpr double tiles_debug_half_cell = c_sea_floor_cell::lattice_spacing;

} // namespace

void c_world_tiles::draw_debug(vx_debug_drawer& drawer, const vx_vec3d& camera_position,
                               std::uint32_t overlay_flags)
{
    // A NaN coordinate would make the distance tests below false and so let every simulating tile
    // through.
    if (!std::isfinite(camera_position.x) || !std::isfinite(camera_position.z))
        return;
    for (c_pseudo_data_tile* tile : active_tiles)
    {
        if (tile == nullptr || !tile->is_simulating() || !tile->data)
            continue;
        // Tiles are centred on multiples of 1000 m: a camera at x = 1400 is 400 from tile 1 and
        // 600 from tile 2, so only tile 1 passes. At exactly 1500 both do.
        if (std::abs(camera_position.x - 1000.0 * tile->x) > 500.0 ||
            std::abs(camera_position.z - 1000.0 * tile->z) > 500.0)
            continue;
        tile->data->definition.draw_debug(drawer, overlay_flags);
        if ((overlay_flags & tiles_debug_flag_sea_floor) == 0)
            continue;
        for (const c_sea_floor_cell& cell : tile->data->cells)
            if (cell.is_built())
                drawer.draw_box_min_max(cell.transform,
                                        {-tiles_debug_half_cell, cell.min_height, -tiles_debug_half_cell},
                                        {tiles_debug_half_cell, cell.max_height, tiles_debug_half_cell},
                                        tiles_debug_sea_floor_colour);
    }
}
