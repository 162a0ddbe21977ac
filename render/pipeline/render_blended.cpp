// What is blended over the lit image: the glowing materials and textured quads, the sea, light
// flares, monitors, glass and wind lines, then the light volumes.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/root/vx_platform_api.h"
#include "game/states/c_game_render_assets.h"
#include "render/materials/material_common.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"

#include <algorithm>
#include <cmath>

namespace frame_pass
{

namespace
{

using state = vx_platform_api;

// Linear, with t = 0 giving the previous point and t = 1 the current one; t is not clamped. From 2
// to 6 with t = 0.25 the result is 3.
vx_vec3 blend_points(const vx_vec3& previous, const vx_vec3& current, float t)
{
    return {previous.x + (current.x - previous.x) * t, previous.y + (current.y - previous.y) * t,
            previous.z + (current.z - previous.z) * t};
}

vx_vec3 eye_of(const context& frame)
{
    // The camera keeps its position in doubles. It is narrowed here because the distances to
    // lights and shockwaves are worked out in floats.
    const vx_vec3d p = frame.cameras.camera.transform.translation();
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

float length_of(const vx_vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// One NaN or infinite component is enough for false. The flare code uses this to leave out a light
// before its values reach the blended image.
bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool palettes_complete(const c_render_queue::skinned_mesh_entry& entry)
{
    // The draw calls get two bare pointers and one bone count, so this is the place where the
    // lengths are compared. Both the current and the previous palette must exist, even for a count
    // of 0, and hold at least bone_count entries.
    return entry.bone_palette.data() != nullptr && entry.bone_palette_prev.data() != nullptr &&
           entry.bone_palette.size() >= entry.bone_count &&
           entry.bone_palette_prev.size() >= entry.bone_count;
}

// Steps 1 and 2: skinned glowing meshes and glowing fish.
void draw_additive_anim_and_fish(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const float t = frame.queue.interpolation;
    renderer.additive_anim.bind(frame.cameras.camera, renderer.previous_view_proj,
                                renderer.current_view_proj);
    for (const c_render_queue::skinned_mesh_entry& entry : frame.queue.additive_anim_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr || !palettes_complete(entry))
            continue;
        // The begin and end calls bracket a single draw with the same arguments. The checks that
        // skip an entry come before the begin, so a skipped entry cannot leave its culling state
        // behind.
        entry_state_begin(entry.cull_front, 0);
        renderer.additive_anim.draw(*geometry, entry.index_start, entry.index_count,
                                    interpolated(entry.transform_prev, entry.transform, t), entry.intensity,
                                    entry.is_force_color != 0, entry.override_color[0], entry.is_preview != 0,
                                    entry.bone_palette.data(), entry.bone_palette_prev.data(),
                                    entry.bone_count, t, entry.bone_clip_index, entry.bone_clip_weight);
        entry_state_end(entry.cull_front, 0);
    }
    renderer.additive_anim.end();
    const c_material_fish& fish = renderer.fish_additive;
    const render_frame_cameras& cameras = frame.cameras;
    fish.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj);
    // One full turn in 120 frames: frame 30 gives a quarter turn, about 1.571, and frame 120 is
    // back at 0. Taking the remainder first keeps the angle small however long the count has run.
    const float light_phase = 2.0f * 3.14159265f * std::fmod(frame.frames, 120.0f) / 120.0f;
    for (const c_render_queue::fish_entry& entry : frame.queue.fish_additive_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        fish.draw(*geometry, entry.index_start, entry.index_count,
                  interpolated(entry.transform_prev, entry.transform, t), entry.transform_prev,
                  entry.transform, entry.material_values[0], entry.material_values[1],
                  fish_time_phase(entry.material_values[2], frame.frames), entry.material_values[3],
                  light_phase);
    }
    fish.end();
}

// Step 3: shockwave spheres, entered below 1.1 r squared.
void draw_shockwaves(const context& frame)
{
    // The caller has culling switched off, and the choice of face below has no effect without it.
    // It stays on afterwards, and draw_additive and draw_lava run with it.
    state::set_culling(true);
    c_renderer& renderer = frame.renderer;
    const vx_resource_geometry* sphere = sky_sphere_of(frame.assets);
    renderer.shockwave.bind(frame.cameras.camera);
    const vx_vec3 eye = eye_of(frame);
    for (const c_render_queue::shockwave_entry& entry : frame.queue.shockwaves)
    {
        const float r = entry.value;
        // The radius becomes the scale of the sphere, so zero, negative, NaN and infinite values
        // are left out here.
        if (entry.visible == 0 || sphere == nullptr || !std::isfinite(r) || r <= 0.0f)
            continue;
        const vx_vec3 at = blend_points(entry.position_prev, entry.position, frame.queue.interpolation);
        const vx_vec3 v{eye.x - at.x, eye.y - at.y, eye.z - at.z};
        // Compares squares to avoid a root. The limit lies at about 1.049 r: for r = 10 it is 110,
        // so an eye 10.4 away (108.16) still counts as inside and one 10.5 away (110.25) does not.
        // The margin switches the culled face a little before the eye reaches the surface.
        state::set_cull_face(v.x * v.x + v.y * v.y + v.z * v.z < 1.1f * r * r ? cull_back : cull_front);
        vx_mat4 world;
        // Just the scale and the translation are written, so the remaining elements rely on what a
        // new vx_mat4 starts with.
        world.m[0] = r;
        world.m[5] = r;
        world.m[10] = r;
        world.set_translation(at);
        renderer.shockwave.draw(*sphere, world, entry.value_2);
    }
    renderer.shockwave.end();
    // The last sphere may have left front faces culled, which would turn the additive meshes and
    // the lava inside out.
    state::set_cull_face(cull_back);
}

// Step 5: lava.
void draw_lava(const context& frame)
{
    const c_material_additive_lava& material = frame.renderer.additive_lava;
    material.bind(frame.cameras.camera);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::mesh_entry& entry : frame.queue.lava_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        // The last argument turns the frame count into seconds at 60 frames a second: 90 frames
        // give 1.5.
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.intensity,
                      frame.queue.scene_values.ash_density, frame.fog_density, frame.frames / 60.0f);
        entry_state_end(entry.cull_front, 0);
    }
    material.end();
}

