// The emitter's tick: speed exchange with the torque network, thrust, reaction torque, drawn
// rotation and sounds.

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_bubble_sink.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float emitter_two_pi = 2.0f * std::numbers::pi_v<float>;

// NaN and infinities become 0 rather than the nearest bound. Zero lies inside the range of each
// caller here, so a broken input reads as no input.
float emitter_clamp_finite(float value, float low, float high)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

vx_vec3 emitter_to_vec3(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

vx_vec3 emitter_to_vec3(const vx_vec3i& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The body rotation applied to a body-space direction; unchanged without a body object.
vx_vec3 emitter_turn(const c_vehicle_tick_context& context, const vx_vec3& v)
{
    if (context.body_object == nullptr)
        return v;
    // Only a direction is turned, without the translation, so narrowing to float does not cost the
    // precision that a far-off world position would lose.
    return emitter_to_vec3(context.body_object->get_transform().transform_direction(vx_vec3d_from_vec3(v)));
}

// Level of a fade-in / hold / fade-out ramp.
float emitter_ramp(float k, float in_from, float in_to, float full_to, float out_to)
{
    // A NaN fails each comparison here and would come out at full level, which is why
    // update_sounds replaces a non-finite k with 0 before it asks for levels.
    if (k < in_from || k > out_to)
        return 0.0f;
    float level = 1.0f;
    if (k < in_to)
        level = (k - in_from) / (in_to - in_from);
    else if (k > full_to)
        level = (out_to - k) / (out_to - full_to);
    return std::clamp(level, 0.0f, 1.0f);
}

template <typename T>
void emitter_empty_list(vx_ring_array<T>& list)
{
    list.clear_keeping_storage();
}

bool emitter_is_authority(const c_vehicle_tick_context& context)
{
    // Without a peer list this process counts as the authority.
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

std::array<float, 3> force_emitter_layer_levels(float k)
{
    // The end of each ramp overlaps the start of the next, so neighbouring layers cross-fade. At
    // 4.5 low and mid are both 0.5; at 7.25 mid is 0.75 and high 0.25. The high layer then holds
    // up to 120 and is down to 0.5 at 160.
    return {emitter_ramp(k, 0.0f, 2.0f, 4.0f, 5.0f), emitter_ramp(k, 4.0f, 5.0f, 7.0f, 8.0f),
            emitter_ramp(k, 7.0f, 8.0f, 120.0f, 200.0f)};
}

void c_scene_vehicle_component_force_emitter::emit_point(c_vehicle_tick_context& context)
{
    if (context.noise_sources == nullptr)
        return;
    // Spin in either direction is equally loud: a force of 4000 at a speed of -2 gives 2.
    const float loudness = std::abs(effective_max_force() * prop_vel / 4000.0f);
    if (std::isfinite(loudness))
        context.noise_sources->add_noise(tick_context_world_position(context, voxel_position), loudness);
}

// Prepares what post_tick needs: it carries out a pending rotor rebuild and measures the flow
// through the blades. While folded, inflow_speed keeps its last value, which the folded path of
// post_tick does not read.
void c_scene_vehicle_component_force_emitter::simulate_tick(c_vehicle_tick_context& context)
{
    // However many blade changes were requested since the last tick, they cost one rebuild. It
    // comes first so that the new body also gets its collision flags at the end of this method.
    if (rotor_rebuild_pending)
    {
        rebuild_rotor_body();
        rotor_rebuild_pending = false;
    }
    if (!folded && definition != nullptr)
    {
        const vx_mat3 orient = orientation.to_mat3();
        const vx_vec3d world = tick_context_world_position(context, voxel_position);
        if ((definition->flags & water_propeller_flag) != 0 && prop_vel > 1.0f && context.bubbles != nullptr)
        {
            const ocean_surface_sample sea = ocean_get_surface(context.ocean, world);
            // Negative means below the local wave height, so a propeller lifted out of the water
            // makes no bubbles even while it spins.
            if (world.y - sea.wave_height < 0.0)
            {
                const vx_vec3 offset = emitter_turn(context, orient * definition->particle_offset);
                const vx_vec3 velocity =
                    emitter_turn(context, orient * emitter_to_vec3(definition->particle_direction)) *
                    definition->particle_speed;
                const vx_vec3 size = emitter_turn(context, orient * definition->particle_bounds);
                if (vx_vec3_is_finite(offset) && vx_vec3_is_finite(velocity) && vx_vec3_is_finite(size))
                    context.bubbles->add_box(world + vx_vec3d_from_vec3(offset), velocity, size, 1.0f);
            }
        }
        const vx_vec3 axis = emitter_turn(context, orient * definition->force_dir);
        const vx_vec3 u = tick_context_world_velocity(context, voxel_position);
        // The flow is measured along the thrust axis. In air, moving at 10 along the axis with a
        // wind of 5 in the same direction gives -5; a water propeller ignores the wind and gets
        // -10. A negative flow lowers the blade load that post_tick computes for positive pitch
        // and spin.
        if ((definition->flags & water_propeller_flag) == 0)
            inflow_speed = (context.wind_velocity - u).dot(axis);
        else
            inflow_speed = -u.dot(axis);
        if (!std::isfinite(inflow_speed))
            inflow_speed = 0.0f;
    }
    // Set each tick because folding can change at any time and a rebuilt rotor is a new body that
    // has not had these flags yet.
    if (rotor_body != nullptr && context.physics_scene != nullptr)
        context.physics_scene->set_collision_flags(rotor_body, folded ? 4 : 0);
}

// The folded emitter stays on its torque network but makes no thrust and does not turn.
void c_scene_vehicle_component_force_emitter::post_tick_folded(c_vehicle_tick_context& context)
{
    if (torque_value.network != nullptr)
    {
        // The demand must be stored before prop_vel is overwritten, since it carries the speed
        // from before this tick. The new speed is half the slot's flow; without a network the old
        // speed stays.
        torque_value.demand = prop_vel;
        torque_value.mass = effective_max_force() / 1000.0f;
        prop_vel = std::isfinite(torque_value.flow) ? torque_value.flow * 0.5f : 0.0f;
    }
    main_sound.set_playing(false, tick_context_world_position(context, voxel_position));
    main_sound.set_levels(0.0f, 1.0f, 0.0f);
}

// Runs one step of the speed balance: the network sets the speed, the blade load takes a share of
// it, and that share becomes thrust. Hinge, drawn rotation and sound follow from the result. It
// relies on inflow_speed from simulate_tick.
void c_scene_vehicle_component_force_emitter::post_tick(c_vehicle_tick_context& context)
{
    if (definition == nullptr)
        return;
    // Cleaned up before the folded branch, because that branch passes prop_vel on to the network
    // as its demand.
    if (!std::isfinite(prop_vel))
        prop_vel = 0.0f;
    if (!std::isfinite(prop_rot))
        prop_rot = 0.0f;
    if (folded)
    {
        post_tick_folded(context);
        return;
    }
    const c_component_definition& def = *definition;
    const bool water = (def.flags & water_propeller_flag) != 0;

    // 1-2.
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    // Negative under water, positive above: a y of 3 under a wave height of 5 gives -2.
    const double depth = world.y - ocean_get_surface(context.ocean, world).wave_height;
    const float s = reverse_thrust ? -1.0f : 1.0f;

    // 3: inputs.
    if ((def.flags & single_input_flag) == 0)
    {
        input_value.x = emitter_clamp_finite(x_axis_value.value, -1.0f, 1.0f);
        input_value.y = emitter_clamp_finite(y_axis_value.value, -1.0f, 1.0f);
        collective = emitter_clamp_finite(collective_port.value, -1.0f, 1.0f);
    }
    else
    {
        // With the single-input flag the x port drives the collective, and input_value is left
        // untouched.
        collective = emitter_clamp_finite(x_axis_value.value, -1.0f, 1.0f);
    }

    // 4-6: the speed exchange.
    const float e = effective_max_force() / 1000.0f;
    if (torque_value.network != nullptr)
    {
        // Taken before the exchange and only while connected, so the hinge and the drawn rotation
        // go on with the last connected speed once the network is gone.
        render_rotation_vel = prop_vel;
        torque_value.exchange(e, prop_vel, prop_vel);
        if (!std::isfinite(prop_vel))
            prop_vel = 0.0f;
    }
    // A small loss each tick, about 0.6 percent over 60 ticks, so a rotor without load or network
    // still slows down.
    prop_vel *= 0.9999f;

    // 7-11: blade load and thrust.
    const float n = static_cast<float>(present_blade_count());
    // At pitch 1 the collective can only take away: 1 + 0.5 is cut to 1, while 1 - 1 gives 0. A p
    // of 0 makes the load zero, and with it the thrust.
    const float p = std::clamp(static_cast<float>(blade_pitch) + collective, -1.0f, 1.0f);
    // The first term is the blade's speed at three quarters of the definition's length, the second
    // the flow through the rotor; their sum is scaled by the number of present blades. The
    // record's blade_length does not enter here.
    const float load = (prop_vel * def.force_emitter_rotation_speed * emitter_two_pi *
                            def.force_emitter_blade_physics_length * p * 0.75f +
                        p * inflow_speed) *
                       def.force_emitter_blade_efficiency * n * 0.32f;
    float m = load * 0.5f / e;
    // When all blades of a bladed definition are gone, load and e are both 0 and the quotient is
    // NaN. That becomes -10, which uses up nearly all the speed while the thrust stays 0 because e
    // is 0. The test has to precede the clamp, which would let NaN through.
    m = std::isnan(m) ? -10.0f : std::clamp(m, -10.0f, 10.0f);
    // Applied after the clamp, so under water m can reach 100 either way.
    if (depth < 0.0)
        m *= 10.0f;
    // The share of the speed given up is 0 at m = 0, 0.5 at m = 1 and about 0.99 at m = 10. It
    // stays below 1, so the load can slow the rotor but not reverse it. Squaring drops the sign of
    // m; the direction of thrust comes from prop_vel and p.
    const float k = (1.0f - 1.0f / (m * m + 1.0f)) * prop_vel;
    prop_vel -= k;
    if (!std::isfinite(prop_vel))
        prop_vel = 0.0f;
    // With k at 1, e at 4 and an efficiency of 1 this gives 6000, negated when p is below 0.
    const float thrust = k * e * 1500.0f * def.force_emitter_efficiency * (p >= 0.0f ? 1.0f : -1.0f);

    // 12: the hinge motor.
    const vx_vec3i mirror = def.get_mirror_scale();
    float hinge_sign = 1.0f;
    if (rotor_hinge != nullptr && context.physics_scene != nullptr)
    {
        // An odd number of mirrored axes flips the sense of rotation: (-1, 1, 1) gives -1, (-1, 1,
        // -1) gives 1. Without a hinge the sign stays 1, and apply_impulses takes it as it is.
        hinge_sign = mirror.x * mirror.y * mirror.z < 0 ? -1.0f : 1.0f;
        const float target = -(s * render_rotation_vel * def.force_emitter_rotation_speed * hinge_sign *
                               static_cast<float>(mirror.y));
        context.physics_scene->set_constraint_hinge_power(rotor_hinge, torque_value.network != nullptr,
                                                          1000.0f, std::isfinite(target) ? target : 0.0f);
    }

    // 13-16.
    const bool medium = (depth <= 0.0 || !water) && (depth >= 0.0 || water);
    // A water propeller pushes at or below the surface and the other kind at or above it; at
    // exactly 0 both do. The speed loss above has already happened, so an emitter that pushes
    // nothing still loads its network.
    if (medium && sample_compartment == nullptr && emitter_is_authority(context))
        apply_impulses(context, thrust * s, load, hinge_sign);

    // 17: drawn rotation.
    prev_prop_rot = prop_rot;
    // At a speed of 60 and a rotation scale of 1, a water propeller turns by -2 radians per tick
    // and the other kind by 0.5.
    if (water)
        prop_rot -= render_rotation_vel * def.force_emitter_rotation_speed * 2.0f / 60.0f;
    else
        prop_rot += render_rotation_vel * def.force_emitter_rotation_speed * 0.5f / 60.0f;
    // prev_prop_rot is not wrapped along with it: going from 6.2 to 6.7 stores about 0.417 next to
    // a previous 6.2, so code that compares the two has to allow for a full turn.
    prop_rot = std::fmod(prop_rot, emitter_two_pi);
    if (!std::isfinite(prop_rot))
        prop_rot = 0.0f;

    // 18-19.
    update_sounds(context, world);
}

// Reads each probe's contacts before moving that probe, so the strikes belong to the pose set by
// the previous step.
void c_scene_vehicle_component_force_emitter::step_physics_effects(vx_physics_scene& scene,
                                                                   const vx_mat4d& body_transform,
                                                                   const vx_vec3& centre)
{
    // Emptied before the early return, so that folding the blades leaves no old strikes behind.
    emitter_empty_list(blade_contacts);
    if (folded || definition == nullptr || blade_probes.size() == 0)
        return;
    const c_component_definition& def = *definition;
    const vx_vec3i mirror = def.get_mirror_scale();
    const float parity = mirror.x * mirror.y * mirror.z < 0 ? -1.0f : 1.0f;
    const vx_mat4d world = component_transform(body_transform, centre);
    const float hinge_angle = rotor_hinge != nullptr ? rotor_hinge->get_position() : 0.0f;
    const float extent = blade_extent();
    // The offset points along +x, while create_physics used -x; the half turn added to the angles
    // below makes up for it, and at zero rotation both put blade 0 in the same place.
    const vx_mat4d offset = [&]
    {
        vx_mat4d m;
        m.set_translation({extent * 0.5 + 0.25, def.force_emitter_blade_height, 0.0});
        return m;
    }();
    // A rotor at rest reports no strikes, but its probes still follow the vehicle.
    const bool spinning = std::abs(render_rotation_vel) > 0.0001f;
    for (std::uint32_t i = 0; i < blade_probes.size(); ++i)
    {
        vx_physics_ghost_object* probe = blade_probes.at(i);
        if (spinning)
        {
            emitter_empty_list(probe_contacts);
            probe->get_contacts(probe_contacts);
            for (const vx_physics_contact& contact : probe_contacts)
            {
                if (contact.other == nullptr)
                    continue;
                // Probes of missing blades report as well, since the present mask is not consulted
                // here; whoever reads the list has to check the blade index against it.
                blade_contacts.push_back({contact.point, static_cast<std::int32_t>(i), contact.other});
            }
        }
        const float a =
            emitter_two_pi * static_cast<float>(i) / static_cast<float>(std::max(blade_count, 1u));
        vx_mat4d turn;
        // With a hinge the probes follow the simulated rotor. Without one, as off the authority,
        // they follow the drawn angle prop_rot, with the mirroring supplied by parity.
        if (rotor_hinge != nullptr)
        {
            const float angle = a - static_cast<float>(mirror.y) * hinge_angle + std::numbers::pi_v<float>;
            turn.set_rotation_axis_angle(std::isfinite(angle) ? angle : 0.0,
                                         vx_vec3d_from_vec3(def.force_dir));
        }
        else
        {
            const float angle = (a + prop_rot) * parity + std::numbers::pi_v<float>;
            turn.set_rotation_y(std::isfinite(angle) ? angle : 0.0);
        }
        // Read from right to left: move the box out from the hub, turn it to its blade angle, then
        // place it in the world.
        scene.set_transform_ghost(probe, vx_mat4d::product(vx_mat4d::product(world, turn), offset));
    }
}

// Called from post_tick, which has already ruled out a null definition; this method does not check
// for one.
void c_scene_vehicle_component_force_emitter::apply_impulses(c_vehicle_tick_context& context, float thrust,
                                                             float load, float hinge_sign)
{
    if (context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    const c_component_definition& def = *definition;
    const vx_mat3 orient = orientation.to_mat3();
    const vx_vec3i mirror = def.get_mirror_scale();
    const float mx = static_cast<float>(mirror.x);
    const float mz = static_cast<float>(mirror.z);
    const vx_vec3 position = tick_context_body_offset(context, voxel_position);
    // Tilt acts in two ways. With force_dir (0, 1, 0), an x input of 0.5 and no mirroring, the
    // point moves to x = -2 and the direction becomes (0.2, 1, 0). The direction is not
    // normalised, so full tilt on one axis strengthens the push by about 8 percent.
    const vx_vec3 point = emitter_turn(
        context, position + orient * vx_vec3{-4.0f * input_value.x * mx, 0.0f, -4.0f * input_value.y * mz});
    const vx_vec3 direction =
        emitter_turn(context, orient * vx_vec3{def.force_dir.x + 0.4f * input_value.x * mx, def.force_dir.y,
                                               def.force_dir.z + 0.4f * input_value.y * mz});
    const vx_vec3 impulse = direction * thrust;
    // One non-finite value handed to the physics scene could spoil the body's motion for good, so
    // the impulse is dropped and counted. The reaction torque is skipped with it.
    if (!vx_vec3_is_finite(point) || !vx_vec3_is_finite(impulse))
    {
        ++dropped_impulses;
        return;
    }
    context.physics_scene->apply_impulse_threshold(context.body_object, impulse, thrust_record, point, 100.0f,
                                                   context.impulse_scale);

    if ((def.flags & reaction_torque_flag) == 0)
        return;
    const vx_vec3 x_axis = orient * vx_vec3{1.0f, 0.0f, 0.0f};
    const vx_vec3 z_axis = orient * vx_vec3{0.0f, 0.0f, 1.0f};
    // The 0.1 shifts the zero point: w vanishes where pitch plus collective is -0.1. At a sum of 0
    // w is 0.1, but load is 0 there, so no torque results.
    const float w = std::clamp(std::abs(static_cast<float>(blade_pitch) + collective + 0.1f), 0.0f, 1.0f);
    // Opposite impulses are applied one unit in front of the hub and one unit behind it. Their
    // pushes cancel and a turn about the component's y axis remains.
    const vx_vec3 v = emitter_turn(context, x_axis * (w * load * hinge_sign * 800.0f));
    const vx_vec3 front = emitter_turn(context, position + z_axis);
    const vx_vec3 back = emitter_turn(context, position - z_axis);
    // All three vectors are checked before either call, because half of the pair alone would push
    // the vehicle sideways.
    if (!vx_vec3_is_finite(v) || !vx_vec3_is_finite(front) || !vx_vec3_is_finite(back))
    {
        ++dropped_impulses;
        return;
    }
    context.physics_scene->apply_impulse_clamped(context.body_object, -v, front, false, 100.0f,
                                                 context.impulse_scale);
    context.physics_scene->apply_impulse_clamped(context.body_object, v, back, false, 100.0f,
                                                 context.impulse_scale);
}

void c_scene_vehicle_component_force_emitter::update_sounds(c_vehicle_tick_context& context,
                                                            const vx_vec3d& world)
{
    const c_component_definition& def = *definition;
    if ((def.flags & water_propeller_flag) == 0)
    {
        // Full volume is reached at a speed of 10. This uses prop_vel, the speed left after the
        // blade load, whereas the water layers below follow render_rotation_vel.
        const float level = emitter_clamp_finite(std::abs(prop_vel) / 10.0f, 0.0f, 1.0f);
        // The inner call turns a division by a zero rotation scale into 0, and the outer clamp
        // lifts that to 0.1, so the pitch does not reach 0.
        const float pitch = std::clamp(
            emitter_clamp_finite(std::abs(prop_vel / (def.force_emitter_rotation_speed * 10.0f)), 0.0f, 2.0f),
            0.1f, 2.0f);
        main_sound.set_playing(level > 0.0f, world);
        main_sound.set_levels(level, pitch, 0.0f);
        add_sound_source_point(context, main_sound, false);
        return;
    }
    const float k = std::abs(render_rotation_vel * def.force_emitter_rotation_speed);
    const std::array<float, 3> levels = force_emitter_layer_levels(std::isfinite(k) ? k : 0.0f);
    constexpr std::array<float, 3> pitch_divisors{3.0f, 6.0f, 9.0f};
    for (std::size_t i = 0; i < layer_sounds.size(); ++i)
    {
        layer_sounds[i].set_playing(levels[i] > 0.0f, world);
        // Higher layers use larger divisors, so their pitch stays moderate at the speeds where
        // they are heard. At k = 4.5 the low layer plays at volume 0.25 and pitch 1.5, the mid
        // layer at 0.25 and 0.75.
        layer_sounds[i].set_levels(levels[i] * 0.5f, std::isfinite(k) ? k / pitch_divisors[i] : 0.0f, 0.0f);
    }
    add_sound_source_point(context, layer_sounds[0], false);
}
