/*
 * Runs one fish per tick: water forces come first and give the immersion, which then decides
 * between swimming, fleeing and stranded before the matching movement is applied. Movement is made
 * of impulses on the physics body, so the fish's transform is read here but not advanced. A
 * stranded fish flops until it is wet again or its dry timer runs out, after which only the water
 * still acts on it. Saved fields are read raw and need repair_read_values afterwards. The distance
 * tests that scare fish and birds are here too.
 */
#include "world/environment/wildlife/c_fish.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/wildlife/fish_species.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Turns the heading by u about the vertical axis.
vx_vec3 turn_heading(const vx_vec3& h, float u)
{
    // The length and the height part are kept. A quarter turn, u = pi / 2, takes (0, 0, 1) to (1,
    // 0, 0).
    const float c = std::cos(u);
    const float s = std::sin(u);
    return {h.x * c + h.z * s, h.y, h.z * c - h.x * s};
}

bool all_finite(const vx_vec3& a, const vx_vec3& b)
{
    return vx_vec3_is_finite(a) && vx_vec3_is_finite(b);
}

// Queues the impulse unless it is all zero or not finite.
void push(vx_physics_scene* physics, vx_physics_scene_object_capsule* body, const vx_vec3& force,
          const vx_vec3& point)
{
    // Callers pass computed forces unchecked; this one test keeps a NaN from reaching the physics
    // scene and covers a fish that has no body.
    if (physics == nullptr || body == nullptr || !all_finite(force, point))
        return;
    if (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f)
        return;
    physics->apply_impulse(body, force, point, true);
}

float random_unit()
{
    return static_cast<float>(random_next()) / 32767.0f;
}

} // namespace

bool wildlife_scares_fish(const wildlife_scare_source& source, const vx_vec3d& p)
{
    const vx_vec3d d = p - source.position;
    const double d2 = d.dot(d);
    if (source.kind == wildlife_scare_source::kind_body)
    {
        // The squares are added, not the distances: a radius of 0 scares up to 30, a radius of 40
        // up to 50, not 70.
        const double r = source.radius;
        return d2 < r * r + 900.0;
    }
    // A source that stands still scares within 10. The reach grows with its squared step and stops
    // growing at 64, where it is 30; a squared step of 16 gives the square root of 300, about
    // 17.3.
    return d2 < 100.0 + 800.0 * std::min(static_cast<double>(source.step_squared), 64.0) / 64.0;
}

bool wildlife_scares_bird(const wildlife_scare_source& source, const vx_vec3d& p)
{
    const vx_vec3d d = p - source.position;
    const double d2 = d.dot(d);
    if (source.kind == wildlife_scare_source::kind_body)
    {
        // The same rule as for fish with a shorter reach: 13 for a radius of 0.
        const double r = source.radius;
        return d2 < r * r + 169.0;
    }
    // From 3 for a source standing still to 13 at a squared step of 64 or more; a squared step of
    // 16 gives 7.
    return d2 < 9.0 + 160.0 * std::min(static_cast<double>(source.step_squared), 64.0) / 64.0;
}

c_fish::c_fish()
{
    fish_record_init(*this);
}

void fish_record_init(c_fish& fish)
{
    fish.fish_type = 0;
    fish.fish_state = e_fish_state_swimming;
    fish.transform.set_identity();
    fish.uid = 0;
    fish.scare_timer = fish_scare_ticks;
    fish.jump_timer = fish_jump_ticks;
    fish.out_of_water_timer = fish_dry_ticks;
    fish.scale = 1.0f;
    fish.turn_factor = 0.0f;
    fish.door_stuck = 0.0f;
    fish.target_heading = {0.0f, 0.0f, 1.0f};
    fish.flee_heading = {0.0f, 0.0f, 1.0f};
    fish.despawn_ticks = 0;
    fish.body = nullptr;
    // The tag holds this fish's own address, so the fish must stay where it is in memory while the
    // tag is in use.
    fish.tag = {fish_physics_tag::owner_kind, &fish};
    transform_track_init(fish.track);
    fish.swim_blend = c_math_blend_value<float>(1.0f, 20.0f, e_blend_mode_out, e_blend_kind_power);
    // Set after the assignment above, which replaces the whole blend and would overwrite it.
    fish.swim_blend.overshoot = 1.7f;
    fish.speed_factor = 1.0f;
    fish.swim_phase = 0.0f;
    fish.immersion = 1.0f;
    fish.ticks_out_of_water = 0;
}