void draw_additive(const context& frame)
{
    const c_material_additive& material = frame.renderer.additive;
    material.bind(frame.cameras.camera);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::mesh_entry& entry : frame.queue.additive_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        // The intensity is passed on unlimited, so a mesh can add far more than 1 to the image, as
        // the test's bar does with 40.
        material.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.is_force_color != 0,
                      entry.override_color[0], entry.intensity);
        entry_state_end(entry.cull_front, 0);
    }
    material.end();
}

void draw_additive_clip_and_textured(const context& frame)
{
    // Off from here to the end of draw_basic_textured: a mesh cut by a plane shows its inner side,
    // and flat quads are seen from both sides. The clip meshes are drawn at their current
    // transform, without interpolation.
    state::set_culling(false);
    const c_material_additive_clip& clip = frame.renderer.additive_clip;
    clip.bind(frame.cameras.camera);
    for (const c_render_queue::clip_mesh_entry& entry : frame.queue.additive_clip_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            clip.draw(*geometry, entry.index_start, entry.index_count, entry.transform,
                      entry.is_force_color != 0, entry.override_color, entry.intensity,
                      entry.clip_plane.plane);
    }
    clip.end();
    const c_material_additive_textured& textured = frame.renderer.additive_textured;
    textured.bind(frame.cameras.camera);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::textured_entry& entry : frame.queue.additive_textured_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            textured.draw(*geometry, entry.index_start, entry.index_count,
                          interpolated(entry.transform_prev, entry.transform, t), texture_of(entry.texture),
                          entry.color, entry.additive_factor);
    }
    textured.end();
}

