#pragma once
// weapon_ammunition: rounds as the vehicle weapons, the inventory and the purchase at spawn see
// them. A round is a projectile type (`e_projectile_type`) and a damage type
// (`e_projectile_damage`); ammunition items are item types 42 to 71, five per weapon class in
// damage type order, with their uses as the round count. Siege shells have no item.

#include "definitions/projectile_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

// The first ammunition item type and the item group of each weapon class 0-5.
inline constexpr std::int32_t weapon_ammo_first_item = 42;
inline constexpr std::int32_t weapon_ammo_item_classes = 6;

// One row per damage type 0-5.
struct weapon_damage_row
{
    const char* name;
    // Empty for "Unloaded".
    const char* short_name;
    vx_color colour;
};

inline constexpr std::array<weapon_damage_row, 6> weapon_damage_table{{
    {"Kinetic", "K", vx_color{10, 10, 10, 255}},
    {"High Explosive", "HE", vx_color{200, 200, 0, 255}},
    {"Fragmentation", "FRAG", vx_color{200, 110, 0, 255}},
    {"Armor Piercing", "AP", vx_color{100, 100, 220, 255}},
    {"Incendiary", "I", vx_color{220, 20, 0, 255}},
    {"Unloaded", "", vx_color{10, 10, 10, 255}},
}};

// What an inventory item holds, read from its type. Any type outside 42-71 reads class 7,
// projectile type 15 and damage type 5, which match no weapon.
struct weapon_ammo_item
{
    std::int32_t weapon_class = 7;
    std::int32_t projectile_type = 15;
    std::int32_t damage_type = 5;
};
[[nodiscard]] weapon_ammo_item weapon_ammo_item_of(std::int32_t item_type);

// 6 -> 42, 7 -> 47, 8 -> 52, 9 -> 57, 12 -> 62, 13 -> 67, plus the damage type when it is 1 to
// 4; 0 for any other projectile type.
[[nodiscard]] std::int32_t weapon_ammo_item_type(std::int32_t projectile_type, std::int32_t damage_type);
// Money for one round: 8 -> 2, 9 -> 5, 12 -> 50, 13 -> 100, 14 -> 500, any other type 1; doubled
// when the damage type is not 0 (kinetic).
[[nodiscard]] std::int64_t weapon_ammo_unit_cost(std::int32_t projectile_type, std::int32_t damage_type);
// The calibre's text ("Machine Gun" ... "Siege Cannon"); empty for any other projectile type.
[[nodiscard]] vx_string weapon_calibre_name(std::int32_t projectile_type);
// "K", "HE", "FRAG", "AP", "I"; empty for 5 and anything outside 0-4.
[[nodiscard]] vx_string weapon_damage_short_name(std::int32_t damage_type);
// The item and shell colour of a damage type; outside 0-5 as kinetic.
[[nodiscard]] vx_color weapon_damage_colour(std::int32_t damage_type);
