// The depth chain, ambient occlusion, the heat map and the lighting of the g-buffer into hdr_a: the
// sun, the heat glow, omni, tube and spot lights and the stars.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"

#include <cmath>

namespace frame_pass
{

namespace
{

using state = vx_platform_api;

// Sets depth and culling for one light volume, depending on whether the camera is inside it. The
// faces are parameters because the sphere lights and the spot cone pass opposite pairs. The state
// stays set after the draw, so each light must call this before drawing.
void light_inside_state(bool inside, std::int32_t inside_face, std::int32_t outside_face)
{
    // From inside, only the far wall of the volume can be seen, and scene surfaces in front of it
    // would make it fail a depth test and lose the light. So the test is off inside and on
    // outside.
    if (inside)
        state::set_depth(false, false);
    else
        state::set_depth(true, false);
    state::set_cull_face(inside ? inside_face : outside_face);
}

// False for NaN, infinity, zero and negative values. It guards the radii and ranges that become
// scales or limits of light volumes.
bool finite_positive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// With previous 10, current 14 and t at 0.25 a component gives 11. The value of t is not clamped,
// so one above 1 would carry the point past its current position.
vx_vec3 blended(const vx_vec3& previous, const vx_vec3& current, float t)
{
    return {previous.x + (current.x - previous.x) * t, previous.y + (current.y - previous.y) * t,
            previous.z + (current.z - previous.z) * t};
}

// Only the diagonal and the translation are written; the other elements keep what vx_mat4 starts
// with, so this relies on a new matrix being the identity.
vx_mat4 scaled_at(float scale, const vx_vec3& position)
{
    vx_mat4 world;
    world.m[0] = scale;
    world.m[5] = scale;
    world.m[10] = scale;
    world.set_translation(position);
    return world;
}

// Collects everything the full-screen sun pass reads. The result holds pointers into the frame's
// cameras and renderer, so it must be used while the frame is alive, as render_lighting does by
// passing it straight to bind.
directional_light_inputs sun_inputs(const context& frame)
{
    const c_render_queue& queue = frame.queue;
    const c_render_target_set& targets = frame.targets;
    directional_light_inputs in;
    in.screen_camera = &frame.renderer.screen_camera;
    in.frame_camera = &frame.cameras.camera;
    in.main_light_camera = &frame.cameras.sun;
    // The count comes from the inputs, so the frame's cameras must hold at least as many cascades.
    for (std::size_t k = 0; k < in.cascades.size(); ++k)
    {
        in.cascades[k].far_distance = frame.cameras.cascades[k].far_distance;
        in.cascades[k].world_to_shadow = frame.cameras.cascades[k].light_camera.view_projection;
    }
    in.shadow_atlas = targets.shadow_atlas;
    in.sky_horizon = frame.light_b;
    in.sky_zenith = frame.light_a;
    in.ambient_low = queue.water_color_rgba;
    in.ambient_high = queue.water_color_rgba_2;
    // In studio mode the light, fog, underwater and ash values are replaced by fixed ones, so the
    // scene's weather and water settings do not show. The sky, ambient, shadow and occlusion
    // inputs still come from the frame.
    in.light_colour = frame.studio ? vx_vec3{0.8f, 0.8f, 1.0f} : queue.fog_color;
    in.light_intensity = frame.studio ? 0.75f : queue.fog_factor;
    in.fog_density = frame.studio ? 0.001f : frame.fog_density;
    in.underwater = frame.studio ? 0 : frame.under_water;
    in.underwater_colour = frame.studio ? vx_vec3{0.0f, 0.0f, 0.0f} : queue.sun_color;
    in.ash_density = frame.studio ? 0.0f : queue.scene_values.ash_density;
    in.ash_colour = frame.studio ? vx_vec3{0.0f, 0.0f, 0.0f} : queue.scene_values.ash_color;
    in.gbuffer = targets.gbuffer;
    in.ssao = targets.ssao;
    in.water_depth = targets.water_surface;
    // The origin is subtracted in double before narrowing to float. Near 1,000,000 a float moves
    // in steps of 0.0625, so narrowing first would lose a camera offset of 0.01. The origin itself
    // goes along as graphics_offset.
    const vx_vec3d position = frame.cameras.camera.transform.translation() - queue.origin;
    in.camera_world = {static_cast<float>(position.x), static_cast<float>(position.y),
                       static_cast<float>(position.z)};
    in.ssao_flag = targets.ssao_enabled;
    in.graphics_offset = queue.origin;
    return in;
}

// Adds the heat map to the lit image. It needs render_heat_map to have run earlier in the frame
// and makes the same visibility and null tests, so a map that was not filled this frame is not
// read.
void draw_heat_glow(const context& frame)
{
    if (frame.queue.heat_visible == 0 || frame.targets.heat_map == nullptr)
        return;
    c_renderer& renderer = frame.renderer;
    if (!renderer.light_heatmap_apply.bind(
            &renderer.screen_camera, &frame.cameras.camera, &frame.cameras.heat, frame.targets.gbuffer,
            frame.targets.water_surface, frame.targets.heat_map, frame.queue.sun_color,
            frame.queue.light_color_2, frame.queue.light_color, frame.under_water))
        return;
    renderer.light_heatmap_apply.draw(renderer.screen_quad);
    renderer.light_heatmap_apply.end();
}

// Draws one scaled sphere per light, so that only the pixels it covers are lit. Each light is
// placed at its blended position, and the inside test uses that same position so the two agree.
void draw_omni_lights(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const vx_resource_geometry* sphere = sky_sphere_of(frame.assets);
    const vx_camera_perspective& camera = frame.cameras.camera;
    if (!renderer.light_omni.bind(&camera, &camera, frame.targets.gbuffer, frame.targets.water_surface,
                                  frame.queue.sun_color, frame.queue.light_color_2, frame.queue.light_color,
                                  frame.under_water))
        return;
    const vx_vec3d eye = camera.transform.translation();
    for (const c_render_queue::omni_light_entry& light : frame.queue.omni_lights)
    {
        if (light.visible == 0 || !finite_positive(light.radius) || sphere == nullptr)
            continue;
        const vx_vec3 at = blended(light.position_prev, light.position, frame.queue.interpolation);
        const double dx = eye.x - at.x;
        const double dy = eye.y - at.y;
        const double dz = eye.z - at.z;
        const double r = light.radius;
        // Compares squared distances, which avoids a square root, with a margin: a radius of 10
        // gives a limit of 110, so a camera up to about 10.49 away counts as inside. This covers a
        // camera just outside the sphere whose near plane could cut into it.
        light_inside_state(dx * dx + dy * dy + dz * dz < 1.1 * r * r, cull_back, cull_front);
        renderer.light_omni.draw(*sphere, scaled_at(light.radius, at), at, light);
    }
    renderer.light_omni.end();
    // The last light may have left either of the two states, so both are put back to fixed values.
    state::set_depth(true, false);
    state::set_cull_face(cull_back);
}

// Whether the near point of the camera lies in the tube's capsule box (its local frame).
bool inside_tube(const vx_camera_perspective& camera, const c_render_queue::tube_light_entry& light)
{
    const vx_vec3d eye = camera.transform.translation();
    // Tests a point on the near plane and not the eye, because the near plane is where the volume
    // starts to be clipped.
    const vx_vec3 p{static_cast<float>(eye.x) + camera.axis_z.x * camera.near_plane,
                    static_cast<float>(eye.y) + camera.axis_z.y * camera.near_plane,
                    static_cast<float>(eye.z) + camera.axis_z.z * camera.near_plane};
    const vx_vec3 local = vx_mat4::inverse_transformed_point(light.transform, p);
    // In the tube's own frame its length runs along z. With length 4 and radius 1 the limits are 5
    // along z and 1 along x and y. A box also takes in corners the rounded shape lacks, so
    // doubtful cases count as inside.
    return std::abs(local.z) <= light.length + light.radius && std::abs(local.y) <= light.radius &&
           std::abs(local.x) <= light.radius;
}

void draw_tube_lights(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const vx_resource_geometry* sphere = sky_sphere_of(frame.assets);
    const vx_camera_perspective& camera = frame.cameras.camera;
    // The empty test comes first, so no material is bound when there are no tubes.
    if (frame.queue.tube_lights.empty() || !renderer.light_tube.bind(&camera, &camera, frame.targets.gbuffer))
        return;
    for (const c_render_queue::tube_light_entry& light : frame.queue.tube_lights)
    {
        // The length only has to be finite: at 0 the scale below is the radius on all three axes,
        // which is a plain sphere.
        if (light.visible == 0 || sphere == nullptr || !finite_positive(light.radius) ||
            !std::isfinite(light.length))
            continue;
        light_inside_state(inside_tube(camera, light), cull_back, cull_front);
        vx_mat4 scale;
        scale.m[0] = light.radius;
        scale.m[5] = light.radius;
        // Stretches the sphere along z to reach the same limit as inside_tube: radius 1 and length
        // 4 give 1, 1 and 5. The scale is the right-hand factor of the product so that it acts in
        // the tube's own frame, before the light's rotation and position.
        scale.m[10] = light.radius + light.length;
        renderer.light_tube.draw(*sphere, vx_mat4::product(light.transform, scale), light);
    }
    renderer.light_tube.end();
    state::set_depth(true, false);
    state::set_cull_face(cull_back);
}

// Draws one cone per light. The blended transform drives the inside test, the mesh and the light's
// own projection, so these three stay in step between two updates.
void draw_spot_lights(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const vx_resource_geometry* cone =
        frame.assets != nullptr ? geometry_of(&frame.assets->geometry_spot_cone) : nullptr;
    const vx_camera_perspective& camera = frame.cameras.camera;
    if (frame.queue.spot_lights.empty() ||
        !renderer.light_spot.bind(camera, frame.fog_density, frame.targets.gbuffer,
                                  frame.targets.water_surface, frame.queue.sun_color, frame.under_water))
        return;
    for (const c_render_queue::spot_light_entry& light : frame.queue.spot_lights)
    {
        if (light.visible == 0 || cone == nullptr || !finite_positive(light.range) ||
            !std::isfinite(light.angle))
            continue;
        const vx_mat4 world = interpolated(light.transform_prev, light.transform, frame.queue.interpolation);
        // The cone opens along the local z axis, and its tip is the translation of the transform.
        const vx_vec3 axis = world.transform_direction({0.0f, 0.0f, 1.0f});
        const vx_vec3 apex = world.translation();
        const bool inside = spot_cone_contains_point(camera.transform.translation(), {apex.x, apex.y, apex.z},
                                                     axis, light.angle, light.range);
        // The faces are the other way round from the sphere lights.
        light_inside_state(inside, cull_front, cull_back);
        // Works on a local camera, since the queued light is const. Its transform is replaced by
        // the blended one, widened to double, and update has to come after that or view_projection
        // would not match the cone being drawn.
        vx_camera_perspective spot;
        vx_camera_perspective_construct_from(spot, light.camera);
        for (int i = 0; i < 16; ++i)
            spot.transform.m[i] = static_cast<double>(world.m[i]);
        spot.update(1.0f);
        // The light matrix shapes only the mesh; the view projection is built from the transform
        // without it.
        renderer.light_spot.draw(*cone, vx_mat4::product(world, light.light_matrix), light,
                                 spot.view_projection);
    }
    // Depth and culling stay as the last light left them; draw_stars sets its own.
    renderer.light_spot.end();
}

// The star quads wind toward the outside of their sphere and are only ever seen from its centre:
// drawn two-sided, as back-face culling would drop every one of them.
void draw_stars(const context& frame)
{
    state::set_blend(true);
    state::set_depth(true, false);
    state::set_cull_face(cull_back);
    state::set_culling(false);
    const c_material_stars& material = frame.renderer.stars;
    material.bind(frame.cameras.camera, static_cast<std::int32_t>(frame.queue.frame_clock));
    for (const c_render_queue::sprite_entry& entry : frame.queue.stars)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            material.draw(*geometry, entry.index_start, entry.index_count, entry.transform, entry.value);
    }
    material.end();
    // Culling goes back on for whatever is drawn next.
    state::set_culling(true);
}

} // namespace