// Step 8: textured overlay quads (jets and beams), alpha 1 and no tint. A quad whose texture is not
// loaded is left out rather than drawn with whatever unit 0 holds.
void draw_basic_textured(const context& frame)
{
    const c_material_basic_texture& material = frame.renderer.basic_texture;
    // Checked before begin, so that a material without a usable program gets neither a begin nor
    // an end.
    if (material.program == nullptr || !material.program->usable())
        return;
    material.begin(frame.cameras.camera);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::textured_entry& entry : frame.queue.basic_textured_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        const vx_resource_texture* texture = texture_of(entry.texture);
        if (geometry == nullptr || texture == nullptr)
            continue;
        // Under the caller's blending (source alpha, one), alpha 1 adds the texture's full colour
        // to the image and does not cover what lies behind.
        material.draw_geometry(*geometry, *texture, interpolated(entry.transform_prev, entry.transform, t),
                               1.0f, 0xFFFFFFFFu);
    }
    material.end();
}

// The camera's rotation with its first two columns scaled, at a point.
vx_mat4 facing_camera(const vx_camera& camera, float size, const vx_vec3& at)
{
    // The quad lies in the plane of the first two columns, so the third keeps its length. With
    // size 2 the quad grows twofold to the sides and not along the view direction. The camera's
    // own translation is not copied; the point given takes its place.
    vx_mat4 world;
    for (int column = 0; column < 3; ++column)
    {
        const float scale = column < 2 ? size : 1.0f;
        for (int row = 0; row < 3; ++row)
            world.m[column * 4 + row] = static_cast<float>(camera.transform.m[column * 4 + row]) * scale;
    }
    world.set_translation(at);
    return world;
}

void draw_light_flares(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const vx_camera_perspective& camera = frame.cameras.camera;
    // The caller has depth testing switched off, so the G-buffer and water targets handed over
    // here are what the material has to go by for hidden lights. If the bind fails nothing is
    // drawn and end is not called.
    if (!renderer.light_flare.bind(camera, frame.fog_density, frame.under_water, frame.targets.gbuffer,
                                   frame.targets.water_surface))
        return;
    const vx_vec3 eye = eye_of(frame);
    for (const c_render_queue::omni_light_entry& light : frame.queue.omni_lights)
    {
        if (light.visible == 0)
            continue;
        const vx_vec3 at = blend_points(light.position_prev, light.position, frame.queue.interpolation);
        const float distance = length_of({at.x - eye.x, at.y - eye.y, at.z - eye.z});
        // The helper fills in colour and size from the light's colour and radius, the fog and the
        // distance; a false result means this light gets no flare.
        omni_flare flare;
        if (!omni_flare_of(light.color, light.radius, frame.fog_density, frame.queue.far_distance, distance,
                           flare))
            continue;
        renderer.light_flare.draw(renderer.screen_quad, flare.colour, at,
                                  facing_camera(camera, flare.size, at));
    }
    renderer.light_flare.end();
}

void draw_monitors(const context& frame)
{
    // The flares before this run without a depth test, so the monitors switch it on for
    // themselves, with depth writes off. Their culling state is set here too, since the caller has
    // it off.
    state::set_depth(true, false);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    const c_material_additive_monitor& material = frame.renderer.additive_monitor;
    material.bind(frame.cameras.camera);
    const float t = frame.queue.interpolation;
    for (const c_render_queue::monitor_entry& entry : frame.queue.monitor_screens)
    {
        entry_state_begin(entry.cull_front, 0);
        // The local transform is applied first, then the interpolated one of the object that
        // carries the screen. Just the carrier is blended between the two states.
        const vx_mat4 world =
            vx_mat4::product(interpolated(entry.transform_prev, entry.transform, t), entry.local_transform);
        material.draw(frame.renderer.screen_quad_coloured, target_of(entry.texture),
                      target_of(entry.texture_2), world, entry.value, entry.flag != 0 ? 1.0f : 0.0f,
                      0xFFFFFFFFu);
        entry_state_end(entry.cull_front, 0);
    }
    material.end();
}

