/*
 * Advances one character's health, oxygen, temperature, dryness and radiation by a step and tells
 * the caller what has to be synced, shown or started. update_character_vitals cleans the inputs,
 * lets the helpers add their shares to one vital_rates sum, and then applies that sum to the
 * record. The order matters: fire exposure feeds dryness and warmth, wetness slows warming, and
 * the previous health is overwritten last because the going-down test reads it. Damage inputs
 * gathered on the character are used up by each call.
 */
#include "game/logic/character_vitals.h"

#include "engine/core/math/finite_or.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr std::int32_t vital_first_second_ticks = 60;

// A saved or replicated value brought back into its range; not-a-number takes the fallback.
float bounded(float value, float fallback, float low, float high)
{
    return std::clamp(finite_or(value, fallback), low, high);
}

// Judges the vector as a whole: one bad component discards all three, so parts of two different
// velocities are never mixed.
vx_vec3 finite_velocity(const vx_vec3& velocity, const vx_vec3& fallback)
{
    if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
        return velocity;
    if (std::isfinite(fallback.x) && std::isfinite(fallback.y) && std::isfinite(fallback.z))
        return fallback;
    return {};
}

// Called on both ways out of the step; anything left here would be charged again next time.
void clear_damage_inputs(c_scene_object_character& character)
{
    character.logic_state.impact_damage_rate = 0.0f;
    character.logic_state.fire_damage_rate = 0.0f;
    character.logic_state.hit_damage_rate = 0.0f;
    character.logic_state.vehicle_fire_damage_rate = 0.0f;
    character.logic_state.hit_damage = 0.0f;
}

void set_bit(std::int32_t& bits, std::int32_t bit, bool on)
{
    bits = on ? (bits | bit) : (bits & ~bit);
}

// Moves 5 % of a pending amount into the target; the rest below 0.01 is dropped.
void pay_gradually(float& pending, float& target)
{
    // The share is per call, not per second: of 20 pending, the first call pays 1 and leaves 19,
    // the next pays 0.95. Negative amounts work too and drain the target.
    target += pending * 0.05f;
    pending *= 0.95f;
    if (std::abs(pending) < 0.01f)
        pending = 0.0f;
}

struct fire_exposure
{
    bool is_burning = false;
    bool is_near_heat = false;
    float damage = 0.0f;
};

// Collects the fire damage and the two heat flags. Damage comes from the worst single source and
// is not summed, so standing between two equal fires hurts no more than one.
fire_exposure expose_to_fires(const c_scene_object_character& character,
                              const character_environment_sample& environment)
{
    fire_exposure exposure;
    exposure.is_burning = character.logic_state.fire_damage_rate != 0.0f ||
                          character.logic_state.vehicle_fire_damage_rate != 0.0f;
    exposure.is_near_heat = character.logic_state.near_vehicle_fire;
    const vx_vec3d position = character.position();
    for (const vital_fire& fire : environment.fires)
    {
        // Radii below 1 count as 1, which also keeps the division by q2 away from zero. With a
        // radius of 2, heat is felt to about 6.3 units, burning starts within about 2.8 and damage
        // within 2.
        const double q = std::max(static_cast<double>(finite_or(fire.radius, 1.0f)), 1.0);
        const double q2 = q * q;
        const double d2 = (fire.position - position).length_squared();
        if (!std::isfinite(d2))
            continue;
        if (d2 < 10.0 * q2 && fire.magnitude > 0.01f && fire.is_lit)
        {
            exposure.is_near_heat = true;
            if (d2 < 2.0 * q2)
                exposure.is_burning = true;
        }
        if (d2 < q2)
        {
            // Falls from the centre to the edge with the squared distance: radius 2, distance 1
            // and magnitude 1 give 0.75 * 20 = 15 per second.
            const float damage = static_cast<float>(1.0 - d2 / q2) * finite_or(fire.magnitude, 0.0f) * 20.0f;
            exposure.damage = std::max(exposure.damage, damage);
        }
    }
    const float e = finite_or(environment.forest_fire_exposure, 0.0f);
    if (e > 0.1f)
        exposure.is_near_heat = true;
    if (e > 0.8f)
        exposure.is_burning = true;
    if (e > 0.9f)
        exposure.damage = std::max(exposure.damage, (e - 0.9f) * 200.0f);
    // A lava front close by warms; inside it the character burns (its damage comes as events).
    const float lava = finite_or(environment.volcanic_heat, 0.0f);
    if (lava > 0.1f)
        exposure.is_near_heat = true;
    if (lava > 0.9f)
        exposure.is_burning = true;
    return exposure;
}

