/*
 * Moves ammunition between a stack and its weapon, starting from whichever of the two is in hand,
 * and builds the short status text of a slot. Both reloads find the partner kind in the pair
 * table, queue the sound, look for the partner's slot and work out the transfer on copies before
 * writing. Each changed slot is then written to the inventory and queued for the server in one
 * step, so the two stay alike. No state is kept between calls: the caller owns the inventory and
 * the request queue. An early return leaves the inventory as it was, though the sound may already
 * be queued.
 */
#include "game/logic/inventory_reload.h"

#include "definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// Both searches end at this slot, inclusive, so a weapon or stack lying in a later slot is not
// found.
constexpr std::uint32_t last_searched_slot = c_character_inventory::last_small_slot;

void queue_reload_sound(c_client_to_server_request_queue& requests, std::int32_t ammunition)
{
    queue_request_play_equipment_sfx(requests, static_cast<std::uint32_t>(ammunition), vx_string("secondary"),
                                     true, 1.0f, 1.0f);
}

// The first slot of the kind in slots 0 to 9, or none.
bool find_first_of_kind(const c_character_inventory& inventory, std::int32_t kind, std::uint32_t& index)
{
    // The lowest matching slot wins, even if its stack is empty and a later one is not. `index` is
    // left alone when nothing matches.
    for (std::uint32_t n = 0; n <= last_searched_slot; ++n)
    {
        if (inventory.slots[n].item == kind)
        {
            index = n;
            return true;
        }
    }
    return false;
}

// The stack with `left` uses: the empty slot when its kind vanishes below 1.
c_inventory_slot stack_with(const c_inventory_slot& stack, std::int32_t left)
{
    // Only kinds flagged as consumed disappear. A kind without the flag keeps its slot with 0
    // uses.
    if ((inventory_item_get_definition(stack.item).flags & item_flag_consumed) != 0 && left < 1)
        return c_inventory_slot{};
    c_inventory_slot kept = stack;
    kept.uses = left;
    return kept;
}

void store_and_send(c_character_inventory& inventory, c_client_to_server_request_queue& requests,
                    std::uint32_t index, const c_inventory_slot& slot)
{
    inventory.get_slot(index) = slot;
    queue_request_sync_item_slot(requests, index, slot);
}

template <typename... Values>
std::string formatted(const char* format, Values... values)
{
    char text[64];
    // snprintf returns the length the whole text would need, which can exceed the buffer, so it is
    // capped at the 63 characters really written. A negative result means an error and gives an
    // empty text.
    const int n = std::snprintf(text, sizeof text, format, values...);
    return n > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1))
                 : std::string();
}

} // namespace

std::int32_t inventory_ammunition_of(std::int32_t weapon)
{
    // No pair holds kind 0, so an empty slot gives 0 just like an item that is no weapon. Weapon
    // 35 gives 36, and inventory_weapon_of turns 36 back into 35.
    for (const inventory_ammunition_pair& pair : inventory_ammunition_pairs)
    {
        if (pair.weapon == weapon)
            return pair.ammunition;
    }
    return 0;
}

std::int32_t inventory_weapon_of(std::int32_t ammunition)
{
    for (const inventory_ammunition_pair& pair : inventory_ammunition_pairs)
    {
        if (pair.ammunition == ammunition)
            return pair.weapon;
    }
    return 0;
}

bool inventory_reload_weapon(c_character_inventory& inventory, c_client_to_server_request_queue& requests,
                             std::uint32_t hand_index, bool fill_without_ammo)
{
    if (hand_index >= c_character_inventory::slot_count)
        return false;
    // A copy, so the counts below stay those from before the transfer while the slots are being
    // written.
    const c_inventory_slot weapon = inventory.slots[hand_index];
    const std::int32_t ammunition = inventory_ammunition_of(weapon.item);
    if (ammunition == 0)
        return false;
    queue_reload_sound(requests, ammunition);
    const std::int32_t full = inventory_item_get_definition(weapon.item).max_uses;
    // The test comes after the sound, so a full weapon is still heard. It also catches a weapon
    // holding more than its maximum.
    if (weapon.uses >= full)
        return false;
    if (fill_without_ammo)
    {
        c_inventory_slot filled = weapon;
        filled.uses = full;
        store_and_send(inventory, requests, hand_index, filled);
        return false;
    }
    std::uint32_t stack_index = 0;
    if (!find_first_of_kind(inventory, ammunition, stack_index))
        return false;
    const c_inventory_slot stack = inventory.slots[stack_index];
    // Takes the smaller of the free room and the stack, in 64 bits so that the subtraction cannot
    // overflow. With a maximum of 12, 5 loaded and a stack of 30, 7 move and 23 stay; with a stack
    // of 4, all 4 move and the weapon holds 9.
    const std::int64_t moved =
        std::min<std::int64_t>(static_cast<std::int64_t>(full) - weapon.uses, stack.uses);
    // The weapon has room at this point, so only a stack without uses leads here. It counts as
    // handled, and nothing is sent.
    if (moved <= 0)
        return true;
    c_inventory_slot loaded = weapon;
    loaded.uses = static_cast<std::int32_t>(weapon.uses + moved);
    const c_inventory_slot rest = stack_with(stack, static_cast<std::int32_t>(stack.uses - moved));
    store_and_send(inventory, requests, hand_index, loaded);
    store_and_send(inventory, requests, stack_index, rest);
    return true;
}