void draw_glass(const context& frame)
{
    // Filled once and used for both the plain and the clipped glass. The skinned glass between
    // them gets the same sky colours, fog and water depth as separate arguments, so a change to
    // one has to be made to the other as well.
    glass_pass pass;
    pass.sky_colour_up = frame.light_a;
    pass.sky_colour_down = frame.light_b;
    pass.fog_density = frame.fog_density;
    pass.underwater = frame.under_water != 0;
    pass.water_depth = frame.targets.water_surface;
    const float t = frame.queue.interpolation;
    c_renderer& renderer = frame.renderer;
    const vx_camera& camera = frame.cameras.camera;
    // These uniforms hold for the whole list and are set once after begin; what varies from mesh
    // to mesh goes through draw.
    if (renderer.glass.begin())
        glass_bind_uniforms(renderer.glass.uniforms, frame.window.width, frame.window.height, camera, pass);
    for (const c_render_queue::mesh_entry& entry : frame.queue.glass_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (entry.visible == 0 || geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        renderer.glass.draw(*geometry, entry.index_start, entry.index_count,
                            interpolated(entry.transform_prev, entry.transform, t), entry.override_color[0]);
        entry_state_end(entry.cull_front, 0);
    }
    renderer.glass.end();
    const c_material_glass_anim& anim = renderer.glass_anim;
    if (anim.bind(static_cast<float>(frame.window.width), static_cast<float>(frame.window.height), camera,
                  frame.light_a, frame.light_b, frame.fog_density, frame.under_water != 0,
                  frame.targets.water_surface))
    {
        for (const c_render_queue::skinned_mesh_entry& entry : frame.queue.glass_anim_meshes)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (entry.visible == 0 || geometry == nullptr || !palettes_complete(entry))
                continue;
            entry_state_begin(entry.cull_front, 0);
            // The pose is blended with the same t as the transform, from the previous and current
            // palettes, so the body and its bones move in step.
            anim.draw(*geometry, entry.index_start, entry.index_count,
                      interpolated(entry.transform_prev, entry.transform, t), entry.override_color[0],
                      entry.bone_palette.data(), entry.bone_palette_prev.data(), entry.bone_count, t,
                      entry.bone_clip_index, entry.bone_clip_weight);
            entry_state_end(entry.cull_front, 0);
        }
        anim.end();
    }
    // The clipped glass is drawn at its current transform together with its clip plane, and
    // neither is interpolated, so the cut stays where the plane puts it.
    if (renderer.glass_clip.begin())
        glass_bind_uniforms(renderer.glass_clip.uniforms, frame.window.width, frame.window.height, camera,
                            pass);
    for (const c_render_queue::clip_mesh_entry& entry : frame.queue.glass_clip_meshes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr)
            continue;
        entry_state_begin(entry.cull_front, 0);
        renderer.glass_clip.draw(*geometry, entry.index_start, entry.index_count, entry.transform,
                                 entry.override_color, entry.clip_plane.plane);
        entry_state_end(entry.cull_front, 0);
    }
    renderer.glass_clip.end();
}

void draw_wind_lines(const context& frame)
{
    // Switched off before the early return, so the state left behind is the same whether or not
    // wind is drawn. The lines get no transform of their own; the origin goes in once with the
    // bind.
    state::set_culling(false);
    if (frame.sheltered != 0)
        return;
    const c_material_wind_particle& material = frame.renderer.wind_particle;
    material.bind(frame.cameras.camera, frame.queue.scene_values.weather_values[0], frame.queue.light_color_2,
                  frame.queue.scene_values.sky_value, frame.queue.origin);
    for (const c_render_queue::wind_line_entry& entry : frame.queue.wind_lines)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            material.draw(*geometry, texture_of(entry.texture), entry.index_count);
    }
    material.end();
}