// Bad inputs count as nothing; out-of-range saved values come back into range.
void sanitise_vital_inputs(c_object_record& record, c_scene_object_character& character)
{
    character.logic_state.impact_damage_rate = finite_or(character.logic_state.impact_damage_rate, 0.0f);
    character.logic_state.fire_damage_rate = finite_or(character.logic_state.fire_damage_rate, 0.0f);
    character.logic_state.hit_damage_rate = finite_or(character.logic_state.hit_damage_rate, 0.0f);
    character.logic_state.vehicle_fire_damage_rate =
        finite_or(character.logic_state.vehicle_fire_damage_rate, 0.0f);
    character.logic_state.hit_damage = finite_or(character.logic_state.hit_damage, 0.0f);
    // Cleaned first, since it is the fallback for the current velocity. When both are bad they end
    // up equal and vital_impact sees no change.
    character.previous_velocity = finite_velocity(character.previous_velocity, {});
    character.velocity = finite_velocity(character.velocity, character.previous_velocity);
    // Written as a negated comparison so that not-a-number fails it too; the limit has to be
    // usable before health is clamped to it.
    if (!(record.pseudo_max_health > 0.0f) || !std::isfinite(record.pseudo_max_health))
        record.pseudo_max_health = 100.0f;
    const float max_health = record.pseudo_max_health;
    record.pseudo_health =
        bounded(record.pseudo_health, finite_or(record.pseudo_previous_health, max_health), 0.0f, max_health);
    record.pseudo_oxygen = bounded(record.pseudo_oxygen, 100.0f, 0.0f, 100.0f);
    record.pseudo_temp = bounded(record.pseudo_temp, 5.0f, -0.1f, 5.0f);
    record.pseudo_dryness = bounded(record.pseudo_dryness, 100.0f, 0.0f, 100.0f);
    record.pseudo_radiation = bounded(record.pseudo_radiation, 0.0f, 0.0f, 100.0f);
    record.pseudo_health_factor = finite_or(record.pseudo_health_factor, 0.0f);
    character.logic_state.pending_oxygen = finite_or(character.logic_state.pending_oxygen, 0.0f);
}

// The running sums of one vital step: health and oxygen per second, the blood intensity and the
// debuff bits.
struct vital_rates
{
    float health = 0.0f;
    float oxygen = 0.0f;
    float intensity = 0.0f;
    // Begins as the record's bits from the last step, so a condition that has ended must be
    // cleared explicitly.
    std::int32_t debuffs = 0;
};

// Steps 1 to 3: the seat's healing (returned), the blood intensity of the damage rates, and the
// health rate they make, which suffocation replaces.
float vital_starting_rates(const c_scene_object_character& character, const vital_step_settings& settings,
                           float h0, float o0, std::int32_t b0, bool has_tank_air, float step,
                           vital_rates& rates)
{
    float s = 0.0f;
    if (b0 > 0 && character.seat != nullptr)
    {
        s = finite_or(settings.seat_health_per_sec, 0.0f);
        // For a character already at no health only a positive seat rate counts; one with health
        // left also takes a negative rate.
        if (!(s > 0.0f || h0 > 0.0f))
            s = 0.0f;
    }
    rates.intensity = std::max({0.0f, std::abs(character.logic_state.impact_damage_rate) * step * 0.1f,
                                std::abs(character.logic_state.hit_damage_rate) * step});
    // Oxygen is the value from before this step, so running out starts to hurt one step later.
    // Seat healing and the stored damage rates drop out of the sum while it lasts, but the seat
    // rate is still returned for the radiation decay.
    if (h0 > 0.0f && o0 <= 0.0f && !has_tank_air)
    {
        rates.debuffs |= debuff_suffocating;
        rates.health = -10.0f;
    }
    else
    {
        rates.health = character.logic_state.impact_damage_rate + s + character.logic_state.fire_damage_rate +
                       character.logic_state.vehicle_fire_damage_rate + character.logic_state.hit_damage_rate;
        rates.debuffs &= ~debuff_suffocating;
    }
    return s;
}

