#pragma once
// The creature step (creature_logic::tick_creature, creature_logic.cpp): what each live creature
// attends to (a record to look at, an owner, a character to flee, prey, a thrown object, a heard
// sound), its owner trail and bleed-out timer on every process, and on the authority the end of
// a fetch, the vital step and the events that tell the peers. The creature's own movement in each
// state belongs to its AI; this step only sets states and targets. What the step reaches of the
// world comes through creature_world.

#include "engine/core/math/vx_vec_types.h"
#include "game/logic/character_vitals.h"

#include <cstdint>
#include <span>

class c_object_record;
class c_object_registry;
class c_scene_object;
class c_scene_object_creature;
class c_scene_vehicle_component_seat;
struct c_vehicle_attachment;

// The perception scan runs when (clock total XOR object id) has these bits clear; adopting
// survivors when it has the wider mask's bits clear.
inline constexpr std::uint32_t creature_scan_mask = 63;
inline constexpr std::uint32_t creature_adopt_mask = 1023;

// Squared ranges of the scan (metres squared), and the facing tests.
inline constexpr double creature_look_range_squared = 400.0;
inline constexpr double creature_look_front = -5.0;
inline constexpr double creature_adopt_near_squared = 100.0;
inline constexpr double creature_adopt_far_squared = 40000.0;
inline constexpr double creature_flee_near_squared = 100.0;
inline constexpr double creature_flee_far_squared = 10000.0;
inline constexpr double creature_flee_target_factor = 100.0;
inline constexpr double creature_hunt_range_squared = 2500.0;
inline constexpr double creature_fetch_range_squared = 100.0;
inline constexpr double creature_fetch_reach_squared = 1.0;
// Items older than this (ticks) are not fetched.
inline constexpr std::int32_t creature_fetch_item_age_limit = 120;
// A hunting scan casts at most this many rays.
inline constexpr std::uint32_t creature_hunt_ray_limit = 16;
// The hunting rays' collision group and mask.
inline constexpr std::int32_t creature_ray_group = 127;
inline constexpr std::int32_t creature_ray_mask = 191;

// Vital step.
inline constexpr float creature_impact_threshold_free = 12.0f;
inline constexpr float creature_impact_threshold_seated = 50.0f;
inline constexpr float creature_impact_full = 30.0f;
inline constexpr std::int32_t creature_impact_cooldown_ticks = 10;
inline constexpr std::int32_t creature_hurt_cooldown_base = 40;
inline constexpr std::uint32_t creature_hurt_cooldown_span = 40;
inline constexpr float creature_depth_start = 20.0f;
inline constexpr float creature_depth_span = 50.0f;
inline constexpr float creature_fire_scan_factor = 64.0f;
// A burning vehicle's bounds are grown by this much (metres) for the creatures near it.
inline constexpr double creature_vehicle_fire_margin = 3.0;

// Sound groups of event 167.
inline constexpr std::uint8_t creature_sound_group_other = 1;
inline constexpr std::uint8_t creature_sound_group_hurt = 2;

// A sound the creatures hear: where, and the squared distance it carries.
struct creature_heard_sound
{
    vx_vec3d position;
    double reach_squared = 0.0;
};

// The world around a creature for its vital step.
struct creature_environment
{
    // The sea surface at the creature (the creature's own override wins).
    double water_surface = 0.0;
    float radiation = 0.0f;
    // Burning trees around it, 0..1.
    float forest_fire_exposure = 0.0f;
    // The share of burning vehicle bodies whose grown bounds hold the creature (0 or below).
    float vehicle_fire_damage = 0.0f;
    std::span<const vital_fire> fires;
};

// What the creature step reaches of the world. Within a pass of the creature step only the
// attachment calls (and what the add-ons do on a creature's sitting) may move records: the scans'
// index of records by place (creature_scan_index) is built again after them.
class creature_world
{
public:
    // Every live creature, in the live order of their records.
    [[nodiscard]] virtual std::uint32_t creature_count() = 0;
    [[nodiscard]] virtual c_scene_object_creature& creature_at(std::uint32_t index) = 0;
    // The records the scan reads and the ids resolve through.
    [[nodiscard]] virtual c_object_registry& registry() = 0;
    // The world clock's running total.
    [[nodiscard]] virtual std::int32_t clock_ticks() = 0;
    // True when the closest hit of the segment (creature_ray_group, creature_ray_mask) belongs to
    // the record's live object.
    [[nodiscard]] virtual bool ray_reaches(const vx_vec3d& from, const vx_vec3d& to,
                                           const c_object_record& target) = 0;
    // The heard sounds of this tick.
    [[nodiscard]] virtual std::uint32_t heard_sound_count() = 0;
    [[nodiscard]] virtual creature_heard_sound heard_sound_at(std::uint32_t index) = 0;
    // The world at the creature; the fire values only when `with_fires`.
    virtual void sample(const c_scene_object_creature& creature, bool with_fires,
                        creature_environment& environment) = 0;

    // ---- the creature's attachments
    virtual void release_movable(c_scene_object_creature& creature) = 0;
    virtual void pick_up_movable(c_scene_object_creature& creature, c_scene_object& object) = 0;
    // False, and the record's seat member cleared, when the seat is taken.
    virtual bool enter_seat(c_scene_object_creature& creature, c_scene_vehicle_component_seat& seat,
                            const c_vehicle_attachment& place) = 0;
    virtual void leave_seat(c_scene_object_creature& creature) = 0;
    // Frees it from its seat, its carrier and what it holds.
    virtual void detach_all(c_scene_object_creature& creature) = 0;

protected:
    ~creature_world() = default;
};

// Whether the creature's scan runs at this clock total.
[[nodiscard]] constexpr bool creature_scan_due(std::int32_t clock_ticks, std::uint32_t object_id)
{
    return ((static_cast<std::uint32_t>(clock_ticks) ^ object_id) & creature_scan_mask) == 0;
}

// The predator groups (definition flags 16 and 2048): a hunter has one of them, and never hunts a
// creature sharing it.
inline constexpr std::uint32_t creature_predator_groups = 0x10 | 0x800;

// Whether a hunter of these definition flags hunts a creature of those: never one sharing its
// predator group bit (16 or 2048).
[[nodiscard]] bool creature_may_hunt(std::uint32_t hunter_flags, std::uint32_t prey_flags);

// The bleed-out timer after a step that left health at or below 0: the timer plus
// floor(health x 100 + 0.5), not below the floor of 301 (a timer at or below it is unchanged).
[[nodiscard]] std::int32_t creature_bleed_out_after(std::int32_t timer, float health);

// The dog whistle's call to a creature that obeys it (flag 4): "come" (true) follows the
// whistler (state 4, owner the whistler's object id), "stay" (false) goes idle without an owner
// (state 0); either way the path and target are cleared. False, and nothing changed, for a
// creature that does not obey it. The authority's only.
bool creature_obey_whistle(c_scene_object_creature& creature, bool come, std::uint32_t whistler_id);