// A basis facing the camera from p: columns normalise(cross(z, up)), cross(x, z), z = normalise(v).
vx_mat4 facing_basis(const vx_vec3& v, float scale, const vx_vec3& at)
{
    const float n = length_of(v);
    // An eye exactly at the point has no direction, so +z stands in for it and the division by
    // zero is avoided.
    const vx_vec3 z = n > 0.0f ? vx_vec3{v.x / n, v.y / n, v.z / n} : vx_vec3{0.0f, 0.0f, 1.0f};
    // This is cross(z, up) written out for up = (0, 1, 0). For v = (0, 0, 5) the columns are (-1,
    // 0, 0), (0, 1, 0) and (0, 0, 1). Seen straight from above or below the product is zero, and
    // the next lines fall back to the x axis. Unlike facing_camera, all three columns are scaled.
    vx_vec3 x{-z.z, 0.0f, z.x};
    const float xn = length_of(x);
    x = xn > 0.0f ? vx_vec3{x.x / xn, x.y / xn, x.z / xn} : vx_vec3{1.0f, 0.0f, 0.0f};
    const vx_vec3 y{x.y * z.z - x.z * z.y, x.z * z.x - x.x * z.z, x.x * z.y - x.y * z.x};
    vx_mat4 world;
    const vx_vec3 columns[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
    {
        world.m[c * 4 + 0] = columns[c].x * scale;
        world.m[c * 4 + 1] = columns[c].y * scale;
        world.m[c * 4 + 2] = columns[c].z * scale;
    }
    world.set_translation(at);
    return world;
}

void draw_spot_flare(const context& frame, const c_render_queue::spot_light_entry& light, const vx_vec3& eye)
{
    const vx_vec3 p = blend_points(light.transform_prev.translation(), light.transform.translation(),
                                   frame.queue.interpolation);
    const vx_vec3 v{eye.x - p.x, eye.y - p.y, eye.z - p.z};
    const vx_vec3& d = light.direction;
    // The distance of the eye along the light's axis, which assumes a direction of length 1. At
    // 0.1 or less the eye is behind the lamp or right at it and sees no flare. Written as a
    // negated comparison, the test also catches NaN.
    const float a = v.x * d.x + v.y * d.y + v.z * d.z;
    if (!(a > 0.1f) || !std::isfinite(a))
        return;
    // The width of the cone at that distance, angle being the full opening angle: for 90 degrees
    // and a = 4 it is 2 * 4 * tan(45) = 8. A zero width would be a divisor of zero below.
    const float denominator = std::tan(light.angle / 2.0f) * 2.0f * a;
    if (denominator == 0.0f || !std::isfinite(denominator) || !std::isfinite(light.range) ||
        light.range <= 0.0f)
        return;
    // The point on the axis level with the eye. The cone factor falls from 1 on the axis to 0 one
    // full cone width away, so a little glare remains outside the beam: with a width of 8, an eye
    // 2 off the axis gets 0.75.
    const vx_vec3 c{p.x + d.x * a, p.y + d.y * a, p.z + d.z * a};
    const float cone =
        1.0f - std::clamp(length_of({eye.x - c.x, eye.y - c.y, eye.z - c.z}) / denominator, 0.0f, 1.0f);
    // Fades in a straight line to nothing at three times the range: with range 10 and a = 15 it is
    // 0.5. Together with a cone factor of 0.75 the intensity is 0.375.
    const float fall = std::clamp(a / (3.0f * light.range), 0.0f, 1.0f);
    const float intensity = (1.0f - fall) * cone;
    // The small addend keeps a black light from dividing by zero. The colour's length is capped at
    // about 2: (3, 0, 4) has length 5, so k is 0.4 and the colour becomes (1.2, 0, 1.6). Dimmer
    // colours keep their value.
    const float n = 0.0001f + length_of(light.color);
    const float k = std::min(n, 2.0f) / n;
    const vx_vec3 colour{light.color.x * k, light.color.y * k, light.color.z * k};
    // The flares are added to a target that may be blurred afterwards, where one NaN pixel would
    // spread to its neighbours.
    if (!std::isfinite(intensity) || !finite3(colour) || !finite3(p))
        return;
    // The size uses the uncapped n, so beyond the cap a stronger light gets a larger flare, not a
    // brighter one. An intensity of 0.375 and n = 5 give a scale of 18.75.
    frame.renderer.light_spot_flare.draw(frame.renderer.screen_quad, colour, p, intensity,
                                         facing_basis(v, intensity * 10.0f * n, p));
}

void draw_volume_flares(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    // One bind serves both loops below, first the spot lights, then the omni lights, and the
    // single end follows them.
    if (!renderer.light_spot_flare.bind(frame.cameras.camera, frame.targets.gbuffer))
        return;
    const vx_vec3 eye = eye_of(frame);
    for (const c_render_queue::spot_light_entry& light : frame.queue.spot_lights)
        if (light.visible != 0)
            draw_spot_flare(frame, light, eye);
    for (const c_render_queue::omni_light_entry& light : frame.queue.omni_lights)
    {
        if (light.visible == 0 || light.flare == 0 || !std::isfinite(light.radius) || light.radius <= 0.0f)
            continue;
        const vx_vec3 p = blend_points(light.position_prev, light.position, frame.queue.interpolation);
        const vx_vec3 v{eye.x - p.x, eye.y - p.y, eye.z - p.z};
        // Omni lights have no cone, so distance alone counts, with the same reach of three times
        // the radius: radius 4 seen from 6 away gives 0.5.
        const float fade = 1.0f - std::clamp(length_of(v) / (3.0f * light.radius), 0.0f, 1.0f);
        const float n = 0.0001f + length_of(light.color);
        const float k = std::min(n, 2.0f) / n;
        const vx_vec3 colour{light.color.x * k, light.color.y * k, light.color.z * k};
        if (!std::isfinite(fade) || !finite3(colour) || !finite3(p))
            continue;
        // The same sizing as for spot lights, with a far smaller factor: n = 5 and a fade of 0.5
        // give a scale of 0.025, where a spot light of equal strength gets 25.
        renderer.light_spot_flare.draw(renderer.screen_quad, colour, p, fade,
                                       facing_basis(v, 0.01f * n * fade, p));
    }
    renderer.light_spot_flare.end();
}

void draw_omni_volumes(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    const vx_resource_geometry* sphere = sky_sphere_of(frame.assets);
    const vx_camera_perspective& camera = frame.cameras.camera;
    // Set before the bind can fail, because the wind lines leave culling off.
    state::set_culling(true);
    if (!renderer.light_omni_volume.bind(&camera, &camera, frame.targets.gbuffer, frame.targets.water_surface,
                                         frame.targets.depth_chain, frame.targets.omni_volume_mip))
        return;
    for (const c_render_queue::omni_light_entry& light : frame.queue.omni_lights)
    {
        if (light.visible == 0 || sphere == nullptr || !std::isfinite(light.radius) || light.radius <= 0.0f)
            continue;
        // Set again for each light, so that a draw starts from the same state whatever the one
        // before it did. The sphere is a unit sphere scaled to the light's radius.
        state::set_depth(false, false);
        state::set_cull_face(cull_back);
        const vx_vec3 at = blend_points(light.position_prev, light.position, frame.queue.interpolation);
        vx_mat4 world;
        world.m[0] = light.radius;
        world.m[5] = light.radius;
        world.m[10] = light.radius;
        world.set_translation(at);
        renderer.light_omni_volume.draw(*sphere, world, at, light, 1.0f, frame.under_water);
    }
    renderer.light_omni_volume.end();
}

void draw_spot_volumes(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    // Without assets there is no cone and the loop skips its lights, but bind and end still run as
    // a pair.
    const vx_resource_geometry* cone =
        frame.assets != nullptr ? geometry_of(&frame.assets->geometry_spot_cone) : nullptr;
    const vx_camera_perspective& camera = frame.cameras.camera;
    if (!renderer.light_spot_volume.bind(camera, frame.cameras.water_height, frame.fog_density,
                                         frame.targets.depth_chain, frame.targets.water_height,
                                         frame.queue.sun_color, frame.targets.volume_samples))
        return;
    for (const c_render_queue::spot_light_entry& light : frame.queue.spot_lights)
    {
        if (light.visible == 0 || light.volumetric == 0 || cone == nullptr || !std::isfinite(light.range) ||
            light.range <= 0.0f || !std::isfinite(light.angle))
            continue;
        const vx_mat4 world = interpolated(light.transform_prev, light.transform, frame.queue.interpolation);
        // The cone's axis is the light's z axis, taken from the interpolated matrix, so axis and
        // apex fit the cone that is drawn in this frame.
        const vx_vec3 axis = world.transform_direction({0.0f, 0.0f, 1.0f});
        const vx_vec3 apex = world.translation();
        const bool inside = spot_cone_contains_point(camera.transform.translation(), {apex.x, apex.y, apex.z},
                                                     axis, light.angle, light.range);
        state::set_depth(false, false);
        // From outside, the near faces cover the cone's area once; drawing both sides would add
        // the light twice. From inside, the near faces are behind the eye, so the far ones are
        // kept instead. The same answer goes to the shader as 1 or 0.
        state::set_cull_face(inside ? cull_front : cull_back);
        // A copy of the light's camera supplies the projection, while its transform is replaced by
        // the interpolated one. The update at aspect 1 then rebuilds view_projection, so the
        // shadow lookup matches the cone as drawn and the queue's own camera is left alone.
        vx_camera_perspective spot;
        vx_camera_perspective_construct_from(spot, light.camera);
        for (int i = 0; i < 16; ++i)
            spot.transform.m[i] = static_cast<double>(world.m[i]);
        spot.update(1.0f);
        renderer.light_spot_volume.draw(*cone, vx_mat4::product(world, light.light_matrix), axis, light,
                                        spot.view_projection, inside ? 1 : 0);
    }
    renderer.light_spot_volume.end();
}

} // namespace