// Writes the g-buffer's depth through a full-screen quad into the chain's base level and then
// derives the smaller levels from it. render_ssao reads the chain, so this has to run first.
void render_depth_chain(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    bind(*targets.depth_chain);
    targets.depth_chain->clear_buffers(true, true, false);
    state::set_depth(false, false);
    if (renderer.downsample_depth.bind(renderer.screen_camera, frame.cameras.camera))
    {
        renderer.downsample_depth.draw_from_gbuffer(renderer.screen_quad, targets.gbuffer);
        renderer.downsample_depth.end();
    }
    // Must follow the draw, as the smaller levels are made from the base level as it is at this
    // moment.
    targets.depth_chain->generate_mipmaps();
}

// Computes occlusion into the ssao target, then blurs it in two passes. It does nothing when the
// flag is off or either target is absent; the sun pass is given the same flag.
void render_ssao(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    if (targets.ssao_enabled == 0 || targets.ssao == nullptr || targets.ssao_blur == nullptr)
        return;
    // Cleared to full white, so if the material fails to bind, the blur works on an even value and
    // not on an earlier frame's result.
    targets.ssao->bind_and_clear(0xFFFFFFFFu, false);
    if (renderer.ssao.bind(renderer.screen_camera, frame.cameras.camera,
                           static_cast<float>(targets.ssao->width()),
                           static_cast<float>(targets.ssao->height()), targets.ssao_level))
    {
        renderer.ssao.draw(renderer.screen_quad, targets.gbuffer, targets.depth_chain);
        renderer.ssao.end();
    }
    // Each pair is destination, then source. The first pass goes from ssao to ssao_blur and the
    // second comes back, so the result ends in ssao, the target sun_inputs hands to the lighting.
    // Dropping one pass would leave it in the wrong target.
    const std::array<std::pair<c_material_ssao_blur*, std::pair<vx_resource_target*, vx_resource_target*>>, 2>
        passes = {{{&renderer.ssao_blur_h, {targets.ssao_blur, targets.ssao}},
                   {&renderer.ssao_blur_v, {targets.ssao, targets.ssao_blur}}}};
    for (const auto& [material, io] : passes)
    {
        io.first->bind_and_clear(0xFF000000u, false);
        if (material->bind(renderer.screen_camera))
        {
            material->draw(renderer.screen_quad, io.second);
            material->end();
        }
    }
}

