/*
 * Turns the scene's live movables, animals and creatures into mesh, light and particle entries in
 * the context's queue. collect_objects filters the records and hands each object to the collector
 * for its type; the movable path also asks collect_record_lights for the record's flashing light.
 * Submissions pass the current and the previous transform together, and the current one replaces
 * the previous only after they are made. With a frozen view no transform, pose or particle
 * geometry is rebuilt or written back, so the objects keep the state of the last running frame.
 * Animals and creatures share the context's scratch bones, which each object overwrites.
 */
#include "render/collector/collect_objects.h"

#include "engine/core/math/noise.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/mesh_batch_submission.h"
#include "settings/c_game_settings.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr render_rgba8 object_white = 0xFFFFFFFFu;
// A drill rod draws at most this many segment copies.
constexpr std::uint32_t segment_copy_limit = 64;
constexpr std::int32_t strobe_item = 23;
constexpr std::int32_t infrared_strobe_item = 24;
// Both lights flash on a one-second cycle of the record's ticks alive.
constexpr std::int32_t flash_cycle = 60;

// Packs red into the lowest byte and alpha into the highest: r 255, g 128, b 0, a 255 gives
// 0xFF0080FF. Each byte is widened to unsigned before its shift, so an alpha of 128 or more never
// lands in a sign bit.
render_rgba8 object_rgba(const vx_color& c)
{
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

vx_vec3d point_of(const vx_mat4d& m, const vx_vec3d& local)
{
    return m.transform_point(local);
}

// D(p): lights fade in over the first 50 m from the camera.
float near_fade(const render_collect_context& ctx, const vx_vec3d& p)
{
    // Up to 1 m the result is 0 and from 50 m on it is 1; halfway, at 25.5 m, (25.5 - 1) / 49
    // gives 0.5.
    return inverse_lerp_clamped(static_cast<float>((p - ctx.frame.view_position).length()), 1.0f, 50.0f);
}

// term_scale weakens only the light's fog and scattering terms; the colour and radius go to the
// queue as given.
void add_light(render_collect_context& ctx, const vx_vec3d& at, const vx_vec3d& at_prev,
               const vx_vec3& colour, float radius, float term_scale)
{
    const render_scene_values& v = ctx.queue.scene_values;
    ctx.queue.add_omni_light(at, at_prev, colour, radius, true, v.fog_density * term_scale,
                             v.light_scattering * term_scale, false);
}

// The pointer refers to a handle kept in the inputs or the assets, so the caller must not hold it
// longer than they live. Null means that there is nothing to draw.
const render_mesh_batch_handle* movable_model(const render_collect_context& ctx,
                                              const c_object_record& record,
                                              const c_scene_object_movable& movable)
{
    const auto type = static_cast<std::size_t>(movable.type);
    const std::span<const render_mesh_batch_handle> models = ctx.inputs.movable_models;
    // A negative type becomes a huge index in the cast above and fails this bounds test as well.
    if (type < models.size() && models[type])
        return &models[type];
    // Dropped equipment shows its item's stowed mesh.
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr || record.type != dynamic_object_type_equipment)
        return nullptr;
    const c_game_render_assets::mesh_slot* slot = asset_item_stowed_mesh(*assets, {record.item_data.item, 0});
    // An empty slot counts as no model, so the caller has only the pointer to test.
    return slot != nullptr && *slot ? slot : nullptr;
}

void draw_movable_copies(render_collect_context& ctx, const render_mesh_batch_handle& model,
                         const vx_mat4d& t, const vx_mat4d& p, std::uint32_t copies, render_rgba8 colour)
{
    const vx_vec3d& view = ctx.frame.view_position;
    // One copy needs no shift: the offset below would be 5 - 5 + 0 = 0.
    if (copies <= 1)
    {
        render_mesh_batch_submit(model, view, t, p, 1.0f, 0.0f, ctx.queue, true, colour, false);
        return;
    }
    const double n = copies;
    for (std::uint32_t i = 0; i < copies; ++i)
    {
        vx_mat4d shift;
        // The copies stand 10 units apart and centred on the object: three of them get -10, 0 and
        // 10. The shift is multiplied on the right, so it follows the object's own z axis when the
        // object turns.
        shift.set_translation({0.0, 0.0, 5.0 - 5.0 * n + 10.0 * i});
        render_mesh_batch_submit(model, view, t * shift, p * shift, 1.0f, 0.0f, ctx.queue, true, colour,
                                 false);
    }
}