bool inventory_load_ammo(c_character_inventory& inventory, c_client_to_server_request_queue& requests,
                         std::uint32_t hand_index, bool fill_without_ammo)
{
    if (hand_index >= c_character_inventory::slot_count)
        return false;
    const c_inventory_slot stack = inventory.slots[hand_index];
    const std::int32_t weapon_kind = inventory_weapon_of(stack.item);
    if (weapon_kind == 0)
        return false;
    queue_reload_sound(requests, stack.item);
    // Applies with `fill_without_ammo` too: the stack is not used up in that mode, but it must
    // hold at least one use.
    if (stack.uses < 1)
        return false;
    std::uint32_t weapon_index = 0;
    if (!find_first_of_kind(inventory, weapon_kind, weapon_index))
        return false;
    const c_inventory_slot weapon = inventory.slots[weapon_index];
    const std::int32_t full = inventory_item_get_definition(weapon_kind).max_uses;
    if (fill_without_ammo)
    {
        if (weapon.uses >= full)
            return true;
        c_inventory_slot filled = weapon;
        filled.uses = full;
        store_and_send(inventory, requests, weapon_index, filled);
        return true;
    }
    const std::int64_t moved =
        std::min<std::int64_t>(static_cast<std::int64_t>(full) - weapon.uses, stack.uses);
    // The stack has at least one use here, so this means the weapon is already full. Returning now
    // avoids sending two unchanged slots.
    if (moved < 1)
        return true;
    const c_inventory_slot rest = stack_with(stack, static_cast<std::int32_t>(stack.uses - moved));
    c_inventory_slot loaded = weapon;
    loaded.uses = static_cast<std::int32_t>(weapon.uses + moved);
    store_and_send(inventory, requests, hand_index, rest);
    store_and_send(inventory, requests, weapon_index, loaded);
    return true;
}

vx_string inventory_slot_status_text(const c_inventory_slot& slot)
{
    const float charge = slot.oxygen;
    // Written as a negated comparison, so a charge that is not a number counts as full. A kind
    // with a maximum of 0 is full at charge 0.
    const bool full = !(charge < inventory_item_get_definition(slot.item).max_charge);
    std::string text;
    switch (slot.item)
    {
    case 1:
    case 3:
        // These two kinds compare with a fixed 100, not with the definition's maximum. A charge of
        // 42 gives "<1>Air: <3>42%".
        text =
            "<1>Air: " + formatted(charge < 100.0f ? "<3>%.0f%%" : "<2>%.0f%%", static_cast<double>(charge));
        break;
    case 18:
        text = "<1>Air: " + formatted(full ? "<2>%.0f%%" : "<3>%.0f%%", static_cast<double>(charge));
        break;
    case 15:
    case 17:
    case 19:
    case 20:
    case 21:
    case 23:
    case 24:
    case 25:
    case 30:
        text = "<1>Battery: " + formatted(full ? "<2>%.0f%%" : "<3>%.0f%%", static_cast<double>(charge));
        break;
    case 10:
        // The two formats differ by a space: a full 10 reads "10.0L", a partly used 2.5 reads "2.5
        // L".
        text = "<1>Water: " + formatted(full ? "<2>%.1fL" : "<3>%.1f L", static_cast<double>(charge));
        break;
    case 26:
    case 27:
        text = "<1>Gas: " + formatted(full ? "<2>%.1f units" : "<3>%.1f units", static_cast<double>(charge));
        break;
    case 4:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 72:
        // Counts have no maximum to compare with, so only 0 takes the warning colour: "<3>x<3>0".
        text = slot.uses != 0 ? "<2>x<2>" + std::to_string(slot.uses) : "<3>x<3>" + std::to_string(slot.uses);
        break;
    default:
        break;
    }
    return vx_string(std::string_view(text));
}