void render_blended_materials(context& frame)
{
    state::set_blend(true);
    state::set_polygon_offset_fill(true);
    // The negative offset shifts the depths that are compared, so that a glowing surface lying
    // right on another does not flicker against it. It stays in force for all six calls below.
    state::set_polygon_offset(-1.0f, -100.0f);
    // Adds source times alpha to the image: 0.5 plus 2.0 at alpha 0.25 makes 1.0. Sums do not
    // depend on the order, so the lists need no sorting by distance.
    state::set_blend_func(blend_source_alpha, blend_one);
    // Depth is tested but not written, so solid things hide the glow while glowing surfaces do not
    // hide one another.
    state::set_depth(true, false);
    state::set_cull_face(cull_back);
    state::set_culling(false);
    // The order matters for culling: this call runs with it off, draw_shockwaves turns it on for
    // the two that follow, and draw_additive_clip_and_textured turns it off again for itself and
    // the last one.
    draw_additive_anim_and_fish(frame);
    draw_shockwaves(frame);
    draw_additive(frame);
    draw_lava(frame);
    draw_additive_clip_and_textured(frame);
    draw_basic_textured(frame);
    state::set_polygon_offset_fill(false);
    state::set_culling(true);
}

void render_ocean(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    state::set_blend(false);
    state::set_depth(true, true);
    state::set_depth_clamp(true);
    // The water reads the scene behind it, and OpenGL does not allow sampling a texture that is
    // being drawn into. So the image is copied to hdr_b, the water samples that copy, and the
    // drawing goes to hdr_a.
    targets.hdr_a->copy_to(targets.hdr_b, true, false, false);
    bind(*targets.hdr_a);
    // In a studio scene no water is drawn, but the copy above and the state changes at the end
    // still take place.
    if (!frame.studio)
    {
        const gl_enum attachment0 = gl_const::color_attachment0;
        // Limits output to the first colour attachment, so the water leaves any others of this
        // target untouched.
        gl().draw_buffers(1, &attachment0);
        state::set_stencil_test(true);
        // The water is drawn just where the stencil is still 0; pixels marked earlier in the frame
        // keep their image.
        state::set_stencil_func(compare_equal, 0);
        state::set_culling(false);
        c_material_water::environment values;
        const c_render_queue& queue = frame.queue;
        values.sky_horizon = queue.light_color_2;
        values.sky_zenith = queue.light_color;
        values.underwater = queue.sun_color;
        values.fog_density = frame.fog_density;
        values.ash_density = queue.scene_values.ash_density;
        values.ash = queue.scene_values.ash_color;
        values.light_intensity_global = queue.fog_factor;
        values.light = queue.fog_color;
        values.underwater_flag = frame.sheltered != 0;
        values.wave = {frame.ocean.wave_timer, frame.ocean.wave_origin, frame.ocean.wave_magnitude,
                       frame.ocean.whirlpool_factor};
        values.world_offset = frame.ocean.world_offset;
        renderer.water.bind(frame.cameras.camera, frame.cameras.sun, *targets.hdr_b, *targets.depth_chain,
                            texture_of(frame.ocean.wave_texture), values);
        // A failed bind or the hide switch skips the surfaces, not the end call or the state
        // resets after it.
        if (renderer.water.began() && renderer.hide_ocean == 0)
        {
            for (const c_render_queue::water_surface_entry& entry : queue.water_surfaces)
            {
                const vx_resource_geometry* geometry = geometry_of(entry.geometry);
                if (entry.visible == 0 || geometry == nullptr)
                    continue;
                // The matrix is the entry's current transform, uploaded directly and without
                // interpolation, and it must be set before the draw of the same entry.
                material_upload::matrix(renderer.water.uniforms[c_material_water::mat_world],
                                        entry.transform);
                material_draw_range(*geometry, 0, 0, material_layouts::pos_uv_normal_32,
                                    {{renderer.water.attributes[0], e_vertex_role::position},
                                     {renderer.water.attributes[1], e_vertex_role::normal}});
            }
        }
        renderer.water.end();
        state::set_culling(true);
        state::set_stencil_test(false);
        state::set_depth(false, false);
    }
    state::set_depth_clamp(false);
    state::set_blend(true);
    state::set_cull_face(cull_back);
}

