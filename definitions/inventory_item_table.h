#pragma once
// The inventory item table: the fixed catalogue of the 79 item kinds an inventory slot can hold.
// The item kind kept in a slot is the row index. Row 0 is "Empty".
//
// The table is built on first use and only read afterwards. A slot may carry any number (it
// keeps what it read), so every reader goes through inventory_item_get_definition, which gives
// a blank row of category none for a kind outside the table.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>

class c_component_definition;
class c_component_definition_library;

inline constexpr std::int32_t inventory_item_count = 79;

// Slot classes.
inline constexpr std::uint32_t item_category_none = 0;
// Kept in one of slots 2 to 9.
inline constexpr std::uint32_t item_category_small = 1;
// Kept in slot 1.
inline constexpr std::uint32_t item_category_large = 2;
// Kept in slot 10.
inline constexpr std::uint32_t item_category_outfit = 3;

// Bits of inventory_item_info::flags.
// Stays switched on when the character puts it away for another slot.
inline constexpr std::uint32_t item_flag_active_when_stowed = 1;
// The slot empties when its uses fall below 1.
inline constexpr std::uint32_t item_flag_consumed = 2;
// Held in both hands.
inline constexpr std::uint32_t item_flag_two_handed = 4;
// Held in the aiming pose.
inline constexpr std::uint32_t item_flag_aimed = 8;
// Merges only with items whose red, green and blue each differ by less than 3.
inline constexpr std::uint32_t item_flag_colour_stack = 16;

struct inventory_item_info
{
    // English name shown for the item.
    vx_string display_name;
    // Item key; also the file name of the item's component definition. Empty for row 0 and
    // the vehicle ammunition rows 42 to 71.
    vx_string name;
    // Usage hint; empty in every row.
    vx_string hint;
    std::uint32_t category = item_category_none;
    // The definition whose file name is `name`; null until the definitions are resolved.
    c_component_definition* definition = nullptr;
    // Uses of a fresh item, and the most one item holds.
    std::int32_t max_uses = 0;
    // The most uses one slot holds when items merge into it; 0: never merges.
    std::int32_t stack_limit = 0;
    // Charge of a fresh item (the slot's oxygen), and the highest it reaches.
    float max_charge = 0.0f;
    // Seconds to recharge from 0 to max_charge in a powered vehicle inventory; 0: never.
    float recharge_time = 0.0f;
    // Seconds of use from max_charge to 0.
    float drain_time = 0.0f;
    // 0 to 1: blend between the two arm pose targets of the holding character.
    float pose_blend = 0.0f;
    // Placement of the holding character's pose and of the drawn item. Rotations are in
    // radians, except attach_rotation (half-turns); offsets in metres.
    vx_vec3 hold_offset;
    vx_vec3 hand_rotation;
    vx_vec3 model_rotation;
    vx_vec3 model_offset;
    vx_vec3 model_offset_alt;
    vx_vec3 arm_offset;
    vx_vec3 second_hand_rotation;
    vx_vec3 attach_offset;
    vx_vec3 attach_rotation;
    std::uint32_t flags = 0;
};

[[nodiscard]] constexpr bool inventory_item_is_valid(std::int32_t kind)
{
    return kind >= 0 && kind < inventory_item_count;
}

// All rows, in kind order.
[[nodiscard]] std::span<const inventory_item_info, inventory_item_count> inventory_item_table();

// The row of a kind. A kind outside 0 to 78 gives a blank row: no names, category none, no
// uses, no charge, never merges.
[[nodiscard]] const inventory_item_info& inventory_item_get_definition(std::int32_t kind);
// A copy of the row's display name.
[[nodiscard]] vx_string inventory_item_get_name(std::int32_t kind);
// A copy of the row's usage hint.
[[nodiscard]] vx_string inventory_item_get_description(std::int32_t kind);

// Looks up every row's name in the library (ignoring case) and keeps the result in the row;
// a row with an empty name or without a definition file keeps null. Resolving again replaces
// every row's definition, so a library that is about to go away is forgotten by resolving
// against an empty one.
void inventory_item_table_resolve_definitions(const c_component_definition_library& library);
