/*
 * Turns the caller's three cameras and the render queue into the cameras of one frame.
 * render_frame_setup drives the work in a fixed order: the view cameras first, then the sun, rain,
 * water-height and heat boxes, then the shadow cascades, which need the finished sun camera, and
 * the jitter last. Positions stay in double and directions in float, with the dot products formed
 * in double, so detail survives far from the world's origin. Results go to the output record, but
 * the renderer also receives the previous and current view-projections, and the queue can have its
 * under-water flag cleared.
 */
#include "render/pipeline/frame_setup.h"

#include "engine/core/math/vx_mat.h"
#include "render/pipeline/c_render_target_set.h"
#include "render/pipeline/c_renderer.h"
#include "render/queue/c_render_queue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

vx_vec3d to_double(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

double dot_d(const vx_vec3d& a, const vx_vec3& b)
{
    return a.x * static_cast<double>(b.x) + a.y * static_cast<double>(b.y) + a.z * static_cast<double>(b.z);
}

// The plane holds dot(point, normal) rounded to float precision, then widened again. At 100000
// units from the origin that rounding has a step of about 0.008.
vx_plane ortho_plane(const vx_vec3& normal, const vx_vec3d& point)
{
    return {static_cast<double>(static_cast<float>(dot_d(point, normal))), normal};
}

void place_orthographic(vx_camera_orthographic& camera, const vx_mat3& rotation, const vx_vec3d& position,
                        float near_plane, float far_plane, float half_x, float half_y)
{
    // Starting from a fresh camera keeps values of an earlier placement out. The update comes last
    // because it must see the transform, the range and the extents together.
    camera = vx_camera_orthographic();
    camera.transform = vx_mat4d();
    camera.transform.set_rotation(rotation);
    camera.transform.set_translation(position);
    camera.near_plane = near_plane;
    camera.far_plane = far_plane;
    camera.set_extents(-half_x, half_x, -half_y, half_y);
    camera.update(1.0f);
}

void build_auxiliary_cameras(render_frame_cameras& out, const c_render_queue& queue)
{
    const vx_vec3d eye = out.camera.transform.translation();
    const vx_mat3 sun = render_sun_rotation(queue);
    // Pulled back 200 against the light with a range of 30 to 250, the box runs from 170 in front
    // of the eye to 50 behind it along the light.
    place_orthographic(out.sun, sun, eye - to_double(sun.column(2)) * 200.0, 30.0f, 250.0f, 128.0f, 128.0f);
    const float rain_half = queue.rain_area_size / 2.0f;
    place_orthographic(out.rain, queue.rain_rotation,
                       eye - to_double(queue.rain_rotation * vx_vec3{0.0f, 0.0f, 1.0f}) * 100.0, 0.1f, 150.0f,
                       rain_half, rain_half);
    const vx_mat3 down = vx_mat3_rotation_x(std::numbers::pi_v<float> / 2.0f);
    // The height hangs on the queue's origin and not on the eye, so the mapped range, from 80
    // above the origin to 100 below it, does not shift when the camera climbs or dives.
    place_orthographic(out.water_height, down, {eye.x, queue.origin.y + 100.0, eye.z}, 20.0f, 200.0f, 128.0f,
                       128.0f);
    // Without a visible heat source the bounds are not read; a fixed 512 by 512 box around the eye
    // still leaves the camera valid.
    if (queue.heat_visible == 0)
    {
        place_orthographic(out.heat, down, {eye.x, queue.origin.y + 250.0, eye.z}, 1.0f, 500.0f, 256.0f,
                           256.0f);
        return;
    }
    const vx_aabbd& box = queue.heat_bounds;
    // The 200 adds 100 units of margin on each side: bounds 40 wide give a half extent of (200 +
    // 40) / 2 = 120, against 20 for the bounds alone.
    const auto half_x = static_cast<float>((200.0 + (box.max.x - box.min.x)) / 2.0);
    const auto half_z = static_cast<float>((200.0 + (box.max.z - box.min.z)) / 2.0);
    place_orthographic(out.heat, down,
                       {(box.min.x + box.max.x) / 2.0, queue.origin.y + 250.0, (box.min.z + box.max.z) / 2.0},
                       1.0f, 500.0f, half_x, half_z);
}

} // namespace

