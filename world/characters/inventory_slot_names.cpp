#include "world/characters/inventory_slot_names.h"

#include <array>

namespace
{

// Ore kinds 1 to 11: iron, aluminium, gold ore, gold-rich dirt, uranium ore, then the iron,
// steel, aluminium, impure gold, gold and uranium ingots.
constexpr std::array<text_id, 11> ore_text_ids{2208, 2209, 2210, 2211, 2212, 2213,
                                               2214, 2215, 2216, 2217, 2218};
constexpr text_id coal_text_id = 1976;

} // namespace

text_id ore_type_get_text_id(std::int32_t ore_kind)
{
    if (ore_kind < 1 || ore_kind > static_cast<std::int32_t>(ore_text_ids.size()))
    {
        return coal_text_id;
    }
    return ore_text_ids[static_cast<std::size_t>(ore_kind - 1)];
}

vx_string ore_type_get_name(std::int32_t ore_kind)
{
    vx_string name;
    text_table_get(name, ore_type_get_text_id(ore_kind));
    return name;
}

vx_string inventory_slot_display_name(const c_inventory_slot& slot, const vx_string& name)
{
    if (slot.item == item_ore)
    {
        return ore_type_get_name(slot.uses);
    }
    return name;
}
