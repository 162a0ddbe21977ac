// The jet part's tick, one branch per stage: the intake takes in ram air, the compressor raises it
// by the shaft speed, the chamber burns jet fuel into it, the turbine takes speed back from it for
// the shaft and the electric network, the exhaust turns what is left above a threshold into thrust.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// An exhaust whose temp_out is above this counts as hot; below it the light fades in proportion.
constexpr float jet_hot = 0.001f;
// The most a rotating nozzle turns in one tick, 3 degrees in radians. At full power, going from
// the centre to either end (half a turn) takes 60 ticks.
constexpr float jet_nozzle_step = 0.05235988f;
constexpr std::int32_t jet_effect_exhaust = 2;
constexpr std::int32_t jet_effect_exhaust_damaged = 3;
constexpr std::int32_t jet_effect_strip = 4;
constexpr std::int32_t jet_effect_strip_damaged = 5;
constexpr std::int32_t jet_effect_explosion = 14;
constexpr float jet_impulse_limit = 100.0f;

// Turns NaN and infinities into zero. It goes inside the std::clamp calls because clamp lets a NaN
// through: both of its comparisons are false.
float jet_finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Narrows to float, so it suits directions; world positions stay in vx_vec3d.
vx_vec3 jet_to_vec3(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// A body-space direction turned into the world; unchanged without a body object.
vx_vec3 jet_turn(const c_vehicle_tick_context& context, const vx_vec3& v)
{
    if (context.body_object == nullptr)
        return v;
    return jet_to_vec3(context.body_object->get_transform().transform_direction(vx_vec3d_from_vec3(v)));
}

// A context without peers counts as the authority.
bool jet_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

vx_vec3d jet_offset(const vx_vec3d& point, const vx_vec3& by)
{
    return {point.x + by.x, point.y + by.y, point.z + by.z};
}

// Keeps an emitter of `kind`: one of another kind is dropped, a missing or stopped one remade.
void jet_keep_emitter(c_vehicle_tick_context& context, std::shared_ptr<vehicle_particle_emitter>& emitter,
                      std::int32_t kind)
{
    if (emitter != nullptr && (emitter->kind() != kind || !emitter->alive()))
        emitter.reset();
    // Without a particle sink the emitter stays null, so callers test it before emitting.
    if (emitter == nullptr && context.particles != nullptr)
        emitter = context.particles->create_emitter(kind);
}

} // namespace

// Advances random_state by one linear congruential step and scales 15 of its upper bits to 0..1,
// both ends included. From state 0 the next state is 2531011, whose bits give 38, so the result is
// about 0.0012.
float c_scene_vehicle_component_jet_engine::random_unit()
{
    random_state = random_state * 214013u + 2531011u;
    return static_cast<float>((random_state >> 16) & 0x7FFFu) / 32767.0f;
}

// The steps call this with the wanted state; only a change gets past the first test, so a trigger
// is reset once per switch and not on each tick.
void c_scene_vehicle_component_jet_engine::set_sound_active(bool on)
{
    jet_sound_triggers& s = sound_triggers;
    if (on == (s.active != 0))
        return;
    s.active = on ? 1 : 0;
    switch (stage())
    {
    case e_jet_stage::compressor:
        if (on)
        {
            s.start_1.reset();
            s.start_2.reset();
        }
        else
        {
            s.stop.reset();
        }
        break;
    case e_jet_stage::combustion_chamber:
        if (on)
        {
            s.start_1.reset();
            s.start_2.reset();
            s.start_3.reset();
        }
        else
        {
            s.stop.reset();
        }
        break;
    // These two stages reset a trigger on the way on only; going off just clears the active flag.
    case e_jet_stage::turbine:
    case e_jet_stage::exhaust:
        if (on)
            s.start_2.reset();
        break;
    default:
        break;
    }
}

// Draws at most `limit` of jet fuel through the fluid port and returns the amount that the
// exchange recorded. The receiving tank is a local that is dropped on return, so what it took in
// is used up.
float c_scene_vehicle_component_jet_engine::take_jet_fuel(const c_vehicle_tick_context&, float limit)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // limits.
    if (!(limit > 0.0f) || !std::isfinite(limit))
        return 0.0f;
    // A voxel is a quarter of a metre: index 4 lies at 1.0.
    const vx_vec3 point{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    c_fluid_contents tank;
    tank.temp = 20.0f;
    c_fluid_contents record;
    input_fluid.exchange_with_tank(point, tank, limit, -10.0f, 1.0f, true, false, fluid_type_mask_all,
                                   record);
    const float moved = jet_finite(record.vol(e_fluid_type::jet_fuel));
    // Callers divide the result by what they asked for, so it must not exceed the limit.
    return std::clamp(moved, 0.0f, limit);
}

