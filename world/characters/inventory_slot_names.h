#pragma once
// Names shown for inventory slots. The ore item (kind 28) is one item for every ore lump and
// ingot: its `uses` holds the ore kind, and its name comes from that.

#include "definitions/text_table.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"

#include <cstdint>

// The item kind of ore lumps and ingots.
inline constexpr std::int32_t item_ore = 28;

// The text of an ore kind: 1 to 11 the ores and ingots, anything else coal.
[[nodiscard]] text_id ore_type_get_text_id(std::int32_t ore_kind);
// That text from the text table.
[[nodiscard]] vx_string ore_type_get_name(std::int32_t ore_kind);

// For the ore item the name of its ore kind, otherwise a copy of `name` (the kind's display
// name, passed by the caller).
[[nodiscard]] vx_string inventory_slot_display_name(const c_inventory_slot& slot, const vx_string& name);
