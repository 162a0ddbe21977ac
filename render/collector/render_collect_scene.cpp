/*
 * Collects one view of the scene into a render queue in two stages. First the set-up functions
 * derive the flags, exposure and camera axes, copy the environment values into the queue and, in
 * views without the world flag, add a light. Then a fixed table of sections is walked, and each
 * section reads the shared context and adds its entries. The order matters: the set-up results in
 * ctx.frame and the queue's scene values, far distance and flags are read by later steps, and the
 * transparent sort has to follow the last section that adds entries. Meshes and textures reach the
 * queue as pointers into the scene and the asset set, so both must stay alive and in place while
 * the queue is in use.
 */
#include "render/collector/render_collect_scene.h"

#include "engine/core/rate_limited_log.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_characters.h"
#include "render/collector/collect_effects.h"
#include "render/collector/collect_objects.h"
#include "render/collector/collect_tiles.h"
#include "render/collector/collect_vehicles.h"
#include "render/collector/collect_wildlife.h"
#include "render/collector/mesh_batch_submission.h"
#include "render/collector/ocean_patch_quadtree.h"
#include "render/collector/render_checked_int.h"
#include "render/pipeline/view_culling.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Sun and moon phases: the fog density at phase 0 and the span of the four phase steps.
constexpr float phase_fog_start = 0.00024f;
// Phase 4 is therefore reached at a fog density of 0.00024 + 0.01476 = 0.015, with 0.00369 of
// density to each phase.
constexpr float phase_fog_span = 0.01476f;
// The reciprocal of 2.2, the power gamma_colour uses.
constexpr float inverse_gamma = 0.45454544f;
// The explosive charge's item type.
constexpr std::size_t explosive_item_type = 31;

// Turns display values of 0 to 255 into linear light of 0 to 1: 0 stays 0, 255 becomes 1 and 118
// becomes about 0.18.
vx_vec3 gamma_colour(float r, float g, float b)
{
    return {std::pow(r / 255.0f, 2.2f), std::pow(g / 255.0f, 2.2f), std::pow(b / 255.0f, 2.2f)};
}

vx_vec3d to_double(const vx_vec3& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// Packs red into the lowest byte and sets alpha to 255, so (32, 255, 32) becomes 0xFF20FF20.
// Nothing is masked: a channel above 255 would spill into the next one, which is why callers pass
// constants or the result of render_checked_byte.
render_rgba8 rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16) | 0xFF000000u;
}

// The sky's colours by index. The scene's fog colour is the sky's colour 3 (index 2), the light of
// the main directional light and of the sun and moon discs, which turns to the water's under water;
// its sun colour is colour 4 (index 3), the water light of the underwater, foam and particle tints.
constexpr std::size_t sky_fog_colour = 2;
constexpr std::size_t sky_sun_colour = 3;

// The index is not checked here; the callers in this file pass constants from 0 to 3.
const vx_vec3& sky_colour(const c_scene& scene, std::size_t index)
{
    return scene.sky_weather.colours()[index];
}

// How strongly a strike dims the view, held to 0..1 so that one minus it stays a usable exposure
// factor. An inactive strike, or a factor that is not finite, counts as no flash.
float lightning_intensity(const c_scene& scene)
{
    if (!scene.lightning.is_active())
        return 0.0f;
    const float intensity = scene.lightning.flash_factor;
    return std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
}

// Has to run before the view light and the lightning section, which hand values from scene_values
// on to their lights. light_scattering is not written here, so those lights get what the queue
// already holds.
void store_scene_values(render_collect_context& ctx)
{
    const c_scene& scene = ctx.scene;
    render_scene_values& values = ctx.queue.scene_values;
    values.fog_density = scene.sky_weather.fog_density;
    // Both densities start from the same weather value.
    values.fog_density_2 = scene.sky_weather.fog_density;
    const sky_outputs& outputs = scene.sky_weather.outputs;
    values.weather_values = {outputs.audio_layers[1], scene.sky_weather.wind_strength,
                             scene.sky_weather.wind_x, scene.sky_weather.wind_z};
    values.ash_density = scene.sky_weather.volcanic_heat;
    values.ash_color = {0.02f, 0.02f, 0.02f};
    const ocean_event& event = scene.ocean.event;
    // The event's origin is a point on the horizontal plane, so its y goes into the world's z and
    // the height is 0.
    values.wave_origin = {event.origin.x, 0.0f, event.origin.y};
    values.wave_magnitude = event.magnitude;
    values.whirlpool_factor = event.is_type(e_ocean_event_type::whirlpool) ? 1u : 0u;
}