// Pushes the body with a world-space impulse at a world-space lever from the body. Without
// authority, a scene or a body it does nothing, and impulses_applied then stays as it was.
void c_scene_vehicle_component_jet_engine::apply_thrust(c_vehicle_tick_context& context,
                                                        const vx_vec3& impulse, const vx_vec3& lever)
{
    if (!jet_authority(context) || context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    // One non-finite component drops the whole impulse before it can reach the body's motion.
    if (!vx_vec3_is_finite(impulse) || !vx_vec3_is_finite(lever))
        return;
    context.physics_scene->apply_impulse_threshold(context.body_object, impulse, last_impulse, lever,
                                                   jet_impulse_limit, context.impulse_scale);
    ++impulses_applied;
}

// Runs the step for this part's stage, then cleans the state and only then publishes it, so the
// output ports carry finite values and a speed within the ceiling.
void c_scene_vehicle_component_jet_engine::simulate_tick(c_vehicle_tick_context& context)
{
    const e_jet_stage own = stage();
    switch (own)
    {
    case e_jet_stage::intake:
        step_intake(context);
        break;
    case e_jet_stage::compressor:
        step_compressor(context);
        break;
    case e_jet_stage::combustion_chamber:
        step_combustion_chamber(context);
        break;
    case e_jet_stage::turbine:
        step_turbine(context);
        break;
    case e_jet_stage::exhaust:
        step_exhaust(context);
        break;
    case e_jet_stage::duct:
        break;
    }

    // Every value stays finite and the shaft within its ceiling.
    for (float* value : {&air_in, &air_out, &temp_in, &temp_out, &prop_rotation, &prop_rotation_prev})
        *value = jet_finite(*value);
    rps = std::clamp(jet_finite(rps), -rps_ceiling, rps_ceiling);

    // An intake has no temperature output, so its speed sits on the second port; the other stages
    // put temperature there and speed on the third. A duct writes none.
    if (own == e_jet_stage::intake)
    {
        output_f32_1.value = air_out;
        output_f32_2.value = rps;
    }
    else if (own != e_jet_stage::duct)
    {
        output_f32_1.value = air_out;
        output_f32_2.value = temp_out;
        output_f32_3.value = rps;
    }
    rps_prev = rps;
}

// Sets air_out from the airspeed along the part's own y axis, turns the fan, and slows the shaft
// for thrust, water and smoke.
void c_scene_vehicle_component_jet_engine::step_intake(c_vehicle_tick_context& context)
{
    // An intake inside a compartment takes in no ram air. It also skips the exchange, so air_out,
    // the fan angle and the speed keep their values for this tick.
    if (compartment != nullptr)
        return;
    exchange_with_neighbours();
    const vx_vec3i mirror = definition->get_mirror_scale();
    const vx_vec3 d =
        jet_turn(context, orientation.to_mat3() * vx_vec3{0.0f, static_cast<float>(mirror.y), 0.0f});
    const vx_vec3 v = tick_context_world_velocity(context, voxel_position);
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    // Only movement along d counts: 50 along it gives 5, sideways movement gives 0 and movement
    // against it gives a negative value.
    air_out = 0.1f * v.dot(d);

    const float strength =
        context.world_layers != nullptr ? context.world_layers->source_strength_at(position) : 0.0f;
    // With no source nearby w is 1 and the speed is untouched. At a strength of 0.99 or more w
    // rests on its floor of 0.01, and the tenth root makes that a factor of about 0.63.
    const float w = std::clamp(std::max(1.0f - jet_finite(strength), 0.01f), 0.0f, 1.0f);
    const float smoke = std::pow(w, 0.1f);

    prop_rotation_prev = prop_rotation;
    // Kept within one turn so the angle never loses precision.
    prop_rotation = std::remainder(prop_rotation + rps * 5.0f / 60.0f, 2.0f * std::numbers::pi_v<float>);

    // Long-bladed fans push by themselves, using the speed above 5. At 15 the excess is 10: the
    // impulse is 26000 along d and the shaft pays about 0.017 for it.
    if (definition->force_emitter_blade_physics_length > 0.75f && rps > 5.0f)
    {
        const float f = rps - 5.0f;
        apply_thrust(context, d * (f * 2600.0f),
                     jet_turn(context, tick_context_body_offset(context, voxel_position)));
        rps -= f * 0.1f / 60.0f;
    }

    if (context.settings.vehicle_damage)
    {
        const ocean_surface_sample sea = ocean_get_surface(context.ocean, position);
        // The sea surface is above the intake, so it is under water.
        if (sea.point.y > position.y)
        {
            // The test for zero damage keeps a submerged intake from raising its damage again on
            // each tick.
            if (rps > 0.5f && damage == 0)
                damage_assembly(damage + 1);
            // The shaft keeps four fifths of its speed per tick under water, so about a tenth is
            // left after ten ticks.
            rps *= 0.8f;
        }
        rps *= smoke;
    }
}

// Spins the shaft from electric power and uses that speed to hold a pressure difference between
// air_in and air_out.
void c_scene_vehicle_component_jet_engine::step_compressor(c_vehicle_tick_context& context)
{
    float served = 0.0f;
    if (input_bool.value)
    {
        served = electric.draw_power(context.settings, 0.1f);
        // Power adds speed before the 1% loss. With a steady served value of 1 and nothing else
        // acting, the speed settles at 0.99.
        rps = (rps + 0.01f * served) * 0.99f;
    }
    else
    {
        rps *= 0.99f;
    }
    exchange_with_neighbours();
    // The wanted difference is 100 times the speed. Moving k out of one side and into the other
    // closes 40% of the gap and keeps their sum. At speed 10 with both at 0, k is 200, leaving
    // -200 and 200.
    const float k = (100.0f * rps - (air_out - air_in)) * 0.2f;
    air_in -= k;
    air_out += k;
    temp_out = temp_in;
    // Moving air costs shaft speed. When the difference is larger than the speed can hold, k is
    // negative and the air drives the shaft instead.
    rps -= 0.0001f * k;
    set_sound_active(input_bool.value && served > 0.01f);
}

// Burns fuel in proportion to shaft speed, throttle and available air, and hands all the air on,
// heated and increased.
void c_scene_vehicle_component_jet_engine::step_combustion_chamber(c_vehicle_tick_context& context)
{
    exchange_with_neighbours();
    const float need = 0.0002f * rps;
    float fuel = 0.0f;
    float next_air = air_in;
    float next_temp = temp_in;
    // The test on need guards the division below; at a speed of 0.5 or less the air passes through
    // unburnt.
    if (need > 0.0f && rps > 0.5f)
    {
        // The throttle scales the demand, and air below 10 scales it down further. At speed 100
        // need is 0.02; with throttle 0.5 and air 5 the request is 0.005.
        const float request = std::clamp(jet_finite(input_f32.value), 0.0f, 1.0f) * need *
                              std::min(1.0f, std::max(0.0f, air_in) / 10.0f);
        fuel = context.settings.infinite_fuel ? request : take_jet_fuel(context, request);
        // u is the share of the full demand that was met. With 0.005 of 0.02 it is 0.25, which at
        // speed 100 adds 40000 to the air and 2.5 to the temperature.
        const float u = std::clamp(fuel / need, 0.0f, 1.0f);
        next_air = air_in + u * rps * 1600.0f;
        next_temp = temp_in + u * rps * 0.1f;
    }
    // Cleared only after next_air has read it; all of it leaves through air_out.
    air_in = 0.0f;
    air_out = next_air;
    temp_out = next_temp;
    // The fire flag makes overheating damage the part once, not on every tick above 200.
    if (context.settings.engine_overheating && context.settings.vehicle_damage && rps > 200.0f && !fire)
    {
        fire = true;
        damage_assembly(damage + 1);
    }
    set_sound_active(fuel > 0.0f);
}

// Half of the air drives the shaft and stays in air_in, the other half goes on to air_out. The
// shaft then loses a share of its speed, which charges the electric store if there is one.
void c_scene_vehicle_component_jet_engine::step_turbine(c_vehicle_tick_context&)
{
    exchange_with_neighbours();
    const float h = air_in / 2.0f;
    // A damaged turbine still passes air and still loses speed, but gains none.
    if (damage == 0)
        rps += h * 7.5e-5f;
    // The loss follows the speed's size, so a backward shaft slows too.
    const float m = std::min(0.02f, std::abs(rps) / 10000.0f);
    const float magnitude = definition != nullptr ? jet_finite(definition->electric_magnitude) : 0.0f;
    // Computed from the speed before the loss. At speed 100 m is 0.01, so the shaft loses 1, and a
    // magnitude of 2 turns that into 2 of charge. From speed 200 on, m stays at 0.02.
    const float g = std::abs(rps) * magnitude * m;
    rps = (1.0f - m) * rps;
    if (g > 0.0f && std::isfinite(g) && electric.network != nullptr && electric.network->store != nullptr)
    {
        // Never past the store's capacity.
        c_vehicle_charge_store& store = *electric.network->store;
        const float room = store.capacity - store.charge;
        if (room > 0.0f)
            store.charge += std::min(g, room);
    }
    air_out = air_in - h;
    temp_out = temp_in;
    air_in = h;
    // The max comes first because a fractional power of a negative number is NaN. The sound is on
    // above a speed of about 0.01, judged before the torque exchange.
    set_sound_active(std::clamp(std::pow(std::max(rps, 0.0f), 0.35f) * 0.5f - 0.1f, 0.0f, 1.0f) > 0.0f);
    if (torque.network != nullptr)
    {
        // On a torque network the speed that comes back in this copy replaces rps, with negative
        // or non-finite results turned into zero.
        float speed = rps;
        torque.exchange(160.0f, rps, speed);
        rps = std::max(0.0f, jet_finite(speed));
    }
}

// Turns the nozzle if the part has one, then converts air above 1000 into an impulse along the
// axis. The effects come last because they read air_out and temp_out.
void c_scene_vehicle_component_jet_engine::step_exhaust(c_vehicle_tick_context& context)
{
    exchange_with_neighbours();
    const vx_vec3i mirror = definition->get_mirror_scale();
    const float sx = static_cast<float>(mirror.x);
    const float sy = static_cast<float>(mirror.y);
    const float sz = static_cast<float>(mirror.z);
    const vx_mat3 orient = orientation.to_mat3();
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    const vx_vec3 v = tick_context_world_velocity(context, voxel_position);
    const vx_vec3 up = jet_turn(context, orient * vx_vec3{0.0f, sy, 0.0f});
    vx_vec3 lever = jet_turn(context, tick_context_body_offset(context, voxel_position));
    vx_vec3 axis;
    vx_vec3d thrust_point = position;
    if (is_rotating_exhaust())
    {
        prop_rotation_prev = prop_rotation;
        // The input from -1 to 1 maps to half a turn either way.
        const float target =
            std::clamp(jet_finite(input_f32_2.value), -1.0f, 1.0f) * std::numbers::pi_v<float>;
        const float step = std::clamp(target - prop_rotation, -jet_nozzle_step, jet_nozzle_step);
        if (step != 0.0f)
        {
            // f is the share of the step that is paid for; without a store it stays 0 and the
            // nozzle holds its angle.
            float f = 0.0f;
            if (context.settings.infinite_batteries)
            {
                f = 1.0f;
            }
            else if (electric.network != nullptr && electric.network->store != nullptr)
            {
                c_vehicle_charge_store& store = *electric.network->store;
                const float want = electric.supply_factor(context.settings, false) * 0.01f;
                // A full step costs 0.01. With 0.004 left in the store and a supply factor of 1, f
                // is 0.4 and the nozzle turns 1.2 of its 3 degrees.
                const float taken = std::clamp(std::min(store.charge, want), 0.0f, 0.01f);
                store.charge -= taken;
                f = taken / 0.01f;
            }
            prop_rotation += f * step;
        }
        // Mirroring either x or z reverses a turn about y, and mirroring both restores it, hence
        // the product of the two signs.
        nozzle_rotation = vx_mat3_rotation_y(sz * sx * prop_rotation);
        axis = jet_turn(context, orient * (nozzle_rotation * vx_vec3{0.0f, 0.0f, -sz}));
        // The nozzle sits 0.625 along the part's up axis. The lever moves by the same amount so
        // that the push acts where the effects show.
        thrust_point = jet_offset(position, up * 0.625f);
        lever = lever + up * 0.625f;
    }
    else
    {
        axis = jet_turn(context, orient * vx_vec3{0.0f, -sy, 0.0f});
    }

    // Copied before air_in is used up, so the outputs and the effects still see the incoming air.
    air_out = air_in;
    temp_out = temp_in;
    if (air_in > 1000.0f)
    {
        // Air at 3000 gives an impulse of 64000. At 1000 or less there is no thrust and the air
        // stays in air_in.
        vx_vec3 thrust = axis * ((air_in - 1000.0f) * 32.0f);
        air_in = 0.0f;
        if (input_bool.value)
        {
            const float fuel = take_jet_fuel(context, 0.001f);
            // The extra fuel adds up to half again: all of the 0.001 gives a factor of 1.5, half
            // of it 1.25.
            if (fuel > 0.0f)
                thrust = thrust * (fuel / 0.001f * 0.5f + 1.0f);
        }
        // This input holds thrust back: 0 leaves it whole and 1 cancels it.
        thrust = thrust * std::clamp(1.0f - jet_finite(input_f32.value), 0.0f, 1.0f);
        apply_thrust(context, thrust, lever);
    }
    exhaust_effects(context, thrust_point, axis, v);
}

// Updates light, particles, flame and sound from this tick's temperature and air. It runs when the
// exhaust is cold too, since that is when the light, flame and sound fade.
void c_scene_vehicle_component_jet_engine::exhaust_effects(c_vehicle_tick_context& context,
                                                           const vx_vec3d& thrust_point, const vx_vec3& axis,
                                                           const vx_vec3& velocity)
{
    const vx_vec3d origin = jet_offset(thrust_point, axis * 0.25f);
    const bool hot = temp_out > jet_hot;
    const bool reduced = context.particles == nullptr || context.particles->reduced_effects();
    const vx_mat3 orient = orientation.to_mat3();
    const vx_vec3 side = jet_turn(context, orient * vx_vec3{1.0f, 0.0f, 0.0f});
    float size = 0.0f;
    float intensity = 0.0f;
    // Captures size and intensity by reference, so each call uses their values at that moment: the
    // ones set in the hot branch, or zero when cold.
    const auto emit = [&](vehicle_particle_emitter& emitter)
    {
        // Starts a sixtieth of a second of travel behind the nozzle.
        emitter.emit(jet_offset(origin, axis * 0.125f - velocity * (1.0f / 60.0f)), velocity, axis, side,
                     size, intensity, 0.25f, 0.25f, 1.0f);
    };

    if (hot && context.particles != nullptr)
    {
        if (exhaust_light == nullptr || exhaust_light->expired || exhaust_light->ticks_left == 0)
            context.particles->add_timed_light(exhaust_light, origin, {5.0f, 5.0f, 1.0f}, 30.0f, 30);
        // Starts at 0.1 and reaches 1 when air_out is 7.2e7.
        intensity = std::clamp(air_out / 8e7f + 0.1f, 0.0f, 1.0f);
        size = 0.1f;
        jet_keep_emitter(context, exhaust_emitter,
                         damage > 0 ? jet_effect_exhaust_damaged : jet_effect_exhaust);
        if (exhaust_emitter != nullptr && !reduced)
            emit(*exhaust_emitter);
        jet_keep_emitter(context, exhaust_strip_emitter,
                         damage > 0 ? jet_effect_strip_damaged : jet_effect_strip);
    }
    if (exhaust_light != nullptr)
    {
        const float q = std::clamp(temp_out / jet_hot, 0.0f, 1.0f);
        // Refilled on each tick, so the timer does not run down while this part keeps ticking. At
        // half of jet_hot q is 0.5, which halves both colour and range.
        exhaust_light->ticks_left = exhaust_light->ticks_total;
        exhaust_light->position = origin;
        exhaust_light->colour = {5.0f * q, 5.0f * q, q};
        exhaust_light->range = (20.0f + 40.0f * random_unit()) * q;
    }
    // Outside the hot branch, so an existing strip goes on being fed after cooling, with zero size
    // and intensity.
    if (exhaust_strip_emitter != nullptr && !reduced)
        emit(*exhaust_strip_emitter);

    // Setting fire limits the explosion to the first tick on which damage is seen, even when there
    // is no sink to show it.
    if (!fire && damage > 0)
    {
        fire = true;
        if (context.particles != nullptr)
            context.particles->emit_once(jet_effect_explosion, thrust_point, velocity, 0.5f, 1.0f);
    }

    // The flame starts at level 0, grows by 0.01 a tick to full after 100 ticks, and shrinks at
    // the same rate before it is released.
    if (input_bool.value && hot)
    {
        if (afterburner_flame != nullptr)
        {
            afterburner_level = std::min(1.0f, afterburner_level + 0.01f);
        }
        else if (context.particles != nullptr)
        {
            context.particles->add_exhaust_flame(afterburner_flame);
            afterburner_level = 0.0f;
        }
    }
    else if (afterburner_flame != nullptr)
    {
        afterburner_level = std::max(0.0f, afterburner_level - 0.01f);
        if (afterburner_level <= 0.0f)
            afterburner_flame.reset();
    }
    if (afterburner_flame != nullptr)
    {
        afterburner_flame->position = thrust_point;
        afterburner_flame->direction = axis;
        afterburner_flame->length = (2.0f + 0.79999995f * random_unit()) * afterburner_level;
    }

    const bool burning = input_bool.value && hot;
    // The level takes 20 ticks to go from one end to the other, and the sound stays active until
    // it is back at 0.
    sound_triggers.level = std::clamp(sound_triggers.level + (burning ? 0.05f : -0.05f), 0.0f, 1.0f);
    set_sound_active(sound_triggers.level > 0.0f);
}
