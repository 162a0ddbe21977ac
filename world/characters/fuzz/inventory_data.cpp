// Fuzz target: a character's inventory read from its binary save form, then put through the slot
// rules. Any kind a slot holds (inside the item table or not) must be handled without reading
// out of bounds; the inventory must write out and read back unchanged, and sorting must never
// lose an item.

#include "cmake/fuzz_require.h"
#include "world/characters/c_character_inventory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace
{

// The item kinds held, in order, for comparing what sorting kept.
std::array<std::int32_t, c_character_inventory::slot_count>
sorted_kinds(const c_character_inventory& inventory)
{
    std::array<std::int32_t, c_character_inventory::slot_count> kinds{};
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
    {
        kinds[i] = inventory.slots[i].item;
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

bool same_bytes(const c_character_inventory& a, const c_character_inventory& b)
{
    for (std::uint32_t i = 1; i < c_character_inventory::slot_count; ++i)
    {
        const c_inventory_slot& x = a.slots[i];
        const c_inventory_slot& y = b.slots[i];
        if (x.item != y.item || std::memcmp(&x.oxygen, &y.oxygen, 4) != 0 || x.uses != y.uses ||
            x.is_active != y.is_active || x.color != y.color ||
            x.vehicle_inventory_id != y.vehicle_inventory_id || x.is_surpressed != y.is_surpressed)
        {
            return false;
        }
    }
    return a.active_index == b.active_index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_character_inventory inventory;
    {
        vx_archive reader(e_archive_mode::binary, false);
        fuzz_require(reader.load_input(std::span<const std::uint8_t>(data, size)));
        inventory.serialise(reader, nullptr);
        // What follows the inventory, if anything, is an item to place.
        c_inventory_slot extra;
        extra.serialise(reader, nullptr);
        const c_character_inventory::slot_search found = inventory.find_slot_for_item(extra);
        fuzz_require(!found.found || (found.index >= 1 && found.index < c_character_inventory::slot_count));
        set_full_item(extra, extra.uses);
    }

    vx_array<std::uint8_t> output;
    {
        vx_archive writer(e_archive_mode::binary, true);
        inventory.serialise(writer, nullptr);
        fuzz_require(writer.copy_output(output));
        fuzz_require(output.size() == c_character_inventory::binary_size);
    }
    c_character_inventory back;
    {
        vx_archive reader(e_archive_mode::binary, false);
        fuzz_require(reader.load_input(output));
        back.serialise(reader, nullptr);
        fuzz_require(!reader.overrun());
    }
    fuzz_require(same_bytes(back, inventory));

    (void)inventory.get_active_slot(true);
    const auto kinds = sorted_kinds(inventory);
    inventory.sort_into_slots();
    fuzz_require(sorted_kinds(inventory) == kinds);
    return 0;
}
