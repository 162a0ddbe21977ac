/*
 * Decides from a character's seat, ladder, water and look state which slots are suppressed, how
 * far the held item is raised and which way it points. Results go into the character's logic_state
 * or back to the caller; nothing is kept here between calls. raise_blend_target reads the
 * is_surpressed flag that update_item_suppression stores, so suppression has to be refreshed first
 * for the two to agree within a tick. aim_reference_for picks the reference that
 * update_held_item_aim takes.
 */
#include "game/logic/character_item_steps.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/inventory_item_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;

struct aim_limits
{
    float yaw;
    float pitch;
};

aim_limits limits_for(std::uint32_t flags)
{
    // Tested before the two-handed flag, so an item with both gets these limits: 45 degrees of yaw
    // and 63 of pitch to either side.
    if ((flags & item_flag_aimed) != 0)
    {
        return {0.7853982f, 1.0995574f};
    }
    if ((flags & item_flag_two_handed) != 0)
    {
        return {0.62831855f, 0.62831855f};
    }
    return {0.9424779f, 0.9424779f};
}

std::uint32_t item_flags(std::int32_t item)
{
    return inventory_item_get_definition(item).flags;
}

} // namespace

bool item_is_line(std::int32_t item)
{
    return item == item_cable || item == item_hose || item == item_rope;
}

float wrap_angle(float angle)
{
    if (!std::isfinite(angle))
    {
        return 0.0f;
    }
    // Shifting by pi first makes the remainder land in the wanted range: 3.5 becomes 6.64, leaves
    // 0.36 and ends as -2.78. fmod keeps the sign of its input, hence the added turn for negative
    // remainders.
    float wrapped = std::fmod(angle + pi, 2.0f * pi);
    if (wrapped < 0.0f)
    {
        wrapped += 2.0f * pi;
    }
    wrapped -= pi;
    // Rounding can land exactly on pi, which is folded to -pi to keep the upper end open.
    return wrapped >= pi ? -pi : wrapped;
}

bool item_slot_suppressed(const c_scene_object_character& character, std::int32_t item)
{
    // Holds for one-handed items too; the rules further down concern two-handed ones only.
    if (character.seat != nullptr && character.logic_state.is_third_person)
    {
        return true;
    }
    if ((item_flags(item) & item_flag_two_handed) == 0)
    {
        return false;
    }
    const bool water_item = item == item_c4 || item == item_speargun || item == item_speargun_ammo;
    return (character.logic_state.movement_state == character_movement_in_water && !water_item) ||
           character.logic_state.seat_has_occupant || character.ladder != nullptr;
}

void decay_item_sway(c_scene_object_character& character)
{
    for (float& sway : character.logic_state.sway)
    {
        sway *= 0.9f;
    }
    for (std::int32_t& timer : character.logic_state.equipment_timers)
    {
        if (timer > 0)
        {
            --timer;
        }
    }
}

e_aim_reference aim_reference_for(bool process_has_local_character, const c_scene_object_character& character)
{
    if (!process_has_local_character)
    {
        return e_aim_reference::zero;
    }
    return character.seat != nullptr ? e_aim_reference::zero_with_parent : e_aim_reference::facing;
}

void update_held_item_aim(c_scene_object_character& character, float look_yaw, float look_pitch,
                          e_aim_reference reference, vx_mat3* held_item_aim)
{
    float reference_yaw = 0.0f;
    float reference_pitch = 0.0f;
    if (reference == e_aim_reference::facing)
    {
        reference_yaw = wrap_angle(character.logic_state.look_yaw + pi);
        reference_pitch = -character.logic_state.look_pitch;
    }
    const std::int32_t active = character.logic_state.inventory.get_active_slot(false).item;
    const aim_limits limits = limits_for(item_flags(active));
    // The limits apply to the difference from the reference, wrapped so that crossing pi makes no
    // jump: a look of 3.1 against a reference of -3.1 is a turn of -0.08, not 6.2.
    const float yaw = std::clamp(wrap_angle(look_yaw - reference_yaw), -limits.yaw, limits.yaw);
    const float pitch = std::clamp(wrap_angle(look_pitch - reference_pitch), -limits.pitch, limits.pitch);
    character.logic_state.head_turn_limit = limits.yaw - 0.1f;

    vx_mat3 aim = vx_mat3_rotation_y(yaw + reference_yaw);
    if (reference == e_aim_reference::zero_with_parent)
    {
        aim = character.logic_state.parent_rotation * aim;
    }
    const float reload = character.logic_state.reload_blend.get();
    // The reload blend slides the pitch from the clamped look to a fixed 1.2: with a pitch of 0.2,
    // a blend of 0.5 gives 0.7, and 1 ignores the look.
    aim = aim * vx_mat3_rotation_x((1.2f - pitch) * reload + pitch + reference_pitch);

    character.logic_state.previous_aim_rotation = character.logic_state.aim_rotation;
    if (held_item_aim != nullptr)
    {
        const vx_quat blended =
            vx_quat_slerp(vx_quat_from_mat3(*held_item_aim), vx_quat_from_mat3(aim), 0.25f);
        aim = blended.to_mat3();
        *held_item_aim = aim;
    }
    character.logic_state.aim_rotation = aim;
}

void update_hold_pose(c_scene_object_character& character)
{
    const std::uint32_t flags = item_flags(character.logic_state.inventory.get_active_slot(false).item);
    character.two_handed = (flags & item_flag_two_handed) != 0;
    character.logic_state.grip_blend.set_target((flags & item_flag_aimed) != 0 ? 1.0f : 0.0f);
    character.logic_state.grip_blend.update();
}

float raise_blend_target(const c_scene_object_character& character)
{
    const c_inventory_slot& slot =
        character.logic_state.inventory.get_slot(character.logic_state.inventory.get_active_index(false));
    const std::int32_t locomotion = character.locomotion_class();
    // These cases win over a raised stance, which is tested afterwards. Running lowers everything
    // except the flashlight, so the 0.8 below is reached by that item alone.
    if (slot.item == 0 || inventory_item_get_definition(slot.item).category == item_category_outfit ||
        slot.is_surpressed || (item_is_line(slot.item) && !slot.is_active) ||
        (locomotion == locomotion_running && slot.item != item_flashlight) ||
        (character.logic_state.movement_state == character_movement_in_water &&
         locomotion != locomotion_still))
    {
        return 0.0f;
    }
    if (character.logic_state.is_stance_raised)
    {
        return 1.0f;
    }
    if (locomotion == locomotion_running)
    {
        return 0.8f;
    }
    return locomotion == locomotion_walking ? 0.95f : 1.0f;
}
