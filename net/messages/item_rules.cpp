/*
 * Two independent, stateless rules choose an ore's lifespan and a slot's label.
 */
#include "net/messages/item_rules.h"

std::uint32_t ore_lifespan_for_kind(std::int32_t ore_kind)
{
    // No range check: kinds such as -1 or 12 also get 3600.
    const bool long_lived = ore_kind == 3 || (ore_kind >= 6 && ore_kind <= 11);
    return long_lived ? 14400u : 3600u;
}

vx_string inventory_slot_label(const c_inventory_slot& slot, const vx_string& text)
{
    if (slot.item == item_type_ore)
        return {};
    return text;
}
