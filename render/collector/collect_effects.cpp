/*
 * Turns the scene's effect state (particles, flares, water, projectiles, meteors, smoke,
 * precipitation, blasts) into entries and lights on the render queue. The collect functions share
 * the collection context: they read its frame basis, gain and flags, and lights pass through one
 * helper that adds the queue's fog and scattering. Where geometry is rebuilt per frame, the
 * rebuild has to come before the built counts are read, because those counts size the draws. With
 * a frozen view the rebuilds and the previous-position updates are skipped, so the last built
 * geometry is drawn again. The small value functions (lights, widths, brightness, colours) touch
 * no scene state.
 */
#include "render/collector/collect_effects.h"

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_vec.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_checked_int.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr render_rgba8 fx_white = 0xFFFFFFFFu;
constexpr std::uint32_t indices_per_quad = 6;
// As many indices as four quads; only the first precipitation set is counted this way, the others
// are plain quads.
constexpr std::uint32_t indices_per_drop = 24;
// Quads the wind-line geometry holds per line of the record.
constexpr std::uint32_t wind_quads_per_line = 400;

// Tracer widths by projectile kind: fragments thin, the rest one size.
constexpr std::array<float, projectile_kind_count> tracer_widths{
    0.02f, 0.02f, 0.02f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f};

// Packs red into the lowest byte and forces alpha to opaque: (30, 52, 58) gives 0xFF3A341E.
// Nothing is masked, so a component above 255 would spill into the next channel.
render_rgba8 fx_rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16) | 0xFF000000u;
}

// Relies on a default-constructed matrix being the identity, as oriented() does for a zero
// direction. It is static so that a reference can be handed out for transforms the batches do not
// need.
const vx_mat4d& fx_identity()
{
    static const vx_mat4d m;
    return m;
}

// The queue terms: the fog density and the light scattering.
void add_light(render_collect_context& ctx, const effect_light& light, bool light_flag = true)
{
    // Read from the queue at each call, so the scene values have to be set before any collector
    // runs.
    const render_scene_values& values = ctx.queue.scene_values;
    ctx.queue.add_omni_light(light.position, light.position_prev, light.colour, light.radius, light_flag,
                             values.fog_density, values.light_scattering, light.flare);
}

// Null stands for "nothing to draw": no mesh, no parts, or an empty first geometry. The pointer
// leads into the mesh's own part list, so it is good only while that mesh and list stay unchanged.
const c_resource_mesh_part* first_part(const c_game_render_assets::mesh_slot& mesh)
{
    if (mesh.get() == nullptr || mesh->parts.empty() || mesh->parts.at(0).geometry.empty())
        return nullptr;
    return &mesh->parts.at(0);
}

// A transform at the point whose z axis runs along the direction, scaled per axis.
vx_mat4d oriented(const vx_vec3d& at, const vx_vec3d& direction, const vx_vec3& scale)
{
    vx_mat4d m;
    const double length = direction.length();
    // A zero or non-finite direction has no usable axis; the rotation then stays at its default
    // instead of being divided by a bad length.
    if (std::isfinite(length) && length > 0.0)
        m.set_rotation_z_to(vx_vec3{static_cast<float>(direction.x / length),
                                    static_cast<float>(direction.y / length),
                                    static_cast<float>(direction.z / length)});
    vx_mat4d s;
    s.set_scale(scale.x, scale.y, scale.z);
    // The scale stands on the right, so it acts along the mesh's own axes before the turn: scale.z
    // stretches along the direction, which the tracers depend on. The translation is set
    // afterwards and so is not scaled.
    m = m * s;
    m.set_translation(at);
    return m;
}

// The second argument is half the edge, so 0.5 gives a box one unit wide. A negative value would
// swap min and max.
vx_aabbd box_around(const vx_vec3d& at, double half)
{
    return {{at.x - half, at.y - half, at.z - half}, {at.x + half, at.y + half, at.z + half}};
}

void collect_fire_lights(render_collect_context& ctx)
{
    for (const c_particle_effect_fire* fire : ctx.scene.particles.fire_effects)
    {
        effect_light light;
        if (fire != nullptr && fire_effect_light(*fire, ctx.frame.gain, light))
            add_light(ctx, light);
    }
}