// Fires and the forest fire burn through the outfit's share; the local player's burn overlay
// grows while they do.
fire_exposure vital_burn(c_scene_object_character& character, const character_environment_sample& environment,
                         const outfit_effects& effects, vital_rates& rates)
{
    fire_exposure fire = expose_to_fires(character, environment);
    // Scales the damage alone. A firefighting outfit turns 20 per second into 1, yet its wearer
    // still counts as burning for the debuff bit, for drying and for warmth.
    fire.damage *= effects.fire_factor;
    set_bit(rates.debuffs, debuff_burning, fire.is_burning);
    rates.health -= fire.damage;
    if (character.is_local_player && fire.damage > 0.0f)
        character.logic_state.burn_overlay += (1.0f - character.logic_state.burn_overlay) * 0.1f;
    return fire;
}

// Radiation is taken in through the outfit's share and decays; above 10 it hurts.
void vital_radiation(c_object_record& record, const character_environment_sample& environment,
                     const outfit_effects& effects, float radiation_rate, float step, vital_rates& rates)
{
    const float intake = std::max(finite_or(environment.radiation, 0.0f), 0.0f) * effects.radiation_factor;
    // With no seat healing the passed rate is -0.2, so a dose of 100 needs 450 seconds away from
    // any source to fall to 10.
    record.pseudo_radiation =
        std::clamp(record.pseudo_radiation + (radiation_rate + intake) * step, 0.0f, 100.0f);
    set_bit(rates.debuffs, debuff_irradiated, record.pseudo_radiation > 10.0f);
    if ((rates.debuffs & debuff_irradiated) != 0)
        rates.health -= record.pseudo_radiation * 0.01f;
}

// The size of the blood burst by the effect setting (2: none).
void vital_blood(float intensity, const vital_step_settings& settings, float submersion,
                 vital_step_result& result)
{
    if (intensity > 0.0f && settings.effect_setting != 2)
    {
        result.blood_size = settings.effect_setting == 1 ? std::clamp(intensity / 100.0f, 0.1f, 0.3f)
                                                         : std::clamp(intensity / 100.0f, 0.1f, 1.0f);
        result.is_blood_underwater = submersion != 0.0f;
    }
}

// Oxygen per second: 50 in the air or on a diver's tank, -10 under water without one.
float vital_breathing(c_scene_object_character& character, c_inventory_slot& outfit,
                      const outfit_effects& effects, bool is_diving, float step, vital_step_result& result)
{
    if (character.submersion <= 0.95f)
        return 50.0f;
    float oxygen = 0.0f;
    if (is_diving && outfit.oxygen > 0.0f)
    {
        // With 300 tank_seconds, a second under water uses a third of a point out of 100. The
        // division is reached only with one of the two diving outfits, and both set tank_seconds.
        outfit.oxygen = std::clamp(outfit.oxygen - 100.0f / effects.tank_seconds * step, 0.0f, 100.0f);
        result.is_tank_used = true;
    }
    else
    {
        oxygen = -10.0f;
    }
    // Asked again after the drain: the step that empties the tank gives neither the 50 nor the
    // -10, and the loss begins with the next one.
    if (is_diving && outfit.oxygen > 0.0f)
        oxygen = 50.0f;
    return oxygen;
}

// A sudden change of velocity hurts, at most once every 10 ticks.
void vital_impact(c_scene_object_character& character, float step, vital_rates& rates)
{
    // Lowered before the test below, so an impact that sets 10 can be followed by another on the
    // tenth step after it.
    if (character.impact_damage_cooldown > 0)
        --character.impact_damage_cooldown;
    const vx_vec3& v = character.velocity;
    const vx_vec3& u = character.previous_velocity;
    const float horizontal_v = std::sqrt(v.x * v.x + v.z * v.z);
    const float horizontal_u = std::sqrt(u.x * u.x + u.z * u.z);
    // Vertical change counts fully, horizontal by half, and only the change in horizontal speed
    // matters: turning round at constant speed adds nothing.
    float a = std::max(std::abs(v.y - u.y), 0.5f * std::abs(horizontal_v - horizontal_u));
    if (character.submersion == 1.0f && a > 3.0f)
        a = v.length();
    const float limit = character.seat != nullptr || character.ladder != nullptr ? 50.0f : 12.0f;
    if (a > limit)
    {
        // Off seat and ladder, a change of 21 gives f = 9 / 18 = 0.5, D = 55 and a rate of -3300,
        // which takes 55 health at a step of 1/60. Rounding g to tenths makes D move in steps of
        // 9.
        const float f = std::clamp((a - limit) / (30.0f - limit), 0.0f, 1.0f);
        const float g = std::floor(10.0f * f + 0.5f) / 10.0f;
        if (character.impact_damage_cooldown == 0)
        {
            character.impact_damage_cooldown = 10;
            const float D = (9.0f * g + 1.0f) * 10.0f;
            rates.intensity = std::max(rates.intensity, D * step);
            rates.health -= 60.0f * D;
        }
    }
}