// Gathers heat from lava meshes and then from point sources into one map, seen from the heat
// camera.
void render_heat_map(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    if (frame.queue.heat_visible == 0 || targets.heat_map == nullptr)
        return;
    targets.heat_map->bind_and_clear(0x00000000u, true);
    state::set_blend(true);
    // Overlapping sources add up: 0.3 and 0.4 on one texel give 0.7. The clear to zero above gives
    // the sum its starting point.
    state::set_blend_func(blend_one, blend_one);
    state::set_depth(false, false);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    const float t = frame.queue.interpolation;
    if (!frame.queue.lava_meshes.empty() &&
        renderer.light_lava_heatmap.bind(&frame.cameras.heat, targets.gbuffer))
    {
        for (const c_render_queue::mesh_entry& entry : frame.queue.lava_meshes)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (entry.visible != 0 && geometry != nullptr)
                renderer.light_lava_heatmap.draw(*geometry, entry.index_start, entry.index_count,
                                                 interpolated(entry.transform_prev, entry.transform, t),
                                                 entry.intensity);
        }
        renderer.light_lava_heatmap.end();
        // Blending is off during the blur because its passes must replace the contents of their
        // targets, not add to them. The blur runs twice to spread the lava heat further.
        state::set_blend(false);
        if (targets.heat_map_blur != nullptr)
        {
            render_blur_separable(renderer, *targets.heat_map, *targets.heat_map_blur, 10.0f, targets, false);
            render_blur_separable(renderer, *targets.heat_map, *targets.heat_map_blur, 10.0f, targets, false);
        }
        state::set_blend(true);
        // The blur works across two targets, so the map is bound again before more heat is added.
        // The point sources come after it and stay unblurred.
        bind(*targets.heat_map);
    }
    const vx_resource_geometry* sphere = sky_sphere_of(frame.assets);
    if (renderer.light_omni_heatmap.bind(&frame.cameras.heat, targets.gbuffer))
    {
        for (const c_render_queue::heat_source_entry& source : frame.queue.heat_sources)
            if (source.visible != 0 && sphere != nullptr && finite_positive(source.radius))
                renderer.light_omni_heatmap.draw(*sphere, scaled_at(source.radius, source.position), source);
        renderer.light_omni_heatmap.end();
    }
    state::set_blend_func(blend_source_alpha, blend_one);
}

