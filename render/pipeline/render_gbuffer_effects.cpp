// The g-buffer's later lists: damaged, skinned and animated-vertex meshes, volcanic ash and tornadoes,
// fish, smoke and particles, rain splashes and the foam on the sea.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"

#include <cmath>
#include <numbers>

namespace frame_pass
{

namespace
{

using state = vx_platform_api;

// Draws the damaged meshes with their depth shifted by a negative polygon offset, so fragments
// that lie on the same plane as a surface already drawn do not tie with it in depth.
void draw_damaged(const context& frame)
{
    const render_frame_cameras& cameras = frame.cameras;
    const c_material_opaque_damaged& material = frame.renderer.opaque_damaged;
    state::set_polygon_offset_fill(true);
    state::set_polygon_offset(-1.0f, -1.0f);
    // The noise texture is borrowed from the ocean foam material, so that material's textures must
    // be loaded before this list is drawn. The smoke pass further down uses the same one.
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj,
                  frame.renderer.ocean_foam.noise_1);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::mesh_entry& entry : frame.queue.damaged_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        // Skipped before entry_state_begin, so that begin and end stay paired for the entries that
        // are drawn.
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        // The blended transform places the mesh for this frame. The two unblended transforms go
        // along with it, next to the previous and next view projections given to bind.
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                      entry.transform, entry.light_factor, entry.override_color[0], entry.is_preview != 0,
                      entry.is_force_color != 0, entry.is_disable_color_replace != 0);
        entry_state_end(entry.cull_front, 0);
    }
    material.end_textured();
    // Left enabled, the offset would also shift the skinned and animated meshes that follow.
    state::set_polygon_offset_fill(false);
}

// Skinned entries whose two palettes hold their bone count.
bool palettes_hold(const c_render_queue::skinned_mesh_entry& entry)
{
    // The draw call gets bare pointers and one count, with no palette lengths, so the lengths have
    // to be checked here. For example, a bone count of 40 with palettes of 40 and 32 fails. An
    // entry with a bone count of 0 still needs two non-null palettes.
    return entry.bone_palette.data() != nullptr && entry.bone_palette_prev.data() != nullptr &&
           entry.bone_palette.size() >= entry.bone_count &&
           entry.bone_palette_prev.size() >= entry.bone_count;
}

// Runs two materials one after the other over separate lists, ending the skinned one before the
// animated-vertex one is bound. Both lists share the same interpolation value.
void draw_skinned_and_animated(const context& frame)
{
    const render_frame_cameras& cameras = frame.cameras;
    const float t = frame.queue.interpolation;
    const c_material_opaque_anim& anim = frame.renderer.opaque_anim;
    anim.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    for (const c_render_queue::skinned_mesh_entry& entry : frame.queue.opaque_anim_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        // An entry whose palettes are too short is dropped for the frame, not drawn with fewer
        // bones.
        if (entry.visible == 0 || geometry == nullptr || !palettes_hold(entry))
            continue;
        entry_state_begin(entry.cull_front, 0);
        // The object transform is blended here but the bones are not: both palettes go in whole,
        // together with t.
        anim.draw(*geometry, entry.index_start, entry.index_count,
                  interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                  entry.transform, entry.light_factor, entry.is_force_color != 0, entry.override_color[0],
                  entry.is_preview != 0, entry.bone_palette.data(), entry.bone_palette_prev.data(),
                  entry.bone_count, t, entry.bone_clip_index, entry.bone_clip_weight);
        entry_state_end(entry.cull_front, 0);
    }
    anim.end();
    const c_material_opaque_animated_vertices& animated = frame.renderer.opaque_animated_vertices;
    animated.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    for (const c_render_queue::mesh_entry& entry : frame.queue.animated_vertex_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        animated.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                      entry.transform, entry.light_factor, entry.override_color[0], entry.is_preview != 0,
                      entry.is_force_color != 0);
        entry_state_end(entry.cull_front, 0);
    }
    animated.end();
}