// Rain wets, fire and heat dry; sets the wet bit and the character's wetness.
void vital_dryness(c_object_record& record, c_scene_object_character& character,
                   const character_environment_sample& environment, const vital_step_settings& settings,
                   const fire_exposure& fire, float heat_zone_warmth, float submersion, float step,
                   vital_rates& rates)
{
    // Water caps dryness at once, not over time: half submerged means at most 50.
    record.pseudo_dryness = std::min(record.pseudo_dryness, (1.0f - submersion) * 100.0f);
    float Y = 1.0f;
    if (!settings.is_rain_suppressed)
    {
        // Rain loses its effect as the air goes from 0 down to -5: at -2.5 it counts half, and at
        // -5 or below it wets nothing.
        const float cold = std::min(std::max(-finite_or(environment.air_temperature, 15.0f), 0.0f), 5.0f);
        const float p = (1.0f - cold / 5.0f) * finite_or(environment.rain, 0.0f);
        if (p > 0.1f && !character.logic_state.sheltered)
        {
            const float wet = (p - 0.1f) / 0.9f;
            Y = -10.0f * wet * wet;
        }
    }
    if (fire.is_burning)
        Y += 50.0f;
    else if (fire.is_near_heat)
        Y += 50.0f * heat_zone_warmth;
    record.pseudo_dryness = std::clamp(record.pseudo_dryness + Y * step, 0.0f, 100.0f);
    set_bit(rates.debuffs, debuff_wet, record.pseudo_dryness < 80.0f);
    // Starts where the wet bit does: dryness 80 gives 0, 40 gives 0.5 and 0 gives 1. vital_warmth
    // reads it, so this helper has to run first.
    character.logic_state.wetness = std::clamp((record.pseudo_dryness - 80.0f) / -80.0f, 0.0f, 1.0f);
}

// The body's temperature moves toward the felt one; sets the cold, freezing and heat bits.
void vital_warmth(c_object_record& record, c_scene_object_character& character,
                  const character_environment_sample& environment, const outfit_effects& effects,
                  const fire_exposure& fire, float submersion, float step, vital_rates& rates)
{
    const float A = finite_or(environment.felt_temperature, 15.0f) + effects.felt_temperature_bonus;
    float m = effects.warming_step;
    if (fire.is_near_heat)
        m = std::max(m, 0.2f);
    // Soaked through, m is 0 and the character cannot warm up in air, near a heat source or not,
    // unless it burns.
    m *= 1.0f - character.logic_state.wetness;
    float E = A - record.pseudo_temp;
    // The limits are per second. Cooling is capped at 0.01 in air, so going from 5 to 0 takes at
    // least 500 seconds; in water the cap is 0.05 times the outfit's exchange, 0.02 with either
    // diving outfit.
    if (submersion > 0.0f)
        E = std::clamp(E, -0.05f * effects.warmth_exchange, 0.25f);
    else
        E = std::clamp(E, -0.01f, m);
    if (fire.is_burning)
        E += std::clamp(20.0f - record.pseudo_temp, -10.0f, 10.0f);
    record.pseudo_temp = std::clamp(record.pseudo_temp + E * step, -0.1f, 5.0f);
    set_bit(rates.debuffs, debuff_cold, record.pseudo_temp < 5.0f);
    set_bit(rates.debuffs, debuff_freezing, record.pseudo_temp <= 0.0f);
    set_bit(rates.debuffs, debuff_near_heat, fire.is_near_heat);
    character.logic_state.coldness = std::clamp((record.pseudo_temp - 5.0f) / -5.0f, 0.0f, 1.0f);
    if ((rates.debuffs & debuff_freezing) != 0)
        rates.health -= 1.0f;
}

