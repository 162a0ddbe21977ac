/*
 * Builds the camera's ocean patches by splitting one square root node on a work stack until each
 * node is fine enough for its distance. Grid size and altitude bias are worked out first, since
 * the split test and the level of detail both depend on them. Each finished node becomes a patch
 * with a box and a transform in world metres. Node corners and sizes stay in whole cells relative
 * to the snapped camera cell.
 */
#include "render/collector/ocean_patch_quadtree.h"

#include "engine/core/rate_limited_log.h"
#include "render/collector/render_checked_int.h"
#include "world/environment/ocean_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr double half_cell = ocean_patch_cell / 2.0;

void add_patch(ocean_patch_scratch& scratch, const ocean_patch_node& node, double cx, double cz,
               std::int32_t bias, float ocean_offset, const ocean_event* event)
{
    const std::int32_t x = node.corner.x;
    const std::int32_t z = node.corner.y;
    const std::int32_t s = node.size;
    const std::int32_t ex = ocean_patch_near_edge(x, s);
    const std::int32_t ez = ocean_patch_near_edge(z, s);
    const std::int32_t d = std::max(std::abs(ex), std::abs(ez));

    ocean_patch& patch = scratch.patches.emplace_back();
    patch.corner = node.corner;
    patch.size = s;
    const double size = static_cast<double>(s);
    // Subtracting half a cell puts cell 0 centred on the snapped camera position: x = 0, s = 1
    // gives px = cx.
    const double px = x * ocean_patch_cell + cx + size * half_cell - half_cell;
    const double pz = z * ocean_patch_cell + cz + size * half_cell - half_cell;
    patch.box = {{px - size * half_cell, -1.0, pz - size * half_cell},
                 {px + size * half_cell, 1.0, pz + size * half_cell}};
    if (event != nullptr)
        patch.box = ocean_event_render_bounds(*event, patch.box);

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
    double height = 0.0;
    // Single cells keep unit scale; log2(1) is 0 and would make the division below infinite. Size
    // 4 gives two levels: sy 0.5, height -1.
    if (s >= 2)
    {
        const double levels = std::log2(size);
        sy = 1.0 / levels;
        height = -0.5 * levels;
        sx = size;
        sz = size;
        // The bigger side of a patch beside a finer one reaches a little over its neighbour.
        if (ex != ez)
        {
            if (ex < ez)
                sx = size * 1.05;
            else
                sz = size * 1.05;
        }
    }
    height += ocean_offset;
    patch.transform = vx_mat4d();
    patch.transform.m[0] = sx;
    patch.transform.m[5] = sy;
    patch.transform.m[10] = sz;
    patch.transform.set_translation({px, height, pz});
    // The product is truncated: d = 4 with no bias gives 1.6, so level 1, and from 13 cells on the
    // cap of 5 holds.
    patch.lod = static_cast<std::uint32_t>(
        render_checked_int((bias + d) * 0.4, 0, static_cast<std::int32_t>(ocean_patch_lod_max), 0));
}

} // namespace

float render_far_distance_checked(float far_distance)
{
    if (std::isfinite(far_distance) && far_distance > 0.0f && far_distance <= render_far_distance_cap)
        return far_distance;
    // Positive infinity takes the default, not the cap, because the cap needs a finite value.
    const float out = std::isfinite(far_distance) && far_distance > render_far_distance_cap
                          ? render_far_distance_cap
                          : render_far_distance_default;
    char line[96];
    std::snprintf(line, sizeof(line), "Render: far distance %g read as %g", static_cast<double>(far_distance),
                  static_cast<double>(out));
    (void)console_rate_limited_log().write("render_far_distance", line);
    return out;
}

std::int32_t ocean_grid_cells(float far_distance)
{
    // 8000 m is 38.5 cells, log2 about 5.3, so N = 64. Distances under one cell give a negative
    // exponent, which is held to 0.
    const double cells = static_cast<double>(render_far_distance_checked(far_distance)) / ocean_patch_cell;
    const std::int32_t exponent = render_checked_int(std::ceil(std::log2(cells)), 0, 16, 0);
    return std::int32_t{1} << exponent;
}

std::int32_t ocean_altitude_bias(double camera_height)
{
    if (!std::isfinite(camera_height))
        (void)console_rate_limited_log().write(
            "render_ocean_altitude", "Render: a camera height that is not finite coarsens the ocean fully");
    // The difference must stay the first argument: std::max then returns a NaN unchanged, and it
    // reaches the fallback below. A height of 1500 gives 10.
    const double above = std::max(camera_height - 1000.0, 0.0) / 50.0;
    return render_checked_int(std::round(above), 0, ocean_altitude_bias_cap, ocean_altitude_bias_cap);
}

std::int32_t ocean_patch_near_edge(std::int32_t x, std::int32_t s)
{
    // Only the root spans zero, and its tie gives -n; for other nodes this is the true nearest
    // edge, e.g. x = -4, s = 2 gives -2.
    return std::abs(x + s) < std::abs(x) ? x + s : x;
}

void ocean_patches_build(ocean_patch_scratch& scratch, const vx_vec3d& camera, float far_distance,
                         float ocean_offset, const ocean_event* event)
{
    scratch.work.clear();
    scratch.patches.clear();
    const auto centre = [](double v)
    { return std::isfinite(v) ? std::round(v / ocean_patch_cell) * ocean_patch_cell : 0.0; };
    const double cx = centre(camera.x);
    const double cz = centre(camera.z);
    const std::int32_t n = ocean_grid_cells(far_distance);
    const std::int32_t bias = ocean_altitude_bias(camera.y);

    ocean_patch_node root;
    ocean_patch_node_make(root, {-n, -n}, 2 * n);
    scratch.work.push_back(root);
    while (!scratch.work.empty())
    {
        // Copied by value because pop_back ends the stored element's lifetime.
        const ocean_patch_node node = scratch.work.back();
        scratch.work.pop_back();
        const std::int32_t s = node.size;
        const std::int32_t ex = ocean_patch_near_edge(node.corner.x, s);
        const std::int32_t ez = ocean_patch_near_edge(node.corner.y, s);
        const std::int32_t d = std::max(std::abs(ex), std::abs(ez));
        // Without bias, a size 16 node at distance 32 stops (26 >= 16), while size 32 there splits
        // again.
        if (s < 2 || d + bias - 6 >= s)
        {
            add_patch(scratch, node, cx, cz, bias, ocean_offset, event);
            continue;
        }
        // Sizes start at 2N, a power of two, so halving is exact and the children tile the parent
        // without gaps.
        const std::int32_t h = s / 2;
        for (const vx_vec2i offset : {vx_vec2i{0, 0}, vx_vec2i{h, 0}, vx_vec2i{0, h}, vx_vec2i{h, h}})
        {
            ocean_patch_node child;
            ocean_patch_node_make(child, {node.corner.x + offset.x, node.corner.y + offset.y}, h);
            scratch.work.push_back(child);
        }
    }
}
