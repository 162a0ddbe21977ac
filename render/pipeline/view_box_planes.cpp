/*
 * Turns an orthographic camera's transform, extents and near and far distances into six
 * inward-facing planes. camera_view_box_planes fills them, contains_box rejects boxes against them
 * and draw_debug recovers the corners through plane_intersection_point. The drawing picks planes
 * by index, so it depends on the order in which they are filled.
 */
#include "render/pipeline/view_box_planes.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/platform/gpu/vx_camera.h"

#include <cmath>

namespace
{

vx_vec3d box_to_double(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

vx_vec3d box_cross(const vx_vec3d& a, const vx_vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double box_dot(const vx_vec3d& a, const vx_vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vx_vec3 box_unit(const vx_vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged, which avoids dividing by zero.
    return length > 0.0f ? vx_vec3(v.x / length, v.y / length, v.z / length) : v;
}

// The plane of the normal through the point, its distance rounded to single precision.
vx_plane box_plane_through(const vx_vec3& normal, const vx_vec3d& point)
{
    const vx_vec3 n = box_unit(normal);
    return {static_cast<double>(static_cast<float>(box_dot(box_to_double(n), point))), n};
}

vx_vec3d box_lerp(const vx_vec3d& a, const vx_vec3d& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

} // namespace

void camera_view_box_planes(view_box_planes& out, const vx_camera_orthographic& camera)
{
    const vx_mat4d& t = camera.transform;
    const vx_vec3d p = t.translation();
    const vx_vec3d x = t.column3(0);
    const vx_vec3d y = t.column3(1);
    const vx_vec3d z = t.column3(2);
    const vx_vec3 xf(static_cast<float>(x.x), static_cast<float>(x.y), static_cast<float>(x.z));
    const vx_vec3 yf(static_cast<float>(y.x), static_cast<float>(y.y), static_cast<float>(y.z));
    const vx_vec3 zf(static_cast<float>(z.x), static_cast<float>(z.y), static_cast<float>(z.z));
    // The offsets use the axes after rounding to float, as the normals do. They keep their length,
    // so an axis of length 2 moves its planes twice as far.
    const vx_vec3d xd = box_to_double(xf);
    const vx_vec3d yd = box_to_double(yf);
    const vx_vec3d zd = box_to_double(zf);
    out.planes[0] = box_plane_through(zf, p + zd * static_cast<double>(camera.near_plane));
    out.planes[1] = box_plane_through(zf * -1.0f, p + zd * static_cast<double>(camera.far_plane));
    out.planes[2] = box_plane_through(yf * -1.0f, p + yd * static_cast<double>(camera.top));
    // Right comes before left, the reverse of frustum_planes. For an unrotated camera at the
    // origin with right = 4 the normal is (-1, 0, 0) and the distance -4, so x <= 4 is inside.
    out.planes[3] = box_plane_through(xf * -1.0f, p + xd * static_cast<double>(camera.right));
    out.planes[4] = box_plane_through(yf, p + yd * static_cast<double>(camera.bottom));
    out.planes[5] = box_plane_through(xf, p + xd * static_cast<double>(camera.left));
}

// True means that no single plane rejects the box, not that it is wholly inside: a box straddling
// a plane passes.
bool view_box_planes::contains_box(const vx_aabbd& box) const
{
    for (const vx_plane& plane : planes)
    {
        if (vx_aabbd_outside_plane(box, plane))
            return false;
    }
    return true;
}

vx_vec3d plane_intersection_point(const vx_plane& a, const vx_plane& b, const vx_plane& c)
{
    const vx_vec3d na = box_to_double(a.normal);
    const vx_vec3d nb = box_to_double(b.normal);
    const vx_vec3d nc = box_to_double(c.normal);
    const vx_vec3d bc = box_cross(nb, nc);
    const double det = box_dot(na, bc);
    // The determinant nears zero when two normals are almost parallel. A caller cannot tell this
    // result from a real corner at the origin.
    if (std::abs(det) <= 1.1920928955078125e-7)
        return {0.0, 0.0, 0.0};
    // For normals along x, y and z with distances 2, 3 and 4, det is 1 and the sum is (2, 3, 4).
    const vx_vec3d sum = bc * a.distance + box_cross(nc, na) * b.distance + box_cross(na, nb) * c.distance;
    return sum * (1.0 / det);
}

void view_box_planes::draw_debug(vx_debug_drawer& drawer) const
{
    const auto corner = [this](int i, int j, int k)
    {
        return plane_intersection_point(planes[static_cast<std::size_t>(i)],
                                        planes[static_cast<std::size_t>(j)],
                                        planes[static_cast<std::size_t>(k)]);
    };
    // Near corners come first, then the far ones in the same order, so c[i] and c[i + 4] share a
    // side edge.
    const vx_vec3d c[8] = {corner(5, 2, 0), corner(3, 2, 0), corner(5, 4, 0), corner(3, 4, 0),
                           corner(5, 2, 1), corner(3, 2, 1), corner(5, 4, 1), corner(3, 4, 1)};
    const vx_color magenta(255, 0, 255, 255);
    const vx_color dark(100, 0, 100, 100);
    const vx_mat4d identity;
    // The order 2, 3, 1, 0 goes round the outline; plain index order would cross it.
    drawer.draw_quad(identity, c[2], c[3], c[1], c[0], magenta);
    drawer.draw_quad(identity, c[6], c[7], c[5], c[4], magenta);
    // Growing t by half each time crowds the slices towards the near plane.
    for (float t = 0.01f; t < 0.95f; t *= 1.5f)
        drawer.draw_quad(identity, box_lerp(c[2], c[6], t), box_lerp(c[3], c[7], t), box_lerp(c[1], c[5], t),
                         box_lerp(c[0], c[4], t), dark);
    for (int i = 0; i < 4; ++i)
        drawer.draw_line(identity, c[i], c[i + 4], magenta);
}
