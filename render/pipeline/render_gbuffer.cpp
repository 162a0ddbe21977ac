// The g-buffer: opaque, foliage, dithered, clipped, late opaque, weather and sky lists into the
// g-buffer, with the depth copy the ocean foam reads.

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

// Runs for both the opaque and the late opaque list. The material is bound once with the frame's
// cameras, and the entries then supply their own geometry, transforms and colours, so an empty
// list costs one bind and one end.
void draw_opaque_list(const context& frame, const vx_ring_array<c_render_queue::mesh_entry>& list)
{
    const c_material_opaque& material = frame.renderer.opaque;
    const render_frame_cameras& cameras = frame.cameras;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::mesh_entry& entry : list)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        // Skipping comes before entry_state_begin, so a hidden entry or one without geometry
        // leaves no state to undo.
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, entry.decal);
        // The pose blended at t comes first, followed by both unblended transforms. The material
        // was bound with the previous and next view-projections as well, so it has camera and
        // object positions on either side of the drawn moment.
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                      entry.transform, entry.light_factor, entry.override_color[0], entry.override_color[1],
                      entry.override_color[2], entry.is_preview != 0, entry.is_force_color != 0,
                      entry.is_disable_color_replace != 0, entry.wireframe != 0);
        entry_state_end(entry.cull_front, entry.decal);
    }
    material.end();
}

// Maps two neighbouring bytes from 0..255 to -1..1: 0 gives -1, 255 gives 1, and 128 gives about
// 0.004. No byte gives exactly zero, and the pair is not rescaled to unit length here. The index
// must be at most 6, because at + 1 is read without a check.
vx_vec2 wind_normal(const std::array<std::uint8_t, 8>& values, std::size_t at)
{
    return {static_cast<float>(values[at]) / 127.5f - 1.0f,
            static_cast<float>(values[at + 1]) / 127.5f - 1.0f};
}

// One body serves both foliage lists: the flag picks the material and its wind inputs, and the
// entry loop is the same for either. Entries draw a range of an instance buffer, so they carry no
// previous and current transform to blend.
void draw_foliage_list(const context& frame, const vx_ring_array<c_render_queue::foliage_entry>& list,
                       bool wind)
{
    const c_material_foliage_instanced& material =
        wind ? frame.renderer.foliage_wind : frame.renderer.foliage_still;
    const render_frame_cameras& cameras = frame.cameras;
    const render_foliage_wind& values = frame.queue.foliage_wind;
    if (wind)
    {
        // One full turn every 600 frames: clock 150 gives a quarter turn, about 1.571, and clock
        // 600 is back at 0. The remainder is taken on the integer before the conversion, so a
        // large clock loses no float precision, and the step from 599 to 600 is as small as the
        // others.
        const float phase =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(frame.queue.frame_clock % 600u) / 600.0f;
        // Only the low byte of the packed value is used, scaled to 0..1: 0x1FF masks to 255 and
        // gives 1.0.
        material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, phase,
                      frame.queue.scene_values.weather_values[0], wind_normal(values.values_a, 0),
                      wind_normal(values.values_b, 0), static_cast<float>(values.value & 0xFFu) / 255.0f);
    }
    else
    {
        // The still material has the same bind signature, so phase, weather and wind arguments are
        // all passed as zero.
        material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, 0.0f, 0.0f,
                      {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
    }
    for (const c_render_queue::foliage_entry& entry : list)
    {
        // The mesh comes from the game assets by kind and level of detail, not from the entry
        // itself. Either a missing mesh or a missing instance buffer drops the entry.
        const vx_resource_geometry* geometry = foliage_of(frame.assets, entry.kind, entry.lod);
        const vx_resource_buffer_instance* instances = instances_of(entry.instances);
        if (entry.visible == 0 || geometry == nullptr || instances == nullptr)
            continue;
        entry_state_begin(entry.cull_front, entry.decal);
        material.draw(*geometry, entry.index_start, entry.index_count, *instances, entry.instance_start,
                      entry.instance_count, vx_vec3{0.0f, 0.0f, 0.0f}, entry.light_factor,
                      entry.override_color[0], entry.is_preview != 0, entry.is_force_color != 0,
                      entry.is_disable_color_replace != 0);
        entry_state_end(entry.cull_front, entry.decal);
    }
    material.end();
}

// Follows the opaque loop, but with an opacity per entry and just the first override colour.
void draw_dither_list(const context& frame)
{
    const c_material_opaque_dither& material = frame.renderer.opaque_dither;
    const render_frame_cameras& cameras = frame.cameras;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::dither_mesh_entry& entry : frame.queue.opaque_dither_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, entry.decal);
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                      entry.transform, entry.light_factor, entry.override_color[0], entry.is_preview != 0,
                      entry.is_force_color != 0, entry.is_disable_color_replace != 0, entry.dither_opacity);
        entry_state_end(entry.cull_front, entry.decal);
    }
    material.end();
}

