#pragma once
// Immediate debug drawing of outlines. The renderer implements it; the headless server uses
// vx_debug_drawer_none, which draws nothing.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vx_debug_drawer
{
public:
    static constexpr std::int32_t circle_segments_min = 3;
    static constexpr std::int32_t circle_segments_max = 64;

    virtual ~vx_debug_drawer() = default;

    // The four edges of the quad a-b-c-d (in that order) under the transform.
    virtual void draw_quad(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c,
                           const vx_vec3d& d, const vx_color& colour) = 0;
    // The twelve edges of the box [min, max] under the transform.
    virtual void draw_box_min_max(const vx_mat4d& transform, const vx_vec3d& min, const vx_vec3d& max,
                                  const vx_color& colour) = 0;
    // The line a-b under the transform. Drawers that draw outlines only ignore the calls below.
    virtual void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) {}
    // The triangle a-b-c under the transform, filled.
    virtual void draw_triangle_filled(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                                      const vx_color&)
    {
    }
    // The box [min, max] under the transform, filled.
    virtual void draw_box_min_max_filled(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&)
    {
    }
    // A circle of the radius about the centre in the transform's x-y plane, as `segments` lines
    // (kept within circle_segments_min to circle_segments_max).
    virtual void draw_circle(const vx_mat4d& transform, const vx_vec3d& centre, double radius,
                             std::int32_t segments, const vx_color& colour);
    // The outline of a cylinder around the local z axis, from -height / 2 to height / 2.
    virtual void draw_cylinder(const vx_mat4d&, float, float, std::uint32_t, const vx_color&) {}
    // The outline of a sphere: meridian circles of `rings` steps, each of `segments` lines.
    virtual void draw_sphere(const vx_mat4d&, float, std::uint32_t, std::uint32_t, const vx_color&) {}
    // Clears the depth buffer.
    virtual void clear_depth() {}
    // Turns the depth test and depth writes on or off.
    virtual void set_depth_state(bool, bool) {}
    // Polygon offset of filled triangles (factor, units), on or off.
    virtual void set_polygon_offset(bool, float, float) {}
    // Back-face culling of filled triangles, on or off.
    virtual void set_face_culling(bool) {}
};

class vx_debug_drawer_none final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color&) override
    {
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) override {}
    void draw_circle(const vx_mat4d&, const vx_vec3d&, double, std::int32_t, const vx_color&) override {}
};