void store_water_colours(render_collect_context& ctx)
{
    c_render_queue& queue = ctx.queue;
    queue.water_color = gamma_colour(118.0f, 188.0f, 184.0f);
    queue.water_color_deep = gamma_colour(0.0f, 69.0f, 153.0f);
    // The shallow colour is paired with sky colour 1 and the deep one with sky colour 0. In a
    // world view the packed values come from the sky light alone, and the two gamma colours above
    // serve the views without the world flag.
    queue.water_color_rgba =
        render_pack_water_colour(ctx.flags, ctx.frame.exposure, sky_colour(ctx.scene, 1), queue.water_color);
    queue.water_color_rgba_2 = render_pack_water_colour(ctx.flags, ctx.frame.exposure,
                                                        sky_colour(ctx.scene, 0), queue.water_color_deep);
}

void store_water_textures(render_collect_context& ctx)
{
    const c_scene& scene = ctx.scene;
    c_render_queue& queue = ctx.queue;
    // Takes the handle by reference because its address is what the queue keeps; a copy would
    // leave a dangling pointer. An empty handle becomes null.
    const auto handle = [](const c_resource_handle& h) { return h.empty() ? nullptr : &h; };
    queue.water_textures[0] = handle(scene.tiles.island_mask_texture);
    const c_world_oil_map& oil = scene.oil;
    // A negative index, or one past the loaded textures, gives null instead of reading outside the
    // list.
    const auto oil_texture = [&](std::int32_t index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < oil.textures.size()
                   ? handle(oil.textures[static_cast<std::size_t>(index)])
                   : nullptr;
    };
    queue.water_textures[1] = oil_texture(oil.texture_src);
    queue.water_textures[2] = oil_texture(oil.texture_dst);
    // A progress that is not finite would spoil the blend of the two oil textures, so it counts as
    // 0, the start of the pass.
    queue.oil_spill_blend = std::isfinite(oil.pass_progress) ? oil.pass_progress : 0.0f;
}

// Adds one textured billboard. With no texture or no billboard mesh nothing is added, so a
// half-loaded sky just lacks that disc.
void add_textured_body(render_collect_context& ctx, const c_resource_handle& texture,
                       const vx_mat4d& transform, const vx_vec3& colour)
{
    const c_sky& sky = ctx.scene.sky;
    if (texture.empty() || sky.billboard.empty())
        return;
    ctx.queue.add_additive_textured_mesh(&sky.billboard, &texture, transform, colour);
}

// Treats the stored translation as an offset from the camera. The body keeps its distance and
// direction however far the camera travels.
vx_mat4d placed_at_camera(const vx_mat4d& transform, const vx_vec3d& camera)
{
    vx_mat4d out = transform;
    const vx_vec3d t = transform.translation();
    out.set_translation({t.x + camera.x, t.y + camera.y, t.z + camera.z});
    return out;
}

// A wind value of -1..1 as the byte the foliage material reads back.
std::uint8_t wind_byte(float value)
{
    // The range -1..1 is shifted to 0..2 and scaled by 127.5: -1 gives 0, 1 gives 255 and calm air
    // lies in the middle.
    return static_cast<std::uint8_t>(
        render_checked_int((static_cast<double>(value) + 1.0) * 127.5, 0, 255, 127));
}

// The tree manager's five wind values: the previous and current wind directions and their blend.
render_foliage_wind render_tree_wind(const c_tree_manager& trees)
{
    render_foliage_wind out;
    out.values_a[0] = wind_byte(trees.previous_wind.x);
    out.values_a[1] = wind_byte(trees.previous_wind.y);
    out.values_b[0] = wind_byte(trees.current_wind.x);
    out.values_b[1] = wind_byte(trees.current_wind.y);
    out.value = render_checked_byte(trees.wind_blend);
    return out;
}

// Skips the rows that need the world when the view lacks the world flag. Such a view still runs
// the characters, placement preview, clip planes, sky sphere, fish schools and the sort.
void run_walk_step(render_collect_context& ctx, const render_walk_step& step)
{
    if (!step.always && !ctx.flags.world())
        return;
    step.run(ctx);
}

} // namespace

