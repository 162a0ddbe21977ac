/*
 * Turns the claimed bits of face piece nodes into translucent triangles. For each set bit the
 * matching orientation table entry supplies the edges, overlay_edge_point places their ends in
 * body space, and the body transform takes them to world space before they reach the drawer. The
 * drawer's state is changed around the whole loop, not per piece.
 */
#include "vehicle/geometry/compartment_overlay.h"

#include "engine/core/vx_debug_drawer.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <array>

namespace
{

constexpr vx_color overlay_blue{0, 100, 255, 80};

vx_vec3d overlay_world(const vx_mat4d& transform, const vx_vec3& p)
{
    return transform.transform_point({p.x, p.y, p.z});
}

vx_vec3d overlay_towards(const vx_vec3d& p, const vx_vec3d& centre)
{
    // Moves a fifth of the way to the centre: a corner 1 unit away ends up 0.8 away.
    return p + (centre - p) * 0.2;
}

// The entry's id selects the shape, and corners are picked by fixed edge numbers, so the order of
// edges in the table decides what is drawn. Edge counts are tested before the edges are read.
void draw_piece(vx_debug_drawer& drawer, const vx_mat4d& t, const voxel_orientation_entry& entry,
                const vx_vec3i& cell)
{
    const vx_ring_array<voxel_face_edge>& edges = entry.edges;
    const auto start = [&](std::uint32_t e)
    { return overlay_world(t, overlay_edge_point(edges.at(e), cell, false)); };
    const auto end = [&](std::uint32_t e)
    { return overlay_world(t, overlay_edge_point(edges.at(e), cell, true)); };
    // The points are already in world space, so the drawer must not transform them again.
    const vx_mat4d identity;
    if (entry.id <= 5 && edges.size() >= 4)
    {
        drawer.draw_triangle_filled(identity, start(0), end(0), end(1), overlay_blue);
        drawer.draw_triangle_filled(identity, end(1), end(2), start(0), overlay_blue);
    }
    else if (entry.id <= 29 && edges.size() >= 3)
    {
        const vx_vec3d a = start(0);
        const vx_vec3d b = end(0);
        const vx_vec3d c = end(1);
        const vx_vec3d centre = (a + b + c) * (1.0 / 3.0);
        const std::array<vx_vec3d, 3> p = {overlay_towards(a, centre), overlay_towards(b, centre),
                                           overlay_towards(c, centre)};
        for (std::size_t i = 0; i < 3; ++i)
            drawer.draw_line(identity, p[i], p[(i + 1) % 3], overlay_blue);
        drawer.draw_triangle_filled(identity, p[0], p[1], p[2], overlay_blue);
    }
    else if (entry.id <= 41 && edges.size() >= 4)
    {
        drawer.draw_triangle_filled(identity, start(0), end(0), end(2), overlay_blue);
        drawer.draw_triangle_filled(identity, end(2), end(3), start(0), overlay_blue);
    }
    else if (edges.size() >= 4)
    {
        drawer.draw_triangle_filled(identity, start(0), end(1), end(3), overlay_blue);
    }
}

} // namespace

vx_vec3 overlay_edge_point(const voxel_face_edge& edge, const vx_vec3i& cell, bool end)
{
    const vx_vec3i& p = end ? edge.end : edge.start;
    const vx_vec3i d = voxel_entry_direction(edge.entry);
    const float push = edge.entry >= 30 ? 0.0125f : 0.025f;
    // Cells are 0.25 apart and an edge coordinate of 1 is half a cell. For cell 4, q 1 and n 0 the
    // result is 1 + 0.1125 = 1.1125, just short of the cell wall at 1.125. The push is added per
    // axis, without normalising the integer direction.
    const auto axis = [&](std::int32_t c, std::int32_t q, std::int32_t n)
    {
        return static_cast<float>(c) * 0.25f + 0.9f * static_cast<float>(q) * 0.125f +
               static_cast<float>(n) * push;
    };
    return {axis(cell.x, p.x, d.x), axis(cell.y, p.y, d.y), axis(cell.z, p.z, d.z)};
}

void compartment_overlay_draw(const vx_ring_array<c_vehicle_face_piece_node*>& nodes, vx_debug_drawer& drawer,
                              const vx_mat4d& transform)
{
    // Checked before any state call, so a rejected transform leaves the drawer as it was.
    if (!transform_is_finite(transform))
        return;
    const voxel_orientation_table& table = voxel_orientation_table_get();
    drawer.set_polygon_offset(true, -1.0f, -1.0f);
    drawer.set_depth_state(false, false);
    for (const c_vehicle_face_piece_node* node : nodes)
    {
        if (node == nullptr)
            continue;
        for (std::int32_t entry = 0; entry < voxel_orientation_entry_count; ++entry)
        {
            // One node can hold several pieces, one bit per table entry, and each set bit is drawn
            // at the node's cell.
            if ((node->claimed & piece_mask_bit(entry)) != 0)
                draw_piece(drawer, transform, table.entries[static_cast<std::size_t>(entry)], node->cell);
        }
    }
    // These are fixed values, not the caller's earlier state, which is not saved.
    drawer.set_polygon_offset(false, 0.0f, 0.0f);
    drawer.set_depth_state(true, true);
}

void draw_overlay(const c_vehicle_compartment_set& set, vx_debug_drawer& drawer, const vx_mat4d& transform)
{
    compartment_overlay_draw(set.face_nodes, drawer, transform);
}
