#pragma once
// c_character_inventory: the eleven item slots a character carries.
//
//   slot 0      empty hands; never filled by the slot rules
//   slot 1      the large item
//   slots 2-9   small items
//   slot 10     the outfit
//
// Item kinds are read through the item table. A slot keeps whatever kind it was given or read,
// so saves round-trip unchanged; a kind outside the table acts as category none: it never
// merges, never moves and is never placed.
//
// Save form, "inventory_data" of a character record: XML attribute
// "character_active_item_index" (left out when 0) and the child elements "character_item_1"
// to "character_item_10" holding slots 1 to 10; binary: the active index (4 bytes), then slots
// 1 to 10 (22 bytes each), 224 bytes. Slot 0 and `is_hidden` are not saved.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstdint>

// In an existing slot: the kind with its full uses and charge, white, not suppressed;
// `is_active` and `vehicle_inventory_id` keep their values. A kind outside the item table
// leaves the slot alone.
void set_full_item(c_inventory_slot& slot, std::int32_t kind);

class c_character_inventory
{
public:
    static constexpr std::uint32_t slot_count = 11;
    static constexpr std::uint32_t large_slot = 1;
    static constexpr std::uint32_t first_small_slot = 2;
    static constexpr std::uint32_t last_small_slot = 9;
    static constexpr std::uint32_t outfit_slot = 10;
    static constexpr std::uint32_t binary_size = 4 + 10 * c_inventory_slot::binary_size;

    // Where find_slot_for_item puts an item.
    struct slot_search
    {
        bool found = false;
        std::uint32_t index = 0;
        // The item merges into the slot's stack rather than filling an empty slot.
        bool merges = false;

        friend bool operator==(const slot_search&, const slot_search&) = default;
    };

    // The slot in hand, as saved and sent; an index outside 0 to 10 counts as empty hands.
    std::uint32_t active_index = 0;
    // The item in hand is put away.
    bool is_hidden = false;
    std::array<c_inventory_slot, slot_count> slots;

    // Slot n; an index outside 0 to 10 gives slot 0.
    [[nodiscard]] c_inventory_slot& get_slot(std::uint32_t n);
    [[nodiscard]] const c_inventory_slot& get_slot(std::uint32_t n) const;
    // The active index, or 0 while the item is put away unless forced. An active index outside
    // 0 to 10 gives 0.
    [[nodiscard]] std::uint32_t get_active_index(bool force) const;
    [[nodiscard]] c_inventory_slot& get_active_slot(bool force) { return get_slot(get_active_index(force)); }
    [[nodiscard]] c_inventory_slot& get_outfit_slot() { return slots[outfit_slot]; }

    // The starting kit: every slot emptied, then a flashlight in slot 2 and binoculars in slot 3,
    // each full. The active index and `is_hidden` are not touched.
    void reset_to_default();
    // Moves misplaced items where their category belongs. Nothing is ever destroyed: a large
    // item or outfit swaps with what holds its slot, and a small item with no free small slot
    // stays where it is.
    void sort_into_slots();
    // Where a new item goes: first a stack of the same kind with room (and, for colour-stacked
    // kinds, nearly the same colour) in slots 1 to 9, else an empty slot of its category.
    [[nodiscard]] slot_search find_slot_for_item(const c_inventory_slot& item) const;

    // The save form (see above) in the archive's mode and direction.
    void serialise(vx_archive& archive, vx_xml_node* node);

    friend bool operator==(const c_character_inventory&, const c_character_inventory&) = default;
};

// The inventory in the child element "inventory_data", removed again when it ends empty;
// reading a missing element leaves the inventory as it was.
void serialise_child_inventory_data(vx_archive& archive, vx_xml_node* parent,
                                    c_character_inventory& inventory);
