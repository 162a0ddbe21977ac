#pragma once
// What the frame's passes after the shadow maps share: one record of the frame (renderer, queue,
// assets, targets, cameras and the queue's values under the names the passes use), the GL state
// codes, the resource look-ups of the queue's handles and the passes themselves, in frame order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "render/pipeline/frame_setup.h"
#include "render/pipeline/render_frame.h"
#include "render/queue/c_render_queue.h"

#include <cstdint>

class c_game_render_assets;
class c_render_target_set;
class c_renderer;
class vx_resource_geometry;
class vx_resource_target;
class vx_resource_target_base;
class vx_resource_texture;
class vx_resource_buffer_instance;
struct c_resource_handle;

namespace frame_pass
{

inline constexpr std::int32_t cull_front = 0;
inline constexpr std::int32_t cull_back = 1;
inline constexpr std::int32_t compare_equal = 2;
inline constexpr std::int32_t compare_less_or_equal = 3;
inline constexpr std::int32_t blend_zero = 0;
inline constexpr std::int32_t blend_one = 1;
inline constexpr std::int32_t blend_source_alpha = 6;
inline constexpr std::int32_t blend_one_minus_source_alpha = 8;

// The frame as the passes see it.
struct context
{
    c_renderer& renderer;
    const render_frame_window& window;
    c_render_queue& queue;
    const c_game_render_assets* assets;
    c_render_target_set& targets;
    const render_frame_cameras& cameras;
    const render_ocean_inputs& ocean;
    // Editor scene without world lighting.
    bool studio = false;
    // Light colours A and B (the sky's zenith and horizon), swapped for the water colours in studio
    // lighting.
    vx_vec3 light_a;
    vx_vec3 light_b;
    float fog_density = 0.0f;
    std::uint8_t under_water = 0;
    std::uint8_t sheltered = 0;
    // frame_clock as a float.
    float frames = 0.0f;
};

// The context's derived values from the queue.
void context_init(context& frame);

[[nodiscard]] const vx_resource_geometry* geometry_of(const c_resource_handle* handle);
[[nodiscard]] const vx_resource_texture* texture_of(const c_resource_handle* handle);
[[nodiscard]] const vx_resource_target* target_of(const c_resource_handle* handle);
[[nodiscard]] const vx_resource_buffer_instance* instances_of(const c_resource_handle* handle);
// The first part's geometry of an asset mesh slot, or null.
[[nodiscard]] const vx_resource_geometry* sky_sphere_of(const c_game_render_assets* assets);
// meshes_foliage[3 kind + lod] for kind and lod 0..2, else null.
[[nodiscard]] const vx_resource_geometry* foliage_of(const c_game_render_assets* assets, std::int32_t kind,
                                                     std::int32_t lod);
// The entry's previous transform blended toward its current one by the queue's fraction.
[[nodiscard]] vx_mat4 interpolated(const vx_mat4& previous, const vx_mat4& current, float t);
// Binds the target's framebuffer with its full size as viewport.
void bind(const vx_resource_target_base& target);
// Clears the bound target's colour to the RGBA8 colour (red in the low byte), and depth when asked.
void clear_to(std::uint32_t rgba, bool depth);
// The cull_front and decal conventions around one entry's draw.
void entry_state_begin(std::uint8_t front, std::uint8_t decal);
void entry_state_end(std::uint8_t front, std::uint8_t decal);

// G-buffer steps 1 to 21: the solid lists, then steps 9 to 19 (effects), the sky and the foam.
void render_gbuffer(context& frame);
void render_gbuffer_effects(context& frame);
void render_gbuffer_foam(context& frame);
// Step 14: each weather particle entry begins the material with its own colour (not while sheltered).
void draw_weather_particles(const context& frame);
// The ocean foam over the water surfaces and the foam particles (when the set has them), shared with
// the water surface pass.
void render_ocean_foam_lists(c_renderer& renderer, const render_frame_cameras& cameras,
                             const render_ocean_inputs& ocean, const c_render_queue& queue,
                             const c_render_target_set& targets);
// A fish's time phase: 2 pi s (fmod(frames, 30 s) / 30) for a speed s above 0, else 0.
[[nodiscard]] float fish_time_phase(float speed, float frames);
// The depth chain and, when on, ambient occlusion.
void render_depth_chain(context& frame);
void render_ssao(context& frame);
// The heat map, only with a visible heat source.
void render_heat_map(context& frame);
// Lighting steps 1 to 8 into hdr_a.
void render_lighting(context& frame);
// The blended materials, the ocean, the flares and transparent surfaces, the light volumes.
void render_blended_materials(context& frame);
void render_ocean(context& frame);
void render_flares_and_transparent(context& frame);
void render_light_volumes(context& frame);
// The post-processing stage, steps 1 to 6 (the frame's end, step 7, is render_frame's).
void render_post(context& frame);

// The flare of an omni light (line "flares" step 2): size and colour, false when it gets none.
struct omni_flare
{
    float size = 0.0f;
    vx_vec3 colour;
};
[[nodiscard]] bool omni_flare_of(const vx_vec3& colour, float radius, float fog_density, float far_distance,
                                 float distance, omni_flare& out);
// The weather particle colour of step 14.
[[nodiscard]] vx_vec3 weather_particle_colour(const c_render_queue& queue,
                                              const c_render_queue::sprite_entry& entry);

} // namespace frame_pass
