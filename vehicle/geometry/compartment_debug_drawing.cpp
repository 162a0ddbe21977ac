/*
 * Draws a body's hull samples, compartment meshes, openings and surrounding sea as debug boxes,
 * lines and triangles, with flag bits choosing most of the parts. The entry point turns the body's
 * largest extent into depth limits, walks the flat sample trees from node 0, then draws meshes,
 * grid and forces. Both walks compare a node's world height with the sea and can stop early where
 * it is clear of the surface, so detail gathers at the waterline. Hull geometry is passed in body
 * space with the body transform; grid and forces are already in world space. The steps share the
 * drawer's depth and culling state, so their order matters.
 */
#include "vehicle/geometry/compartment_debug_drawing.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/face_mesh_row.h"
#include "vehicle/geometry/hull_sample_cache.h"
#include "vehicle/geometry/sea_height_grid.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr vx_color debug_white{255, 255, 255, 255};
constexpr vx_color debug_force{255, 0, 100, 255};
constexpr vx_color debug_torque{0, 255, 100, 255};
// A node lying more than this far below the grid's lowest sea height is treated as submerged
// without a height query at its own position.
constexpr double deep_margin = 100.0;
// Nominal size of the root node. Halved per level it reaches 1 at depth 10, which ends a walk even
// where the depth limit would allow more.
constexpr std::int32_t sample_tree_size = 1024;

// The sea height under a world point; 0 outside the grid.
double sea_height(const sea_height_grid& grid, const vx_vec3d& point)
{
    float height = 0.0f;
    vx_vec3 normal;
    vx_vec3 velocity;
    // A grid height that is not finite also reads as 0, so the comparisons and the fill share
    // worked out from it stay meaningful.
    return height_grid_query(grid, point, height, normal, velocity) && std::isfinite(height) ? height : 0.0;
}

// The box stays in body space and the drawer applies the transform; the walks transform the centre
// separately to get its world height.
void draw_node_box(vx_debug_drawer& drawer, const vx_mat4d& transform, const vx_vec3d& centre, double extent,
                   const vx_color& colour)
{
    const vx_vec3d half{extent, extent, extent};
    drawer.draw_box_min_max(transform, centre - half, centre + half, colour);
}

// A shade byte of a channel: floor(channel x s x scale + 0.5), kept within 0..255.
std::uint8_t shaded(std::uint8_t channel, float s, float scale)
{
    const float v = std::floor(static_cast<float>(channel) * s * scale + 0.5f);
    // std::clamp lets NaN through and converting NaN to a byte is undefined, so it becomes 0
    // first. Channel 255 with s 0.5 and scale 0.5 gives floor(64.25) = 64.
    return static_cast<std::uint8_t>(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 255.0f));
}

// Draws a line of half a unit from each usable face in the node's range, along the direction its
// orientation entry names. A range reaching past the face array drops the whole node, not just the
// excess.
std::uint32_t draw_samples(vx_debug_drawer& drawer, const hull_flat_surface_node& node,
                           std::span<const hull_flat_face> faces, bool samples, const vx_mat4d& transform)
{
    if (!samples || node.first_face + node.face_count > faces.size())
        return 0;
    std::uint32_t lines = 0;
    for (std::uint32_t k = node.first_face; k < node.first_face + node.face_count; ++k)
    {
        const hull_flat_face& face = faces[k];
        // The negated comparison also rejects a NaN area, and the entry is range-checked before it
        // is used for the direction lookup below.
        if (!(face.area > 0.0f) || face.entry < 0 || face.entry >= voxel_orientation_entry_count ||
            !vx_vec3_is_finite(face.centroid))
            continue;
        const vx_vec3i d = voxel_entry_direction(face.entry);
        vx_vec3 direction{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
        const float length = std::sqrt(direction.dot(direction));
        // A zero direction has no length to divide by, so the x axis stands in for it.
        direction = length > 0.0f ? direction * (1.0f / length) : vx_vec3{1.0f, 0.0f, 0.0f};
        const vx_vec3d from = vx_vec3d_from_vec3(face.centroid);
        drawer.draw_line(transform, from, from + vx_vec3d_from_vec3(direction * 0.5f), debug_white);
        ++lines;
    }
    return lines;
}

// Each child of node `index`: the nodes of its subtree follow it up to its `end`.
template <typename Node, typename F>
void for_each_child(std::span<const Node> nodes, std::uint32_t index, F&& visit)
{
    // A node's end is one past its subtree, cut here to the array's size. If node 0 ends at 5,
    // node 1 at 3 and node 3 at 5, the children of node 0 are 1 and 3.
    const std::uint32_t end =
        std::min<std::uint32_t>(nodes[index].end, static_cast<std::uint32_t>(nodes.size()));
    for (std::uint32_t child = index + 1; child < end;)
    {
        visit(child);
        // A malformed end never walks backwards.
        child = std::max(child + 1, nodes[child].end);
    }
}

} // namespace

