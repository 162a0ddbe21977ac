// The steam kinds that turn steam into motion: turbines spin a shaft, pistons push the crank their
// piston island shares, and locomotive cylinders push the train their trucks belong to.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_vehicle_tick_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// The bit position is the enum value. The turbine passes this mask so that other fluids stay out
// of its exchange; pistons and cylinders pass `fluid_type_mask_all` instead.
constexpr std::uint32_t power_steam_mask = 1u << static_cast<std::uint32_t>(e_fluid_type::steam);
constexpr float power_full_turn = 2.0f * std::numbers::pi_v<float>;

// Passes steam between the two ports' networks with no pump; the volume that left `from`'s.
float power_pass(c_vehicle_fluid_slot& from, c_vehicle_fluid_slot& to, const vx_vec3& point, float valve,
                 bool one_way, std::uint32_t mask)
{
    // A fresh record for each call, so the volume returned belongs to this exchange alone.
    c_fluid_contents record;
    record.init();
    from.exchange_between(to, point, point, 0.0f, valve, one_way, mask, record);
    return finite_or_zero(record.vol(e_fluid_type::steam));
}

// Harm weakens what steam does: the full effect undamaged, 60 % once hit.
float power_harm_scale(std::uint32_t damage)
{
    // Callers stop using the result once the part is broken: the turbine from damage 20, pistons
    // and cylinders from 10. Below that the size of the damage makes no difference.
    return damage > 0 ? 0.6f : 1.0f;
}

} // namespace

void c_scene_vehicle_component_steam::step_turbine(c_vehicle_tick_context& context)
{
    const vx_vec3 point = local_point();
    // One way, from port 0 to port 1. This runs at any damage, so a wrecked turbine still lets
    // steam through but gains no speed from it.
    const float moved = power_pass(fluid_inputs[0], fluid_inputs[1], point, 0.01f, true, power_steam_mask);
    if (moved > 0.0f && damage < 20)
        speed += moved * 200.0f * power_harm_scale(damage);
    // Loses 1.5 % a tick, which bounds the speed under a steady flow. With 0.001 moved each tick,
    // no damage and no shaft load, it settles near 0.2 * 0.985 / 0.015 = 13.1.
    speed = finite_or_zero(speed * 0.985f);
    // Each exchange writes `speed` back, so the second shaft starts from what the first one left;
    // the result is checked for a finite value after both.
    torque_value_1.exchange(65.0f, speed, speed);
    torque_value_2.exchange(65.0f, speed, speed);
    speed = finite_or_zero(speed);
    if (!steam_sound.is_bound())
        return;
    // Full loudness is reached at speed 10. The second level below climbs from 0.25 at rest to its
    // cap of 2 at speed 87.5.
    const float loud = std::clamp(std::abs(speed) * 0.1f, 0.0f, 1.0f);
    steam_sound.set_playing(speed > 0.1f, tick_context_world_position(context, voxel_position));
    steam_sound.set_levels(loud, std::clamp(std::abs(speed) * 0.02f + 0.25f, 0.0f, 2.0f), loud);
    add_sound_source_point(context, steam_sound, false);
}