// Adds the lights of the flare records first, then those of the glow records. The night vision
// flag goes along because infrared flares are dimmed without it.
void collect_flare_lights(render_collect_context& ctx)
{
    for (const vx_shared_ptr<flare_record>& record : ctx.scene.flare_effects.flare_records)
    {
        effect_light light;
        if (record && flare_effect_light(*record, ctx.frame.gain, ctx.flags.night_vision(), light))
            add_light(ctx, light);
    }
    for (const vx_shared_ptr<glow_record>& glow : ctx.scene.flare_effects.glow_records)
    {
        if (!glow)
            continue;
        // One factor drives both strength and reach: 0.5 gives 2.5 times the bright colour and a
        // radius of 7.5.
        const float f = glow->light_factor;
        add_light(ctx,
                  {glow->position, glow->previous_position, glow->bright_colour * (f * 5.0f), f * 15.0f});
    }
}

// The union of the non-empty spark batches' bounds; a box of +-1 m around the view without any,
// so the entry never carries an inverted box.
vx_aabbd spark_bounds(const render_collect_context& ctx)
{
    // Starts inverted so that the first batch replaces both corners. A batch beyond the start
    // values still ends up inside: x from 12000 to 12010 alone gives 10000 to 12010.
    vx_aabbd box{{10000.0, 10000.0, 10000.0}, {-10000.0, -10000.0, -10000.0}};
    bool any = false;
    for (const vx_shared_ptr<particle_batch>& batch : ctx.scene.particles.batches)
    {
        if (!batch || batch->sparks.empty())
            continue;
        any = true;
        box.min = {std::min(box.min.x, batch->bounds_min.x), std::min(box.min.y, batch->bounds_min.y),
                   std::min(box.min.z, batch->bounds_min.z)};
        box.max = {std::max(box.max.x, batch->bounds_max.x), std::max(box.max.y, batch->bounds_max.y),
                   std::max(box.max.z, batch->bounds_max.z)};
    }
    return any ? box : box_around(ctx.frame.view_position, 1.0);
}

// Queues what the last build_draw_data left in particle_quads, so that build must come first in a
// frame that is not frozen. A kind with no quads gets no entry, while the fire lights are added
// whatever the quad counts are.
void add_particle_batches(render_collect_context& ctx)
{
    const particle_draw_data& d = ctx.scene.particle_quads;
    c_render_queue& q = ctx.queue;
    if (d.fire_quads > 0)
        q.add_fire_particle_batch(&d.fire_geometry, d.fire_quads * indices_per_quad, fx_identity());
    if (d.forest_fire_quads > 0)
        q.add_fire_particle_batch(&d.forest_fire_geometry, d.forest_fire_quads * indices_per_quad,
                                  fx_identity());
    collect_fire_lights(ctx);
    if (d.particle_quads > 0)
        q.add_flare_particle_batch(&d.particle_geometry, d.particle_quads * indices_per_quad, fx_identity());
    // The sparks go in as an additive mesh, which takes the view position and a bounding box,
    // unlike the other particle batches here; hence the separate bounds pass.
    if (d.spark_quads > 0)
        q.add_additive_mesh(ctx.frame.view_position, &d.spark_geometry, 0, d.spark_quads * indices_per_quad,
                            fx_identity(), fx_identity(), spark_bounds(ctx), 1.0f, fx_white, 1.0f, false,
                            false);
    if (d.flare_quads > 0)
        q.add_flare_particle_batch(&d.flare_geometry, d.flare_quads * indices_per_quad, fx_identity());
}