bool compartment_debug_limits_for(double extent, compartment_debug_limits& out)
{
    // Resetting first matters because the loop counts down from the defaults; a reused struct
    // would otherwise start from its old limits.
    out = {};
    float e = static_cast<float>(extent);
    if (!std::isfinite(e))
        return false;
    // An extent of 30 is halved twice, to 15 and 7.5, giving limits of 8, 5 and 8. The test on the
    // limit ends the loop after ten halvings at most and keeps the unsigned decrement from
    // wrapping.
    while (e > 8.0f && out.limit > 0)
    {
        e *= 0.5f;
        --out.limit;
        out.shortcut = std::max<std::uint32_t>(out.shortcut - 1, 2);
        out.surface_limit = std::max<std::uint32_t>(out.surface_limit - 1, 4);
    }
    return true;
}

float compartment_debug_shade(const vx_vec3& normal)
{
    // 35 is 1 + 25 + 9, the squared length of (1, -5, 3), so the light is a unit vector and a unit
    // normal gives a shade between 0 and 1. A normal of (0, -1, 0) gives about 0.92.
    const float root = std::sqrt(35.0f);
    const vx_vec3 light{1.0f / root, -5.0f / root, 3.0f / root};
    const float s = light.dot(normal) * 0.5f + 0.5f;
    return std::isfinite(s) ? s : 0.0f;
}

// Recurses while a node straddles the sea height at its centre. A branch ends with one box where
// it is submerged, with nothing where it is dry, and with a tinted box at the finest level.
std::uint32_t debug_draw_volume_tree(vx_debug_drawer& drawer, std::span<const hull_flat_volume_node> nodes,
                                     std::uint32_t index, const sea_height_grid& grid,
                                     const vx_mat4d& transform, std::int32_t size, std::uint32_t depth,
                                     std::uint32_t limit)
{
    if (index >= nodes.size())
        return 0;
    const hull_flat_volume_node& node = nodes[index];
    const double r = node.extent;
    if (!(r > 0.0) || !std::isfinite(r) || !vx_vec3_is_finite(node.centre))
        return 0;
    const vx_vec3d c = transform.transform_point(node.centre);
    // The tests against the whole grid's height range come first because they settle many nodes
    // without a query at a point.
    if (grid.min_height - deep_margin > c.y + r)
    {
        draw_node_box(drawer, transform, node.centre, r, debug_white);
        return 1;
    }
    if (c.y - r > grid.max_height)
        return 0;
    const double h = sea_height(grid, c);
    if (size > 1 && depth < limit)
    {
        // One box stands for the entire subtree here; its descendants are not visited.
        if (h > c.y + r)
        {
            draw_node_box(drawer, transform, node.centre, r, debug_white);
            return 1;
        }
        if (c.y - r > h)
            return 0;
        std::uint32_t boxes = 0;
        for_each_child(nodes, index,
                       [&](std::uint32_t child) {
                           boxes += debug_draw_volume_tree(drawer, nodes, child, grid, transform, size / 2,
                                                           depth + 1, limit);
                       });
        return boxes;
    }
    // Share of the node's height under water. With r 1, centre height 0 and sea height 0 it is
    // 0.5, so red is 127: the colour runs from cyan when barely wet to white when submerged. The
    // negated test also stops a NaN before the conversion to a byte.
    const double f = (h - c.y + r) / (2.0 * r);
    if (!(f > 0.0))
        return 0;
    const auto red = static_cast<std::uint8_t>(std::min(f, 1.0) * 255.0);
    draw_node_box(drawer, transform, node.centre, r, vx_color(red, 255, 255, 255));
    return 1;
}

