// The tree groups' developer drawing, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/environment/c_tree_manager.h"
#include "world/tiles/tile_cell.h"

#include <cmath>

namespace
{

constexpr double tree_debug_half_extent = 512.0;

bool tree_debug_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void c_tree_manager::draw_debug(vx_debug_drawer& drawer, const vx_color& colour) const
{
    for (const vx_owned_ptr<tree_group>& group : groups)
    {
        const double x = 1000.0 * tile_key_x(group->key);
        const double z = 1000.0 * tile_key_z(group->key);
        drawer.draw_quad(vx_mat4d(), {x - tree_debug_half_extent, 0.0, z - tree_debug_half_extent},
                         {x + tree_debug_half_extent, 0.0, z - tree_debug_half_extent},
                         {x + tree_debug_half_extent, 0.0, z + tree_debug_half_extent},
                         {x - tree_debug_half_extent, 0.0, z + tree_debug_half_extent}, colour);
        if (!group->trees.empty() && tree_debug_finite(group->bounds_min) &&
            tree_debug_finite(group->bounds_max))
            drawer.draw_box_min_max(vx_mat4d(), group->bounds_min, group->bounds_max, colour);
    }
}
