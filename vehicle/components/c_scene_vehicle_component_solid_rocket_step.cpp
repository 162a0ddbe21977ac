// The solid rocket's tick: thrust, exhaust effects, leaks and fuel weight, fins.

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <cmath>

namespace
{

// Particle kinds of the exhaust: smoke and trail, each with its damaged form.
constexpr std::int32_t exhaust_smoke_kind = 2;
constexpr std::int32_t exhaust_smoke_damaged_kind = 3;
constexpr std::int32_t exhaust_strip_kind = 4;
constexpr std::int32_t exhaust_strip_damaged_kind = 5;
// One float step below 0.4 and below 0.1.
constexpr float flame_flicker = 0.39999998f;
constexpr float fin_power_per_unit = 0.099999994f;

// Turns the voxel's offset into world axes by rotation alone, because an arm is a direction and
// length, not a position.
vx_vec3 body_arm(const c_vehicle_tick_context& context, const vx_vec3i& voxel)
{
    return context.body_object->get_transform().to_mat3() * tick_context_body_offset(context, voxel);
}

} // namespace

void c_scene_vehicle_component_solid_rocket::simulate_tick(c_vehicle_tick_context& context)
{
    // The step methods and exhaust_axis use both pointers without testing them, so this check has
    // to stay ahead of every call.
    if (definition == nullptr || context.body_object == nullptr)
        return;
    // With no peers object, as when nothing is shared, this side counts as the authority.
    const bool authority = context.peers == nullptr || context.peers->is_authority();
    if (is_motor() && island_root && fuel_network != nullptr)
    {
        // Thrust runs before the exhaust so that the effects see the fuel level after this tick's
        // burn.
        step_thrust(context, authority);
        step_exhaust(context);
    }
    // Runs for each part joined to a network, boosters and non-root motors included, so several
    // damaged parts each drain the shared fuel.
    if (fuel_network != nullptr)
        step_fuel(context, authority);
    if (has_fins())
        step_fins(context, authority);
}

vx_vec3 c_scene_vehicle_component_solid_rocket::exhaust_axis(const c_vehicle_tick_context& context) const
{
    const float mirror_y = (definition->mirror_flags & 2u) != 0 ? -1.0f : 1.0f;
    return context.body_object->get_transform().to_mat3() * (orientation.column(1).to_vec3() * mirror_y);
}

void c_scene_vehicle_component_solid_rocket::step_thrust(c_vehicle_tick_context& context, bool authority)
{
    c_vehicle_rocket_fuel_island& network = *fuel_network;
    // Never past the capacity, whatever a file said.
    network.fuel_burned = std::min(network.fuel_burned, network.fuel_capacity);
    // Read before this tick's burn, so the output shows the fuel at the start of the tick. The
    // clamp above keeps the unsigned subtraction from wrapping.
    if (output_float_1.node != nullptr)
        output_float_1.value = static_cast<float>(network.fuel_capacity - network.fuel_burned);
    // Latches: switching the input off later does not stop the burn. A set sample compartment
    // blocks ignition but does not put out a motor already lit.
    if (!triggered && sample_compartment == nullptr && input_bool.value)
        triggered = true;
    // Zeroed ahead of the early return, so an unlit or spent motor does not keep last tick's
    // vector.
    thrust = vx_vec3();
    if (!triggered || network.fuel_burned >= network.fuel_capacity)
        return;
    const std::uint64_t left = network.fuel_capacity - network.fuel_burned;
    // The last tick burns what remains. With 100 units left and a rate of 401, n is 100 and the
    // thrust length is 6000 for a unit force_dir, against 24060 on a full tick.
    const std::uint64_t n = std::min(burn_per_tick(), left);
    const vx_vec3 direction = context.body_object->get_transform().to_mat3() *
                              (orientation.to_mat3() * (definition->force_dir * -1.0f));
    thrust = direction * (static_cast<float>(n) * 60.0f);
    // Peers without authority still compute the thrust and spend the fuel; they just leave the
    // push to the authority.
    if (authority && context.physics_scene != nullptr && vx_vec3_is_finite(thrust))
    {
        context.physics_scene->apply_impulse_clamped(context.body_object, thrust,
                                                     body_arm(context, voxel_position), true,
                                                     thrust_impulse_limit, context.impulse_scale);
    }
    // n is at most the fuel left, so the sum cannot pass the capacity and the narrowing loses
    // nothing.
    network.fuel_burned = static_cast<std::uint32_t>(network.fuel_burned + n);
}