shadow_cascade::shadow_cascade()
{
    light_camera.set_extents(-1.0f, 1.0f, -1.0f, 1.0f);
}

void shadow_cascade::compute_corners(const vx_camera_perspective& camera, float aspect)
{
    // The field of view is the vertical one, so t times the distance is half the slice's height
    // and the aspect widens it. With t = 1, distance 10 and aspect 1.5, h is 10 and w is 15.
    const float t = std::tan(camera.field_of_view / 2.0f);
    const vx_vec3d position = camera.transform.translation();
    const vx_vec3d forward = to_double(camera.axis_z);
    const vx_vec3d up = to_double(camera.axis_y);
    const vx_vec3d right = to_double(camera.axis_x);
    const std::array<float, 2> distances = {near_distance, far_distance};
    for (std::size_t slice = 0; slice < 2; ++slice)
    {
        const double d = distances[slice];
        const vx_vec3d centre = position + forward * d;
        const double h = static_cast<double>(t) * d;
        const double w = h * static_cast<double>(aspect);
        vx_vec3d* out = corners.data() + slice * 4;
        out[0] = centre + up * h - right * w;
        out[1] = centre + up * h + right * w;
        out[2] = centre - up * h - right * w;
        out[3] = centre - up * h + right * w;
    }
}

void shadow_cascade::fit_light_camera(const vx_camera_orthographic& sun, std::int32_t size)
{
    // The extents follow from a radius, not from the corners' spread along the light's axes, so
    // they do not depend on how the slice is turned against the light.
    const vx_sphere sphere = vx_sphere_enclosing_points(std::span<const vx_vec3d, 8>(corners));
    const float r =
        std::isfinite(sphere.radius) ? std::max(sphere.radius, shadow_min_radius) : shadow_min_radius;
    // Snapping can move the centre by half a texel, which is 1.1 r / size. The tenth added here
    // absorbs that from a size of 11 texels up.
    const float big_r = 1.1f * r;
    const float texel = 2.0f * big_r / static_cast<float>(std::max(size, 1));
    const float inv = 1.0f / texel;
    const vx_mat3 rotation = sun.transform.to_mat3();
    const vx_vec3 right = rotation.column(0);
    const vx_vec3 up = rotation.column(1);
    const vx_vec3 forward = rotation.column(2);
    const auto x = static_cast<float>(dot_d(sphere.centre, right));
    const auto y = static_cast<float>(dot_d(sphere.centre, up));
    const auto z = static_cast<float>(dot_d(sphere.centre, forward));
    // Rounds to the nearest whole texel: with a texel of 0.5, x = 3.3 gives floor(7.1) * 0.5 =
    // 3.5. While the texel size holds, a moving camera shifts the map by whole texels and shadow
    // edges do not crawl.
    const float sx = std::floor(x * inv + 0.5f) * texel;
    const float sy = std::floor(y * inv + 0.5f) * texel;
    // The camera sits 300 in front of the sphere's centre, so casters well outside the view slice,
    // toward the sun, still reach the map.
    const float sz = std::floor(z * inv + 0.5f) * texel - 300.0f;
    light_camera = sun;
    light_camera.transform.set_translation(to_double(right) * static_cast<double>(sx) +
                                           to_double(up) * static_cast<double>(sy) +
                                           to_double(forward) * static_cast<double>(sz));
    light_camera.set_extents(-big_r, big_r, -big_r, big_r);
    light_camera.near_plane = 0.1f;
    // For r = 50 the far plane is 400, while the sphere fills depths of about 250 to 350, which
    // leaves r to spare behind it.
    light_camera.far_plane = 2.0f * r + 300.0f;
    // Needed after the changes above, since the matrices copied from the sun camera describe the
    // sun's own box.
    light_camera.update(1.0f);
}