// The clip plane travels with the draw call, so entries with different planes can share one bind.
void draw_clip_list(const context& frame)
{
    const c_material_opaque_clip& material = frame.renderer.opaque_clip;
    const render_frame_cameras& cameras = frame.cameras;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::clip_mesh_entry& entry : frame.queue.opaque_clip_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, entry.decal);
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                      entry.transform, entry.light_factor, entry.override_color, entry.is_preview != 0,
                      entry.is_force_color != 0, entry.is_disable_color_replace != 0, entry.clip_plane.plane);
        entry_state_end(entry.cull_front, entry.decal);
    }
    material.end();
}

// Step 7: the g-buffer's depth, halved, for the foam's shore test.
void copy_depth_for_foam(const context& frame)
{
    const c_render_target_set& targets = frame.targets;
    // Leaving here is harmless to the caller: nothing has been rebound yet, so the g-buffer is
    // still the target for the late meshes.
    if (targets.ocean_foam == 0 || targets.depth_copy == nullptr || targets.depth_chain == nullptr)
        return;
    // The depth is copied out first because the downsample draws from depth_copy while depth_chain
    // is the bound target.
    targets.gbuffer->copy_to(targets.depth_copy, false, true, true);
    bind(*targets.depth_chain);
    targets.depth_chain->clear_buffers(true, false, false);
    c_renderer& renderer = frame.renderer;
    // If the bind fails, the chain keeps just its cleared contents, and the g-buffer is still
    // rebound below.
    if (renderer.downsample_depth.bind(renderer.screen_camera, frame.cameras.camera))
    {
        renderer.downsample_depth.draw_from_target(renderer.screen_quad, targets.depth_copy);
        renderer.downsample_depth.end();
    }
    // The late meshes, effects and sky that follow draw into whatever is bound, so without this
    // they would land in the depth chain.
    bind(*targets.gbuffer);
}

// Step 20: the sky dome, only where the velocity buffer is read.
void draw_sky(const context& frame)
{
    // Set ahead of the early return, so the foam pass after the sky starts from the same depth
    // state whether or not the dome is drawn.
    state::set_depth(true, true);
    // Either use is enough: with motion blur at 0 the dome is still drawn when aa_mode is 2.
    if (frame.targets.motion_blur == 0 && frame.targets.aa_mode != 2)
        return;
    const render_frame_cameras& cameras = frame.cameras;
    const c_material_sky& material = frame.renderer.sky;
    material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, frame.light_a,
                  frame.light_b);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::mesh_entry& entry : frame.queue.sky_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            material.draw(*geometry, entry.index_start, entry.index_count,
                          interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                          entry.transform);
    }
    material.end();
}

} // namespace

// Step 14: each weather particle entry begins the material with its own colour.
void draw_weather_particles(const context& frame)
{
    if (frame.sheltered != 0 || frame.targets.rain_map == nullptr)
        return;
    const render_frame_cameras& cameras = frame.cameras;
    const c_material_weather_particle& material = frame.renderer.weather_particle;
    for (const c_render_queue::sprite_entry& entry : frame.queue.weather_particles)
    {
        // The colour is an argument of bind, not of draw, which is why bind and end sit inside the
        // loop.
        material.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj, cameras.rain,
                      weather_particle_colour(frame.queue, entry));
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            material.draw(*geometry, entry.index_start, entry.index_count, *frame.targets.rain_map,
                          entry.transform);
        // Outside the geometry test, so the bind above is closed even for an entry that draws
        // nothing.
        material.end();
    }
}

// Expects a non-null g-buffer target. Fixed state is set up front instead of being inherited from
// earlier passes, and the order of the lists matters because the foam's depth copy is taken
// between them.
void render_gbuffer(context& frame)
{
    const c_render_target_set& targets = frame.targets;
    state::set_polygon_offset_fill(false);
    state::set_blend(false);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    state::set_depth(true, true);
    // Fragments at a depth equal to the stored one pass, so of two coincident surfaces the later
    // drawn one shows.
    state::set_depth_func(compare_less_or_equal);
    state::set_stencil_test(false);
    bind(*targets.gbuffer);
    // Depth writes have to be on by now, since OpenGL's depth clear obeys the write mask.
    targets.gbuffer->clear_buffers(true, true, false);
    draw_opaque_list(frame, frame.queue.opaque_meshes);
    draw_foliage_list(frame, frame.queue.foliage_instances, true);
    draw_foliage_list(frame, frame.queue.foliage_instances_static, false);
    draw_dither_list(frame);
    draw_clip_list(frame);
    // Taken here, the copy holds opaque, foliage, dithered and clipped depth. Late meshes are
    // drawn afterwards and so do not affect the foam's shore test; moving this call would change
    // that.
    copy_depth_for_foam(frame);
    draw_opaque_list(frame, frame.queue.opaque_meshes_late);
    render_gbuffer_effects(frame);
    draw_sky(frame);
    render_gbuffer_foam(frame);
    // Culling, polygon offset and stencil go back to the values set at the top, so the next pass
    // does not depend on what the effects and foam passes left.
    state::set_culling(true);
    state::set_cull_face(cull_back);
    state::set_polygon_offset_fill(false);
    state::set_stencil_test(false);
}

} // namespace frame_pass
