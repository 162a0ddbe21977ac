// The animal's tick: animation, the motion step of its kind, water on the body, splashes and the
// wake. One probe ray a tick; the probe, wake and spray lists are reused, so a steady tick
// allocates nothing.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/characters/animals/c_scene_object_animal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr float tick_pi = 3.14159265358979f;

float tick_clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Per-kind constants: shark, megalodon, whale, kraken.
struct steering_row
{
    float probe_start;
    float probe_step;
    bool ignore_vehicles;
    float thrust;
    // Thrust in states 2 and 3 while the hit ratio is below 0.5.
    float agitated_thrust;
    float thrust_limit;
    float yaw_gain;
    float pitch_gain;
    float roll_gain;
};

// steering_of picks a row by its position, so the order matters. The agitated thrust is three
// times the normal one for the shark and megalodon and equal to it for the whale, which therefore
// does not speed up.
constexpr std::array<steering_row, 4> steering_table{{
    {2.75f, 0.5f, true, 4000.0f, 12000.0f, 20.0f, 5000.0f, 1000.0f, 200.0f},
    {2.75f, 0.1f, true, 12000.0f, 36000.0f, 20.0f, 7500.0f, 3000.0f, 300.0f},
    {2.75f, 0.5f, false, 4000.0f, 4000.0f, 20.0f, 5000.0f, 1000.0f, 200.0f},
    {1.5f, 0.1f, true, 20000.0f, 16000.0f, 40.0f, 7500.0f, 3000.0f, 300.0f},
}};

// Owner tags whose first four bytes say a vehicle body (1) or an object record (2 character,
// 3 creature, 4 animal).
std::int32_t owner_kind_of(const vx_physics_scene_object* object)
{
    // -1 matches no owner kind, so steer treats a hit on an object without a tag as an obstacle.
    if (object == nullptr)
        return -1;
    const void* owner = object->user_data.load();
    return owner != nullptr ? *static_cast<const std::int32_t*>(owner) : -1;
}

vx_vec3 rotate(const vx_mat4d& m, const vx_vec3& v)
{
    return vx_vec3_from_vec3d(m.transform_direction(vx_vec3d_from_vec3(v)));
}

} // namespace

c_scene_object_animal::steering c_scene_object_animal::steering_of() const
{
    std::size_t row = 0;
    if (kind == animal_kind_whale)
        row = 2;
    else if (kind == animal_kind_kraken)
        row = 3;
    else if (is_megalodon())
        row = 1;
    const steering_row& r = steering_table[row];
    steering out;
    out.probe_start = r.probe_start;
    out.probe_step = r.probe_step;
    out.ignore_vehicles = r.ignore_vehicles;
    out.thrust = r.thrust;
    out.thrust_limit = r.thrust_limit;
    out.yaw_gain = r.yaw_gain;
    out.pitch_gain = r.pitch_gain;
    out.roll_gain = r.roll_gain;
    // agitated stays 0 in the other states, and steer takes that as no boost.
    if ((behaviour_state == 2 || behaviour_state == 3) && kind != animal_kind_kraken)
        out.agitated = r.agitated_thrust;
    // The kraken's 20000 from the table reaches no force: state 3 takes 16000 here, and in the
    // other states steer works the thrust out from arm_pulse.
    if (kind == animal_kind_kraken && behaviour_state == 3)
        out.thrust = r.agitated_thrust;
    return out;
}