void shadow_cascades_init(shadow_cascades& cascades)
{
    for (shadow_cascade& cascade : cascades)
        cascade = shadow_cascade();
}

std::array<float, shadow_cascade_count> shadow_cascade_splits(float near_plane, float far_plane)
{
    // near_plane must be above 0, because the logarithmic split divides by it. A range of 1 to
    // 1000 is cut to 350 and gives splits of about 12.7, 34.4, 99.1 and 350.
    const float far_max = std::min(far_plane, shadow_far_max);
    const float n = near_plane;
    std::array<float, shadow_cascade_count> splits{};
    for (std::uint32_t i = 1; i <= shadow_cascade_count; ++i)
    {
        if (i == shadow_cascade_count)
        {
            // Set directly, so rounding in the blend cannot leave the last cascade short of the
            // far limit.
            splits[i - 1] = far_max;
            continue;
        }
        // 0.25 is one over the four cascades and has to change together with shadow_cascade_count.
        const float f = static_cast<float>(i) * 0.25f;
        const float linear = n + (far_max - n) * f;
        const float logarithmic = n * std::pow(far_max / n, f);
        splits[i - 1] = linear + 0.9f * (logarithmic - linear);
    }
    return splits;
}

void shadow_cascades_update(shadow_cascades& cascades, const vx_camera_perspective& camera,
                            const vx_camera_orthographic& sun,
                            const std::array<std::int32_t, 4>& cascade_sizes, float aspect)
{
    const std::array<float, shadow_cascade_count> splits =
        shadow_cascade_splits(camera.near_plane, camera.far_plane);
    for (std::uint32_t k = 0; k < shadow_cascade_count; ++k)
    {
        shadow_cascade& cascade = cascades[k];
        // Reads the far distance written in the previous round, so the loop must run upward; the
        // slices then join without gap or overlap.
        cascade.near_distance = k == 0 ? camera.near_plane : cascades[k - 1].far_distance;
        cascade.far_distance = splits[k];
        cascade.compute_corners(camera, aspect);
        cascade.fit_light_camera(sun, cascade_sizes[k]);
    }
}

void camera_apply_jitter(std::uint32_t width, std::uint32_t height, vx_camera& camera, const vx_vec2& offset)
{
    // An offset of 0.5 shifts nothing; 0 and 1 shift by half a pixel either way, as a pixel is 2 /
    // width in clip units. The shift is added to the projection, so a second call on the same
    // camera would accumulate.
    camera.projection.m[8] += (2.0f * offset.x - 1.0f) / static_cast<float>(std::max(width, 1u));
    camera.projection.m[9] += (2.0f * offset.y - 1.0f) / static_cast<float>(std::max(height, 1u));
    camera.view_projection = camera.projection * camera.view;
}

void camera_orthographic_frustum_planes(frustum_planes& planes, const vx_camera_orthographic& camera)
{
    const vx_vec3d c = camera.transform.translation();
    const vx_vec3 forward = camera.axis_z;
    const vx_vec3 up = camera.axis_y;
    const vx_vec3 right = camera.axis_x;
    // A point is inside when its dot product with the normal is at least the plane's distance.
    // Looking down from height 100 with near 20, the near plane has distance -80, and a point at
    // height 50 gives -50, which is inside.
    planes[0] = ortho_plane(forward, c + to_double(forward) * static_cast<double>(camera.near_plane));
    planes[1] = ortho_plane(-forward, c + to_double(forward) * static_cast<double>(camera.far_plane));
    planes[2] = ortho_plane(-up, c + to_double(up) * static_cast<double>(camera.top));
    planes[3] = ortho_plane(right, c + to_double(right) * static_cast<double>(camera.left));
    planes[4] = ortho_plane(up, c + to_double(up) * static_cast<double>(camera.bottom));
    planes[5] = ortho_plane(-right, c + to_double(right) * static_cast<double>(camera.right));
}