// Below the outfit's depth limit the pressure hurts, up to 10 per second.
void vital_depth(const c_scene_object_character& character, const character_environment_sample& environment,
                 const outfit_effects& effects, vital_rates& rates)
{
    const double surface = character.logic_state.has_local_water_level
                               ? character.logic_state.local_water_level
                               : environment.sea_surface;
    const double depth = surface - character.eye_position(false, true).y;
    const double limit = effects.depth_limit;
    float P = 0.0f;
    // Just past the limit the pressure starts at 0.5, not 0: with a limit of 50, a depth of 75
    // gives 0.5 * 9.5 + 0.5 = 5.25, and 100 or deeper gives 10. A depth that is not finite causes
    // none.
    if (std::isfinite(depth) && depth > limit)
        P = static_cast<float>(std::min((depth - limit) / 50.0, 1.0)) * 9.5f + 0.5f;
    set_bit(rates.debuffs, debuff_too_deep, P > 0.0f);
    rates.health -= P;
}

// Damage taken while down brings the bleed-out timer nearer its floor.
void vital_shorten_bleed_out(c_object_record& record)
{
    // Needs the health before it is clamped, as its negative part is the size of the damage.
    if (record.pseudo_health <= 0.0f && record.pseudo_incapacitated_ticks > bleed_out_damage_floor)
    {
        const float K = record.char_type == 0 ? 100.0f : 10.0f;
        // At -2 health, char_type 0 loses 200 ticks and other types 20. The sum is held in a
        // double, so a huge overshoot is clamped and does not overflow the integer.
        const double shortened = static_cast<double>(record.pseudo_incapacitated_ticks) +
                                 std::floor(record.pseudo_health * K + 0.5f);
        record.pseudo_incapacitated_ticks =
            static_cast<std::int32_t>(std::clamp(shortened, static_cast<double>(bleed_out_damage_floor),
                                                 static_cast<double>(bleed_out_full_ticks)));
    }
}

// A character at no health is down; the first step down detaches it unless it stays put.
void vital_going_down(const c_object_record& record, const c_scene_object_character& character,
                      const vital_step_settings& settings, vital_step_result& result)
{
    if (record.pseudo_health > 0.0f)
        return;
    result.is_down = true;
    const bool stays_put = settings.is_carried || (character.seat != nullptr && settings.seat_pose == 3);
    // Requested at every step spent down until ragdoll_started is no longer 0, unlike the two
    // results below, which come once per fall.
    if (!stays_put && !settings.is_held && character.ragdoll_started == 0)
        result.starts_ragdoll = true;
    if (record.pseudo_previous_health > 0.0f)
    {
        result.has_gone_down = true;
        result.detaches = !stays_put;
    }
}

// Steps 12 to 15: the rates applied, the gradual payments made, the values clamped; returns the
// health change of the rates and the hit.
float vital_apply_rates(c_object_record& record, c_scene_object_character& character,
                        const vital_rates& rates, float step, float h0, float max_health)
{
    // 12. Apply.
    const float health_change = rates.health * step - character.logic_state.hit_damage;
    record.pseudo_health += rates.health * step;
    record.pseudo_oxygen += rates.oxygen * step;
    // A whole amount, not a rate, so the step does not scale it: -30 per second at 1/60 with a hit
    // of 5 makes -5.5 in all.
    record.pseudo_health -= character.logic_state.hit_damage;

    // 13. Gradual payments.
    if (record.pseudo_health > 0.0f && record.pseudo_health_factor != 0.0f)
        pay_gradually(record.pseudo_health_factor, record.pseudo_health);
    if (character.logic_state.pending_oxygen > 0.0f)
        pay_gradually(character.logic_state.pending_oxygen, record.pseudo_oxygen);

    // 14. Damage while down shortens the bleed-out.
    vital_shorten_bleed_out(record);

    // 15. Damaged flag and clamps.
    record.pseudo_damaged = record.pseudo_health < h0;
    // The clamp comes after the comparison: damage to a character already at 0 gives a negative
    // value, which sets the flag although the stored health does not change.
    record.pseudo_health = std::clamp(finite_or(record.pseudo_health, 0.0f), 0.0f, max_health);
    record.pseudo_oxygen = std::clamp(finite_or(record.pseudo_oxygen, 0.0f), 0.0f, 100.0f);
    record.pseudo_debuffs = rates.debuffs;

    return health_change;
}

} // namespace

