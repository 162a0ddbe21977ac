#pragma once
// The frame's set-up: the cameras a frame derives from the caller's (frame, previous and next
// cameras, the sun, rain, water-height and heat cameras), the four stable shadow cascades fitted in
// the sun's axes, the temporal jitter and the ocean inputs the water passes share. Plain maths.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/pipeline/view_culling.h"

#include <array>
#include <cstdint>

class c_render_queue;
class c_renderer;
class c_render_target_set;
struct c_resource_handle;

inline constexpr std::uint32_t shadow_cascade_count = 4;
inline constexpr float shadow_far_max = 350.0f;
// Corner spheres smaller than this are fitted with it, so one over the texel size stays finite.
inline constexpr float shadow_min_radius = 0.01f;

struct shadow_cascade
{
    float near_distance = 0.0f;
    float far_distance = 0.0f;
    // Near four (+up -right, +up +right, -up -right, -up +right), then the far four.
    std::array<vx_vec3d, 8> corners{};
    vx_camera_orthographic light_camera;

    shadow_cascade();
    // The slice of the camera's view between near_distance and far_distance.
    void compute_corners(const vx_camera_perspective& camera, float aspect);
    // The light camera around the corners' sphere, its position snapped to whole texels of a
    // quadrant of `size` texels in the sun's right and up axes.
    void fit_light_camera(const vx_camera_orthographic& sun, std::int32_t size);
};

using shadow_cascades = std::array<shadow_cascade, shadow_cascade_count>;

void shadow_cascades_init(shadow_cascades& cascades);
// The far distance of each cascade: a blend, 0.9 toward logarithmic, of linear and logarithmic splits
// between the near plane and min(far, 350).
[[nodiscard]] std::array<float, shadow_cascade_count> shadow_cascade_splits(float near_plane,
                                                                            float far_plane);
void shadow_cascades_update(shadow_cascades& cascades, const vx_camera_perspective& camera,
                            const vx_camera_orthographic& sun,
                            const std::array<std::int32_t, 4>& cascade_sizes, float aspect);

// Shifts the projection by ((2 offset - 1) / size) in elements 8 and 9 and rebuilds the float
// view-projection; the double matrices stay.
void camera_apply_jitter(std::uint32_t width, std::uint32_t height, vx_camera& camera, const vx_vec2& offset);

// Near, far, top, left, bottom, right of an orthographic camera's box, facing inward.
void camera_orthographic_frustum_planes(frustum_planes& planes, const vx_camera_orthographic& camera);

// What the ocean's depth, foam and water materials share, gathered once per frame.
struct render_ocean_inputs
{
    const c_resource_handle* wave_texture = nullptr;
    float wave_timer = 0.0f;
    vx_vec3 wave_origin;
    float wave_magnitude = 0.0f;
    float whirlpool_factor = 0.0f;
    vx_vec3d world_offset;
};

[[nodiscard]] render_ocean_inputs render_ocean_inputs_gather(const c_render_queue& queue);

// The frame's cameras, from the caller's three and the queue's parameters.
struct render_frame_cameras
{
    float aspect = 1.0f;
    vx_camera_perspective camera;
    vx_camera_perspective previous;
    vx_camera_perspective next;
    vx_mat4 prev_view_proj;
    vx_mat4 next_view_proj;
    vx_camera_orthographic sun;
    vx_camera_orthographic rain;
    vx_camera_orthographic water_height;
    vx_camera_orthographic heat;
    shadow_cascades cascades;
};

// The aspect ratio of the frame: the queue's override when it is set, finite and positive, else the
// platform's.
[[nodiscard]] float render_frame_aspect(const c_render_queue& queue, float platform_aspect);
// The sun's rotation: the queue's when bit 2 of the view flags is set, else the default angles.
[[nodiscard]] vx_mat3 render_sun_rotation(const c_render_queue& queue);
// Steps 2 to 11 of the frame's entry: aspect, cameras (with hide_ocean), previous_view_proj, the sun,
// rain, water-height and heat cameras, the cascades and, unless frozen, current_view_proj with the
// temporal jitter. False when the caller's camera is not finite.
bool render_frame_setup(render_frame_cameras& out, c_renderer& renderer, c_render_queue& queue,
                        const c_render_target_set& targets, float platform_aspect, std::uint32_t window_width,
                        std::uint32_t window_height, const vx_camera_perspective& camera,
                        const vx_camera_perspective& previous, const vx_camera_perspective& next);