void collect_movable(render_collect_context& ctx, const c_object_record& record,
                     c_scene_object_movable& movable)
{
    const render_mesh_batch_handle* model = movable_model(ctx, record, movable);
    const vx_mat4d& t = movable.transform;
    const vx_mat4d& p = movable.transform_previous;
    if (model != nullptr)
    {
        // Only equipment that holds an item takes the item's colour; everything else is drawn
        // white.
        const render_rgba8 colour = record.type == dynamic_object_type_equipment && record.item_data.item > 0
                                        ? object_rgba(record.item_data.color)
                                        : object_white;
        const float alpha = movable_despawn_alpha(record.lifespan, record.time_alive);
        vx_mat4d scale;
        const float s = movable.scale;
        // A scale that is not finite would spoil the whole matrix, so such an object is drawn
        // unscaled.
        const bool scaled = s != 1.0f && std::isfinite(s);
        scale.set_scale_uniform(static_cast<double>(s));
        const vx_mat4d ts = scaled ? t * scale : t;
        const vx_mat4d ps = scaled ? p * scale : p;
        // A faded object is drawn as a single copy whatever its segment count, and at alpha 0 no
        // mesh is submitted.
        if (alpha >= 1.0f)
            draw_movable_copies(ctx, *model, ts, ps,
                                movable_segment_copies(movable.type, s, movable.segment_count), colour);
        else if (alpha > 0.0f)
            render_mesh_batch_submit_faded(*model, ctx.frame.view_position, ts, ps, 1.0f, 0.0f, ctx.queue,
                                           alpha, colour, false);
    }
    // Lights are added even without a model or after the mesh has faded out. They take the
    // unscaled transforms, so the lamp's offset does not grow with the object.
    collect_record_lights(ctx, record, t, p);
    if (!ctx.flags.frozen())
        movable.transform_previous = movable.transform;
}

// The animal's clip of an animation slot, or null for a slot or clip index past its lists.
const c_skinned_mesh_instance::animation* animal_clip(const c_scene_object_animal& animal, std::uint32_t slot,
                                                      std::uint16_t& time)
{
    if (slot >= animal.anim_slots.size() || animal.anim_slots.at(slot) == nullptr)
        return nullptr;
    const animal_animation_slot& s = *animal.anim_slots.at(slot);
    // The time is handed out before the clip index is checked; for a missing slot it keeps the
    // caller's value.
    time = s.time;
    const auto& clips = animal.mesh.animations();
    if (s.clip_index < 0 || static_cast<std::size_t>(s.clip_index) >= clips.size())
        return nullptr;
    return &clips.at(static_cast<std::uint32_t>(s.clip_index));
}

void collect_animal_wakes(render_collect_context& ctx, c_scene_object_animal& animal)
{
    // A frozen view skips the build and draws the geometry left from the last running frame.
    if (!ctx.flags.frozen())
        quad_list_build_vertices(animal.trail, ctx.inputs.uploads);
    // Each trail segment is a quad of two triangles, six vertices: 5 segments draw 30.
    if (animal.trail.geometry.exists() && animal.trail.segment_count > 0)
        ctx.queue.add_foam_particle_batch(&animal.trail.geometry.handle, 6 * animal.trail.segment_count,
                                          vx_mat4d());
    if (!ctx.flags.frozen())
        billboard_particles_build_vertices(animal.wake_particles, ctx.inputs.uploads, ctx.frame.up,
                                           ctx.frame.right, ctx.frame.particle_tint, 5);
    // The built count is read after the build above, so it matches the geometry being drawn.
    const effect_quad_geometry& g = animal.wake_particles.geometry;
    if (g.exists() && g.built > 0)
        ctx.queue.add_depth_particle_batch(&g.handle, 6 * g.built, vx_mat4d());
}