void c_fish::set_blend_target(float target)
{
    // set_target is only called for a real change, so a state that asks for the same target again
    // leaves a running blend alone.
    if (swim_blend.target != target)
        swim_blend.set_target(target);
}

void c_fish::set_state(std::int32_t state, bool forced)
{
    // The effects are applied on a change, or when forced. serialise writes fish_state directly
    // and leaves speed_factor and the blend as they were; forcing the same state applies them.
    if (state != fish_state || forced)
    {
        switch (state)
        {
        case e_fish_state_swimming:
            speed_factor = 1.0f;
            set_blend_target(1.0f);
            break;
        case e_fish_state_fleeing:
            scare_timer = fish_scare_ticks;
            speed_factor = 2.0f;
            set_blend_target(1.0f);
            break;
        case e_fish_state_stranded:
            speed_factor = 2.0f;
            set_blend_target(0.5f);
            break;
        case e_fish_state_dead:
            speed_factor = 0.0f;
            set_blend_target(0.0f);
            break;
        default:
            break;
        }
    }
    fish_state = state;
}

float c_fish::length() const
{
    return fish_species_body_length(fish_type) * scale;
}

void c_fish::serialise(vx_archive& archive, vx_xml_node* node)
{
    // The body, speed_factor, the swim blend, the immersion and ticks_out_of_water are not saved.
    archive.serialise_s32(node, "fish_type", fish_type, 0);
    archive.serialise_s32(node, "fish_state", fish_state, 0);
    archive.serialise_transform(node, "transform", transform);
    archive.serialise_u32(node, "uid", uid, 0);
    archive.serialise_s32(node, "scare_timer", scare_timer, 0);
    archive.serialise_s32(node, "jump_timer", jump_timer, 0);
    archive.serialise_s32(node, "out_of_water_timer", out_of_water_timer, 0);
    archive.serialise_float(node, "scale", scale, 0.0f);
    archive.serialise_float(node, "turn_factor", turn_factor, 0.0f);
    archive.serialise_float(node, "door_stuck", door_stuck, 0.0f);
    archive.serialise_vec3(node, "target_heading", target_heading, {0.0f, 0.0f, 0.0f});
    archive.serialise_vec3(node, "flee_heading", flee_heading, {0.0f, 0.0f, 0.0f});
    archive.serialise_s32(node, "despawn_ticks", despawn_ticks, 0);
}

bool c_fish::repair_read_values()
{
    // An unknown species cannot be repaired: false comes back before any other field is touched,
    // and the caller has to deal with the fish.
    if (!fish_species_valid(fish_type))
        return false;
    // NaN must be caught before the clamp, which would let it through. Zero and negative scales
    // become 1 rather than the smallest scale.
    if (!std::isfinite(scale) || scale <= 0.0f)
        scale = 1.0f;
    scale = std::clamp(scale, fish_scale_min, fish_scale_max);
    if (!transform_is_finite(transform))
        transform.set_identity();
    if (!std::isfinite(turn_factor))
        turn_factor = 0.0f;
    if (!std::isfinite(door_stuck))
        door_stuck = 0.0f;
    if (!vx_vec3_is_finite(target_heading))
        target_heading = {};
    if (!vx_vec3_is_finite(flee_heading))
        flee_heading = {};
    if (fish_state < e_fish_state_swimming || fish_state > e_fish_state_dead)
        fish_state = e_fish_state_swimming;
    // A fleeing fish read with a timer of 0 calms down on its next tick, since tick treats 0 as
    // run out.
    scare_timer = std::clamp(scare_timer, 0, fish_scare_ticks);
    jump_timer = std::clamp(jump_timer, 0, fish_jump_ticks);
    out_of_water_timer = std::clamp(out_of_water_timer, 0, fish_dry_ticks);
    despawn_ticks = std::max(despawn_ticks, 0);
    return true;
}