// The water argument is ignored with the world flag, and the exposure and sky light are ignored
// without it. In a world view with exposure 1, a sky channel of 2.5 gives 2.5 / 5 = 0.5, about
// half of the byte range.
render_rgba8 render_pack_water_colour(render_view_flags flags, float exposure, const vx_vec3& sky_light,
                                      const vx_vec3& water)
{
    if (flags.world())
    {
        const double e = exposure;
        return rgba(render_checked_byte(e * sky_light.x / 5.0), render_checked_byte(e * sky_light.y / 5.0),
                    render_checked_byte(e * sky_light.z / 5.0));
    }
    return rgba(render_checked_byte(water.x), render_checked_byte(water.y), render_checked_byte(water.z));
}

// A fog density of 0.005775 gives p = 0.005535 / 0.01476 x 4 = 1.5, so index 1, t = 0.5 and both
// weights about 0.73.
sun_moon_phase render_sun_moon_phase(float fog_density)
{
    sun_moon_phase out;
    float p = (fog_density - phase_fog_start) / phase_fog_span * 4.0f;
    // Positive infinity reads as the thickest phase; not a number and negative infinity read as
    // phase 0.
    if (!std::isfinite(p))
        p = std::isinf(p) && p > 0.0f ? 4.0f : 0.0f;
    // Clearer air than phase 0 still reads phase 0: the stars never pass full brightness.
    p = std::max(p, 0.0f);
    out.phase = p;
    // Held to 3 because the caller also reads texture index + 1, so five textures cover the range.
    // The phase itself is not capped: at p = 6 the index is 3, t clamps to 1 and the whole weight
    // falls on texture 4.
    out.index = render_checked_int(std::floor(p), 0, 3, 0);
    const float t = std::clamp(p - static_cast<float>(out.index), 0.0f, 1.0f);
    // The weights sum to 1 after being raised to 2.2, not as they stand, which keeps the linear
    // brightness level through the cross-fade.
    out.weight_a = std::pow(1.0f - t, inverse_gamma);
    out.weight_b = std::pow(t, inverse_gamma);
    return out;
}

// A fog colour of length 0.1 is scaled by 5 and one of length 2 is halved, while the hue is kept.
// This keeps the discs visible in dark fog and stops them from burning out in bright fog.
vx_vec3 render_sun_moon_colour(const vx_vec3& fog_colour, float exposure, float brightness_scale)
{
    vx_vec3 c = fog_colour;
    const float length = c.length();
    if (std::isfinite(length) && length > 0.0f)
    {
        if (length < 0.5f)
            c *= 0.5f / length;
        else if (length > 1.0f)
            c *= 1.0f / length;
    }
    // Guards the division below: a scale of 0 or one that is not finite would give discs of
    // infinite or undefined colour.
    const float scale = std::isfinite(brightness_scale) && brightness_scale != 0.0f ? brightness_scale : 1.0f;
    return c * (exposure / scale);
}

// Runs first, since later set-up and sections test ctx.flags and multiply by the exposure worked
// out here.
void render_collect_frame_values(render_collect_context& ctx)
{
    const render_collect_inputs& in = ctx.inputs;
    render_collect_frame& frame = ctx.frame;
    ctx.flags.word = ctx.queue.view_flags;
    // The three axes are the basis applied to the unit vectors, with +z as forward.
    frame.right = in.view_basis * vx_vec3{1.0f, 0.0f, 0.0f};
    frame.up = in.view_basis * vx_vec3{0.0f, 1.0f, 0.0f};
    frame.forward = in.view_basis * vx_vec3{0.0f, 0.0f, 1.0f};
    frame.gain = ctx.flags.night_vision() ? 10.0f : 1.0f;
    // A strike at intensity 0.25 leaves a factor of 0.75. Views without the world flag ignore
    // lightning and stay at 1.
    frame.flash_factor = ctx.flags.world() ? 1.0f - lightning_intensity(ctx.scene) : 1.0f;
    frame.exposure = frame.flash_factor * frame.gain;
    frame.view_position = in.camera.transform.translation();
    frame.ocean_offset = in.sheltered ? 0.05f : -0.05f;
    // Stays 0 until the clip plane section has run, so the planes must not be read before that
    // row.
    frame.clip_plane_count = 0;
}