void collect_water_effects(render_collect_context& ctx)
{
    const bool rebuild = !ctx.flags.frozen();
    // Paused particles hide the droplets only; the bubbles are still drawn.
    const bool reduced = ctx.scene.particles.paused;
    for (const vx_shared_ptr<c_water_effect>& effect : ctx.scene.water_effects.effects)
    {
        if (!effect)
            continue;
        if (rebuild)
            effect->build_vertices(ctx.inputs.uploads, ctx.frame.up, ctx.frame.right,
                                   ctx.frame.particle_tint);
        // Read after build_vertices, so the index count matches the vertices just written; read
        // earlier it would be the previous build's count.
        const std::uint32_t droplets = effect->droplet_geometry.built;
        if (!reduced && droplets > 0 && effect->droplet_geometry.exists())
            ctx.queue.add_depth_particle_batch(&effect->droplet_geometry.handle, droplets * indices_per_quad,
                                               fx_identity());
        const std::uint32_t bubbles = effect->bubble_geometry.built;
        if (bubbles > 0 && effect->bubble_geometry.exists())
            ctx.queue.add_bubble_particle_batch(&effect->bubble_geometry.handle, bubbles * indices_per_quad,
                                                fx_identity(), fx_white);
    }
    // The ambient field is neither rebuilt nor drawn above water. Its geometry may still hold an
    // older build, so the built count alone could not decide this.
    if (!ctx.inputs.camera_under_water)
        return;
    ambient_particle_field& field = ctx.scene.phase_layers;
    if (rebuild)
        ambient_particle_field_build_vertices(field, ctx.inputs.uploads, ctx.inputs.camera_position,
                                              ctx.frame.up, ctx.frame.right, ctx.frame.particle_tint);
    if (field.geometry.built > 0 && field.geometry.exists())
        ctx.queue.add_bubble_particle_batch(&field.geometry.handle, field.geometry.built * indices_per_quad,
                                            fx_identity(), fx_rgba(30, 52, 58));
}

void collect_timed_lights(render_collect_context& ctx)
{
    for (const vx_shared_ptr<timed_light>& handle : ctx.scene.particles.timed_lights)
    {
        timed_light* light = handle.get();
        // Hidden lights show only under night vision. A total of zero ticks is refused because it
        // is the divisor below.
        if (light == nullptr || (light->hidden && !ctx.flags.night_vision()) || light->ticks_total == 0)
            continue;
        // Fades linearly with the ticks left: 15 of 60 at gain 1 gives 0.25, so a quarter of the
        // colour and a quarter of the range. Here the gain changes the range too, whereas for
        // fires it changes the colour only.
        const float i =
            static_cast<float>(light->ticks_left) / static_cast<float>(light->ticks_total) * ctx.frame.gain;
        add_light(ctx, {light->position, light->previous_position, light->colour * i, light->range * i});
        // Updated after the light is queued; done before, current and previous would be equal and
        // the light would show no motion.
        if (!ctx.flags.frozen())
            light->previous_position = light->position;
    }
}

// Draws each flame as a quad that keeps its long axis on the jet and turns about that axis towards
// the view.
void collect_exhaust_flames(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr || assets->geometry_beam_quad.empty())
        return;
    const vx_vec3 forward = ctx.frame.forward;
    for (const vx_shared_ptr<exhaust_flame_record>& handle : ctx.scene.particles.exhaust_flames)
    {
        const exhaust_flame_record* flame = handle.get();
        if (flame == nullptr)
            continue;
        const vx_vec3 d = flame->direction;
        // With unit vectors this is 1 minus the cosine between jet and view: side on gives 1, at
        // 60 degrees 0.5, looking along the jet 0.
        const float fade = 1.0f - std::fabs(d.dot(forward));
        // Near zero the cross product below vanishes and could not be normalised, so such flames
        // are dropped. Written as a negated comparison, the test also drops a NaN.
        if (!(fade > 0.002f))
            continue;
        vx_vec3 side = vx_vec3_ops::cross(forward, d);
        side.normalise();
        const vx_vec3 normal = vx_vec3_ops::cross(side, d);
        const float l = flame->length;
        vx_mat4d m;
        // Matrix columns are the quad's axes in the world: x across the jet, y along it, z facing
        // out. All three are scaled by the flame's length, so the width grows with it.
        const vx_vec3 columns[3] = {side * l, d * l, normal * l};
        for (int c = 0; c < 3; ++c)
        {
            m.column(c)[0] = columns[c].x;
            m.column(c)[1] = columns[c].y;
            m.column(c)[2] = columns[c].z;
        }
        m.set_translation(flame->position);
        ctx.queue.add_basic_textured_mesh(&assets->geometry_beam_quad, &assets->texture_jet, m,
                                          {fade, fade, fade});
    }
}