render_ocean_inputs render_ocean_inputs_gather(const c_render_queue& queue)
{
    render_ocean_inputs inputs;
    inputs.wave_texture = queue.water_textures[0];
    inputs.wave_timer = static_cast<float>(queue.clock_delta) / 60.0f;
    inputs.wave_origin = queue.scene_values.wave_origin;
    inputs.wave_magnitude = queue.scene_values.wave_magnitude;
    inputs.whirlpool_factor = static_cast<float>(queue.scene_values.whirlpool_factor);
    inputs.world_offset = queue.origin;
    return inputs;
}

float render_frame_aspect(const c_render_queue& queue, float platform_aspect)
{
    if (queue.aspect_override != 0 && std::isfinite(queue.aspect_ratio) && queue.aspect_ratio > 0.0f)
        return queue.aspect_ratio;
    // Falls back to 1, so the result is finite and positive even for a platform aspect of zero or
    // NaN.
    return std::isfinite(platform_aspect) && platform_aspect > 0.0f ? platform_aspect : 1.0f;
}

vx_mat3 render_sun_rotation(const c_render_queue& queue)
{
    if ((queue.view_flags & 0x4u) != 0)
        return queue.sun_rotation;
    // Bit 0 only chooses between the two default angle pairs; it has no effect when bit 2 supplies
    // the queue's rotation.
    const bool alternative = (queue.view_flags & 0x1u) != 0;
    return vx_mat3_rotation_x(alternative ? 1.2f : 2.0f) * vx_mat3_rotation_y(alternative ? 0.4f : 0.2f);
}

bool render_frame_setup(render_frame_cameras& out, c_renderer& renderer, c_render_queue& queue,
                        const c_render_target_set& targets, float platform_aspect, std::uint32_t window_width,
                        std::uint32_t window_height, const vx_camera_perspective& camera,
                        const vx_camera_perspective& previous, const vx_camera_perspective& next)
{
    // Tested before anything is written, so a false return leaves the output, the renderer and the
    // queue as they were.
    if (!transform_is_finite(camera.transform) || !std::isfinite(camera.field_of_view))
        return false;
    out.aspect = render_frame_aspect(queue, platform_aspect);
    render_frame_camera(out.camera, camera, queue.origin, out.aspect);
    render_frame_camera(out.previous, previous, queue.origin, out.aspect);
    render_frame_camera(out.next, next, queue.origin, out.aspect);
    out.prev_view_proj = out.previous.view_projection;
    out.next_view_proj = out.next.view_projection;
    if (renderer.hide_ocean != 0)
    {
        queue.draw_options.camera_under_water = 0;
        // Element 13 is the height of the camera. Raised at this point, it also moves the boxes
        // and cascade corners below, which start from this transform.
        out.camera.transform.m[13] += 2000.0;
    }
    renderer.previous_view_proj = previous.view_projection;
    build_auxiliary_cameras(out, queue);
    shadow_cascades_init(out.cascades);
    shadow_cascades_update(out.cascades, out.camera, out.sun, targets.cascade_sizes, out.aspect);
    // When frozen, the cameras and cascades are complete, but current_view_proj keeps its earlier
    // value and no jitter is applied.
    if ((queue.view_flags & 0x20u) != 0)
        return true;
    // Stored before the jitter, so the renderer's matrix is free of the sub-pixel shift that the
    // drawing camera gets.
    renderer.current_view_proj = out.camera.view_projection;
    if (targets.aa_mode == 2)
        camera_apply_jitter(window_width, window_height, out.camera, renderer.taa_jitter);
    return true;
}