void c_scene_vehicle_component_solid_rocket::step_exhaust(c_vehicle_tick_context& context)
{
    const c_vehicle_rocket_fuel_island& network = *fuel_network;
    const vx_vec3 axis = exhaust_axis(context);
    const vx_vec3d point = tick_context_world_position(context, voxel_position);
    const float left = network.fuel_capacity > network.fuel_burned
                           ? static_cast<float>(network.fuel_capacity - network.fuel_burned)
                           : 0.0f;
    // Fades the effects over the last 100 units: with 25 left, w is 0.25, the light's colour is
    // 1.25, 0.75, 0.25 and its range falls between 5 and 15.
    const float w = std::min(1.0f, left / 100.0f);
    const bool burning = is_burning();

    // 1. The light: made while burning, refreshed while it lasts (dark once the fuel is gone).
    const vx_vec3d exhaust_point = point + vx_vec3d_from_vec3(axis * 0.25f);
    if (burning && context.particles != nullptr && (!exhaust_light || exhaust_light->expired))
        context.particles->add_timed_light(exhaust_light, exhaust_point, {5.0f, 3.0f, 1.0f}, 30.0f, 30);
    if (exhaust_light && !exhaust_light->expired)
    {
        // Topping up the lifetime each tick keeps one light alive instead of creating new ones.
        // With no fuel left w is 0, so the light remains but has neither colour nor range.
        exhaust_light->ticks_left = exhaust_light->ticks_total;
        exhaust_light->position = exhaust_point;
        exhaust_light->colour = {5.0f * w, 3.0f * w, w};
        exhaust_light->range = (20.0f + 40.0f * next_random()) * w;
    }

    // 2. Particles.
    const bool damaged = damage != 0;
    if (burning && context.particles != nullptr)
    {
        const std::int32_t smoke_kind = damaged ? exhaust_smoke_damaged_kind : exhaust_smoke_kind;
        const std::int32_t strip_kind = damaged ? exhaust_strip_damaged_kind : exhaust_strip_kind;
        // An emitter is replaced when missing, dead or of the wrong kind, which is how damage or
        // repair during a burn changes the smoke.
        if (!smoke_emitter || smoke_emitter->kind() != smoke_kind || !smoke_emitter->alive())
            smoke_emitter = context.particles->create_emitter(smoke_kind);
        if (!strip_emitter || strip_emitter->kind() != strip_kind || !strip_emitter->alive())
        {
            // A live strip of the other kind gets one last emission with zero sizes and values at
            // the nozzle before its handle is overwritten.
            if (strip_emitter && strip_emitter->alive())
                strip_emitter->emit(point, {}, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            strip_emitter = context.particles->create_emitter(strip_kind);
        }
    }
    if (context.particles != nullptr && !context.particles->reduced_effects())
    {
        const vx_vec3 velocity = tick_context_world_velocity(context, voxel_position);
        const vx_mat3 body_rotation = context.body_object->get_transform().to_mat3();
        const vx_vec3 side_x = body_rotation * orientation.column(0).to_vec3();
        const vx_vec3 side_z = body_rotation * orientation.column(2).to_vec3();
        // Shifted back by one sixtieth of a second of travel: at a speed of 60 the particles start
        // one unit behind the moving nozzle.
        const vx_vec3d at = point + vx_vec3d_from_vec3(axis * 0.125f - velocity * (1.0f / 60.0f));
        const float value_a = burning ? 0.1f : 0.0f;
        const float value_b = burning ? std::clamp(0.1f * w, 0.0f, 1.0f) : 0.0f;
        if (burning && smoke_emitter)
            smoke_emitter->emit(at, velocity, side_x, side_z, 0.25f, 0.25f, value_a, value_b, 0.0f);
        // Not tied to burning, unlike the smoke: after burnout an existing strip goes on receiving
        // points, now with both values at 0.
        if (strip_emitter)
            strip_emitter->emit(at, velocity, side_x, side_z, 0.25f, 0.25f, value_a, value_b, 0.0f);
    }

    // 3. The flame rises while burning and fades after.
    if (burning)
    {
        if (!flame && context.particles != nullptr)
        {
            context.particles->add_exhaust_flame(flame);
            flame_level = 0.0f;
        }
        // Tested again because there may be no particle sink to supply a flame. From 0, full level
        // takes about 40 ticks.
        if (flame)
            flame_level = std::min(1.0f, flame_level + flame_step);
    }
    else if (flame)
    {
        flame_level = std::max(0.0f, flame_level - flame_step);
        // Steps of 0.025 leave float residue: less than half a step is 0.
        if (flame_level < flame_step * 0.5f)
        {
            flame_level = 0.0f;
            // The handle is dropped once the fade ends, so a later burn asks for a new flame and
            // starts from level 0.
            effect_record_handle_reset(flame);
        }
    }
    if (flame)
    {
        const float h = static_cast<float>(definition->door_up_dist);
        flame->position = point;
        flame->direction = axis;
        // Flickers by up to 40 percent: at level 0.5 and h = 2 the length varies between 1 and
        // about 1.4. This draws from the same generator as the light's range, so adding or moving
        // a draw changes both sequences.
        flame->length = (1.0f + flame_flicker * next_random()) * flame_level * h;
    }
}

void c_scene_vehicle_component_solid_rocket::step_fuel(c_vehicle_tick_context& context, bool authority)
{
    c_vehicle_rocket_fuel_island& network = *fuel_network;
    // Repeated from step_thrust because parts that are not the root motor reach this method
    // without passing through it, and the subtraction below needs burned within capacity.
    network.fuel_burned = std::min(network.fuel_burned, network.fuel_capacity);
    // 1. A damaged part leaks.
    if (damage != 0 && network.fuel_burned < network.fuel_capacity)
    {
        // A leak scales with the part's volume: width 2 and height 1 lose 400 units per tick,
        // whether or not the motor is lit.
        const double d = definition->door_side_dist;
        const double h = definition->door_up_dist;
        // Past the capacity's range it only has to reach the capacity.
        const auto leak = static_cast<std::uint64_t>(std::min(d * d * h * 100.0, 4294967296.0));
        // Added in 64 bits and then capped, so a large leak empties the network instead of
        // wrapping the 32-bit counter.
        network.fuel_burned = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(network.fuel_burned) + leak, network.fuel_capacity));
    }
    // 2. The fuel's weight.
    fuel_weight = vx_vec3();
    // Skips an empty network, which also keeps the division below away from a zero capacity.
    if (network.fuel_capacity > 0 && network.fuel_burned < network.fuel_capacity)
    {
        // The share is that of the whole network, while the voxel count is this part's own, so
        // each part carries its portion. At factor 1, 10 voxels and half the fuel left, the weight
        // is -50 along y.
        const float share = static_cast<float>(network.fuel_capacity - network.fuel_burned) /
                            static_cast<float>(network.fuel_capacity);
        fuel_weight = {
            0.0f, -10.0f * network.fuel_factor * static_cast<float>(definition->voxels.size()) * share, 0.0f};
        if (authority && context.physics_scene != nullptr && vx_vec3_is_finite(fuel_weight))
        {
            context.physics_scene->apply_impulse_clamped(context.body_object, fuel_weight, {}, false,
                                                         weight_impulse_limit, context.impulse_scale);
        }
    }
}