// Motion comes before the water is measured, so steer works with the submersion of the tick
// before. On the first tick that is still 0, and steer asks for slot 3 and applies no thrust.
void c_scene_object_animal::tick(const animal_tick_context& context)
{
    if (!usable || body == nullptr || context.physics == nullptr)
        return;
    vx_physics_scene& physics = *context.physics;

    // 1. Animation.
    if (anims_resolved != 0)
    {
        // Larger animals move more slowly. A shark of size 1 has d = 1, blends in 30 ticks and
        // advances its clip by 15 * 100 = 1500 a tick; a whale of size 1 has d = 5, takes 150
        // ticks and advances by 300.
        const float d = std::clamp(body_size() * kind_scale, 1.0f, 5.0f);
        anim_blend = std::min(1.0f, anim_blend + (1.0f / 30.0f) / d);
        if (anim_current < anim_slots.size())
        {
            animal_animation_slot& slot = *anim_slots.at(anim_current);
            const float step = slot.speed * 100.0f / d;
            // Converting a negative, infinite or NaN float to an unsigned integer is undefined, so
            // such a step counts as 0.
            const auto advance = std::isfinite(step) && step > 0.0f ? static_cast<std::uint32_t>(step) : 0u;
            // The time is 16 bits wide and wraps past 65535. The clip being blended out is not
            // advanced.
            slot.time = static_cast<std::uint16_t>(slot.time + advance);
        }
    }
    else if (!mesh.clips().empty())
    {
        // Names are looked up once, on the first tick that finds clips, before steer or the death
        // branch chooses a slot.
        resolve_animations();
        anims_resolved = 1;
    }

    // 2. Motion.
    if (alive != 0)
        steer(context);
    else
        play_animation(6);

    // 3. The kraken's water and wake, on every bone capsule.
    if (kind == animal_kind_kraken)
    {
        kraken.water_step(physics, context.ocean, trail, wake_particles, alive != 0, wake_trail_points,
                          wake_spray_points);
        ++wake_updates;
        // The submersion follows the part that steer pushes in spirit of the state: the head bone
        // in state 3, otherwise the first bone entry. steer uses it on the next tick.
        if (behaviour_state == 3 && kraken.head_bone != nullptr)
            submersion = kraken.submersion_of_bone(kraken.head_bone->bone_index);
        else
            submersion = kraken.bone_entries.empty() ? 0.0f : kraken.bone_entries.at(0).submersion;
        return;
    }

    // 4. Water on the capsule.
    vx_vec3 water_velocity;
    float wake = 0.0f;
    float damping = 0.0f;
    const float s = measure_water(context, water_velocity, wake, damping);
    submersion = s;
    const vx_vec3 body_velocity = body->linear_velocity;
    const float bs = body_size();
    const vx_vec3 lift{0.0f, s * 82.0f * bs * bs * kind_scale, 0.0f};
    // The first part draws the body toward the water's velocity, the second lifts it. Fully
    // submerged at size 1, a shark gets a lift of 82 * 60 = 4920 for a mass of 500, or 9.84 per
    // unit of mass. Mass carries the same bs * bs * kind_scale, so this ratio holds at every size.
    physics.apply_impulse(body, ((water_velocity - body_velocity) * (2.0f * s) + lift) * 60.0f, {}, false);
    // The two damping values run from 0.05 clear of the water to 0.75 and 0.98 when fully in it.
    physics.set_damping(body, damping * 0.7f + 0.05f, damping * 0.93f + 0.05f);

    // 5. Splash on falling back in.
    const float e = 2.0f * s * (water_velocity.y - body_velocity.y);
    const vx_vec3d at = transform.translation();
    // This has to be tested before step 7 counts the tick, while the counter still holds the time
    // spent out of the water.
    if (e > 2.0f && water_contact.ticks_out_of_water > 30)
    {
        splash_effect.reset();
        if (context.water_effects != nullptr)
            splash_effect = context.water_effects->spawn(context.resources, at, e - 2.0f);
        ++splashes_spawned;
    }
    if (splash_effect && e > 2.0f)
        splash_effect->add_bubbles(at, e - 2.0f, 0.5f);

    // 6.
    physics.set_activate(body);

    // 7. Counters.
    if (water_contact.count(submersion))
        splash_effect.reset();

    // 8. Wake.
    const animal_capsule_size capsule = animal_capsule_of(kind, size);
    place_wake_points(context, body->transform, capsule.radius, capsule.height, body_velocity,
                      body->angular_velocity, wake);
}

