#pragma once
// The per-tick rules of a character's held item that the logic tick applies to every live
// character: slot suppression, sway and timers, the held-item aim, the grip and the raise blend.

#include "engine/core/math/vx_mat_types.h"
#include "world/characters/object/c_scene_object_character.h"

#include <cstdint>

inline constexpr std::int32_t item_cable = 7;
inline constexpr std::int32_t item_flashlight = 15;
inline constexpr std::int32_t item_hose = 16;
inline constexpr std::int32_t item_rope = 22;
inline constexpr std::int32_t item_c4 = 31;
inline constexpr std::int32_t item_speargun = 33;
inline constexpr std::int32_t item_speargun_ammo = 34;

// The cable, the hose and the rope.
[[nodiscard]] bool item_is_line(std::int32_t item);

// Whether the slot's item is suppressed in the character's situation.
[[nodiscard]] bool item_slot_suppressed(const c_scene_object_character& character, std::int32_t item);

// Stores each slot's suppression; a slot that changes loses `is_active` unless it holds a line,
// and `on_changed(slot)` runs for it. True when any slot changed.
template <typename OnChanged>
bool update_item_suppression(c_scene_object_character& character, OnChanged on_changed);

// Sway values x 0.9; the two equipment timers count down to 0.
void decay_item_sway(c_scene_object_character& character);

// How the aim's reference angles are chosen (the facing reference without the parent rotation,
// or the zero reference with or without it).
enum class e_aim_reference
{
    zero,
    zero_with_parent,
    facing,
};

// No local character in the process: zero; a seated character: zero with the parent rotation;
// else the facing reference.
[[nodiscard]] e_aim_reference aim_reference_for(bool process_has_local_character,
                                                const c_scene_object_character& character);

// The held-item aim from the look angles; the local player's character blends from and into
// `held_item_aim` by 0.25.
void update_held_item_aim(c_scene_object_character& character, float look_yaw, float look_pitch,
                          e_aim_reference reference, vx_mat3* held_item_aim);

// The grip blend's target from the active item (1 for aimed items) and the two-hand flag.
void update_hold_pose(c_scene_object_character& character);

// How far the held item is raised: 0, 0.8, 0.95 or 1.
[[nodiscard]] float raise_blend_target(const c_scene_object_character& character);

// Wraps into [-pi, pi).
[[nodiscard]] float wrap_angle(float angle);

// ---- template

template <typename OnChanged>
bool update_item_suppression(c_scene_object_character& character, OnChanged on_changed)
{
    bool any = false;
    for (std::uint32_t i = 0; i < c_character_inventory::slot_count; ++i)
    {
        c_inventory_slot& slot = character.logic_state.inventory.slots[i];
        const bool suppressed = item_slot_suppressed(character, slot.item);
        if (suppressed == slot.is_surpressed)
        {
            continue;
        }
        slot.is_surpressed = suppressed;
        if (!item_is_line(slot.item))
        {
            slot.is_active = false;
        }
        on_changed(i);
        any = true;
    }
    return any;
}