float c_fish::water_interaction(const fish_tick_context& context)
{
    const bool dead = fish_state == e_fish_state_dead;
    const float c = dead ? 0.0f : 0.5f;
    const float lift_deep = dead ? 0.8f : 0.6f;
    const float g = dead ? -0.1f : 0.1f;
    // The lower bound keeps the divisions by l below from dividing by zero.
    const float l = std::max(length(), 0.01f);
    const vx_vec3d at = position();
    // A live fish is measured half a unit above its position, a dead one at its position.
    const vx_vec3d sample(at.x, at.y + c, at.z);

    vx_vec3 vf;
    double h = 0.0;
    double level = 0.0;
    // Water inside a vehicle takes precedence over the sea, so a fish in a flooded hull follows
    // that level. With neither source the level stays 0.
    if (context.vehicles != nullptr && context.vehicles->water_at(sample, l, level, vf))
        h = level;
    else if (context.sea != nullptr)
    {
        const ocean_surface_sample surface = context.sea->surface_at(at);
        vf = surface.water_velocity;
        h = surface.wave_height;
    }
    const float s = static_cast<float>(sample.y - h);
    // s is the sample's height above the water, and b runs from 0 at s = l to 1 at s = -l. For a
    // live fish a lags by half a unit: with l = 0.5 and s = -0.5, b is 1 and a is 0.5. For a dead
    // fish the two are equal.
    const float a = clamp01((s + c - l) / (-2.0f * l));
    const float b = clamp01((s - l) / (-2.0f * l));
    const float f = s > -5.0f ? 0.45f : lift_deep;
    // The water's own motion fades with depth: half of it counts at s = -5 and none from s = -10
    // down, where the drag only brakes the body.
    const float water_share = clamp01(1.0f + s / 10.0f) * a;
    const vx_vec3 vb = body != nullptr ? body->linear_velocity : vx_vec3{};
    const vx_vec3 drag((water_share * vf.x - vb.x) * 2.0f * b, (water_share * vf.y - vb.y) * 2.0f * b,
                       (water_share * vf.z - vb.z) * 2.0f * b);
    // The lift is added inside this test, so a drag near zero skips it too. With a = 1 the lift is
    // 3 * 0.45 * 60 = 81 near the surface; deeper it is 108 for a live fish and 144 for a dead
    // one.
    if (drag.length_squared() > 1e-5f)
    {
        const vx_vec3 back = vx_vec3_from_vec3d(transform.column3(2));
        push(context.physics, body, vx_vec3(drag.x, drag.y + 3.0f * f * a, drag.z) * 60.0f, back * g);
    }
    // Must run before ticks_out_of_water is reset below, as only a fish dry for more than 30 ticks
    // splashes. In still water, falling at 3 with b = 0.5 gives a drag.y of 3 and a splash
    // strength of 1.
    if (a > 0.0f && drag.y > 2.0f && ticks_out_of_water > 30 && context.effects != nullptr)
        context.effects->splash(at, drag.y - 2.0f);
    // Damping goes from 0.05 in air to 0.55 when fully immersed.
    const float linear = 0.05f + 0.5f * b;
    if (context.physics != nullptr && body != nullptr && std::isfinite(linear))
        context.physics->set_damping(body, linear, 0.8f);
    ticks_out_of_water = a > 0.0f ? 0 : ticks_out_of_water + 1;
    return b;
}

void c_fish::test_scare_sources(const vx_ring_array<wildlife_scare_source>& sources)
{
    const vx_vec3d at = position();
    for (const wildlife_scare_source& source : sources)
    {
        if (!wildlife_scares_fish(source, at))
            continue;
        // Only the first matching source in the list counts. Height is dropped so the fish flees
        // sideways; a source straight above or below leaves the earlier flee heading in place.
        vx_vec3 away = vx_vec3_from_vec3d(at - source.position);
        away.y = 0.0f;
        if (away.length_squared() > 1e-12f && vx_vec3_is_finite(away))
        {
            away.normalise();
            flee_heading = away;
        }
        // A fish already fleeing gets a new heading but no new time, so a lasting threat does not
        // prolong the current flight.
        if (fish_state != e_fish_state_fleeing)
        {
            scare_timer = fish_scare_ticks;
            speed_factor = 2.0f;
            set_blend_target(1.0f);
        }
        fish_state = e_fish_state_fleeing;
        return;
    }
}