float c_scene_object_animal::measure_water(const animal_tick_context& context, vx_vec3& water_velocity,
                                           float& wake, float& damping) const
{
    // Measured from a point 0.25 above the object's origin; d is that point's height over the
    // surface, negative below it.
    const vx_vec3d q = transform.translation() + vx_vec3d{0.0, 0.25, 0.0};
    const ocean_surface_sample sample = ocean_get_surface(context.ocean, q);
    double surface = sample.point.y;
    water_velocity = sample.water_velocity;
    if (context.vehicles != nullptr)
    {
        double level = 0.0;
        vx_vec3 velocity;
        if (context.vehicles->flooded_at(q, level, velocity))
        {
            // Inside a flooded compartment its level and velocity replace the ocean's, so the
            // animal floats in the vehicle's water even when the sea lies lower.
            surface = level;
            water_velocity = velocity;
        }
    }
    const float sz = body_size() * kind_scale;
    const auto d = static_cast<float>(q.y - surface);
    const float a = 0.5f * sz;
    const float b = 0.8f * sz;
    const float c = sz;
    // For a shark of size 2, a is 1: the result is 0 at 1 above the surface, 0.5 at it and 1 at 1
    // below. The wake uses twice that band, from 2 above to 2 below. The divisions need sz above
    // 0, which tick ensures by turning away unusable sizes.
    const float s = tick_clamp01((d - a) / (-2.0f * a));
    wake = tick_clamp01((d - c) / (-2.0f * c));
    // The water's pull fades with depth: whole at the surface, half at 5 below, none from 10 down.
    // Above the surface the clamp holds the depth factor at 1.
    water_velocity = water_velocity * (tick_clamp01(1.0f - static_cast<float>(surface - q.y) / 10.0f) * s);
    // The damping band is centred 1 above the surface, so damping sets in earlier than lift when
    // the animal comes down.
    damping = tick_clamp01(((d - 1.0f) - b) / (-2.0f * b));
    return s;
}

void c_scene_object_animal::place_wake_points(const animal_tick_context& context,
                                              const vx_mat4d& capsule_transform, float radius, float height,
                                              const vx_vec3& linear_velocity, const vx_vec3& angular_velocity,
                                              float wake)
{
    // Clearing keeps the reserved storage, and outside the wake band the effects below receive
    // empty lists and zero strength.
    wake_trail_points.clear();
    wake_spray_points.clear();
    wake_strength = 0.0f;
    if (wake > 0.0f && wake < 1.0f)
    {
        // f peaks at 1 when wake is 0.5 and falls to 0 at both ends. A wake of 0.25 gives f = 0.5
        // and 8 points; below f = 1/16 there are none.
        const float f = 1.0f - 2.0f * std::fabs(wake - 0.5f);
        const std::uint32_t n = std::min(wake_point_limit, static_cast<std::uint32_t>(f * 16.0f));
        wake_strength = linear_velocity.y / -0.1f;
        const vx_vec3d centre = capsule_transform.translation();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The low 15 random bits give an angle from 0 to a full turn. The points lie on an
            // ellipse through the capsule's middle, long along its y axis and radius wide along z,
            // shrinking with f.
            const float theta = static_cast<float>(random_next() & 32767u) / 32767.0f * 2.0f * tick_pi;
            const vx_vec3d local{0.0, f * std::cos(theta) * (radius + height * 0.5f),
                                 f * radius * std::sin(theta)};
            const vx_vec3d x = capsule_transform.transform_point(local);
            const ocean_surface_sample surface = ocean_get_surface(context.ocean, x);
            // Trail points are put on the water surface, while spray points keep the height of the
            // capsule point itself.
            wake_trail_points.push_back({x.x, surface.point.y, x.z});
            // The vertical velocity of the point: the body's own plus the y part of angular
            // velocity crossed with the offset from the centre. A point moving down at 2 adds 40
            // to the strength, one moving up adds nothing, and spray needs more than 1 downward.
            const float v = linear_velocity.y + angular_velocity.z * static_cast<float>(x.x - centre.x) -
                            angular_velocity.x * static_cast<float>(x.z - centre.z);
            wake_strength += std::max(0.0f, v / -0.05f);
            if (v < -1.0f)
                wake_spray_points.push_back(x);
        }
    }
    wake_trail_tick_animal(trail, wake_trail_points);
    wake_particles_tick_animal(wake_particles, wake_spray_points, wake_strength);
    ++wake_updates;
}