// The column between its two end points; its box grown by the radius across.
void collect_tornadoes(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr || assets->geometry_tornado.empty())
        return;
    for (const c_tornado& tornado : ctx.scene.weather.tornadoes)
    {
        const vx_vec3d& a = tornado.base_pos;
        const vx_vec3d& b = tornado.top_pos;
        const double r = tornado.base_radius_outer;
        // Either end may hold the smaller coordinate on an axis, hence min and max. Ends (0, 0, 0)
        // and (50, 300, 0) with radius 20 give x -20 to 70, y 0 to 300, z -20 to 20.
        const vx_aabbd box{{std::min(a.x, b.x) - r, std::min(a.y, b.y), std::min(a.z, b.z) - r},
                           {std::max(a.x, b.x) + r, std::max(a.y, b.y), std::max(a.z, b.z) + r}};
        ctx.queue.add_tornado(&assets->geometry_tornado, a, b, tornado.base_radius_outer,
                              tornado.active_factor, fx_rgba(180, 180, 180), box);
    }
}

} // namespace

// Writes the output only when it returns true, so callers must not use the light after a false.
bool fire_effect_light(const c_particle_effect_fire& fire, float gain, effect_light& out)
{
    // Non-finite intensity or freshness counts as zero and so gives no light. Intensity 0.5 with
    // freshness 0.8 gives 0.4 and a radius of 4.
    const float intensity = std::isfinite(fire.intensity) ? std::clamp(fire.intensity, 0.0f, 1.0f) : 0.0f;
    const float i = intensity * (std::isfinite(fire.freshness) ? fire.freshness : 0.0f);
    if (!(i > 0.0f))
        return false;
    const vx_vec3d& at = fire.light_flag ? fire.light_position : fire.position;
    constexpr float light_factor = 1.0f;
    // The same point serves as current and previous position, so a fire's light carries no motion.
    out = {at, at, vx_vec3{20.0f, 4.0f, 0.0f} * gain, i * light_factor * 10.0f, false};
    return true;
}

// Gives a light only for a record that is igniting or burning and still has its effect. Intensity
// scales both colour and radius; the gain scales the colour alone.
bool flare_effect_light(const flare_record& record, float gain, bool night_vision, effect_light& out)
{
    if (record.state != flare_state_igniting && record.state != flare_state_burning)
        return false;
    const c_particle_effect_flare* effect = record.holder.effect;
    if (effect == nullptr)
        return false;
    const float brightness = effect->intensity;
    out.position = record.position;
    out.position_prev = record.previous_position;
    out.colour = effect->smoothed_light_colour * (gain * brightness);
    out.radius = effect->light_radius * brightness;
    out.flare = !effect->smoke_mode;
    // Without night vision an infrared flare keeps a tenth of its colour and radius and loses its
    // flare. This has to follow the assignments above, which it overrides.
    if (record.infrared && !night_vision)
    {
        out.colour = out.colour * 0.1f;
        out.radius *= 0.1f;
        out.flare = false;
    }
    return true;
}

// Grows with the logarithm of the distance so that far tracers stay visible: 0 gives 1, 500 about
// 1.69, 1000 about 2.10. Negative or non-finite distances count as 0.
float tracer_distance_scale(double distance)
{
    const double d = std::isfinite(distance) ? std::max(distance, 0.0) : 0.0;
    return static_cast<float>(std::log(d * 0.002 + 1.0) + 1.0);
}

// False for a kind outside the table, with the width left untouched; the caller then skips the
// projectile.
bool tracer_width(std::int32_t kind, float& width)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= tracer_widths.size())
        return false;
    width = tracer_widths[static_cast<std::size_t>(kind)];
    return true;
}

float meteor_brightness(double height, std::int32_t ticks)
{
    // The flicker runs over a grid of 8 x 8 cells, its input the tick counter wrapped to it.
    constexpr noise_lattice lattice{8, 8};
    // The cast to unsigned keeps the remainder in 0 to 63 even for a negative counter: -1 becomes
    // 63.
    const auto x = static_cast<float>(static_cast<std::uint32_t>(ticks) % (lattice.cell_width * 8));
    const float n = gradient_noise_2d_seed0(lattice, x, 1.0f) * 0.125f;
    // A non-finite height is taken as the upper limit, where the brightness is zero.
    const float h = std::isfinite(height) ? static_cast<float>(height) : 10000.0f;
    // Full brightness at 1000 and below, none from 10000 up. Halfway, at 5500, with the noise at
    // zero, it is 0.5 x 1 x 10 = 5.
    return (1.0f - inverse_lerp_clamped(h, 1000.0f, 10000.0f)) * (n + 1.0f) * 10.0f;
}