// Builds the lit image in hdr_a: the sun pass writes the base with blending off, then the heat
// glow, the light volumes and the stars are blended over it. The g-buffer must be complete before
// this runs.
void render_lighting(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    // Brings over the g-buffer's depth and stencil but not its colour, so that the light volumes
    // can be tested against the scene. The clear below touches colour only and leaves the copied
    // data alone.
    targets.gbuffer->copy_to(targets.hdr_a, false, true, true);
    bind(*targets.hdr_a);
    targets.hdr_a->clear_buffers(true, false, false);
    state::set_depth(false, false);
    state::set_blend(false);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    state::set_stencil_test(false);
    if (renderer.light.bind(sun_inputs(frame)))
    {
        renderer.light.draw(renderer.screen_quad);
        renderer.light.end();
    }
    state::set_blend(true);
    // Each light adds its colour times its alpha and keeps what is there: 0.4 plus a light of 0.5
    // with alpha 0.5 gives 0.65.
    state::set_blend_func(blend_source_alpha, blend_one);
    draw_heat_glow(frame);
    // Set again so that the light volumes do not depend on the blend state the heat glow leaves
    // behind.
    state::set_blend(true);
    state::set_blend_func(blend_source_alpha, blend_one);
    draw_omni_lights(frame);
    draw_tube_lights(frame);
    draw_spot_lights(frame);
    draw_stars(frame);
}

} // namespace frame_pass