// Reads the exposure and flash factor, so it must follow render_collect_frame_values. It also
// fills scene_values and far_distance, which the view light and the ocean patches read back from
// the queue.
void render_collect_frame_parameters(render_collect_context& ctx)
{
    const render_collect_inputs& in = ctx.inputs;
    const c_scene& scene = ctx.scene;
    c_render_queue& queue = ctx.queue;
    const float e = ctx.frame.exposure;

    // The values are matched by position, so their order is part of the contract with
    // draw_options.
    queue.draw_options = {in.ocean_option,
                          static_cast<std::uint8_t>(in.camera_under_water),
                          in.sheltered ? std::uint8_t{1} : std::uint8_t{0},
                          static_cast<std::uint8_t>(in.editor_scene),
                          static_cast<std::uint8_t>(in.world_lighting),
                          in.foam_suppression};
    render_camera_record_copy(queue.camera, in.camera);
    render_origin_from_position(queue.origin, in.camera_position);
    queue.far_distance = render_far_distance_checked(in.far_distance);

    queue.light_color = sky_colour(scene, 0) * e;
    queue.light_color_2 = sky_colour(scene, 1) * e;
    queue.fog_color = sky_colour(scene, sky_fog_colour) * e;
    queue.fog_factor = e;
    // Equals the clamped lightning intensity in a world view and 0 in other views.
    queue.fade_amount = 1.0f - ctx.frame.flash_factor;
    queue.sun_color = sky_colour(scene, sky_sun_colour) * e;
    store_scene_values(ctx);
    store_water_colours(ctx);
    queue.sun_rotation = scene.sky_weather.light_rotation;
    queue.rain_rotation = scene.precipitation.camera_basis;
    queue.rain_area_size = scene.precipitation.box_size;
    queue.frame_clock = static_cast<std::uint32_t>(scene.clock.total_ticks);
    queue.clock_delta = scene.ocean.ocean_time - scene.ocean.event.base_time;
    store_water_textures(ctx);
    queue.foliage_wind = render_tree_wind(scene.trees);

    // Moves the sun colour 40 percent of the way to white: a channel of 0.5 becomes 0.7, and even
    // black becomes 0.4, so particles never go fully dark. The exposure is not applied to this
    // tint.
    const vx_vec3 tint = sky_colour(scene, sky_sun_colour).lerp({1.0f, 1.0f, 1.0f}, 0.4f);
    ctx.frame.particle_tint =
        rgba(render_checked_byte(tint.x), render_checked_byte(tint.y), render_checked_byte(tint.z));
}

void render_collect_view_light(render_collect_context& ctx)
{
    if (ctx.flags.world())
        return;
    // The light sits at the camera unless a character view names a focus point. A focus at (10, 2,
    // 5) then puts it at (9.4, 1.7, 3.5), beside the subject instead of at the viewer.
    vx_vec3d position = ctx.inputs.camera_position;
    if (ctx.flags.character_view() && ctx.inputs.focus_position.has_value())
    {
        const vx_vec3d& focus = *ctx.inputs.focus_position;
        position = {focus.x - 0.6, focus.y - 0.3, focus.z - 1.5};
    }
    const c_render_queue& queue = ctx.queue;
    ctx.queue.add_omni_light(position, position, {1.0f, 1.0f, 1.0f}, 20.0f, false,
                             queue.scene_values.fog_density, queue.scene_values.light_scattering, false);
}

// Its row runs in any view, so the function itself turns away the editor scene, a view with no
// placement and a run without assets.
void collect_placement_preview(render_collect_context& ctx)
{
    const render_placement_preview* placement = ctx.inputs.placement;
    if (placement == nullptr || ctx.inputs.editor_scene || ctx.inputs.assets == nullptr)
        return;
    const c_game_render_assets::mesh_slot& mesh = ctx.inputs.assets->meshes_item_stowed[explosive_item_type];
    if (mesh.get() == nullptr)
        return;
    const vx_vec3d at = placement->transform.translation();
    // A fixed box of 0.5 a side around the placement's origin; it does not turn with the
    // transform.
    const vx_aabbd box{{at.x - 0.25, at.y - 0.25, at.z - 0.25}, {at.x + 0.25, at.y + 0.25, at.z + 0.25}};
    // Green shows that the charge can be placed here, red that it cannot.
    const render_rgba8 colour = placement->valid ? rgba(32, 255, 32) : rgba(255, 32, 32);
    for (const c_resource_mesh_part& part : mesh->parts)
    {
        if (!part.geometry.empty())
            ctx.queue.add_additive_mesh(ctx.frame.view_position, &part.geometry, 0, 0, placement->transform,
                                        placement->transform_prev, box, 0.25f, colour, 1.0f, false, true);
    }
}