// Step 1 of steer: the kraken's arms (false when it has no bodies, and steers no further).
bool c_scene_object_animal::steer_kraken_arms(vx_physics_scene& physics, std::uint32_t tick)
{
    if (!kraken.has_bodies())
        return false;
    if (behaviour_state != 3)
    {
        kraken.arm_mode = 0;
        kraken.grab_sound_armed = 1;
    }
    else
    {
        const vx_vec3d to_target = kraken.body_capsule->transform.translation() - target_position;
        // The comparison is on squared length, so mode 2 begins at a distance of about 31.6.
        kraken.arm_mode = to_target.length_squared() < 1000.0 ? 2 : 1;
    }
    // Pain moves toward 0 by 0.5 a tick from either sign and stops inside the band: 1.2 becomes
    // 0.7, then 0.2, and stays. Without the band it would swing back and forth across 0.
    if (std::fabs(pain) > 0.5f)
        pain -= std::copysign(0.5f, pain);
    kraken.arm_step(physics, tick, target_position);
    attack_limb = {kraken.body_capsule->transform, kraken.body_capsule->height};
    idle_limb = {kraken.head_capsule->transform, kraken.head_capsule->height};
    return true;
}

// Step 5 of steer: what the held probes saw.
c_scene_object_animal::probe_sight c_scene_object_animal::read_probes() const
{
    probe_sight sight;
    float hits = 0.0f;
    for (const animal_probe& p : probes)
    {
        if (p.hit == 0)
            continue;
        // steer's side offsets are odd halves of the probe step and so not 0, which means that its
        // blocked probes all count here.
        if (p.side_offset != 0.0f)
            hits += 1.0f;
        if (p.side_offset < 0.0f)
            sight.left += 0.1f;
        else if (p.side_offset > 0.0f)
            sight.right += 0.1f;
        if (p.up_offset < 0.0f)
            sight.down += 0.1f;
        else if (p.up_offset > 0.0f)
            sight.up += 0.1f;
    }
    // The maximum avoids a division by zero on an empty list. With few probes held the ratio is
    // coarse: a single blocked one gives 1.
    sight.hit_ratio = hits / static_cast<float>(std::max<std::uint32_t>(probes.size(), 1u));
    return sight;
}

// Step 10 of steer: holding a grabbed target, the kraken and the megalodon pull down and the
// others bleed it.
void c_scene_object_animal::hold_grabbed_target(const animal_tick_context& context, vx_physics_scene& physics,
                                                vx_physics_scene_object_capsule* g, float sz)
{
    // The holding clip plays in state 4 even without a joint; the pull and the blood below need
    // one.
    play_animation(2);
    if (hold_constraint != nullptr)
    {
        if (kind == animal_kind_kraken)
        {
            // The pull acts on the capsule steer chose, which in this state is the head. At size 1
            // sz is 10, giving 300000 downward.
            physics.apply_impulse(g, {0.0f, -500.0f * sz * 60.0f, 0.0f}, {}, true);
        }
        else if (is_megalodon())
        {
            physics.apply_impulse(body, {0.0f, -75.0f * sz * 60.0f, 0.0f}, {}, true);
        }
        else if (context.blood_level != 2)
        {
            if (!blood_emitter || !blood_emitter->active)
                blood_emitter = vx_make_shared<animal_blood_emitter>();
            // The animal may be either object of the joint, so the frame on its own side is
            // picked. That frame's origin is in body space, and the object's transform takes it to
            // the world.
            const vx_mat4d& side =
                hold_constraint->object_a == body ? hold_constraint->frame_a : hold_constraint->frame_b;
            blood_emitter->last_position = transform.transform_point(side.translation());
            ++blood_emitter->particles_requested;
        }
    }
}

