// The tree groups' developer drawing, through the debug drawer: each cell's square at sea level
// and the box around its trees.
#include "engine/core/vx_debug_drawer.h"
#include "world/environment/c_tree_manager.h"

#include <cmath>

namespace
{

bool tree_debug_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void c_tree_manager::draw_debug(vx_debug_drawer& drawer, const vx_color& colour) const
{
    const double half = tree_cell_size / 2.0;
    for (const vx_owned_ptr<tree_group>& group : m_groups)
    {
        const vx_vec3d o = group->origin();
        drawer.draw_quad(vx_mat4d(), {o.x - half, 0.0, o.z - half}, {o.x + half, 0.0, o.z - half},
                         {o.x + half, 0.0, o.z + half}, {o.x - half, 0.0, o.z + half}, colour);
        if (!group->positions.empty() && tree_debug_finite(group->bounds_min) &&
            tree_debug_finite(group->bounds_max))
            drawer.draw_box_min_max(vx_mat4d(), group->bounds_min, group->bounds_max, colour);
    }
}
