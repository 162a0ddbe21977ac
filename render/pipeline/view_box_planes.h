#pragma once
// The six planes bounding an orthographic camera's box-shaped view volume (normals inward), the
// box test against them, the corner where three planes meet and the volume's debug drawing.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"

#include <array>

class vx_camera_orthographic;
class vx_debug_drawer;

struct view_box_planes
{
    // Near, far, top, right, bottom, left.
    std::array<vx_plane, 6> planes;

    // False as soon as the box lies wholly behind one plane, in plane order.
    [[nodiscard]] bool contains_box(const vx_aabbd& box) const;
    // The near and far outlines, twelve slices between them and the four side edges.
    void draw_debug(vx_debug_drawer& drawer) const;
};

void camera_view_box_planes(view_box_planes& out, const vx_camera_orthographic& camera);
// The point on all three planes; (0, 0, 0) when they do not meet in one point.
[[nodiscard]] vx_vec3d plane_intersection_point(const vx_plane& a, const vx_plane& b, const vx_plane& c);
