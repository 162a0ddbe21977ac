#pragma once
// item_slot_sync: the authority's check of a player's item slot update (request 74). A client
// tells the server the new content of one of its character's slots; the server compares it with
// the slot it stores and accepts only what the client may do on its own:
//
//   - an empty slot always passes: items may be spent or cleared;
//   - another kind than the stored one is refused: items enter slots through the server's work;
//   - the same kind keeps the stored colour, vehicle inventory and suppressed flag; its charge
//     may not rise (a charge that is not finite keeps the stored one);
//   - uses may not rise, except a weapon's up to its max_uses: freely with "infinite_ammo",
//     otherwise as far as ammunition of its kind covers it, first the peer's credit (what its
//     ammunition slots of that kind lost through its own updates earlier in the tick), then the
//     stored ammunition in slots 0 to 9 in order, which the server takes itself;
//   - kinds whose uses is a setting (item_slot_setting_ranges) stay within their range.
//
// The result is written into the sender's record at once, so the next update of the tick is
// compared against it, and relayed to every peer. The server's own client applies the relayed
// content one tick later, over what the same peer may have changed in between; so a slot this
// relay wrote in the current or previous tick is compared against what the relay wrote, not
// against the record.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "world/characters/c_character_inventory.h"

#include <array>
#include <cstdint>
#include <span>

struct item_weapon_pair
{
    std::int32_t weapon = 0;
    std::int32_t ammunition = 0;
};

// Weapons and the ammunition that loads them.
inline constexpr std::array<item_weapon_pair, 5> item_weapon_pairs{{
    {13, 14},
    {33, 34},
    {35, 36},
    {37, 38},
    {39, 40},
}};

// Kinds whose uses is a setting of the item, not a count: any value in the range is the
// player's to choose.
struct item_slot_setting_range
{
    std::int32_t kind = 0;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};
inline constexpr std::array<item_slot_setting_range, 2> item_slot_setting_ranges{{
    // Rope: its length setting.
    {22, 0, 5},
    // Hose: its mode.
    {16, 0, 1},
}};

// The pair whose weapon is the kind, or null.
[[nodiscard]] const item_weapon_pair* item_weapon_pair_of_weapon(std::int32_t kind);
// The pair whose ammunition is the kind, or null.
[[nodiscard]] const item_weapon_pair* item_weapon_pair_of_ammunition(std::int32_t kind);
// The setting range of the kind, or null for counted kinds.
[[nodiscard]] const item_slot_setting_range* item_slot_setting_range_of(std::int32_t kind);

// What one connection's updates carry between requests.
struct item_slot_sync_state
{
    // The tick the credit counts for; another tick starts it at 0.
    std::uint32_t credit_tick = 0;
    // Ammunition rounds lost through this tick's updates, per entry of item_weapon_pairs.
    std::array<std::int64_t, item_weapon_pairs.size()> credit{};
    // What this relay last wrote into each slot, and in which tick.
    std::array<c_inventory_slot, c_character_inventory::slot_count> written{};
    std::array<std::uint32_t, c_character_inventory::slot_count> written_tick{};
    std::array<bool, c_character_inventory::slot_count> has_written{};
    // The console line of the first refused or corrected update was printed.
    bool reported = false;
};

enum class e_item_slot_verdict : std::uint8_t
{
    accepted,
    // Accepted with corrected values.
    clamped,
    // Nothing is stored or relayed.
    refused,
};

// One slot the check stores and relays.
struct item_slot_change
{
    std::uint32_t index = 0;
    c_inventory_slot slot;
};

struct item_slot_sync_result
{
    e_item_slot_verdict verdict = e_item_slot_verdict::refused;
    // Why it was refused or corrected; null when accepted as sent.
    const char* reason = nullptr;
    // The requested slot first, then the ammunition slots the server took rounds from.
    std::array<item_slot_change, 1 + c_character_inventory::last_small_slot + 1> changes{};
    std::uint32_t change_count = 0;

    [[nodiscard]] std::span<const item_slot_change> changed() const { return {changes.data(), change_count}; }
};

// The check of one update against the stored inventory of the sender's character. The slot
// index must be 0 to 10 and the kind inside the item table (the relay's own checks). `stored`
// is not changed: the caller stores every change of the result. The state's credit and
// written slots are updated as if it did.
[[nodiscard]] item_slot_sync_result item_slot_sync_check(const c_character_inventory& stored,
                                                         item_slot_sync_state& state, std::uint32_t tick,
                                                         std::uint32_t slot_index,
                                                         const c_inventory_slot& wanted, bool infinite_ammo);
