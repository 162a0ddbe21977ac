/*
 * Builds the bounding planes of a perspective camera and uses them to mark a render queue's
 * entries visible or hidden. render_cull_queue drives this: it makes the frame camera in the
 * queue's own space, derives the planes, widens them once and passes each culled list through
 * cull_list with a box or sphere test. The heat box is gathered last because it reads visible
 * bytes written by earlier passes. The camera copies, the spot cone test and the render origin can
 * be used apart from that path.
 */
#include "render/pipeline/view_culling.h"

#include "engine/core/math/vx_vec.h"
#include "render/queue/c_render_queue.h"

#include <cfloat>
#include <cmath>

namespace
{

vx_vec3 unit(vx_vec3 v)
{
    v.normalise();
    return v;
}

vx_vec3d widen(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

// Distance worked out in double precision from the float normal, kept in single precision.
vx_plane plane_through(const vx_vec3& normal, const vx_vec3d& point)
{
    // The normal must already have unit length: it is stored as given, and sphere_visible compares
    // radii against its dot products.
    return {static_cast<double>(static_cast<float>(widen(normal).dot(point))), normal};
}

// A plane widened once for the per-entry tests: the same double-precision sums as
// vx_aabbd_outside_plane and the sphere test, without a call per plane.
struct cull_plane
{
    double x, y, z, distance;
};
using cull_planes = std::array<cull_plane, 6>;

cull_planes widen_planes(const frustum_planes& planes)
{
    cull_planes out;
    for (std::size_t i = 0; i < planes.size(); ++i)
        out[i] = {planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance};
    return out;
}

// Visible unless the box's corner furthest along a normal lies behind that plane.
bool box_visible(const cull_planes& planes, const vx_aabbd& box)
{
    for (const cull_plane& p : planes)
    {
        // For the normal (0.707, 0, 0.707) this picks max.x and max.z; where a component is 0 the
        // choice does not change the sum. A box outside the view near an edge can still pass, as
        // long as no single plane has it wholly behind.
        const double cx = p.x > 0.0 ? box.max.x : box.min.x;
        const double cy = p.y > 0.0 ? box.max.y : box.min.y;
        const double cz = p.z > 0.0 ? box.max.z : box.min.z;
        if (p.distance > p.x * cx + p.y * cy + p.z * cz)
            return false;
    }
    return true;
}

bool sphere_visible(const cull_planes& planes, const vx_vec3& centre, float radius)
{
    const double cx = centre.x;
    const double cy = centre.y;
    const double cz = centre.z;
    for (const cull_plane& p : planes)
    {
        // The comparison is strict, so a sphere that just touches a plane from outside stays
        // visible. A sum that is NaN compares false and does not reject.
        if (p.distance > p.x * cx + p.y * cy + p.z * cz + static_cast<double>(radius))
            return false;
    }
    return true;
}

// Writes each entry's visible byte by `test` and counts.
template <typename List, typename Test>
void cull_list(c_render_queue& queue, List& list, Test&& test)
{
    std::uint32_t visible = 0;
    for (auto& entry : list)
    {
        // Stored as exactly 0 or 1, so the bytes add up to the count.
        entry.visible = test(entry) ? 1 : 0;
        visible += entry.visible;
    }
    queue.cull_tested += list.size();
    queue.cull_visible += visible;
}

void widen_heat_bounds(vx_aabbd& bounds, const vx_vec3d& point)
{
    // Each point is compared with both ends, because on a cleared box the first point has to
    // replace min and max alike.
    for (int axis = 0; axis < 3; ++axis)
    {
        bounds.min[axis] = std::min(bounds.min[axis], point[axis]);
        bounds.max[axis] = std::max(bounds.max[axis], point[axis]);
    }
}

void gather_heat(c_render_queue& queue)
{
    // Both lists must have been through cull_list in this call, or stale visible bytes would shape
    // the box. Sources add their position without the radius; lava meshes add both corners, which
    // takes in their whole box.
    for (const auto& source : queue.heat_sources)
    {
        if (source.visible != 0)
        {
            queue.heat_visible = 1;
            widen_heat_bounds(queue.heat_bounds, widen(source.position));
        }
    }
    for (const auto& lava : queue.lava_meshes)
    {
        if (lava.visible != 0)
        {
            queue.heat_visible = 1;
            widen_heat_bounds(queue.heat_bounds, lava.bounds.min);
            widen_heat_bounds(queue.heat_bounds, lava.bounds.max);
        }
    }
}

} // namespace

void vx_camera_construct_from(vx_camera& camera, const vx_camera& source)
{
    camera.assign(source);
}

void vx_camera_perspective_construct_from(vx_camera_perspective& camera, const vx_camera_perspective& source)
{
    // Starting from a fresh camera leaves fields outside the copy at their defaults. The arguments
    // must be different objects, or this would wipe the source before it is read.
    camera = vx_camera_perspective();
    vx_camera_construct_from(camera, source);
    camera.field_of_view = source.field_of_view;
}

void vx_camera_orthographic_construct_from(vx_camera_orthographic& camera,
                                           const vx_camera_orthographic& source)
{
    camera = vx_camera_orthographic();
    vx_camera_construct_from(camera, source);
    camera.set_extents(source.left, source.right, source.bottom, source.top);
}

void frustum_planes_init(frustum_planes& planes)
{
    planes.fill(vx_plane());
}

void camera_frustum_planes(frustum_planes& planes, const vx_camera_perspective& camera, float aspect)
{
    const float t = std::tan(camera.field_of_view / 2.0f);
    const float n = camera.near_plane;
    const float f = camera.far_plane;
    const vx_vec3d c = camera.transform.translation();
    const vx_vec3 forward = camera.axis_z;
    const vx_vec3 up = camera.axis_y;
    const vx_vec3 right = camera.axis_x;
    // Height and width of the view at the near plane: at ninety degrees, near 0.5 and aspect 2, t
    // is 1, h is 1 and w is 2.
    const float h = 2.0f * t * n;
    const float w = h * aspect;
    // The near centre relative to the camera: m - c.
    const vx_vec3 m = forward * n;
    const vx_vec3 near_normal = unit(forward);
    const vx_vec3 far_normal = unit(-forward);
    planes[0] = plane_through(near_normal, c + widen(forward * n));
    planes[1] = plane_through(far_normal, c + widen(forward * f));
    // Side planes pass through the camera, so each needs the direction to the middle of a near
    // edge, crossed with the axis along that edge. Operand order decides the facing: (0, 0.707,
    // 0.707) x (-1, 0, 0) is (0, -0.707, 0.707), down into the view, and swapping the two would
    // turn the plane outward.
    const vx_vec3 top = unit(m + up * (h / 2.0f));
    planes[2] = plane_through(unit(vx_vec3_ops::cross(top, -right)), c);
    const vx_vec3 left = unit(m - right * (w / 2.0f));
    planes[3] = plane_through(unit(vx_vec3_ops::cross(up, left)), c);
    const vx_vec3 bottom = unit(m - up * (h / 2.0f));
    planes[4] = plane_through(unit(vx_vec3_ops::cross(-right, bottom)), c);
    const vx_vec3 right_edge = unit(m + right * (w / 2.0f));
    planes[5] = plane_through(unit(vx_vec3_ops::cross(right_edge, up)), c);
}

void render_frame_camera(vx_camera_perspective& out, const vx_camera_perspective& source,
                         const vx_vec3d& origin, float aspect)
{
    out = vx_camera_perspective();
    out.transform = source.transform;
    // The origin is close to minus the position when it comes from render_origin_from_position: a
    // camera at 1600 with origin -2000 ends up at -400, in the space where the entries are placed.
    out.transform.set_translation(source.transform.translation() + origin);
    out.far_plane = render_frame_far_plane;
    out.near_plane = render_frame_near_plane;
    out.field_of_view = source.field_of_view;
    // Comes last, so that it works from the new position, distances and field of view.
    out.update(aspect);
}

void render_cull_queue(c_render_queue& queue, const vx_camera_perspective& camera, float screen_aspect)
{
    const float aspect = queue.aspect_override != 0 ? queue.aspect_ratio : screen_aspect;
    vx_camera_perspective frame;
    render_frame_camera(frame, camera, queue.origin, aspect);
    frustum_planes frustum;
    frustum_planes_init(frustum);
    camera_frustum_planes(frustum, frame, aspect);
    const cull_planes planes = widen_planes(frustum);

    const auto box = [&](const auto& entry) { return box_visible(planes, entry.bounds); };
    cull_list(queue, queue.opaque_meshes, box);
    cull_list(queue, queue.opaque_dither_meshes, box);
    cull_list(queue, queue.opaque_clip_meshes, box);
    cull_list(queue, queue.opaque_anim_meshes, box);
    cull_list(queue, queue.opaque_meshes_late, box);
    cull_list(queue, queue.tornadoes, box);
    cull_list(queue, queue.volcanic_ash, box);
    cull_list(queue, queue.fish_meshes, box);
    cull_list(queue, queue.fish_additive_meshes, box);
    cull_list(queue, queue.water_surfaces, box);
    cull_list(queue, queue.glass_meshes, box);
    cull_list(queue, queue.glass_anim_meshes, box);
    cull_list(queue, queue.additive_meshes, box);
    cull_list(queue, queue.lava_meshes, box);
    cull_list(queue, queue.shockwaves,
              [&](const auto& entry) { return sphere_visible(planes, entry.position, entry.value); });
    cull_list(queue, queue.foliage_instances, box);
    cull_list(queue, queue.foliage_instances_static, box);
    cull_list(queue, queue.stencil_volumes, box);
    cull_list(queue, queue.height_volumes, box);
    cull_list(queue, queue.stencil_only_volumes, box);
    cull_list(queue, queue.omni_lights,
              [&](const auto& entry) { return sphere_visible(planes, entry.position, entry.radius); });
    cull_list(queue, queue.tube_lights,
              [&](const auto& entry)
              {
                  // Elements 12 to 14 are the translation, taken as the middle of the tube. Radius
                  // plus half the length reaches its ends whichever way it points, so the rotation
                  // can be ignored.
                  const vx_vec3 centre{entry.transform.m[12], entry.transform.m[13], entry.transform.m[14]};
                  return sphere_visible(planes, centre, entry.radius + entry.length / 2.0f);
              });
    cull_list(queue, queue.spot_lights, box);
    // Min above max lets the first point set both ends. Resetting on every call keeps an earlier
    // frame's heat out, and with nothing visible the box stays like this.
    queue.heat_bounds = vx_aabbd({DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    queue.heat_visible = 0;
    cull_list(queue, queue.heat_sources,
              [&](const auto& entry) { return sphere_visible(planes, entry.position, entry.radius); });
    gather_heat(queue);
}

bool spot_cone_contains_point(const vx_vec3d& point, const vx_vec3d& apex, const vx_vec3& axis,
                              float half_angle, float range)
{
    const vx_vec3d a = widen(axis);
    const vx_vec3d base = apex - a * 0.5;
    vx_vec3d r = point - base;
    // The axis is used at its given length, which scales this distance and the cosine below, so it
    // should be a unit vector.
    const double along = r.dot(a);
    // Refusing 0 also keeps r from being a zero vector when it is normalised. The range is
    // measured along the axis, so the cone ends in a flat face.
    if (along <= 0.0 || along > static_cast<double>(range))
        return false;
    r.normalise();
    // Cosine falls as the angle grows, so a larger value means closer to the axis.
    return a.dot(r) >= std::cos(static_cast<double>(half_angle));
}

void render_origin_from_position(vx_vec3d& origin, const vx_vec3d& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        origin = vx_vec3d();
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // For 1600 this is floor(-1.1) = -2, so -2000. The sign is reversed so that adding the
        // origin to the position leaves the remainder, here -400.
        origin[axis] = 1000.0 * std::floor(0.5 - position[axis] / 1000.0);
    }
}