void c_fish::tick(const fish_tick_context& context)
{
    // This must come first: the state changes and the swimming strength below use this tick's
    // immersion. It also runs for a dead fish, which still floats and drifts.
    immersion = water_interaction(context);
    if (fish_state != e_fish_state_dead)
    {
        if (immersion > 0.0f && context.scare_sources != nullptr)
            test_scare_sources(context.scare_sources->all());
        if ((fish_state == e_fish_state_swimming || fish_state == e_fish_state_fleeing) && immersion == 0.0f)
            set_state(e_fish_state_stranded, false);
        else if (immersion > 0.0f && fish_state == e_fish_state_stranded)
            set_state(e_fish_state_swimming, false);
    }
    // Any contact with water refills the timer, so a fish only dies after one unbroken dry spell.
    if (immersion > 0.0f)
        out_of_water_timer = fish_dry_ticks;
    if (fish_state == e_fish_state_fleeing)
    {
        // A timer of 3 calms the fish on the third tick and ends at 0. The first test stops a
        // timer already at 0 from going negative.
        const bool calm = scare_timer <= 0 || scare_timer-- == 1;
        if (calm)
        {
            speed_factor = 1.0f;
            set_blend_target(1.0f);
            fish_state = e_fish_state_swimming;
        }
    }
    if (fish_state == e_fish_state_swimming || fish_state == e_fish_state_fleeing)
        tick_swimming(context);
    else if (fish_state == e_fish_state_stranded)
        tick_stranded(context);
}

void c_fish::tick_swimming(const fish_tick_context& context)
{
    const vx_vec3 forward = vx_vec3_from_vec3d(transform.column3(1));
    if (fish_state == e_fish_state_fleeing)
    {
        // The target heading takes 2.5% of the remaining signed angle each tick, so the fish
        // curves away instead of snapping round.
        const float a =
            vx_vec2_signed_angle({flee_heading.x, flee_heading.z}, {target_heading.x, target_heading.z});
        // The heading is built from its own last value, so a single NaN would stay in it for good.
        if (std::isfinite(a))
            target_heading = turn_heading(target_heading, 0.025f * a);
    }
    target_heading = turn_heading(target_heading, turn_factor + door_stuck);
    // Rounding can push the dot product slightly outside -1 to 1, where acos gives NaN.
    const float theta = std::acos(std::clamp(forward.dot(target_heading), -1.0f, 1.0f));
    // Fully immersed, a swimming fish that faces its heading gets 250, one at a right angle 125
    // and one facing away 0. Fleeing doubles speed_factor and so makes it four times as strong.
    const float strength =
        (1.0f - theta / std::numbers::pi_v<float>)*immersion * 250.0f * speed_factor * speed_factor;
    vx_vec3 flat(target_heading.x, 0.0f, target_heading.z);
    if (flat.length_squared() > 1e-12f)
    {
        flat.normalise();
        // Pushing ahead of the centre also turns the body towards the heading. set_state gives a
        // speed_factor of 1 or 2 in the two states that swim, so the division holds.
        push(context.physics, body, flat * strength, forward * (length() / speed_factor));
    }
    // Both turns fade by themselves: after 100 ticks about 37% of turn_factor and 13% of
    // door_stuck are left.
    turn_factor *= 0.99f;
    door_stuck *= 0.98f;
}

void c_fish::tick_stranded(const fish_tick_context& context)
{
    if (--jump_timer <= 0)
    {
        const vx_vec3d at = position();
        vx_vec3d hit;
        vx_physics_scene_object* object = nullptr;
        // The fish only flops with something within half a unit below it. On a miss the timer is
        // still refilled, so the next try comes a full interval later.
        if (context.physics != nullptr &&
            context.physics->ray_cast_closest({at, {at.x, at.y - 0.5, at.z}}, hit, object, fish_ray_group,
                                              fish_ray_mask))
        {
            // For random_unit between 0 and 1 the impulse is -500 to 500 sideways and 2000 to 4000
            // upwards, applied up to 0.1 off centre so the fish tumbles. Reordering the four draws
            // would change the jumps a given random sequence produces.
            const float k = 0.2f * random_unit() - 0.1f;
            const float z = 100.0f * random_unit() - 50.0f;
            const float y = 200.0f * random_unit() + 200.0f;
            const float x = 100.0f * random_unit() - 50.0f;
            const vx_vec3 forward = vx_vec3_from_vec3d(transform.column3(1));
            push(context.physics, body, vx_vec3(x, y, z) * 10.0f, forward * k);
        }
        jump_timer = fish_jump_ticks;
    }
    // Counts only while stranded; tick refills it as soon as the fish is wet.
    if (--out_of_water_timer <= 0)
        set_state(e_fish_state_dead, false);
}
