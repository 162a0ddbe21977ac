#pragma once
// render_frame: one frame of a render queue drawn with the renderer into one of its target sets. The
// entry builds the frame's cameras and cascades; the passes fill the rain map, the water height map,
// the water surface with its stencil and height volumes, the four shadow cascades and the spot
// lights' shadow maps; then the g-buffer, the depth chain, ambient occlusion and the heat map, the
// lights, the blended materials, the sea, flares and glass, the light volumes and post-processing into
// the queue's output target or the window. The frame ends with depth test, depth writes and blending
// on, on every path.

#include "engine/core/math/vx_vec_types.h"
#include "render/pipeline/view_culling.h"

#include <cstdint>

class c_game_render_assets;
class c_render_queue;
class c_render_target_set;
class c_renderer;
class vx_camera_perspective;
class vx_resource_target;

// The game view's colour, red in the lowest byte.
inline constexpr std::uint32_t render_frame_clear_colour = 0xFF966E46u;
// The output's clear before the last pass writes it: grey 170, opaque.
inline constexpr std::uint32_t render_output_clear_colour = 0xFFAAAAAAu;

// 1 until the first frame that runs temporal anti-aliasing (which then reads the image itself as its
// history); shared by every renderer and target set of the program.
inline std::uint8_t first_temporal_frame = 1;

// What the frame reads of the window.
struct render_frame_window
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    float aspect = 1.0f;
};

void render_frame(c_renderer& renderer, const render_frame_window& window, c_render_queue& queue,
                  const c_game_render_assets* assets, c_render_target_set& targets,
                  const vx_camera_perspective& camera, const vx_camera_perspective& previous,
                  const vx_camera_perspective& next);

// Draws the queue's shadow casters (static, instanced with the foliage meshes, skinned) not outside
// the planes into the bound depth target.
void render_shadow_casters(c_renderer& renderer, const c_game_render_assets* assets,
                           const vx_mat4& view_projection, const frustum_planes& planes,
                           const c_render_queue& queue, const vx_vec2& static_offset,
                           const vx_vec2& skinned_offset, std::int32_t lod_bias, bool include_transparent);

// Binds the atlas at cascade k's quadrant; cascade 0 first clears the whole atlas to white and depth 1.
void shadow_atlas_bind_cascade(const vx_resource_target& atlas, std::uint32_t index);

// The water surface's stencil values as colours on the window (the debug stop stages' picture).
void render_debug_stencil_view(c_renderer& renderer, const render_frame_window& window,
                               const vx_resource_target& water_surface, const c_render_target_set& targets);

// Binds the queue's output target with its full size, or the window (framebuffer 0) with the window's
// size, and clears its colour to render_output_clear_colour and its depth.
void render_bind_output(const c_render_queue& queue, const render_frame_window& window);
// Two-pass Gaussian blur of the target through its partner; the result is back in the target. The
// depth-aware pair reads the set's depth chain.
void render_blur_separable(c_renderer& renderer, const vx_resource_target& target,
                           const vx_resource_target& partner, float radius,
                           const c_render_target_set& targets, bool depth_aware);
// The source's colour halved into the destination.
void render_downsample(c_renderer& renderer, const vx_resource_target& source,
                       const vx_resource_target& destination);
