/*
 * Builds camera matrices from a transform and lens values, projects world points and makes picking
 * rays. Each update refreshes axes and views first, then fills the projection, then multiplies the
 * two. Matrices are indexed by column, so elements 12 to 14 hold the translation. Rays mix the
 * axes saved by the last update with the eye read directly from the transform, so update must
 * follow a transform change.
 */
#include "engine/platform/gpu/vx_camera.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include <cmath>

namespace
{

vx_vec3 narrow(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

vx_vec3d widen(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

// The projection builders set only their non-zero elements and rely on this for the rest.
vx_mat4 zero_mat4()
{
    vx_mat4 m;
    for (float& e : m.m)
    {
        e = 0.0f;
    }
    return m;
}

} // namespace

// Copies field by field, so a field added to vx_camera needs a line here.
void vx_camera::assign(const vx_camera& other)
{
    transform = other.transform;
    view = other.view;
    projection = other.projection;
    view_projection = other.view_projection;
    view_d = other.view_d;
    view_projection_d = other.view_projection_d;
    axis_z = other.axis_z;
    axis_y = other.axis_y;
    axis_x = other.axis_x;
    near_plane = other.near_plane;
    far_plane = other.far_plane;
}

void vx_camera::update_view()
{
    axis_z = narrow(transform.column3(2));
    axis_y = narrow(transform.column3(1));
    axis_x = narrow(transform.column3(0));
    const vx_vec3d e = eye();
    view = vx_mat4_view_from_axes(narrow(e), axis_z, axis_y, axis_x);
    // Both views share the float-rounded axes, but this one keeps the eye in double: 16777217
    // would become 16777216 as a float.
    view_d = vx_mat4d_view_from_axes(e, widen(axis_z), widen(axis_y), widen(axis_x));
}

void vx_camera::update_view_projection()
{
    view_projection_d = vx_mat4d_multiply(vx_mat4d_from_mat4(projection), view_d);
    view_projection = vx_mat4_multiply(projection, view);
}

vx_vec2 vx_camera::world_to_screen(const vx_vec3d& q) const
{
    const vx_mat4d& m = view_projection_d;
    const double w = m[3] * q.x + m[7] * q.y + m[11] * q.z + m[15];
    // Written as a negated test so that a NaN w is also turned away before the division.
    if (!(w > 0.0))
    {
        return {-2.0f, -2.0f};
    }
    const double x = (m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12]) / w;
    const double y = (m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13]) / w;
    return {static_cast<float>(x), static_cast<float>(y)};
}

void vx_camera_perspective::update(float aspect)
{
    update_view();
    const float t = std::tan(field_of_view * 0.5f);
    const float n = near_plane;
    const float f = far_plane;
    projection = zero_mat4();
    // The near distance cancels out, but must not be 0: with t = 0.5 and aspect 2 the scales are 1
    // here and 2 for y.
    projection[0] = 2.0f * n / (2.0f * t * n * aspect);
    projection[5] = 2.0f * n / (2.0f * t * n);
    // Maps view-space z = -n to depth -1 and z = -f to 1, once divided by w = -z. With n = 1 and f
    // = 3 the two terms are -2 and -3. The planes must differ.
    projection[10] = -(n + f) / (f - n);
    projection[14] = -(2.0f * f * n) / (f - n);
    projection[11] = -1.0f;
    update_view_projection();
}

void vx_camera_perspective::screen_ray(const vx_vec2& p, vx_ray& ray, float aspect) const
{
    const float t = std::tan(field_of_view * 0.5f);
    vx_vec3 direction = axis_z;
    direction += vx_vec3_scale(axis_x, t * (aspect * p.x));
    direction -= vx_vec3_scale(axis_y, t * p.y);
    if (direction.length() != 0.0f)
    {
        direction.normalise();
    }
    ray.origin = eye();
    ray.direction = direction;
}

void vx_camera_orthographic::update(float)
{
    update_view();
    const float l = left;
    const float r = right;
    const float b = bottom;
    const float t = top;
    const float n = near_plane;
    const float f = far_plane;
    projection = zero_mat4();
    // Maps left..right to -1..1: for 0..4 the scale is 0.5 and the offset -1. Opposite extents
    // must differ.
    projection[0] = 2.0f / (r - l);
    projection[5] = 2.0f / (t - b);
    projection[10] = -2.0f / (f - n);
    projection[12] = -(l + r) / (r - l);
    projection[13] = -(b + t) / (t - b);
    projection[14] = -(n + f) / (f - n);
    projection[15] = 1.0f;
    update_view_projection();
}

void vx_camera_orthographic::screen_ray(const vx_vec2& p, vx_ray& ray, float) const
{
    // Reverses that mapping: with extents 0..4, p.x = 0 gives u = 2.
    const double u = left + (right - left) * (p.x * 0.5f + 0.5f);
    const double v = bottom + (top - bottom) * (p.y * 0.5f + 0.5f);
    vx_vec3d origin = eye();
    origin += vx_vec3d{axis_x.x * u, axis_x.y * u, axis_x.z * u};
    origin += vx_vec3d{axis_y.x * v, axis_y.y * v, axis_y.z * v};
    ray.origin = origin;
    ray.direction = axis_z;
}

// screen_ray uses new extents at once; the projection follows at the next update.
void vx_camera_orthographic::set_extents(float left_, float right_, float bottom_, float top_)
{
    left = left_;
    right = right_;
    bottom = bottom_;
    top = top_;
}