void collect_animal(render_collect_context& ctx, const c_object_record& record, c_scene_object_animal& animal)
{
    if (!animal.mesh.is_loaded())
        return;
    const vx_mat4d t = animal.render_transform();
    // This is a reference to the stored transform, so the write at the end of the function must
    // stay behind the submission and the eye lights.
    const vx_mat4d& p = animal.transform_previous;
    render_scratch_bones& bones = ctx.bones;
    std::uint16_t time_a = 0;
    std::uint16_t time_b = 0;
    const auto* previous = animal_clip(animal, animal.anim_previous, time_a);
    const auto* current = animal_clip(animal, animal.anim_current, time_b);
    std::uint32_t count = 0;
    // Without a pose the animal shows neither mesh nor wakes this frame, and its previous
    // transform stays as it was.
    if (!animal.mesh.blend_pose(previous, current, animal.anim_blend, time_a, time_b, bones.pose) ||
        !animal.mesh.get_bone_matrices(bones.pose, bones.skinning, bones.bone_world, count))
        return;
    skinned_mesh_submit(animal.mesh, ctx.frame.view_position, t, p, record.get_world_bounds(), 0.98f, 0.0f,
                        animal.bone_matrices, count, ctx.queue, 0, object_white, -1, 1.0f);
    constexpr std::uint32_t eye_bone = 4;
    // The eyes glow only while the animal is alive and the event flag is set; the skeleton must
    // have at least five bones for index 4 to exist.
    if ((game_settings_seasonal_event_flags() & 1u) != 0 && animal.alive != 0 && count > eye_bone)
    {
        const vx_mat4& b = bones.bone_world[eye_bone];
        for (const float side : {0.27f, -0.27f})
        {
            // The eyes mirror each other across the bone's z axis. The bone gives a point in the
            // animal's space, which t and p then carry into the world; both use this frame's bone,
            // so the light's motion is that of the body alone.
            const vx_vec3 local = b.transform_point({0.5f, 0.12f, side});
            const vx_vec3d l{local.x, local.y, local.z};
            add_light(ctx, point_of(t, l), point_of(p, l), vx_vec3{10.0f, 1.0f, 1.0f} * animal.size, 20.0f,
                      1.0f);
        }
    }
    collect_animal_wakes(ctx, animal);
    if (ctx.flags.frozen())
        return;
    // The smaller of the two sizes keeps the copy inside the animal's own array.
    std::copy_n(bones.skinning.begin(), std::min<std::size_t>(count, animal.bone_matrices.size()),
                animal.bone_matrices.begin());
    animal.transform_previous = t;
}

void collect_creature(render_collect_context& ctx, const c_object_record& record,
                      c_scene_object_creature& creature)
{
    const c_creature_definition* definition =
        creature_definition_find(static_cast<std::int32_t>(creature.kind));
    if (definition == nullptr || creature.definition == nullptr || !definition->mesh.is_loaded())
        return;
    vx_mat4d t;
    creature.get_world_transform(t);
    // A frozen view draws the pose the creature already holds.
    if (!ctx.flags.frozen() && creature.ragdoll_active)
        creature.compute_rest_pose();
    else if (!ctx.flags.frozen())
        creature.compute_pose();
    render_scratch_bones& bones = ctx.bones;
    // The scratch pose still holds the last object's bones; clearing it first keeps them out of
    // the entries this creature does not fill. The pose must have room for all of the creature's
    // bones.
    std::fill(bones.pose.begin(), bones.pose.end(), vx_mat4());
    std::copy(creature.bone_matrices.begin(), creature.bone_matrices.end(), bones.pose.begin());
    std::uint32_t count = 0;
    if (!definition->mesh.get_bone_matrices(bones.pose, bones.skinning, bones.bone_world, count))
        return;
    vx_mat4d s;
    s.set_scale_uniform(static_cast<double>(creature.size));
    // Either of the two lowest event flags makes the whole body glow.
    const float glow = (game_settings_seasonal_event_flags() & 3u) != 0 ? 1.0f : 0.0f;
    skinned_mesh_submit(definition->mesh, ctx.frame.view_position, t * s, creature.transform_previous * s,
                        record.get_world_bounds(), 0.98f, glow,
                        std::span<const vx_mat4>(bones.skinning.data(), count), count, ctx.queue, 0,
                        object_white, -1, 1.0f);
    // Stored without the size, because the size is multiplied in at each submission and would
    // otherwise count twice.
    if (!ctx.flags.frozen())
        creature.transform_previous = t;
}

} // namespace