render_rgba8 smoke_puff_colour(float age, float lifetime, std::uint32_t start, std::uint32_t end)
{
    // A lifetime of zero or less, or a non-finite ratio, counts as fully aged and yields the end
    // colour.
    float r = lifetime > 0.0f ? age / lifetime : 1.0f;
    r = std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 1.0f;
    // The first tenth of the life has a fixed tint whatever the start colour is: age 2 of 40 is
    // 0.05 and takes it.
    if (r < 0.1f)
        return fx_rgba(255, 180, 180);
    render_rgba8 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float a = static_cast<float>((start >> shift) & 0xFFu);
        const float b = static_cast<float>((end >> shift) & 0xFFu);
        // Blends each byte, alpha included, on its own. From 100 to 200 at a ratio of 0.25 the
        // value passed on is 125.5, the added half being there for rounding; the conversion is
        // limited to 0 to 255.
        out |= static_cast<std::uint32_t>(render_checked_int(a + (b - a) * r + 0.5f, 0, 255, 0)) << shift;
    }
    return out;
}

void collect_projectiles(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr)
        return;
    for (const c_projectile_list::projectile& p : ctx.scene.projectiles.projectiles)
    {
        // Velocity is per second and a tick is a sixtieth of one, so the drawn place lies one tick
        // ahead: at 300 per second, 5 units.
        const vx_vec3d current = p.position + p.velocity * (1.0 / 60.0);
        // A projectile that has flown a tick draws its motion from where it is.
        const vx_vec3d previous = p.age > 0 ? p.position : current;
        // These kinds are drawn as solid meshes, 3 with the speargun's and 10 and 11 with the
        // rocket's, and never reach the tracer code.
        if (p.kind == 3 || p.kind == 10 || p.kind == 11)
        {
            const c_resource_mesh_part* part =
                first_part(p.kind == 3 ? assets->mesh_projectile_speargun : assets->mesh_projectile_rocket);
            const vx_mat4d t = oriented(current, p.velocity, {1.0f, 1.0f, 1.0f});
            const vx_mat4d tp = oriented(previous, p.velocity, {1.0f, 1.0f, 1.0f});
            if (part != nullptr)
                ctx.queue.add_opaque_mesh(&part->geometry, 0, 0, t, tp, box_around(current, 0.5), 1.0f,
                                          {fx_white, fx_white, fx_white}, false, false, false, false, false);
            // Outside the mesh check on purpose of effect: a rocket without a usable mesh still
            // gives its light.
            if (p.kind != 3)
                add_light(ctx, {current, previous, {24.0f, 22.0f, 16.0f}, 1.0f});
            continue;
        }
        float width = 0.0f;
        const c_resource_mesh_part* tracer = first_part(assets->mesh_fx_tracer);
        if (!tracer_width(p.kind, width) || tracer == nullptr)
            continue;
        // The distance covered in one tick, used as the tracer's base length. A non-finite value
        // is refused below because it would reach both the transform and the box.
        const auto length = static_cast<float>(p.velocity.length() / 60.0);
        if (!std::isfinite(length))
            continue;
        const float e = tracer_distance_scale((current - ctx.frame.view_position).length());
        // At 600 per second, 500 units away and width 0.05, the factor is about 1.69: about 0.085
        // across and 16.9 along the flight.
        const vx_vec3 scale{e * width, e * width, e * length};
        ctx.queue.add_additive_mesh(ctx.frame.view_position, &tracer->geometry, 0, 0,
                                    oriented(current, p.velocity, scale),
                                    oriented(previous, p.velocity, scale), box_around(current, length), 1.0f,
                                    fx_rgba(255, 200, 0), 1.0f, false, false);
    }
}