// Unlike the volume walk, a node above the sea still draws its samples. Before the shortcut depth
// the walk descends even where a node is clear of the water; from that depth on, such a node draws
// its own face range and its children are skipped.
std::uint32_t debug_draw_surface_tree(vx_debug_drawer& drawer, std::span<const hull_flat_surface_node> nodes,
                                      std::span<const hull_flat_face> faces, bool samples,
                                      std::uint32_t index, const sea_height_grid& grid,
                                      const vx_mat4d& transform, std::int32_t size, std::uint32_t depth,
                                      std::uint32_t shortcut, std::uint32_t limit)
{
    if (index >= nodes.size())
        return 0;
    const hull_flat_surface_node& node = nodes[index];
    const double r = node.extent;
    if (!(r > 0.0) || !std::isfinite(r) || !vx_vec3_is_finite(node.centre))
        return 0;
    const vx_vec3d c = transform.transform_point(node.centre);
    if (depth >= shortcut && (grid.min_height - deep_margin > c.y + r || c.y - r > grid.max_height))
        return draw_samples(drawer, node, faces, samples, transform);
    const double h = sea_height(grid, c);
    // At the finest level the samples are drawn however the node lies to the sea.
    if (!(size > 1 && depth < limit))
        return draw_samples(drawer, node, faces, samples, transform);
    if (depth >= shortcut && (h > c.y + r || c.y - r > h))
        return draw_samples(drawer, node, faces, samples, transform);
    std::uint32_t lines = 0;
    for_each_child(nodes, index,
                   [&](std::uint32_t child)
                   {
                       lines += debug_draw_surface_tree(drawer, nodes, faces, samples, child, grid, transform,
                                                        size / 2, depth + 1, shortcut, limit);
                   });
    return lines;
}

std::uint32_t debug_draw_mesh_triangles(vx_debug_drawer& drawer, const vx_mat4d& transform,
                                        const vx_ring_array<vx_owned_ptr<face_mesh_row>>& rows,
                                        const vx_color& colour, bool opening_tint)
{
    std::uint32_t drawn = 0;
    for (const vx_owned_ptr<face_mesh_row>& row : rows)
    {
        if (!row || row->indices.size() < 3)
            continue;
        const std::uint32_t count = row->vertices.size();
        // Needing k + 2 in range leaves out an incomplete triple at the end: 7 indices give two
        // triangles.
        for (std::uint32_t k = 0; k + 2 < row->indices.size(); k += 3)
        {
            const std::uint16_t a = row->indices.at(k);
            const std::uint16_t b = row->indices.at(k + 1);
            const std::uint16_t c = row->indices.at(k + 2);
            // Indices count from the start of their own row, so they are checked against that
            // row's vertices alone.
            if (a >= count || b >= count || c >= count)
                continue;
            const float s = compartment_debug_shade(row->vertices.at(a).normal);
            // The openings' fill: red and green at half strength, alpha 127.
            const float half = opening_tint ? 0.5f : 1.0f;
            const vx_color fill(shaded(colour.r, s, half), shaded(colour.g, s, half),
                                shaded(colour.b, s, 1.0f), opening_tint ? 127 : 255);
            drawer.draw_triangle_filled(transform, vx_vec3d_from_vec3(row->vertices.at(a).position),
                                        vx_vec3d_from_vec3(row->vertices.at(b).position),
                                        vx_vec3d_from_vec3(row->vertices.at(c).position), fill);
            ++drawn;
        }
    }
    return drawn;
}

namespace
{

void draw_sea_grid(vx_debug_drawer& drawer, const sea_height_grid& grid, const vx_color& colour)
{
    const vx_mat4d world;
    const vx_vec3d half{0.125, 0.125, 0.125};
    for (std::uint32_t i = 0; i < grid.points.size(); ++i)
    {
        const vx_vec3d& p = grid.points.at(i);
        if (!vx_vec3_is_finite(p))
            continue;
        drawer.draw_box_min_max(world, p - half, p + half, colour);
        // The velocity list may be shorter than the point list; a point without one gets a line of
        // zero length.
        const vx_vec3 v = i < grid.velocities.size() ? grid.velocities.at(i) : vx_vec3{};
        if (vx_vec3_is_finite(v))
            drawer.draw_line(world, p, p + vx_vec3d_from_vec3(v), colour);
    }
    for (const sea_grid_triangle& triangle : grid.triangles)
    {
        const auto& k = triangle.corners;
        drawer.draw_line(world, k[0], k[1], colour);
        drawer.draw_line(world, k[1], k[2], colour);
        drawer.draw_line(world, k[0], k[2], colour);
    }
}

} // namespace

