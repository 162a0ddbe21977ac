#pragma once
// The vital step of one character: health, oxygen, warmth, dryness, radiation, the debuff bits
// and the moment of going down. It works over the record's values, the live character's inputs,
// a sample of the world around the character and the settings, and hands back what the caller
// must send or show; it reaches neither the world nor the peers.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <span>

class c_object_record;
class c_scene_object_character;

// Outfit item types with effects here; other outfits have a 20 m depth limit.
inline constexpr std::int32_t outfit_diving_equipment = 1;
inline constexpr std::int32_t outfit_firefighting = 2;
inline constexpr std::int32_t outfit_scuba_gear = 3;
inline constexpr std::int32_t outfit_thermal_clothing = 5;
inline constexpr std::int32_t outfit_hazmat = 29;

// Bits of "pseudo_debuffs".
inline constexpr std::int32_t debuff_burning = 1 << 0;
inline constexpr std::int32_t debuff_suffocating = 1 << 1;
inline constexpr std::int32_t debuff_wet = 1 << 2;
inline constexpr std::int32_t debuff_cold = 1 << 3;
inline constexpr std::int32_t debuff_too_deep = 1 << 4;
inline constexpr std::int32_t debuff_freezing = 1 << 5;
inline constexpr std::int32_t debuff_near_heat = 1 << 6;
inline constexpr std::int32_t debuff_irradiated = 1 << 10;

// The bleed-out timer's full value (ten minutes) and the floor that damage while down keeps.
inline constexpr std::int32_t bleed_out_full_ticks = 36000;
inline constexpr std::int32_t bleed_out_damage_floor = 301;

// The outfit's effects, by item type.
struct outfit_effects
{
    // Seconds a full tank lasts; 0 without a tank.
    float tank_seconds = 0.0f;
    float depth_limit = 20.0f;
    float warmth_exchange = 1.0f;
    float fire_factor = 1.0f;
    float felt_temperature_bonus = 0.0f;
    float warming_step = 0.1f;
    float radiation_factor = 1.0f;
};
[[nodiscard]] outfit_effects outfit_effects_of(std::int32_t item_type);

// A fire of the world as the step sees it.
struct vital_fire
{
    vx_vec3d position;
    float radius = 0.0f;
    float magnitude = 0.0f;
    bool is_lit = false;
};

// The world around the character this tick.
// How far around a character or creature burning trees are felt (metres).
inline constexpr float forest_fire_reach = 60.0f;

struct character_environment_sample
{
    // The sea surface height under the eyes.
    double sea_surface = 0.0;
    float rain = 0.0f;
    float air_temperature = 15.0f;
    // Felt temperature at the character (ambient raised by heat sources).
    float felt_temperature = 15.0f;
    float radiation = 0.0f;
    // Burning trees within 60 m, 0..1.
    float forest_fire_exposure = 0.0f;
    // The lava's heat of an erupting volcano at the character, 0..1.
    float volcanic_heat = 0.0f;
    // The largest warmth of the heat zones holding the character; 0 in none.
    float heat_zone_warmth = 0.0f;
    std::span<const vital_fire> fires;
};

// What the step reads besides the record, the character and the sample.
struct vital_step_settings
{
    // Seconds since the previous logic tick, and the world clock's rate.
    float dt = 1.0f / 60.0f;
    float rate = 1.0f;
    // The seat it sits in: its healing rate when the seat is undamaged (else 0) and its pose.
    float seat_health_per_sec = 0.0f;
    std::int32_t seat_pose = 0;
    bool is_carried = false;
    // Held as a ragdoll by an animal or a creature.
    bool is_held = false;
    // Seasonal event bit 1: no rain is felt.
    bool is_rain_suppressed = false;
    // The simulation state's effect setting (2: no blood, 1: small bursts).
    std::int32_t effect_setting = 0;
    // The logic's shared sync countdown is at 0: oxygen and warmth changes sync.
    bool is_sync_due = false;
};

// The values of a health sync, in their order on the wire.
struct character_health_fields
{
    bool is_damaged = false;
    float health = 0.0f;
    std::int32_t bleed_out_ticks = 0;
    float oxygen = 0.0f;
    float warmth = 0.0f;
};

// What the caller does after the step.
struct vital_step_result
{
    // The step ran (the character is older than its first second).
    bool has_run = false;
    bool needs_sync = false;
    character_health_fields sync;
    // Health reached 0 with the previous health above 0: the one going-down notice.
    bool has_gone_down = false;
    bool starts_ragdoll = false;
    // Freed from every attachment (and a seated one's unsit callbacks first).
    bool detaches = false;
    bool is_down = false;
    // The tank drained: the local player's inventory view is refreshed.
    bool is_tank_used = false;
    // Size of the blood burst; 0 for none.
    float blood_size = 0.0f;
    bool is_blood_underwater = false;
    // The health change of the step (the hurt indicator's input).
    float net_health_change = 0.0f;
};

// One vital step (the caller runs it only for a character simulated here with its damage switch
// on). The five damage inputs are cleared and the previous health stored in every case.
vital_step_result update_character_vitals(c_object_record& record, c_scene_object_character& character,
                                          const character_environment_sample& environment,
                                          const vital_step_settings& settings);
