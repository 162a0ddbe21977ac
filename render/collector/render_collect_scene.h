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

// The packed water colour: with the world flag each channel is int(e x sky light / 5 x 255), else
// int(water colour x 255); held to 0..255, alpha 255.
[[nodiscard]] render_rgba8 render_pack_water_colour(render_view_flags flags, float exposure,
                                                    const vx_vec3& sky_light, const vx_vec3& water);

// The sun and moon discs' phase from the fog density: p = (fog - 0.00024) / 0.01476 x 4 (a fog
// that is not a number, and any below 0, reads phase 0), the texture index floor(p) in 0..3 and the
// two weights.
struct sun_moon_phase
{
    float phase = 0.0f;
    std::int32_t index = 0;
    float weight_a = 1.0f;
    float weight_b = 0.0f;
};
[[nodiscard]] sun_moon_phase render_sun_moon_phase(float fog_density);
// The discs' colour: the fog colour held to a length of 0.5..1 (length 0 stays 0), x exposure /
// the sky brightness scale (0 counts as 1).
[[nodiscard]] vx_vec3 render_sun_moon_colour(const vx_vec3& fog_colour, float exposure,
                                             float brightness_scale);

// ---- the walk order
// A row of the walk: its name, whether it runs without the world flag, and its section.
struct render_walk_step
{
    const char* name;
    bool always;
    void (*run)(render_collect_context& ctx);
};
// The rows in the order they run.
[[nodiscard]] std::span<const render_walk_step> render_walk_order();
// Rows whose sections are not collected yet.
void collect_nothing(render_collect_context& ctx);
// The characters' row: the characters' section goes here.
void collect_characters_step(render_collect_context& ctx);
void collect_sort_transparent(render_collect_context& ctx);

// ---- the sections of the environment as a whole
void collect_placement_preview(render_collect_context& ctx);
void collect_sun_moon_stars(render_collect_context& ctx);
void collect_clip_planes(render_collect_context& ctx);
void collect_lightning(render_collect_context& ctx);
void collect_sky_sphere(render_collect_context& ctx);
void collect_ocean_patches(render_collect_context& ctx);
