// The oil map's developer drawing, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/environment/c_world_oil_map.h"

#include <mutex>

// Draws live values, so during a pass processed chunks show the new result and the others the old
// one. The lock is held for the whole scan, as live_cell requires.
void c_world_oil_map::draw_debug(vx_debug_drawer& drawer)
{
    constexpr vx_color colour{40, 40, 40, 255};
    constexpr double cell_size = 1000.0;
    constexpr std::int64_t centre = cells_per_side / 2;
    const std::lock_guard<std::mutex> guard(cell_lock);
    for (std::uint32_t z = 0; z < cells_per_side; ++z)
    {
        for (std::uint32_t x = 0; x < cells_per_side; ++x)
        {
            const float* cell = live_cell(x, z);
            if (cell == nullptr)
                return;
            if (!(*cell > 0.0f))
                continue;
            // The half moves from a cell's corner to its middle: cell 128 is centred at 500 m and
            // cell 0 at -127500 m.
            const double cx = (static_cast<std::int64_t>(x) - centre + 0.5) * cell_size;
            const double cz = (static_cast<std::int64_t>(z) - centre + 0.5) * cell_size;
            drawer.draw_box_min_max(vx_mat4d(), {cx - 0.5, -0.5, cz - 0.5}, {cx + 0.5, 0.5, cz + 0.5},
                                    colour);
        }
    }
}
