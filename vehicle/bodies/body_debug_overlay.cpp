#include "vehicle/bodies/body_debug_overlay.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr vx_color overlay_cyan{0, 255, 255, 255};
constexpr vx_color overlay_magenta{255, 0, 255, 255};
constexpr vx_color overlay_red{255, 0, 0, 255};
constexpr vx_color overlay_green{0, 255, 0, 255};
constexpr vx_color overlay_yellow{255, 255, 0, 255};
constexpr vx_color overlay_sky_blue{0, 128, 255, 255};
constexpr double overlay_voxel = 0.25;

vx_mat4d overlay_widened(const vx_mat4& matrix)
{
    vx_mat4d out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = matrix.m[i];
    return out;
}

vx_vec3d overlay_point(const vx_vec3i& v, double scale)
{
    return {v.x * scale, v.y * scale, v.z * scale};
}

// The rectangle of a cell run in body metres: the cells from `base` along `side` and `up`,
// widened by half a cell, on the face half a cell along `normal`.
void draw_cell_rect(vx_debug_drawer& drawer, const vx_mat4d& t, const vx_vec3i& base, const vx_vec3i& side,
                    const vx_vec3i& up, const vx_vec3i& normal, std::int32_t side_extent,
                    std::int32_t up_extent, const vx_color& colour)
{
    const vx_vec3d centre = overlay_point(base, overlay_voxel) + overlay_point(normal, overlay_voxel * 0.5);
    const vx_vec3d s = overlay_point(side, overlay_voxel);
    const vx_vec3d u = overlay_point(up, overlay_voxel);
    const vx_vec3d a = centre - s * 0.5 - u * 0.5;
    const vx_vec3d b = a + s * (side_extent + 1.0);
    const vx_vec3d c = b + u * (up_extent + 1.0);
    const vx_vec3d d = a + u * (up_extent + 1.0);
    drawer.draw_line(t, a, b, colour);
    drawer.draw_line(t, b, c, colour);
    drawer.draw_line(t, c, d, colour);
    drawer.draw_line(t, d, a, colour);
}

void draw_axes_and_physics(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& t)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        vx_vec3d end;
        (&end.x)[axis] = 1.0;
        drawer.draw_line(t, end * -1.0, end, overlay_cyan);
    }
    if (body.physics_object != nullptr)
    {
        const vx_mat4d p = body.physics_object->get_transform();
        if (transform_is_finite(p))
            drawer.draw_box_min_max(p, {-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1}, overlay_magenta);
        return;
    }
    const vx_vec3d centre = vx_vec3d_from_vec3(body.centre_of_mass);
    for (int axis = 0; axis < 3; ++axis)
    {
        vx_vec3d end;
        (&end.x)[axis] = 1.0;
        drawer.draw_line(t, centre - end, centre + end, overlay_magenta);
    }
}

} // namespace

void body_draw_debug(const c_scene_vehicle_body& body, vx_debug_drawer& drawer,
                     const vx_mat4d& vehicle_transform, bool, std::uint32_t)
{
    const vx_mat4d t = vehicle_transform * overlay_widened(body.local_transform);
    if (!transform_is_finite(t))
        return;
    draw_axes_and_physics(body, drawer, t);
    for (const vx_owned_ptr<c_vehicle_opening_seal>& seal : body.door_seals)
        draw_cell_rect(drawer, t, seal->min_cell, seal->side, seal->up, seal->normal, seal->side_extent,
                       seal->up_extent, seal->sealed ? overlay_green : overlay_red);
    for (const vx_owned_ptr<c_vehicle_opening_rect>& opening : body.openings)
        draw_cell_rect(drawer, t, opening->base, opening->side, opening->up, opening->normal,
                       opening->side_extent, opening->up_extent, overlay_yellow);
    if (body.physics_object == nullptr)
        return;
    const vx_mat4d p = body.physics_object->get_transform();
    if (!transform_is_finite(p))
        return;
    for (const vehicle_body_breach& breach : body.breaches)
    {
        if (!vx_vec3_is_finite(breach.outside_point))
            continue;
        vx_mat4d at = p;
        at.set_translation(p.transform_point(vx_vec3d_from_vec3(breach.outside_point)));
        drawer.draw_sphere(at, static_cast<float>(breach.sides.size()), 8, 8, overlay_sky_blue);
    }
}

std::uint32_t draw_debug_arc(vx_debug_drawer& drawer, const vx_mat4d& transform, const vx_vec3& axis,
                             float angle, const vx_vec3& radius, float length, const vx_vec3d& centre)
{
    if (!(angle > 0.0f) || !std::isfinite(angle) || !vx_vec3_is_finite(axis) || !vx_vec3_is_finite(radius) ||
        !std::isfinite(length) || !vx_vec3_is_finite(centre))
        return 0;
    const float axis_length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(axis_length > 0.0f))
        return 0;
    const vx_vec3 k = axis * (1.0f / axis_length);
    const float step = std::numbers::pi_v<float> / 10.0f;
    std::uint32_t lines = 0;
    for (float a = 0.0f; a <= angle && lines < debug_arc_step_limit; a += step)
    {
        // Rodrigues' turn of the radius vector about the unit axis.
        const float c = std::cos(a);
        const float s = std::sin(a);
        const vx_vec3 v = radius * length;
        const vx_vec3 turned = v * c + vx_vec3_cross(k, v) * s + k * (k.dot(v) * (1.0f - c));
        const vx_vec3d from = centre + vx_vec3d_from_vec3(turned);
        vx_vec3 direction = vx_vec3_cross(k, turned);
        const float direction_length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (direction_length > 0.0f)
            direction = direction * (0.2f / direction_length);
        const float t = std::clamp(a / angle, 0.0f, 1.0f);
        const vx_color colour(static_cast<std::uint8_t>(255.0f * (1.0f - t)),
                              static_cast<std::uint8_t>(255.0f * t), 0, 255);
        drawer.draw_line(transform, from, from + vx_vec3d_from_vec3(direction), colour);
        ++lines;
    }
    return lines;
}
