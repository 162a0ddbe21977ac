/*
 * Turns a list of tile markers into debug shapes on a caller's drawer. Each marker's type, read as
 * signed, picks both its colour and its shape, and cylinders first get an extra turn so that they
 * stand up. GL is touched directly just to bind an optional target, which stays bound afterwards.
 */
#include "render/debug/tile_markers_debug_draw.h"

#include "engine/platform/gpu/gl.h"

#include <cmath>

namespace
{

// The transform times a quarter turn about x: the cylinder's local z onto the marker's y.
vx_mat4d upright(const vx_mat4d& transform)
{
    const double angle = static_cast<double>(1.5707964f);
    vx_mat4d turn;
    turn.m[5] = std::cos(angle);
    // Elements 4 to 7 are the y column and 8 to 11 the z column, so z becomes (0, -1, 0). The turn
    // is the right factor below and so acts in the marker's local space.
    turn.m[6] = std::sin(angle);
    turn.m[9] = -std::sin(angle);
    turn.m[10] = std::cos(angle);
    return vx_mat4d::product(transform, turn);
}

} // namespace

vx_color tile_marker_colour(std::int32_t type)
{
    // The negative test must precede the cast to size_t, which would turn -1 into a huge index.
    if (type < 0 || type >= static_cast<std::int32_t>(tile_marker_colours.size()))
    {
        return {255, 255, 255, 255};
    }
    return tile_marker_colours[static_cast<std::size_t>(type)];
}

void tile_markers_debug_draw(const vx_ring_array<c_scene_object_tile_marker*>& markers,
                             vx_debug_drawer& drawer, const vx_resource_target_base* target)
{
    if (target != nullptr)
    {
        const vx_gl_table& g = gl();
        g.bind_framebuffer(gl_const::framebuffer, target->framebuffer());
        g.viewport(0, 0, static_cast<gl_sizei>(target->width()), static_cast<gl_sizei>(target->height()));
    }
    for (const c_scene_object_tile_marker* marker : markers)
    {
        if (marker == nullptr)
        {
            continue;
        }
        const auto type = static_cast<std::int32_t>(marker->marker_type);
        const vx_color colour = tile_marker_colour(type);
        if (type == 0 || type == 11)
        {
            drawer.draw_cylinder(upright(marker->transform), tile_marker_cylinder_radius,
                                 tile_marker_cylinder_height, tile_marker_cylinder_segments, colour);
        }
        else
        {
            drawer.draw_sphere(marker->transform, marker->marker_scale, tile_marker_sphere_segments,
                               tile_marker_sphere_segments, colour);
        }
    }
}