// For a despawn at tick 600 the fade starts at 540, so age 570 gives 1 - 30 / 60 = 0.5.
float movable_despawn_alpha(std::int32_t despawn_tick, std::int32_t age)
{
    if (despawn_tick <= 0)
        return 1.0f;
    // An object that lives less than 60 ticks fades over its whole life: with a despawn at 30, age
    // 15 gives 0.5.
    const float g =
        inverse_lerp_clamped(static_cast<float>(age), static_cast<float>(std::max(despawn_tick - 60, 0)),
                             static_cast<float>(despawn_tick));
    return 1.0f - g;
}

std::uint32_t movable_segment_copies(std::int32_t type, float scale, std::uint32_t segments)
{
    // The scale must be exactly 1; a resized rod is drawn as one mesh.
    if (type != movable_object_type_drill_rod || scale != 1.0f || segments < 2)
        return 1;
    return std::min(segments, segment_copy_limit);
}

void collect_record_lights(render_collect_context& ctx, const c_object_record& record,
                           const vx_mat4d& transform, const vx_mat4d& transform_prev)
{
    // The remainder of a negative age would be negative, so such an age counts as the start of the
    // cycle.
    const std::int32_t c = record.time_alive >= 0 ? record.time_alive % flash_cycle : 0;
    const auto pi = std::numbers::pi_v<float>;
    if (record.type == dynamic_object_type_equipment)
    {
        const std::int32_t item = record.item_data.item;
        // The infrared strobe shows only through night vision.
        const bool strobe = item == strobe_item || (item == infrared_strobe_item && ctx.flags.night_vision());
        // The strobe is lit in the first 10 of every 60 ticks and adds no light for the other 50.
        if (!strobe || !record.item_data.is_active || c >= 10)
            return;
        // Half a sine wave over the flash: 0 at tick 0 and 1 at tick 5, where the radius reaches
        // its full 30.
        const float s = std::sin(static_cast<float>(c) / 10.0f * pi);
        const vx_vec3d at{-0.1, -0.015, 0.04};
        const vx_vec3d now = point_of(transform, at);
        add_light(ctx, now, point_of(transform_prev, at), vx_vec3{24.0f, 22.0f, 16.0f} * s, 30.0f * s,
                  near_fade(ctx, now));
    }
    else if (record.type == dynamic_object_type_bomb)
    {
        // Here the half wave spans the whole cycle, brightest at tick 30 with a radius of 0.5 and
        // fading to nothing around each restart.
        const float s = std::sin(static_cast<float>(c) / 60.0f * pi);
        const vx_vec3d at{0.0, 0.03, -0.085};
        add_light(ctx, point_of(transform, at), point_of(transform_prev, at), vx_vec3{1.0f, 0.1f, 0.1f} * s,
                  s * 0.5f, 1.0f);
    }
}

void collect_objects(render_collect_context& ctx)
{
    for (c_object_record* record : ctx.scene.objects.live_records())
    {
        // Characters are left out here because their own section draws them; a record may also
        // lack its live object.
        if (record == nullptr || record->state != 4 || record->is_character() || !record->live_object)
            continue;
        c_scene_object& live = *record->live_object;
        if (c_scene_object_movable* movable = live.as_movable())
            collect_movable(ctx, *record, *movable);
        else if (c_scene_object_animal* animal = live.as_animal())
            collect_animal(ctx, *record, *animal);
        else if (c_scene_object_creature* creature = live.as_creature())
            collect_creature(ctx, *record, *creature);
    }
}