// Missing assets or an unusable mesh drop only the meteor's body; its light is still added.
void collect_meteors(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    const c_resource_mesh_part* part = assets != nullptr ? first_part(assets->mesh_meteor_additive) : nullptr;
    const vx_vec3 glow{1.0f, 0.8f, 0.4f};
    for (const meteor_record& meteor : ctx.scene.layers.meteors)
    {
        const vx_vec3d current = meteor.position + meteor.velocity * (1.0 / 60.0);
        const float size = meteor.scale;
        if (part != nullptr)
        {
            const vx_vec3 s{size, size, size};
            const float brightness = meteor_brightness(current.y, ctx.scene.clock.total_ticks);
            // The packed tint equals the glow colour times 255 (0.8 gives 204, 0.4 gives 102), so
            // a change to one needs the other changed as well.
            ctx.queue.add_additive_mesh(
                ctx.frame.view_position, &part->geometry, 0, 0, oriented(current, meteor.velocity, s),
                oriented(meteor.position, meteor.velocity, s), box_around(current, size), 1.0f,
                fx_rgba(255, 204, 102), brightness, false, true);
        }
        add_light(ctx, {current, meteor.position, glow * 20.0f, size * 100.0f});
    }
}

void collect_water_and_lights(render_collect_context& ctx)
{
    collect_water_effects(ctx);
    collect_timed_lights(ctx);
    collect_exhaust_flames(ctx);
}

void collect_smoke_objects(render_collect_context& ctx)
{
    const std::vector<vx_shared_ptr<c_resource_mesh>>& models = ctx.scene.smoke_models;
    for (smoke_object& smoke : ctx.scene.smoke_objects)
    {
        // A model index the scene has no model for is skipped, never indexed.
        if (smoke.model >= models.size() || models[smoke.model].get() == nullptr ||
            !transform_is_finite(smoke.transform) || !transform_is_finite(smoke.transform_previous))
            continue;
        render_mesh_batch_submit_static(models[smoke.model], smoke.transform, smoke.transform_previous,
                                        ctx.queue);
        // Stored only after the batch has taken the old value; a frozen view keeps the pair as it
        // is.
        if (!ctx.flags.frozen())
            smoke.transform_previous = smoke.transform;
    }
}

void collect_smoke_sources(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    const c_game_render_assets::mesh_slot* mesh = assets != nullptr ? &assets->mesh_smoke_particle : nullptr;
    vx_mat4d four;
    // Multiplied on the right of a puff's transform, this enlarges the shadow caster fourfold
    // about the puff's own origin without moving it.
    four.set_scale_uniform(4.0);
    for (const std::unique_ptr<c_flare_smoke>& plume : ctx.scene.flare_smoke)
    {
        if (!plume)
            continue;
        // Without the mesh the puffs and their shadows are left out, but the plume's light below
        // is still added.
        if (mesh != nullptr && mesh->get() != nullptr)
        {
            for (const puff_record& puff : plume->puffs)
            {
                const render_rgba8 colour =
                    smoke_puff_colour(puff.age, puff.lifetime, puff.colour_1, puff.colour_2);
                for (const c_resource_mesh_part& part : (*mesh)->parts)
                {
                    if (part.geometry.empty())
                        continue;
                    // Takes the previous transform first and the current one second, the reverse
                    // of the shadow caster call that follows.
                    ctx.queue.add_smoke_mesh(&part.geometry, puff.previous_transform, puff.transform, colour);
                    ctx.queue.add_shadow_caster(&part.geometry, 0, 0, puff.transform * four,
                                                puff.previous_transform * four,
                                                vx_aabbd_transform(puff.transform, part.bounds), false, true);
                }
            }
        }
        flare_smoke_light& light = plume->light;
        // The flag goes in as the helper's light_flag argument, not as the flare member of the
        // light, which keeps its default.
        add_light(ctx, {light.position, light.previous_position, light.colour * ctx.frame.gain, light.radius},
                  light.flare_flag != 0);
        if (!ctx.flags.frozen())
            light.previous_position = light.position;
    }
}

