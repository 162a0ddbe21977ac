#pragma once
// The creature animation set: twelve named slots bound to the clips of the creature family's mesh,
// one of which shows (current) while the one it left fades out (previous). Once a tick the update
// picks the slot that fits the creature's situation, cross-fades over 30 ticks and advances both
// slots' 16-bit times. Used on the update thread only; no locks.

#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>

struct c_creature_animation_slot
{
    // Position of the bound clip in the mesh's animations; -1 until bound, 0 without a match.
    std::int32_t clip = -1;
    float rate = 15.0f;
    vx_string name;
    std::uint16_t time = 0;
    // A slot with a follow-on plays once and hands over to it; not owned.
    c_creature_animation_slot* follow_on = nullptr;
    std::uint16_t end_time = 65535;
};

struct c_creature_animation_set
{
    static constexpr std::uint32_t slot_count = 12;
    // Slot indices.
    static constexpr std::int32_t idle = 0;
    static constexpr std::int32_t walk = 1;
    static constexpr std::int32_t run = 2;
    static constexpr std::int32_t jump_idle = 3;
    static constexpr std::int32_t sit = 4;
    static constexpr std::int32_t laydown = 5;
    static constexpr std::int32_t laydown_sit = 6;
    static constexpr std::int32_t sit_idle = 7;
    static constexpr std::int32_t swim_idle = 8;
    static constexpr std::int32_t swim = 9;
    static constexpr std::int32_t picked_up = 10;
    static constexpr std::int32_t idle_happy = 11;

    // Empty until bound.
    vx_array<vx_owned_ptr<c_creature_animation_slot>> slots;
    std::int32_t current = 0;
    std::int32_t previous = 0;
    // Weight of the current slot's pose: 0 only the previous one, 1 only the current one.
    float blend = 0.0f;
};

// (Re)creates the 12 slots and binds each to the first clip of the mesh with its name (A to Z
// folded), clip 0 without one. The old slots are deleted; current and previous are kept.
void creature_animation_set_bind(c_creature_animation_set& set, const c_skinned_mesh_instance& mesh);

// Once a tick: picks the slot, cross-fades and advances the times. An unbound set picks but
// advances nothing; indices outside the slots are skipped.
void creature_animation_set_update(c_creature_animation_set& set, float speed, float submersion,
                                   float walk_rate, float run_rate, bool carried, bool happy, bool lying,
                                   bool seated, bool on_ground);

// What blend_pose takes: the previous slot's clip and time, the current one's, and the weight of
// the current one. A clip is null for a slot index outside the slots or a clip position past
// the mesh's clips.
struct creature_animation_pose
{
    const c_skinned_mesh_instance::animation* previous_clip = nullptr;
    const c_skinned_mesh_instance::animation* current_clip = nullptr;
    std::uint16_t previous_time = 0;
    std::uint16_t current_time = 0;
    float blend = 0.0f;
};
[[nodiscard]] creature_animation_pose creature_animation_set_pose(const c_creature_animation_set& set,
                                                                  const c_skinned_mesh_instance& mesh);