// Each disc is drawn twice, with two neighbouring phase textures whose weights cross-fade as the
// fog thickens. The additive blend makes the pair read as one disc.
void collect_sun_moon_stars(render_collect_context& ctx)
{
    const c_scene& scene = ctx.scene;
    const c_sky& sky = scene.sky;
    const vx_vec3d& camera = ctx.inputs.camera_position;
    const vx_mat4d sun = placed_at_camera(scene.sky_weather.sun_transform, camera);
    const vx_mat4d moon = placed_at_camera(scene.sky_weather.moon_transform, camera);
    // Passes the plain sky colour, not queue.fog_color: that one already holds the exposure, which
    // would then count twice.
    const vx_vec3 c = render_sun_moon_colour(sky_colour(scene, sky_fog_colour), ctx.frame.exposure,
                                             scene.sky_weather.sky_period_factor);
    const sun_moon_phase phase = render_sun_moon_phase(scene.sky_weather.fog_density);
    const auto i = static_cast<std::size_t>(phase.index);
    add_textured_body(ctx, sky.sun_textures[i], sun, c * (phase.weight_a * 3.0f));
    add_textured_body(ctx, sky.sun_textures[i + 1], sun, c * (phase.weight_b * 3.0f));
    add_textured_body(ctx, sky.moon_textures[i], moon, c * (phase.weight_a * 5.0f));
    add_textured_body(ctx, sky.moon_textures[i + 1], moon, c * (phase.weight_b * 5.0f));

    if (sky.stars.empty())
        return;
    // The stars take the moon's rotation, but their translation is replaced by the camera
    // position, not added to it, so the field stays centred on the viewer.
    vx_mat4d stars = scene.sky_weather.moon_transform;
    stars.set_translation(camera);
    // A cosine over the day: time 0 gives 1, 0.25 gives 0.5 and 0.5 gives 0.
    const float night =
        (std::cos(2.0f * std::numbers::pi_v<float> * scene.clock.time_of_day()) + 1.0f) / 2.0f;
    // Fog dims the stars over the first phase: phase 0.5 halves them, and from phase 1 on they are
    // gone at any hour.
    ctx.queue.add_stars(&sky.stars, stars, std::max(0.0f, 1.0f - phase.phase) * night);
}

// Relies on frame.forward from the set-up. The first plane lies level below the viewer; the second
// is added only under water.
void collect_clip_planes(render_collect_context& ctx)
{
    render_collect_frame& frame = ctx.frame;
    const vx_vec3d& camera = ctx.inputs.camera_position;
    // The plane sinks with the camera but never rises above -120: a camera at height 50 gives
    // -120, one at -30 gives -150.
    const double height = std::min(-120.0, camera.y - 120.0);
    frame.clip_planes[0] = vx_plane_from_point_normal({camera.x, height, camera.z}, {0.0f, 1.0f, 0.0f});
    frame.clip_plane_count = 1;
    if (ctx.inputs.camera_under_water)
    {
        // 120 units ahead, facing away from the camera. The sum is done in double so that far from
        // the origin the plane does not lose precision.
        const vx_vec3d ahead = camera + to_double(frame.forward) * 120.0;
        frame.clip_planes[1] = vx_plane_from_point_normal(ahead, frame.forward);
        frame.clip_plane_count = 2;
    }
}

// The strike's light lasts as long as the effect is active, while the bolt mesh shows only during
// the flash itself.
void collect_lightning(render_collect_context& ctx)
{
    const c_lightning_effect& lightning = ctx.scene.lightning;
    if (!lightning.is_active())
        return;
    const vx_vec3d& at = lightning.light.lightning_position;
    // The tick leaves the light's colour and radius already scaled by the flash.
    ctx.queue.add_omni_light(at, at, lightning.light.color, lightning.light.radius, true, 0.0009f,
                             ctx.queue.scene_values.light_scattering, false);
    if (!lightning.is_flashing())
        return;
    // The remainder keeps any bolt index inside the mesh list.
    const vx_shared_ptr<c_resource_mesh>& bolt =
        lightning.bolt_meshes[lightning.bolt_index % lightning.bolt_meshes.size()];
    if (!bolt)
        return;
    vx_mat4d transform;
    transform.set_rotation_scaled(lightning.bolt_rotation, 12.0f);
    transform.set_translation(at);
    // A box of the bolt's scaled reach around the strike.
    constexpr double reach = 12.0 * 100.0;
    const vx_aabbd box{{at.x - reach, at.y - reach, at.z - reach},
                       {at.x + reach, at.y + reach, at.z + reach}};
    // The current transform also serves as the previous one, so the bolt carries no motion.
    for (const c_resource_mesh_part& part : bolt->parts)
    {
        if (!part.geometry.empty())
            ctx.queue.add_additive_mesh(ctx.frame.view_position, &part.geometry, 0, 0, transform, transform,
                                        box, 1.0f, render_no_color, 1.0f, false, true);
    }
}

