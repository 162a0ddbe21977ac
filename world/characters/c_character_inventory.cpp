/*
 * Keeps a character's items in fixed slots and decides where an item may lie by the category its
 * kind has in the item table. A slot counts as empty when its item is 0, whatever its other fields
 * hold. find_slot_for_item only reports a slot, and filling or merging is left to its caller,
 * while sort_into_slots moves items itself and empties the slot they came from through clear_item.
 */
#include "world/characters/c_character_inventory.h"

#include "definitions/inventory_item_table.h"

#include <cstdlib>
#include <utility>

namespace
{

constexpr vx_color white{255, 255, 255, 255};

constexpr std::array<const char*, 10> item_child_names{
    "character_item_1", "character_item_2", "character_item_3", "character_item_4", "character_item_5",
    "character_item_6", "character_item_7", "character_item_8", "character_item_9", "character_item_10"};

// Empties the item; `is_active` and `vehicle_inventory_id` stay.
void clear_item(c_inventory_slot& slot)
{
    slot.item = 0;
    slot.oxygen = 0.0f;
    slot.uses = 0;
    slot.color = white;
    slot.is_surpressed = false;
}

std::uint32_t category_of(const c_inventory_slot& slot)
{
    return inventory_item_get_definition(slot.item).category;
}

// The slot a category belongs in, for the slots that are one alone.
bool is_right_place(std::uint32_t index, std::uint32_t category)
{
    switch (category)
    {
    case item_category_small:
        return index >= c_character_inventory::first_small_slot &&
               index <= c_character_inventory::last_small_slot;
    case item_category_large:
        return index == c_character_inventory::large_slot;
    case item_category_outfit:
        return index == c_character_inventory::outfit_slot;
    // Other categories have no right place, so sort_into_slots has to stop them itself before it
    // moves anything.
    default:
        return false;
    }
}

bool colours_close(const vx_color& a, const vx_color& b)
{
    // Each channel may differ by at most 2: red 100 matches 102 but not 103. Alpha is not
    // compared.
    return std::abs(a.r - b.r) < 3 && std::abs(a.g - b.g) < 3 && std::abs(a.b - b.b) < 3;
}

} // namespace

void set_full_item(c_inventory_slot& slot, std::int32_t kind)
{
    if (!inventory_item_is_valid(kind))
    {
        return;
    }
    const inventory_item_info& row = inventory_item_get_definition(kind);
    slot.item = kind;
    slot.uses = row.max_uses;
    slot.oxygen = row.max_charge;
    slot.color = white;
    slot.is_surpressed = false;
}

c_inventory_slot& c_character_inventory::get_slot(std::uint32_t n)
{
    return slots[n < slot_count ? n : 0];
}

const c_inventory_slot& c_character_inventory::get_slot(std::uint32_t n) const
{
    return slots[n < slot_count ? n : 0];
}

std::uint32_t c_character_inventory::get_active_index(bool force) const
{
    // Forcing overrides only `is_hidden`. The range test holds either way, so the result can index
    // `slots` directly.
    if ((is_hidden && !force) || active_index >= slot_count)
    {
        return 0;
    }
    return active_index;
}

void c_character_inventory::reset_to_default()
{
    // Emptying comes first, since the kit fills just two slots. Each slot's `is_active` passes
    // through both steps unchanged.
    for (c_inventory_slot& slot : slots)
    {
        clear_item(slot);
    }
    set_full_item(slots[2], 15); // flashlight
    set_full_item(slots[3], 6);  // binoculars
}

