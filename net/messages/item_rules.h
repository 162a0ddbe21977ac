#pragma once
// Small item rules shared by requests and events. (A character's attachment set travels through
// serialise_character_attachments in engine/serialise/formats/c_character_attach_state.h.)

#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"

#include <cstdint>

// Item type of a loose piece of ore.
inline constexpr std::int32_t item_type_ore = 28;
// Ore types 0 (coal) to 11 (uranium ingot): a store's index, an ore item's uses, the kind of the
// hopper events and of request 93.
inline constexpr std::uint32_t ore_type_count = 12;

// Lifespan of a loose ore object made by a request: 14400 for the kinds 3 and 6 to 11, 3600 for
// every other kind.
[[nodiscard]] std::uint32_t ore_lifespan_for_kind(std::int32_t ore_kind);

// The label shown for a slot: empty for ore, otherwise a copy of `text`.
[[nodiscard]] vx_string inventory_slot_label(const c_inventory_slot& slot, const vx_string& text);
