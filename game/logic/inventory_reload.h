#pragma once
// inventory_reload: reloading a weapon from ammunition in the inventory, on the process of the
// player who acts, and the short status text shown after an item's name.
//
// Both reloads ask for the equipment sound of the ammunition ("secondary") before anything else
// and tell the authority the new content of each changed slot with an item slot update (request
// 74), the weapon's slot first when the weapon is in hand and the ammunition's slot first when
// the ammunition is. Each also writes its new slots into the inventory it was given, so a second
// reload before the server's answer starts from them.

#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "net/messages/c_client_to_server_request.h"
#include "world/characters/c_character_inventory.h"

#include <array>
#include <cstdint>

struct inventory_ammunition_pair
{
    std::int32_t weapon = 0;
    std::int32_t ammunition = 0;
};

// Weapons and the ammunition that loads them.
inline constexpr std::array<inventory_ammunition_pair, 5> inventory_ammunition_pairs{{
    {13, 14},
    {33, 34},
    {35, 36},
    {37, 38},
    {39, 40},
}};

// The ammunition kind of a weapon kind, or 0.
[[nodiscard]] std::int32_t inventory_ammunition_of(std::int32_t weapon);
// The weapon kind of an ammunition kind, or 0.
[[nodiscard]] std::int32_t inventory_weapon_of(std::int32_t ammunition);

// The weapon in slot `hand_index` takes rounds from the first stack of its ammunition in slots 0
// to 9 (with `fill_without_ammo`: fills up without any). True when rounds were moved or none could
// be; false for a kind that is no weapon, a full weapon, a fill without ammunition and no stack.
bool inventory_reload_weapon(c_character_inventory& inventory, c_client_to_server_request_queue& requests,
                             std::uint32_t hand_index, bool fill_without_ammo);
// The ammunition in slot `hand_index` goes into the first weapon of its kind in slots 0 to 9
// (with `fill_without_ammo`: the weapon is filled and the stack kept). False for a kind that is no
// ammunition, an empty stack and no weapon; true otherwise.
bool inventory_load_ammo(c_character_inventory& inventory, c_client_to_server_request_queue& requests,
                         std::uint32_t hand_index, bool fill_without_ammo);

// "<1>Air: <2>100%", "<1>Battery: <3>42%", "<2>x<2>3" and the like; empty for kinds without one.
// "<1>", "<2>" and "<3>" are the label, normal and warning colour marks of UI text.
[[nodiscard]] vx_string inventory_slot_status_text(const c_inventory_slot& slot);
