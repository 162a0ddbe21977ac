// The ocean path network's developer drawing, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/tiles/ocean_path_graph.h"

#include <cmath>

// Coordinates that are not finite are skipped, since no box can be placed there. A node at (1000,
// 2000) gives a box from (999.5, -0.5, 1999.5) to (1000.5, 0.5, 2000.5).
void ocean_path_graph::draw_debug(vx_debug_drawer& drawer) const
{
    constexpr vx_color colour{0, 128, 255, 255};
    for (const ocean_path_node* node : m_nodes)
    {
        if (node == nullptr || !std::isfinite(node->x) || !std::isfinite(node->z))
            continue;
        drawer.draw_box_min_max(vx_mat4d(), {node->x - 0.5, -0.5, node->z - 0.5},
                                {node->x + 0.5, 0.5, node->z + 0.5}, colour);
    }
}