void c_scene_vehicle_component_solid_rocket::step_fins(c_vehicle_tick_context& context, bool authority)
{
    // 1. Targets.
    const auto target = [this](std::uint32_t channel, std::uint8_t sign)
    {
        // An input of 10 is full deflection and 5 is half. A damaged part ignores its input and
        // heads for the centre, and a non-finite number counts as 0.
        float t = damage != 0 ? 0.0f : finite_or_zero(input_composite.value.channels.at(channel)) * 0.1f;
        if (sign != 0)
            t = -t;
        return std::clamp(t, -1.0f, 1.0f);
    };
    const float targets[2] = {target(0, fin_sign_1), target(1, fin_sign_2)};
    // 2. Each actuator moves by the served share of the way; fin 1 draws first.
    float* positions[2] = {&fin_position_1, &fin_position_2};
    for (int k = 0; k < 2; ++k)
    {
        float& position = *positions[k];
        position = std::clamp(finite_or_zero(position), -1.0f, 1.0f);
        const float delta = targets[k] - position;
        // Power is asked for in proportion to the travel: a full swing from -1 to 1 requests about
        // 0.2, and a fin already on target draws nothing.
        const float request = std::fabs(delta) * fin_power_per_unit;
        if (request > 0.0f)
        {
            const float served =
                std::clamp(finite_or_zero(electric.draw_power(context.settings, request)), 0.0f, 1.0f);
            // With full power the fin arrives in one tick. At half power a move from 0 to 1 goes
            // 0.5, 0.75, 0.875, closing half of the remaining gap each time.
            position = std::clamp(position + served * delta, -1.0f, 1.0f);
        }
    }
    // 3. Angles.
    const float low = finite_or_zero(definition->dynamic_min_rotation);
    const float high = finite_or_zero(definition->dynamic_max_rotation);
    const auto angle = [low, high](float position)
    {
        // Position -1 maps to low and 1 to high: with limits -0.5 and 0.5, position 0.5 gives
        // 0.25. The limits may come in reverse order, and std::clamp needs them sorted, hence the
        // min and max.
        return std::clamp(low + (position + 1.0f) * 0.5f * (high - low), std::min(low, high),
                          std::max(low, high));
    };
    fin_angle_1 = angle(fin_position_1);
    fin_angle_2 = angle(fin_position_2);

    // 4. Water.
    const vx_vec3d point = tick_context_world_position(context, voxel_position);
    const ocean_surface_sample surface = ocean_get_surface(context.ocean, point);
    // Runs from 0 at a quarter unit above the surface, through 0.5 at the surface, to 1 at a
    // quarter unit below.
    const float s = std::clamp(2.0f * (0.25f - static_cast<float>(point.y - surface.point.y)), 0.0f, 1.0f);

    // 5. Normals.
    const vx_mat3 turn = context.body_object->get_transform().to_mat3() * orientation.to_mat3();
    // Each normal is tilted in the part's own frame first and then turned into the world; swapping
    // the two would tilt the fin about the wrong axes.
    fin_normal_1 = turn * (vx_mat3_rotation_z(fin_angle_1) * vx_vec3(1.0f, 0.0f, 0.0f));
    fin_normal_2 = turn * (vx_mat3_rotation_x(fin_angle_2) * vx_vec3(0.0f, 0.0f, 1.0f));

    // 6. Air and factors.
    const vx_vec3 wind = vx_vec3_is_finite(context.wind_velocity) ? context.wind_velocity : vx_vec3();
    relative_air = tick_context_world_velocity(context, voxel_position) - wind;
    // Air speeds up to 15 produce no fin force; at 40 the factor is 25.
    const float q = std::max(0.0f, relative_air.length() - 15.0f);
    const float body_mass = finite_or_zero(context.body_object->mass);
    // Grows with body mass until about 333, where the cap of 0.01 takes over. The water factor
    // comes after the cap, so the largest value in water is 0.08.
    float m = std::min(0.01f, body_mass * 0.00003f);
    if (s > 0.0f)
        m *= 8.0f;

    // 7. Forces.
    const float scale = m * q * fin_factor * definition->rudder_surface_area * 10.0f;
    // The minus sign makes the force oppose the airflow through the fin's face. Air moving along
    // the face has no component on the normal and gives nothing.
    fin_force_1 = fin_normal_1 * (-relative_air.dot(fin_normal_1) * scale);
    fin_force_2 = fin_normal_2 * (-relative_air.dot(fin_normal_2) * scale);

    // 8. Push.
    const vx_vec3 total = fin_force_1 + fin_force_2;
    // The sample compartment blocks the push alone; the angles and forces above are still updated
    // for display.
    if (authority && sample_compartment == nullptr && context.physics_scene != nullptr &&
        vx_vec3_is_finite(total) && total.length_squared() > 0.0f)
    {
        context.physics_scene->apply_impulse_clamped(context.body_object, total,
                                                     body_arm(context, voxel_position), false,
                                                     fin_impulse_limit, context.impulse_scale);
    }
}