void collect_sky_sphere(render_collect_context& ctx)
{
    c_sky& sky = ctx.scene.sky;
    // Done before the asset check, so the scene's sphere follows the camera even when there is no
    // mesh to submit.
    sky.sphere_transform.set_translation(ctx.inputs.camera_position);
    if (ctx.inputs.assets == nullptr)
        return;
    render_mesh_batch_submit_sky(ctx.inputs.assets->mesh_sky_sphere, sky.sphere_transform,
                                 sky.sphere_transform, 0.0f, ctx.queue);
}

void collect_ocean_patches(render_collect_context& ctx)
{
    const c_scene_ocean& ocean = ctx.scene.ocean;
    // One scratch for each thread, kept between calls so that its storage can be reused.
    thread_local ocean_patch_scratch scratch;
    ocean_patches_build(scratch, ctx.inputs.camera_position, ctx.queue.far_distance, ctx.frame.ocean_offset,
                        &ocean.event);
    for (const ocean_patch& patch : scratch.patches)
    {
        // The patch's level of detail picks the mesh; a level without a mesh loses its patches and
        // leaves the others.
        const c_resource_handle& mesh = ocean.render_geometries[patch.lod];
        if (!mesh.empty())
            ctx.queue.add_water_surface(&mesh, patch.transform, patch.box, patch.lod);
    }
}

std::span<const render_walk_step> render_walk_order()
{
    // Static, so the returned span stays valid after the call. New sections that add entries
    // belong above the sort row, or their transparent entries would stay unsorted.
    static constexpr render_walk_step steps[] = {
        {"characters", true, &collect_characters_step},
        {"movable objects, animals, creatures and held lights", false, &collect_objects},
        {"explosive-placement preview", true, &collect_placement_preview},
        {"birds and fish", false, &collect_wildlife},
        {"projectiles", false, &collect_projectiles},
        {"meteors", false, &collect_meteors},
        {"water effects, under-water particles, timed lights and exhaust flames", false,
         &collect_water_and_lights},
        {"sun, moon and stars", false, &collect_sun_moon_stars},
        {"smoke objects", false, &collect_smoke_objects},
        {"smoke sources", false, &collect_smoke_sources},
        {"weather particles and rain splashes", false, &collect_weather},
        {"clip planes", true, &collect_clip_planes},
        {"tiles, trees, forest fires and mineral deposits", false, &collect_tiles},
        {"explosions, volcanoes and tornadoes", false, &collect_explosions},
        {"particle systems", false, &collect_particle_systems},
        {"ropes and vehicles", false, &collect_vehicles},
        {"lightning", false, &collect_lightning},
        {"sky sphere", true, &collect_sky_sphere},
        {"ocean patches", false, &collect_ocean_patches},
        {"fish schools", true, &collect_fish_schools},
        {"sort transparent", true, &collect_sort_transparent},
    };
    return steps;
}

void collect_nothing(render_collect_context&) {}

// Gives the row a function of the one-argument type it needs; collect_characters can also take
// options, and the walk uses its defaults.
void collect_characters_step(render_collect_context& ctx)
{
    collect_characters(ctx);
}

void collect_sort_transparent(render_collect_context& ctx)
{
    ctx.queue.sort_transparent();
}

void render_collect_scene(c_scene& scene, const render_collect_inputs& inputs, c_render_queue& queue)
{
    // The context ties the inputs, scene and queue together for this call; the three set-up calls
    // below depend on one another in this order.
    render_collect_context ctx(inputs, scene, queue);
    render_collect_frame_values(ctx);
    render_collect_frame_parameters(ctx);
    render_collect_view_light(ctx);
    (void)render_scratch_bones::get();
    for (const render_walk_step& step : render_walk_order())
        run_walk_step(ctx, step);
}