outfit_effects outfit_effects_of(std::int32_t item_type)
{
    // An item type without a case keeps the struct's defaults, and each case changes only the
    // fields it names.
    outfit_effects effects;
    switch (item_type)
    {
    case outfit_diving_equipment:
        effects.tank_seconds = 1200.0f;
        effects.depth_limit = 250.0f;
        effects.warmth_exchange = 0.4f;
        break;
    case outfit_firefighting:
        effects.fire_factor = 0.05f;
        break;
    case outfit_scuba_gear:
        effects.tank_seconds = 300.0f;
        effects.depth_limit = 50.0f;
        effects.warmth_exchange = 0.4f;
        break;
    case outfit_thermal_clothing:
        effects.felt_temperature_bonus = 25.0f;
        effects.warming_step = 0.2f;
        break;
    case outfit_hazmat:
        effects.radiation_factor = 0.05f;
        break;
    default:
        break;
    }
    return effects;
}

vital_step_result update_character_vitals(c_object_record& record, c_scene_object_character& character,
                                          const character_environment_sample& environment,
                                          const vital_step_settings& settings)
{
    vital_step_result result;
    sanitise_vital_inputs(record, character);
    const float max_health = record.pseudo_max_health;

    // Damage gathered while time_alive is 60 or less is thrown away and has_run is not set.
    // Keeping the previous health level here means a character that starts at no health is not
    // reported later as having just gone down.
    if (record.time_alive <= vital_first_second_ticks)
    {
        clear_damage_inputs(character);
        record.pseudo_previous_health = record.pseudo_health;
        return result;
    }
    result.has_run = true;

    const float dt = finite_or(settings.dt, 0.0f);
    const float r = finite_or(settings.rate, 1.0f);
    const float step = dt * r;
    const float h0 = record.pseudo_health;
    const float o0 = record.pseudo_oxygen;
    const float w0 = record.pseudo_temp;
    const std::int32_t b0 = record.pseudo_incapacitated_ticks;
    vital_rates rates;
    rates.debuffs = record.pseudo_debuffs;
    c_inventory_slot& outfit = record.inventory_data.slots[c_character_inventory::outfit_slot];
    const outfit_effects effects = outfit_effects_of(outfit.item);
    const bool is_diving = outfit.item == outfit_diving_equipment || outfit.item == outfit_scuba_gear;
    outfit.oxygen = bounded(outfit.oxygen, 0.0f, 0.0f, 100.0f);

    // 1. to 3.
    const float seat_healing =
        vital_starting_rates(character, settings, h0, o0, b0, is_diving && outfit.oxygen > 0.0f, step, rates);
    // Seat healing also speeds the loss of radiation: 5 per second gives -10.2.
    const float radiation_rate = -0.2f - 2.0f * seat_healing;

    // 4. Breathing.
    rates.oxygen = vital_breathing(character, outfit, effects, is_diving, step, result);

    // 5. Impact damage.
    vital_impact(character, step, rates);

    // 6. Fire.
    const fire_exposure fire = vital_burn(character, environment, effects, rates);

    // 7. Heat zones.
    const float W = std::max(finite_or(environment.heat_zone_warmth, 0.0f), 0.0f);

    // 8. Dryness.
    const float submersion = std::clamp(finite_or(character.submersion, 0.0f), 0.0f, 1.0f);
    vital_dryness(record, character, environment, settings, fire, W, submersion, step, rates);

    // 9. Radiation.
    vital_radiation(record, environment, effects, radiation_rate, step, rates);

    // 10. Warmth.
    vital_warmth(record, character, environment, effects, fire, submersion, step, rates);

    // 11. Depth.
    vital_depth(character, environment, effects, rates);

    // 12. to 15.
    const float health_change = vital_apply_rates(record, character, rates, step, h0, max_health);

    // 16. Sync.
    result.sync = {record.pseudo_damaged, record.pseudo_health, record.pseudo_incapacitated_ticks,
                   record.pseudo_oxygen, record.pseudo_temp};
    // A change in health or bleed-out ticks asks for a sync at once; oxygen and temperature, which
    // can drift at every step, wait until the caller says one is due.
    result.needs_sync = record.pseudo_health != h0 || record.pseudo_incapacitated_ticks != b0 ||
                        ((record.pseudo_oxygen != o0 || record.pseudo_temp != w0) && settings.is_sync_due);

    // 17. Blood.
    vital_blood(rates.intensity, settings, submersion, result);

    // 18. Going down.
    vital_going_down(record, character, settings, result);

    // 19 and 20.
    result.net_health_change = health_change;
    clear_damage_inputs(character);
    record.pseudo_previous_health = record.pseudo_health;
    return result;
}