// Draws both lists two-sided and returns with culling still off. draw_fish, which comes next,
// turns it back on, so a pass put between the two would inherit two-sided drawing.
void draw_ash_and_tornadoes(const context& frame)
{
    state::set_culling(false);
    c_renderer& renderer = frame.renderer;
    const float t = frame.queue.interpolation;
    // An empty list skips the bind and end altogether. Ash and tornado entries have no visibility
    // test here, so whatever is queued with geometry is drawn.
    if (!frame.queue.volcanic_ash.empty())
    {
        renderer.volcanic_ash.bind(frame.cameras.camera);
        for (const c_render_queue::ash_entry& entry : frame.queue.volcanic_ash)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (geometry == nullptr)
                continue;
            volcanic_ash_cloud cloud;
            // Linear blend between the last two steps: from 2 to 4 with t at 0.25 gives 2.5.
            cloud.animation = entry.value_prev + (entry.value - entry.value_prev) * t;
            cloud.heightmap_min = entry.point_a;
            cloud.heightmap_max = entry.point_b;
            // The height and radius travel in numbered slots of the entry, so the code that fills
            // the queue must keep slot 0 for the height and slot 1 for the radius.
            cloud.volcano_height = entry.material_values[0];
            cloud.eruption_radius = entry.material_values[1];
            renderer.volcanic_ash.draw(renderer.ocean_foam.noise_0, texture_of(entry.texture), *geometry,
                                       entry.index_start, entry.index_count, entry.transform, cloud);
        }
        renderer.volcanic_ash.end();
    }
    if (!frame.queue.tornadoes.empty())
    {
        // Turns the frame count into a time where 60 frames make one unit, so 90 frames give 1.5.
        // The fire and flare materials use the same scale.
        renderer.tornado.bind(frame.cameras.camera, frame.frames / 60.0f);
        for (const c_render_queue::tornado_entry& entry : frame.queue.tornadoes)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (geometry == nullptr)
                continue;
            // The values are matched by position, so reordering the fields of tornado_funnel would
            // change their meaning without necessarily failing to compile.
            const tornado_funnel funnel{entry.point_a, entry.point_b, entry.value, entry.value_2,
                                        entry.color};
            renderer.tornado.draw(*geometry, entry.index_start, entry.index_count, funnel);
        }
        renderer.tornado.end();
    }
}

void draw_fish(const context& frame)
{
    // Needed because the ash and tornado pass leaves culling off.
    state::set_culling(true);
    const render_frame_cameras& cameras = frame.cameras;
    const c_material_fish& material = frame.renderer.fish_opaque;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    for (const c_render_queue::fish_entry& entry : frame.queue.fish_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        // Slot 2 of the material values is not passed on as it stands; fish_time_phase first turns
        // it and the frame count into a phase, and returns 0 for values it cannot use.
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, frame.queue.interpolation),
                      entry.transform_prev, entry.transform, entry.material_values[0],
                      entry.material_values[1], fish_time_phase(entry.material_values[2], frame.frames),
                      entry.material_values[3], 0.0f);
    }
    material.end();
}

// Calls draw for each batch whose geometry resolves and skips the rest. It binds nothing itself,
// so the caller must have the right material bound for the whole call and end it afterwards.
template <typename Draw>
void draw_batches(const vx_ring_array<c_render_queue::particle_batch_entry>& list, const Draw& draw)
{
    for (const c_render_queue::particle_batch_entry& entry : list)
        if (const vx_resource_geometry* geometry = geometry_of(entry.geometry))
            draw(*geometry, entry);
}

// Runs the smoke, dissolve, bubble, fire and flare materials in turn, each ended before the next
// is bound. The first three rely on the culling state the caller set; the last two switch culling
// off, and it is still off on return.
void draw_smoke_and_particles(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const render_frame_cameras& cameras = frame.cameras;
    const float t = frame.queue.interpolation;
    renderer.smoke.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    for (const c_render_queue::smoke_entry& entry : frame.queue.smoke_meshes)
        if (const vx_resource_geometry* geometry = geometry_of(entry.geometry))
            renderer.smoke.draw(*geometry, entry.index_start, entry.index_count,
                                interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                                entry.transform, entry.color);
    renderer.smoke.end();
    // Colour and strength are folded into one vector for this material: a channel of 0.5 with a
    // factor of 0.8 becomes 0.4. The sun pass takes the same two values separately.
    const vx_vec3 main_light{frame.queue.fog_color.x * frame.queue.fog_factor,
                             frame.queue.fog_color.y * frame.queue.fog_factor,
                             frame.queue.fog_color.z * frame.queue.fog_factor};
    const c_material_smoke_disolve& disolve = renderer.smoke_disolve;
    disolve.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, main_light,
                 renderer.ocean_foam.noise_1);
    state::set_stencil_test(true);
    // The depth particle batches are drawn only where the stencil holds 0, so pixels marked with
    // another value keep what they have.
    state::set_stencil_func(compare_equal, 0);
    // Every batch drawn through this gets full white, whatever colour its entry carries; the
    // bubbles below do use the entry's colour.
    const auto white =
        [&](const vx_resource_geometry& geometry, const c_render_queue::particle_batch_entry& entry)
    { disolve.draw(geometry, entry.index_start, entry.index_count, entry.transform, 0xFFFFFFFFu); };
    draw_batches(frame.queue.depth_particle_batches, white);
    // The second list is drawn with the same material binding but without the stencil limit, so
    // the test must go off between the two calls.
    state::set_stencil_test(false);
    draw_batches(frame.queue.smoke_particle_batches, white);
    disolve.end();
    renderer.bubbles.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    draw_batches(frame.queue.bubble_particle_batches,
                 [&](const vx_resource_geometry& geometry, const c_render_queue::particle_batch_entry& entry)
                 {
                     renderer.bubbles.draw(geometry, entry.index_start, entry.index_count, entry.transform,
                                           entry.color);
                 });
    renderer.bubbles.end();
    // Fire and flare quads are drawn from both sides.
    state::set_culling(false);
    renderer.fire.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, frame.frames / 60.0f);
    draw_batches(frame.queue.fire_particle_batches,
                 [&](const vx_resource_geometry& geometry, const c_render_queue::particle_batch_entry& entry)
                 { renderer.fire.draw(geometry, entry.index_start, entry.index_count, entry.transform); });
    renderer.fire.end();
    renderer.flare.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, frame.frames / 60.0f);
    draw_batches(frame.queue.flare_particle_batches,
                 [&](const vx_resource_geometry& geometry, const c_render_queue::particle_batch_entry& entry)
                 { renderer.flare.draw(geometry, entry.index_start, entry.index_count, entry.transform); });
    renderer.flare.end();
}