void collect_weather(render_collect_context& ctx)
{
    const c_precipitation& p = ctx.scene.precipitation;
    c_render_queue& q = ctx.queue;
    // An empty first geometry ends the whole pass, the other sets and the splashes included.
    if (p.geometries[0].empty())
        return;
    // The count is capped by the records the set holds: 500 shown with 300 present draws 300, for
    // the first set 7200 indices.
    const auto shown = [&](std::size_t set)
    { return std::min<std::uint32_t>(p.shown[set], static_cast<std::uint32_t>(p.sets[set].size())); };
    if (shown(0) > 0)
        q.add_weather_particles(&p.geometries[0], shown(0) * indices_per_drop, fx_identity(), 0.0f);
    if (shown(1) > 0 && !p.geometries[1].empty())
        q.add_weather_particles(&p.geometries[1], shown(1) * indices_per_quad, fx_identity(), 1.0f);
    if (shown(2) > 0 && !p.geometries[2].empty())
        q.add_weather_particles_flagged(&p.geometries[2], shown(2) * indices_per_quad, fx_identity());
    std::uint32_t droplets = 0;
    // Each group is capped by its own size before summing, so one group's excess count cannot use
    // up another's room.
    for (const splash_group& group : p.splashes)
        droplets += std::min<std::uint32_t>(group.live, static_cast<std::uint32_t>(group.droplets.size()));
    if (droplets > 0 && !p.geometries[3].empty())
        q.add_rain_splashes(&p.geometries[3], droplets * indices_per_quad, fx_identity());
}

void collect_explosions(render_collect_context& ctx)
{
    // A cosine over the day: 1 at time 0 and -1 at 0.5, if the clock gives the day as a fraction.
    // It only affects the shockwave radius below.
    const float day = std::cos(2.0f * std::numbers::pi_v<float> * ctx.scene.clock.time_of_day());
    for (const blast_wave& wave : ctx.scene.blast_wave_list.waves)
    {
        // Ticks elapsed, clamped so that a ticks_left outside the range cannot give a negative or
        // overlong time.
        const float t =
            static_cast<float>(std::clamp(blast_wave_ticks - wave.ticks_left, 0, blast_wave_ticks));
        const vx_vec3d& at = wave.position;
        // The heat source starts 35 above the blast and sinks to it, while its strength grows from
        // zero with the elapsed ticks; halfway it is 17.5 up.
        const double rise = (1.0 - t / static_cast<float>(blast_wave_ticks)) * 35.0;
        ctx.queue.add_heat_source({at.x, at.y + rise, at.z}, t * wave.magnitude * 0.1f);
        // The radius factor runs from about a third when the cosine is 1 to the full radius when
        // it is -1.
        if (wave.radius > 0.0f)
            ctx.queue.add_shockwave(at, at, wave.intensity, (1.0f - (day + 1.0f) * 0.3333f) * wave.radius);
    }
    for (const vx_owned_ptr<volcano_record>& volcano : ctx.scene.volcanoes.records)
    {
        if (volcano)
            add_light(ctx,
                      {volcano->position, volcano->position, {1000.0f, 200.0f, 0.0f}, 2.0f * volcano->radius},
                      false);
    }
    collect_tornadoes(ctx);
}

void collect_particle_systems(render_collect_context& ctx)
{
    c_scene& scene = ctx.scene;
    // Both builds precede the draws below, which read the counts they leave. A frozen view skips
    // them and draws the earlier result.
    if (!ctx.flags.frozen())
    {
        scene.particles.build_draw_data(ctx.inputs.uploads, ctx.frame.up, ctx.frame.right,
                                        scene.particle_quads);
        particle_strip_set_build_vertices(scene.spray_strips, ctx.inputs.uploads, ctx.frame.up,
                                          ctx.frame.right, ctx.frame.particle_tint, 1.0f);
    }
    add_particle_batches(ctx);
    collect_flare_lights(ctx);
    const wind_particle_record& wind = scene.wind_particles;
    // The index count comes from the line count alone, 6 x 400 = 2400 per line, so the geometry
    // must hold that many quads for each line counted.
    if (!wind.particles.empty() && !wind.geometry.empty() && wind.count > 0)
        ctx.queue.add_wind_lines(&wind.texture, &wind.geometry,
                                 indices_per_quad * wind_quads_per_line * wind.count);
    const effect_quad_geometry& strips = scene.spray_strips.geometry;
    if (strips.built > 0 && strips.exists())
        ctx.queue.add_smoke_particle_batch(&strips.handle, strips.built * indices_per_quad, fx_identity());
}