// Works the two steam volumes against each other, adds the resulting force to the shared crank and
// then trades the crank's speed with both shafts. The speed is written back to the crank, so the
// next piston on the island continues from it.
void c_scene_vehicle_component_steam::step_piston()
{
    if (piston_island == nullptr)
        return;
    c_vehicle_piston_island& crank = *piston_island;
    // One correction is enough while both terms lie in 0..1: 0.75 + 0.5 = 1.25 becomes 0.25.
    float phase = finite_or_zero(starting_rotation + crank.cam_rotation);
    if (phase > 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;
    const float s = std::sin(power_full_turn * phase);
    // Read before the exchanges, so the force below comes from the volumes the tick started with.
    const float a = contained_volume.vol(e_fluid_type::steam);
    const float b = contained_volume_secondary.vol(e_fluid_type::steam);
    const vx_vec3 point = local_point();
    if (damage < 10)
    {
        // In the first half turn ports 1 and 2 are open, in the second half ports 0 and 3. Each
        // volume thus swaps ports every half turn, in opposite step to the other.
        const bool first_half = phase < 0.5f;
        const float valve_1 = first_half ? 0.0f : 1.0f;
        const float valve_2 = first_half ? 1.0f : 0.0f;
        const float limit = voxel_count() * 0.0015f;
        const std::uint32_t all = fluid_type_mask_all;
        steam_tank_exchange(fluid_inputs[0], point, contained_volume, limit, a, valve_1, false, false, all);
        steam_tank_exchange(fluid_inputs[1], point, contained_volume, limit, a, valve_2, false, false, all);
        steam_tank_exchange(fluid_inputs[2], point, contained_volume_secondary, limit, b, valve_2, false,
                            false, all);
        steam_tank_exchange(fluid_inputs[3], point, contained_volume_secondary, limit, b, valve_1, false,
                            false, all);
        // The sine changes sign with the half turn, so the fuller side has to alternate to keep
        // pushing forward. At phase 0.25 with a = 0.1 and b = 0.3 this adds 0.2 * 1 * 0.4 = 0.08,
        // or 0.048 when damaged.
        crank.force = finite_or_zero(crank.force + (b - a) * s * 2.0f * 0.2f * power_harm_scale(damage));
    }
    else
    {
        // A broken piston is an open pipe: port 0 joins port 2 and port 1 joins port 3, for every
        // fluid, and the crank gets no force.
        power_pass(fluid_inputs[0], fluid_inputs[2], point, 1.0f, false, fluid_type_mask_all);
        power_pass(fluid_inputs[1], fluid_inputs[3], point, 1.0f, false, fluid_type_mask_all);
    }
    float rps = finite_or_zero(crank.rotations_per_second);
    const float mass = voxel_count() * 20.0f;
    torque_value_1.exchange(mass, rps, rps);
    torque_value_2.exchange(mass, rps, rps);
    crank.rotations_per_second = finite_or_zero(rps);
    output_measure.value = crank.rotations_per_second;
    output_measure_2.value = phase;
}

// Runs one of the two cylinders and returns its push. `index` must be 0 or 1: it selects the
// inlet, the exhaust two ports further on, and the remembered half turn. Both cylinders share the
// two contained volumes, so the second call sees what the first one changed.
float c_scene_vehicle_component_steam::step_cylinder(std::uint32_t index, float wheel_turns)
{
    const float size = definition != nullptr ? finite_or_zero(definition->force_emitter_max_force) : 0.0f;
    // The second cylinder runs a quarter turn ahead, so one is at full push while the other is at
    // its dead point.
    float phase = wheel_turns + starting_rotation + (index == 1 ? 0.25f : 0.0f);
    // Subtracting the floor also wraps negative angles and many turns: -0.25 becomes 0.75.
    phase = finite_or_zero(phase - std::floor(phase));
    const float s = std::sin(power_full_turn * phase);
    const float admit = voxel_count() * 0.03f * size;
    const float expand = voxel_count() * 0.12f * size;
    c_fluid_contents& primary = contained_volume;
    c_fluid_contents& secondary = contained_volume_secondary;
    const float a = primary.vol(e_fluid_type::steam);
    const float b = secondary.vol(e_fluid_type::steam);
    // Exhaust steam counts against the push only once the secondary is more than three quarters
    // full. With admit 0.3 and expand 1.2, b = 1.0 leaves 0.1 and b = 0.9 leaves nothing.
    const float residual = std::max(0.0f, b - expand + admit);
    c_vehicle_fluid_slot& inlet = fluid_inputs[index];
    c_vehicle_fluid_slot& exhaust = fluid_inputs[index + 2];
    const vx_vec3 point = local_point();
    if (damage < 10)
    {
        const bool low = phase < 0.5f;
        // Steam moves from primary to secondary once per half turn, when the phase crosses 0 or
        // 0.5, and not on the ticks between.
        if (low != cylinder_phases[index])
        {
            cylinder_phases[index] = low;
            const float moved = std::min(expand - b, a);
            primary.vol(e_fluid_type::steam) = std::max(0.0f, a - moved);
            secondary.vol(e_fluid_type::steam) = std::max(0.0f, b + moved);
            // The volumes were written directly, so the totals have to be brought up to date
            // before the exchanges below.
            primary.recompute_total();
            secondary.recompute_total();
        }
        steam_tank_exchange(inlet, point, primary, admit - a, a, 1.0f, true, false, fluid_type_mask_all);
        // Rises to 10 when the secondary is full; the test avoids a division by zero when the
        // definition gives no size.
        const float back = expand > 0.0f ? b * 10.0f / expand : 0.0f;
        steam_tank_exchange(exhaust, point, secondary, expand - b, back, 1.0f, false, true,
                            fluid_type_mask_all);
    }
    else
        power_pass(inlet, exhaust, point, 1.0f, false, fluid_type_mask_all);
    // Uses the volumes read on entry. It can be negative when the residual exceeds `a`; the caller
    // clamps the sum.
    return finite_or_zero(std::abs(s) * (a - residual));
}

void c_scene_vehicle_component_steam::step_cylinders()
{
    if (fed_train_island == nullptr || fed_train_island->first_member == nullptr)
        return;
    vehicle_train_group_state* group = fed_train_island->first_member->consist;
    if (group == nullptr)
        return;
    const float turns = finite_or_zero(group->angle);
    const float push_1 = step_cylinder(0, turns);
    const float push_2 = step_cylinder(1, turns);
    // Tested after both cylinders have run, because a broken one must still pass its steam
    // through.
    if (damage >= 10)
        return;
    const float size = definition != nullptr ? finite_or_zero(definition->force_emitter_max_force) : 0.0f;
    // Clamped before the direction is chosen, so back pressure never turns into a push the other
    // way.
    float drive = std::max(0.0f, 2.0f * push_1 + 2.0f * push_2);
    if (on_off_input.value)
        drive = -drive;
    drive *= size * 0.8f;
    // Standing still (or a speed that is no number) gives the full push; a huge speed the least.
    const float speed_squared = group->speed * group->speed;
    // Full push up to speed 4, then falling with the square: speed 8 gives 16 / 64 = 0.25. The
    // floor of 0.05 is reached near 17.9.
    const float factor = speed_squared > 0.0f ? std::clamp(16.0f / speed_squared, 0.05f, 1.0f) : 1.0f;
    // Added to what is already gathered, so several steam components on one train combine.
    group->gathered_input = finite_or_zero(group->gathered_input + drive * factor * power_harm_scale(damage));
}