void c_character_inventory::sort_into_slots()
{
    for (std::uint32_t i = 0; i < slot_count; ++i)
    {
        c_inventory_slot& source = slots[i];
        const std::uint32_t category = category_of(source);
        // Slot 0 is no item's right place, so it goes on to the category checks. For the other
        // slots this test also ensures that source and target below are different slots.
        if (i != 0 && (source.item == 0 || is_right_place(i, category)))
        {
            continue;
        }

        if (category == item_category_small)
        {
            // The lowest free slot wins: with slots 2 and 3 taken, a small item in slot 1 moves to
            // slot 4. The break keeps it from being looked at again once source is empty.
            for (std::uint32_t target = first_small_slot; target <= last_small_slot; ++target)
            {
                if (slots[target].item == 0)
                {
                    slots[target] = source;
                    clear_item(source);
                    break;
                }
            }
            // With no free small slot the item stays where it is.
            continue;
        }
        if (category != item_category_large && category != item_category_outfit)
        {
            continue;
        }

        // Example: an outfit in slot 1 and a large item in slot 10 trade places at i = 1, and i =
        // 10 then finds its outfit already in place.
        c_inventory_slot& target = slots[category == item_category_large ? large_slot : outfit_slot];
        if (target.item == 0)
        {
            target = source;
            clear_item(source);
        }
        else if (category_of(target) != item_category_none)
        {
            // The item that held the slot takes the mover's place.
            std::swap(target, source);
        }
        // A kind outside the table never moves, so it is not displaced either.
    }
}

c_character_inventory::slot_search
c_character_inventory::find_slot_for_item(const c_inventory_slot& item) const
{
    const std::int32_t kind = item.item;
    if (kind == 0 || !inventory_item_is_valid(kind))
    {
        return {};
    }
    const inventory_item_info& row = inventory_item_get_definition(kind);

    // An item with no uses left skips stacking and needs an empty slot. A stack qualifies as soon
    // as it is below the limit, without checking that all the uses fit: with a limit of 10, a
    // stack at 9 matches an item with 5 uses, so the caller has to handle the sum.
    if (row.stack_limit > 0 && item.uses > 0)
    {
        const bool by_colour = (row.flags & item_flag_colour_stack) != 0;
        for (std::uint32_t i = large_slot; i <= last_small_slot; ++i)
        {
            const c_inventory_slot& slot = slots[i];
            if (slot.item == kind && slot.uses < row.stack_limit &&
                (!by_colour || colours_close(slot.color, item.color)))
            {
                return {true, i, true};
            }
        }
    }

    switch (row.category)
    {
    case item_category_small:
        // An empty small slot in hand beats lower free ones: with slots 2 and 5 free and 5 active,
        // the answer is 5. The raw index is read, so `is_hidden` makes no difference here.
        if (active_index >= first_small_slot && active_index <= last_small_slot &&
            slots[active_index].item == 0)
        {
            return {true, active_index, false};
        }
        for (std::uint32_t i = first_small_slot; i <= last_small_slot; ++i)
        {
            if (slots[i].item == 0)
            {
                return {true, i, false};
            }
        }
        return {};
    case item_category_large:
        return slots[large_slot].item == 0 ? slot_search{true, large_slot, false} : slot_search{};
    case item_category_outfit:
        return slots[outfit_slot].item == 0 ? slot_search{true, outfit_slot, false} : slot_search{};
    default:
        return {};
    }
}

void c_character_inventory::serialise(vx_archive& archive, vx_xml_node* node)
{
    // The order of these calls is the binary layout, so the index must stay ahead of the slots. It
    // is not range-checked here; get_active_index does that when it is used.
    archive.serialise_u32(node, "character_active_item_index", active_index, 0);
    const vx_serialise_context context;
    for (std::uint32_t i = 0; i < item_child_names.size(); ++i)
    {
        // Name 0 goes with slot 1, so the tenth name reaches slot 10, the last one. A longer name
        // list would index past the slots.
        serialise_child_character_item(archive, context, node, item_child_names[i], slots[i + 1]);
    }
}

void serialise_child_inventory_data(vx_archive& archive, vx_xml_node* parent,
                                    c_character_inventory& inventory)
{
    archive.serialise_child(parent, "inventory_data", inventory);
}