void compartment_set_draw_debug(const c_vehicle_compartment_set& set, vx_debug_drawer& drawer,
                                const vx_mat4d& body_transform, const vx_aabbd& body_bounds,
                                std::uint8_t flags,
                                const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& openings,
                                const vx_color& colour)
{
    if (!set.has_first_down)
        return;
    // With depth off, the samples show through whatever was drawn before them.
    drawer.set_depth_state(false, false);
    drawer.set_face_culling(false);
    const vx_vec3d size = body_bounds.max - body_bounds.min;
    compartment_debug_limits limits;
    // When this is false the tree walks are skipped, while meshes, grid, forces and openings are
    // still drawn.
    const bool walks = compartment_debug_limits_for(std::max({size.x, size.y, size.z}), limits);
    const hull_sample_cache& cache = set.sample_cache;
    if (walks && (flags & compartment_debug_volume) != 0 && !cache.volume_nodes.empty())
        debug_draw_volume_tree(drawer, cache.volume_nodes, 0, set.sea_grid, body_transform, sample_tree_size,
                               0, limits.limit);
    if ((flags & compartment_debug_surface) != 0)
    {
        if (walks && !cache.surface_nodes.empty())
            debug_draw_surface_tree(drawer, cache.surface_nodes, cache.faces, true, 0, set.sea_grid,
                                    body_transform, sample_tree_size, 0, limits.shortcut,
                                    limits.surface_limit);
        // The filled meshes need depth testing and writes to hide one another correctly, so the
        // state is switched for them and switched back afterwards.
        drawer.set_depth_state(true, true);
        drawer.set_face_culling(true);
        debug_draw_mesh_triangles(drawer, body_transform, set.outer_mesh, palette16_color(0), false);
        // Colours follow the compartment's index, and a null slot still uses up its own. Index 0
        // gets colour 1, while index 15 wraps to colour 0, which the outer mesh has too.
        for (std::uint32_t i = 0; i < set.compartments.size(); ++i)
        {
            if (set.compartments.at(i))
                debug_draw_mesh_triangles(drawer, body_transform, set.compartments.at(i)->mesh,
                                          palette16_color((i + 1) & 15), false);
        }
        drawer.set_face_culling(false);
        drawer.set_depth_state(false, false);
    }
    drawer.set_depth_state(true, true);
    drawer.set_face_culling(true);
    if ((flags & compartment_debug_sea_grid) != 0)
        draw_sea_grid(drawer, set.sea_grid, colour);
    if ((flags & compartment_debug_forces) != 0)
    {
        const vx_mat4d world;
        const vx_vec3d centre = set.physics_transform.translation();
        // Both lines start at the physics transform's origin and are not scaled. One vector that
        // is not finite suppresses the pair.
        if (vx_vec3_is_finite(centre) && vx_vec3_is_finite(set.total_force) &&
            vx_vec3_is_finite(set.total_torque))
        {
            drawer.draw_line(world, centre, centre + vx_vec3d_from_vec3(set.total_force), debug_force);
            drawer.draw_line(world, centre, centre + vx_vec3d_from_vec3(set.total_torque), debug_torque);
        }
    }
    // Openings come last, tested against depth without writing it, so their translucent fills
    // blend over the scene and do not block each other.
    drawer.set_depth_state(true, false);
    for (const vx_owned_ptr<c_vehicle_opening_rect>& opening : openings)
    {
        if (opening)
            debug_draw_mesh_triangles(drawer, body_transform, opening->mesh_rows, colour, true);
    }
    // Depth testing and writes are left on, and culling too, whatever the caller had set before.
    drawer.set_depth_state(true, true);
}