// Draws the splashes only when the frame is not sheltered and a rain map exists. The map is
// dereferenced for each draw, so the null test must stay ahead of the loop.
void draw_rain_splashes(const context& frame)
{
    if (frame.sheltered != 0 || frame.targets.rain_map == nullptr)
        return;
    state::set_depth(true, false);
    const render_frame_cameras& cameras = frame.cameras;
    const float fade = frame.queue.fade_amount;
    // The fade is added to each channel and not clamped here: 0.9 with a fade of 0.3 gives 1.2.
    const vx_vec3 colour{frame.queue.fog_color.x + fade, frame.queue.fog_color.y + fade,
                         frame.queue.fog_color.z + fade};
    const c_material_rain_splash& material = frame.renderer.rain_splash;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, cameras.rain, colour);
    for (const c_render_queue::sprite_entry& entry : frame.queue.rain_splashes)
        if (const vx_resource_geometry* geometry = geometry_of(entry.geometry))
            material.draw(*geometry, entry.index_start, entry.index_count, *frame.targets.rain_map,
                          entry.transform);
    material.end();
}

} // namespace

float fish_time_phase(float speed, float frames)
{
    // Written as a negated comparison so that a NaN speed is caught along with zero and negative
    // ones. A speed of zero would make the divisor of fmod zero, and an infinite frame count would
    // also give NaN, which would then reach the fish material.
    if (!(speed > 0.0f) || !std::isfinite(speed) || !std::isfinite(frames))
        return 0.0f;
    return 2.0f * std::numbers::pi_v<float> * speed * (std::fmod(frames, 30.0f * speed) / 30.0f);
}

// Runs the lists in a fixed order, and several steps depend on the culling state left by the one
// before, so moving a call means checking what it inherits.
void render_gbuffer_effects(context& frame)
{
    draw_damaged(frame);
    draw_skinned_and_animated(frame);
    draw_ash_and_tornadoes(frame);
    draw_fish(frame);
    // Weather particles are left out when sheltered. The rain splashes make the same test for
    // themselves, so they can be called without a condition.
    if (frame.sheltered == 0)
    {
        state::set_culling(false);
        draw_weather_particles(frame);
        // The smoke, dissolve and bubble draws do not set culling themselves and depend on this.
        state::set_culling(true);
    }
    draw_smoke_and_particles(frame);
    draw_rain_splashes(frame);
}

// Draws the foam lists two-sided, with a depth offset and only where the stencil holds 0. All of
// this state is set around one call and switched off again after it, with culling turned on at the
// end whatever it was before.
void render_gbuffer_foam(context& frame)
{
    state::set_culling(false);
    state::set_polygon_offset_fill(true);
    state::set_polygon_offset(-1.0f, -1.0f);
    state::set_stencil_test(true);
    state::set_stencil_func(compare_equal, 0);
    render_ocean_foam_lists(frame.renderer, frame.cameras, frame.ocean, frame.queue, frame.targets);
    state::set_stencil_test(false);
    state::set_culling(true);
    state::set_polygon_offset_fill(false);
}

} // namespace frame_pass
