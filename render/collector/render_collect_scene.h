#pragma once
// render_collect_scene: fills one fresh render queue with what a view shows of the world. It
// copies the camera and the frame's environment values into the queue, then walks the scene's
// sections in a fixed order (each tests its own things for the view and adds entries), and ends by
// sorting the transparent lists. No frustum test here: every entry carries its world bounds for
// the view culling.
//
// Runs where no world tick runs at the same time: the sections write per-frame state back into
// scene objects (previous transforms, the sky's translation) unless the view is frozen.

#include "render/collector/render_collect_context.h"

#include <cstdint>
#include <span>

// The queue must be freshly constructed (or reset) with its view_flags set.
void render_collect_scene(c_scene& scene, const render_collect_inputs& inputs, c_render_queue& queue);

// ---- the set-up, step by step (render_collect_scene runs them in this order)
// Flags, axes, gain, flash factor, exposure, view position, ocean offset and clip planes.
void render_collect_frame_values(render_collect_context& ctx);
// Every frame parameter of the queue, the water colours and the particle tint.
void render_collect_frame_parameters(render_collect_context& ctx);
// Without the world flag: the one white light at the view.
void render_collect_view_light(render_collect_context& ctx);

// ---- the sections of the environment as a whole
void collect_placement_preview(render_collect_context& ctx);
void collect_sun_moon_stars(render_collect_context& ctx);
void collect_clip_planes(render_collect_context& ctx);
void collect_lightning(render_collect_context& ctx);
void collect_sky_sphere(render_collect_context& ctx);
void collect_ocean_patches(render_collect_context& ctx);