void render_flares_and_transparent(context& frame)
{
    state::set_blend(true);
    state::set_polygon_offset_fill(true);
    state::set_polygon_offset(-1.0f, -100.0f);
    state::set_blend_func(blend_source_alpha, blend_one);
    state::set_culling(false);
    // Flares are drawn without a depth test and monitors and glass with one, which is why the test
    // is switched several times in this function. The polygon offset stays on until the end.
    state::set_depth(false, false);
    draw_light_flares(frame);
    draw_monitors(frame);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    state::set_depth(true, false);
    // For glass whose shader has already multiplied its colour by alpha: an image of 0.8 under a
    // colour of 0.1 with alpha 0.5 becomes 0.1 + 0.4 = 0.5. Wind lines, blended next, are
    // multiplied by their alpha in the blend itself.
    state::set_blend_func(blend_one, blend_one_minus_source_alpha);
    draw_glass(frame);
    state::set_blend_func(blend_source_alpha, blend_one_minus_source_alpha);
    draw_wind_lines(frame);
    // render_light_volumes sets no blend function before it draws, so it relies on this additive
    // one and on depth testing being off.
    state::set_blend_func(blend_source_alpha, blend_one);
    state::set_depth(false, false);
    state::set_polygon_offset_fill(false);
}

void render_light_volumes(context& frame)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    if (renderer.vendor_workaround == 0 && targets.light_volumes != 0 && targets.volume != nullptr)
    {
        // From here the flares and volumes go into their own target and not the scene. It starts
        // black because they are summed into it.
        targets.volume->bind_and_clear(0xFF000000u, false);
        draw_volume_flares(frame);
        draw_omni_volumes(frame);
        draw_spot_volumes(frame);
        state::set_cull_face(cull_back);
        // The blur needs a divisor of at least 2 and a second target to work in. Blending is off
        // meanwhile, as the blurred result must replace the old pixels and not be added to them.
        if (targets.volume_divisor >= 2 && targets.volume_blur != nullptr)
        {
            state::set_blend(false);
            render_blur_separable(renderer, *targets.volume, *targets.volume_blur, 5.0f, targets, true);
            state::set_blend(true);
        }
        // Drawing and blurring left other targets bound, so the scene is bound again before the
        // sum is added to it in one full-screen quad.
        bind(*targets.hdr_a);
        state::set_blend_func(blend_source_alpha, blend_one);
        if (renderer.light_spot_volume_composite.bind(renderer.screen_camera, targets.volume))
        {
            renderer.light_spot_volume_composite.draw(renderer.screen_quad);
            renderer.light_spot_volume_composite.end();
        }
    }
    // Runs even when the volumes are skipped, so that the code after this function meets the same
    // state in both cases.
    state::set_depth(true, false);
    state::set_cull_face(cull_back);
    state::set_blend_func(blend_source_alpha, blend_one_minus_source_alpha);
    state::set_blend(false);
    state::set_culling(true);
}

} // namespace frame_pass