void c_scene_object_animal::steer(const animal_tick_context& context)
{
    vx_physics_scene& physics = *context.physics;
    const steering c = steering_of();
    const bool is_kraken = kind == animal_kind_kraken;

    // 1. The kraken's arms first.
    if (is_kraken && !steer_kraken_arms(physics, context.tick))
        return;

    // 2.
    if (submersion <= 0.0f)
    {
        // Out of the water there is no thrust and no turning, and no new probe is taken, so the
        // old ones stay in the list.
        play_animation(3);
        return;
    }

    // 3. Axes of the steering body.
    vx_physics_scene_object_capsule* g = body;
    if (is_kraken)
        g = behaviour_state == 3 ? kraken.body_capsule : kraken.head_capsule;
    const vx_mat4d& frame = g->transform;
    const vx_vec3 f = rotate(frame, local_forward);
    const vx_vec3 u = rotate(frame, local_up);
    // With the axes from setup, up is x and forward is y, so s is z. A positive side offset or yaw
    // error lies toward s, which read_probes calls right.
    const vx_vec3 s = vx_vec3_cross(u, f);
    const float bs = body_size();
    const float sz = bs * kind_scale;
    // Grows like the mass, so acceleration does not depend on size: thrust 4000 gives 4000 for a
    // mass of 500 at size 1 and 16000 for 2000 at size 2.
    const float strength = bs * bs * kind_scale;
    const vx_vec3d position = transform.translation();

    // 4. One probe ray.
    const std::uint32_t k = context.tick % 16u;
    animal_probe probe;
    probe.side_offset = (static_cast<float>(k % 4u) - 1.5f) * c.probe_step;
    probe.up_offset = (static_cast<float>(k / 4u) - 1.5f) * c.probe_step;
    // The ray starts ahead of the animal so that it does not meet its own capsule: for the shark
    // and whale that reaches at most 1.75 * sz from the centre, against 2.75 * sz here.
    probe.start = position + vx_vec3d_from_vec3(f * (c.probe_start * sz));
    probe.end =
        probe.start + vx_vec3d_from_vec3((f + u * probe.up_offset + s * probe.side_offset) * (10.0f * sz));
    vx_vec3d hit_point;
    vx_physics_scene_object* hit_object = nullptr;
    // A ray with non-finite ends is not cast, and its probe is stored as clear.
    if (vx_vec3_is_finite(probe.start) && vx_vec3_is_finite(probe.end) &&
        physics.ray_cast_closest({probe.start, probe.end}, hit_point, hit_object, 127, 255))
    {
        probe.hit = 1;
        const std::int32_t owner = owner_kind_of(hit_object);
        // Characters, creatures and animals are not obstacles. Vehicles are obstacles for the
        // whale, whose row has ignore_vehicles false. The cast returns just the closest object, so
        // an ignored one hides what is behind it.
        if (owner == 2 || owner == 3 || owner == animal_owner_kind || (c.ignore_vehicles && owner == 1))
            probe.hit = 0;
    }
    probes.push_back(probe);
    while (probes.size() > probe_limit)
        (void)probes.pop_front();

    // 5. What the held probes saw.
    const probe_sight sight = read_probes();
    const float hit_ratio = sight.hit_ratio;
    const float left = sight.left;
    const float right = sight.right;
    const float down = sight.down;
    const float up = sight.up;

    // 6. Thrust.
    float thrust = c.thrust;
    if (is_kraken)
    {
        // With arm_pulse at 0 this is 18000, and the pulse raises or lowers it in step with the
        // arms.
        if (behaviour_state != 3)
            thrust = (kraken.arm_pulse + 0.9f) * 20000.0f;
    }
    else if (c.agitated > 0.0f && hit_ratio < 0.5f)
    {
        // Once half the probes are blocked the animal drops back to its normal thrust.
        thrust = c.agitated;
    }
    vx_vec3 push = f * (thrust * submersion * strength);
    vx_vec3 push_point;
    if (is_kraken)
    {
        push = push - kraken.arm_impulse_sum;
        push_point = f * 5.0f;
    }
    const float m = mass();
    physics.apply_impulse_clamped(g, push, push_point, true, c.thrust_limit, m);

    // 7. The wanted direction.
    vx_vec3 wanted = swim_direction;
    // A blocked probe makes avoidance replace swim_direction outright, and the new direction is a
    // turn from the present heading.
    if (left + right > 0.0f)
    {
        // Hits on the left turn it right and the reverse: left 0.3 and right 0.1 give 0.2 * 45 = 9
        // degrees. Above half blocked the worse side counts alone, so that equal sides do not
        // cancel out: 0.4 and 0.4 give 18 degrees, to the right.
        const float yaw = hit_ratio > 0.5f ? (left < right ? -right : left) : left - right;
        const float pitch = up - down;
        wanted = vx_mat3_transform(vx_mat3_from_axis_angle(yaw * tick_pi * 0.25f, u),
                                   vx_mat3_transform(vx_mat3_from_axis_angle(pitch * tick_pi * 0.25f, s), f));
        // Near the surface the climb is limited so that avoiding an obstacle does not drive the
        // animal out of the water. The cut changes the length, hence the normalise after it.
        if (position.y > -5.0)
            wanted.y = std::min(wanted.y, 0.1f);
        wanted.normalise();
    }

    // 8. Errors.
    float e_yaw = wanted.dot(s);
    float e_pitch = wanted.dot(u);
    if (wanted.dot(f) < 0.0f)
    {
        // The errors are sines and shrink again once the wanted direction lies behind, down to 0
        // straight behind. Full errors there keep the animal turning.
        e_yaw = e_yaw > 0.0f ? 1.0f : -1.0f;
        e_pitch = e_pitch > 0.0f ? 1.0f : -1.0f;
    }
    // The limit of 0.5 is reached at 30 degrees off course, so larger angles turn no harder.
    e_yaw = std::clamp(e_yaw, -0.5f, 0.5f);
    e_pitch = std::clamp(e_pitch, -0.5f, 0.5f);
    last_yaw_error = e_yaw;
    last_pitch_error = e_pitch;

    // 9. Turning couples about the steering body's centre.
    const auto couple = [&](const vx_vec3& force, const vx_vec3& arm)
    {
        // Equal and opposite impulses at opposite arms cancel as a push and add up as a turn.
        physics.apply_impulse_clamped(g, force, arm, true, 20.0f, m);
        physics.apply_impulse_clamped(g, -force, -arm, true, 20.0f, m);
    };
    couple(s * (c.yaw_gain * e_yaw * strength), f * (2.0f * sz));
    couple(u * (c.pitch_gain * e_pitch * strength), f * (2.0f * sz));
    // The roll error is 0 upright, 0.5 lying on a side and 1 upside down. sigma pushes the back
    // toward the side that points up, and its fallback of -1 still gives a push when upside down
    // with s level.
    const float e_roll = (1.0f - u.y) * 0.5f;
    const float sigma = s.y > 0.0f ? 1.0f : -1.0f;
    couple(s * (c.roll_gain * sigma * e_roll * strength), u * (2.0f * sz));

    // 10. Holding a grabbed target.
    if (behaviour_state == 4 && kind != animal_kind_whale)
    {
        hold_grabbed_target(context, physics, g, sz);
        return;
    }

    // 11. Animation.
    if (kind == animal_kind_whale)
    {
        // The whale's clip follows the direction the game logic wants, so a turn made to avoid an
        // obstacle does not show in it.
        const float t = swim_direction.dot(s);
        play_animation(t < -0.25f ? 5u : (t > 0.25f ? 4u : 0u));
        return;
    }
    if (e_yaw < -0.25f)
        play_animation(5);
    else if (e_yaw > 0.25f)
        play_animation(4);
    else
        play_animation(behaviour_state == 0 ? 0u : 2u);
}

void c_scene_object_animal::sync_after_physics(bool authority)
{
    if (body == nullptr)
        return;
    // measure_water and the probe rays start from this copy, so it has to be refreshed before the
    // next tick or they would use the place before the step.
    transform = body->transform;
    if (authority)
        track.transform = transform;
}
