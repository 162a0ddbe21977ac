/*
 * Checks the character inventory by building one, calling an operation on it and comparing the
 * outcome with expected slots, indices or text. The cases rest on eleven slots: 0 is the hands, 1
 * takes large items, 2 to 9 small ones and 10 the outfit. The starting kit fills slots 2 and 3, so
 * 4 is the first small slot free in it. The save cases pass inventories through the archive as XML
 * and as binary and compare what comes back.
 */
#include "world/characters/c_character_inventory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{

constexpr vx_color white{255, 255, 255, 255};

// Uses and colour are overwritten after construction, so item(36) holds 0 uses where set_full_item
// gives 17. A case that needs a stack or a magazine must pass its count.
c_inventory_slot item(std::int32_t kind, std::int32_t uses = 0, vx_color color = white)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(kind);
    slot.uses = uses;
    slot.color = color;
    return slot;
}

// Flashlight in 2, binoculars in 3.
c_character_inventory kit()
{
    c_character_inventory inventory;
    inventory.reset_to_default();
    return inventory;
}

// The kit already takes slots 2 and 3, so filling 4 to 9 leaves no small slot free.
c_character_inventory small_slots_full()
{
    c_character_inventory inventory = kit();
    for (std::uint32_t i = 4; i <= 9; ++i)
    {
        inventory.slots[i] = item(8); // compass
    }
    return inventory;
}

TEST(CharacterInventory, StartingKitAndFullItems)
{
    c_character_inventory inventory;
    inventory.active_index = 4;
    // Each field is set away from its emptied value, so one that the reset forgets, or clears by
    // mistake, shows up in the comparison below.
    inventory.slots[7] = {37, 3.0f, 9, true, {1, 2, 3, 4}, 12, true};
    inventory.reset_to_default();
    EXPECT_EQ(inventory.active_index, 4u);
    EXPECT_EQ(inventory.slots[2], (c_inventory_slot{15, 100.0f, 0, false, white, 0, false}));
    EXPECT_EQ(inventory.slots[3], (c_inventory_slot{6, 0.0f, 0, false, white, 0, false}));
    // Emptied, but the switch and the vehicle inventory stay.
    EXPECT_EQ(inventory.slots[7], (c_inventory_slot{0, 0.0f, 0, true, white, 12, false}));

    c_inventory_slot slot{0, 0.0f, 0, true, {9, 9, 9, 9}, 5, true};
    set_full_item(slot, 36);
    // Filling replaces kind, oxygen, uses, colour and the last flag, but keeps the switch and
    // vehicle inventory 5. Kind 36 starts with 17 uses.
    EXPECT_EQ(slot, (c_inventory_slot{36, 0.0f, 17, true, white, 5, false}));
    set_full_item(slot, 19);
    EXPECT_EQ(slot.uses, -1); // the radio starts with -1
    EXPECT_EQ(slot.oxygen, 100.0f);

    // Kinds outside the table leave the slot alone.
    const c_inventory_slot before = slot;
    set_full_item(slot, 79);
    set_full_item(slot, -1);
    EXPECT_EQ(slot, before);
}

TEST(CharacterInventory, ActiveSlot)
{
    c_character_inventory inventory = kit();
    inventory.active_index = 3;
    EXPECT_EQ(inventory.get_active_slot(false).item, 6);
    inventory.is_hidden = true;
    // Hidden counts as empty hands unless the argument is true, which reads the stored index
    // regardless; active_index itself still holds 3.
    EXPECT_EQ(inventory.get_active_index(false), 0u);
    EXPECT_EQ(inventory.get_active_index(true), 3u);
    // An index from a damaged save is empty hands, never a slot beyond the eleven.
    inventory.active_index = 4000000000u;
    // is_hidden is still set, but passing true skips it, so this 0 comes from the range check.
    EXPECT_EQ(inventory.get_active_index(true), 0u);
    // Addresses are compared because empty slots can be equal by value, and a reference to the
    // wrong one would then pass.
    EXPECT_EQ(&inventory.get_active_slot(true), &inventory.slots[0]);
    EXPECT_EQ(&inventory.get_slot(11), &inventory.slots[0]);
    EXPECT_EQ(&inventory.get_outfit_slot(), &inventory.slots[10]);
}

struct placement_case
{
    const char* name;
    std::function<c_character_inventory()> inventory;
    c_inventory_slot item;
    c_character_inventory::slot_search expected;
};

TEST(CharacterInventory, FindSlotForItem)
{
    const auto with = [](std::uint32_t index, c_inventory_slot slot, std::uint32_t active = 0)
    {
        // Captured by copy, since the outer lambda's parameters are gone by the time the case loop
        // calls this one.
        return [=]
        {
            c_character_inventory inventory = kit();
            inventory.slots[index] = slot;
            inventory.active_index = active;
            return inventory;
        };
    };
    // Glowsticks merge when red, green and blue each lie within 2 of the stack's. {12, 198, 32, 0}
    // is 2 away in each and its alpha is ignored; a red of 13 is 3 away, so that item goes to free
    // slot 4 instead.
    const vx_color green{10, 200, 30, 255};
    // A merge needs the same known kind, uses on the item and some room in the stack, not room for
    // all of it: a magazine at 16 of 17 still takes an offer of 5. Without a merge, a small item
    // goes to the active slot if that is a free small one, else to the lowest free small slot:
    // with 4 taken it gets 7 when 7 is active, but 5 when the hands are. Large items and outfits
    // have one slot each and fail when it is taken.
    const placement_case cases[] = {
        {"full pistol magazine takes no more", with(4, item(36, 17)), item(36, 5), {true, 5, false}},
        {"pistol magazine with room", with(4, item(36, 16)), item(36, 5), {true, 4, true}},
        {"an item without uses never merges", with(4, item(36, 16)), item(36, 0), {true, 5, false}},
        {"glowsticks 2 apart stack",
         with(6, item(72, 3, green)),
         item(72, 1, {12, 198, 32, 0}),
         {true, 6, true}},
        {"glowsticks 3 apart do not",
         with(6, item(72, 3, green)),
         item(72, 1, {13, 200, 30, 255}),
         {true, 4, false}},
        {"colour matters only for glowsticks", with(4, item(36, 1, green)), item(36, 1), {true, 4, true}},
        {"large stacks merge in slot 1", with(1, item(42, 20)), item(42, 5), {true, 1, true}},
        {"the active slot is preferred", with(4, item(8), 7), item(8), {true, 7, false}},
        {"a taken active slot is not", with(7, item(8), 7), item(8), {true, 4, false}},
        {"hands are not a small slot", with(4, item(8), 0), item(8), {true, 5, false}},
        {"large item", kit, item(22), {true, 1, false}},
        {"large slot taken", with(1, item(7)), item(22), {}},
        {"outfit", kit, item(3), {true, 10, false}},
        {"outfit slot taken", with(10, item(1)), item(3), {}},
        {"small slots full", small_slots_full, item(12, 4), {}},
        {"empty", kit, item(0), {}},
        {"kind 79", kit, item(79, 1), {}},
        {"kind 0xFFFFFFFF", with(4, item(-1, 1)), item(-1, 1), {}},
    };
    for (const placement_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The search runs on a const inventory: it only reports a place, and moving or merging the
        // item is left to the caller.
        const c_character_inventory inventory = c.inventory();
        const c_character_inventory::slot_search found = inventory.find_slot_for_item(c.item);
        EXPECT_EQ(found.found, c.expected.found);
        EXPECT_EQ(found.index, c.expected.index);
        EXPECT_EQ(found.merges, c.expected.merges);
    }
}

struct sorting_case
{
    const char* name;
    std::function<void(c_character_inventory&)> before;
    // Applied to a second fresh kit, so it must write each slot that should differ from the kit,
    // including those that sorting leaves as the before step set them.
    std::function<void(c_character_inventory&)> after;
};

TEST(CharacterInventory, SortIntoSlotsNeverDestroysAnItem)
{
    const c_inventory_slot old_outfit{1, 40.0f, 0, false, white, 0, false};
    const c_inventory_slot new_outfit{3, 90.0f, 0, true, {5, 5, 5, 255}, 8, false};
    // An emptied slot keeps its switch and vehicle inventory.
    const auto emptied = [](const c_inventory_slot& slot)
    { return c_inventory_slot{0, 0.0f, 0, slot.is_active, white, slot.vehicle_inventory_id, false}; };

    const sorting_case cases[] = {
        {"outfit in hands swaps with the worn one",
         [&](c_character_inventory& inv)
         {
             inv.slots[0] = new_outfit;
             inv.slots[10] = old_outfit;
         },
         [&](c_character_inventory& inv)
         {
             inv.slots[0] = old_outfit;
             inv.slots[10] = new_outfit;
         }},
        {"outfit in hands moves to a free outfit slot",
         [&](c_character_inventory& inv) { inv.slots[0] = new_outfit; },
         [&](c_character_inventory& inv)
         {
             inv.slots[10] = new_outfit;
             // A move, unlike a swap, leaves the switch on and vehicle inventory 8 in both slots:
             // the outfit slot receives the whole slot, while the emptied hands keep those two
             // values.
             inv.slots[0] = emptied(new_outfit);
         }},
        {"large item in a small slot swaps with slot 1",
         [&](c_character_inventory& inv)
         {
             // Kind 22 needs slot 1, so the two exchange places and item 7 ends in slot 5, even
             // though slot 4 is free.
             inv.slots[5] = item(22);
             inv.slots[1] = item(7);
         },
         [&](c_character_inventory& inv)
         {
             inv.slots[5] = item(7);
             inv.slots[1] = item(22);
         }},
        {"small item in slot 1 moves to the first free small slot",
         [&](c_character_inventory& inv) { inv.slots[1] = item(36, 9); },
         [&](c_character_inventory& inv)
         {
             inv.slots[4] = item(36, 9);
             inv.slots[1] = emptied(item(36, 9));
         }},
        {"small item in hands stays when the small slots are full",
         [&](c_character_inventory& inv)
         {
             // With no free small slot nothing moves and nothing is pushed out, so both steps
             // build the same inventory.
             inv = small_slots_full();
             inv.slots[0] = item(12, 3);
         },
         [&](c_character_inventory& inv)
         {
             inv = small_slots_full();
             inv.slots[0] = item(12, 3);
         }},
        {"outfit in the large slot and large item in the outfit slot trade places",
         [&](c_character_inventory& inv)
         {
             inv.slots[1] = old_outfit;
             inv.slots[10] = item(16);
         },
         [&](c_character_inventory& inv)
         {
             inv.slots[1] = item(16);
             inv.slots[10] = old_outfit;
         }},
        {"kinds outside the table stay and are not displaced",
         [&](c_character_inventory& inv)
         {
             // Item 22 would swap into slot 1 if a known kind lay there, but the unknown 79 is not
             // moved, so 22 stays in the hands.
             inv.slots[0] = item(22);
             inv.slots[1] = item(79, 5);
             inv.slots[6] = item(-1, 2);
             inv.slots[10] = item(1000);
         },
         [&](c_character_inventory& inv)
         {
             inv.slots[0] = item(22);
             inv.slots[1] = item(79, 5);
             inv.slots[6] = item(-1, 2);
             inv.slots[10] = item(1000);
         }},
    };
    for (const sorting_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_character_inventory inventory = kit();
        c.before(inventory);
        c_character_inventory expected = kit();
        c.after(expected);
        inventory.sort_into_slots();
        EXPECT_EQ(inventory, expected);
    }
}

// The inventory in "inventory_data" under a top element "character".
vx_array<std::uint8_t> write_inventory(e_archive_mode mode, c_character_inventory& inventory)
{
    // The second argument makes this archive write; read_inventory passes false. The same
    // serialise function serves both directions, so it takes the inventory by non-const reference
    // even when writing.
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "character",
        [&](vx_xml_node* node) { serialise_child_inventory_data(archive, node, inventory); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

void read_inventory(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                    c_character_inventory& inventory)
{
    vx_archive archive(mode, false);
    // A failed load ends only this helper; the calling test carries on and compares an inventory
    // that was not read.
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "character",
                            [&](vx_xml_node* node)
                            { serialise_child_inventory_data(archive, node, inventory); });
    EXPECT_FALSE(archive.overrun());
}

std::string text_of(const vx_array<std::uint8_t>& output)
{
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

TEST(CharacterInventory, SaveForm)
{
    c_character_inventory empty;
    EXPECT_EQ(text_of(write_inventory(e_archive_mode::xml, empty)).find("inventory_data"), std::string::npos);

    c_character_inventory inventory = kit();
    inventory.active_index = 3;
    inventory.slots[1] = item(22);
    inventory.slots[9] = item(200, 4); // a kind this table does not know is kept as it is
    inventory.slots[10] = item(3);
    const std::string text = text_of(write_inventory(e_archive_mode::xml, inventory));
    // Values at their default are left out: item 22 has no uses attribute, while an oxygen of 100
    // is written. The space after each number keeps character_item_1 from matching
    // character_item_10.
    for (const char* expected :
         {"<inventory_data character_active_item_index=\"3\">", "<character_item_1 item=\"22\"/>",
          "<character_item_2 item=\"15\" oxygen=\"100\"/>", "<character_item_3 item=\"6\"/>",
          "<character_item_9 item=\"200\" uses=\"4\"/>", "<character_item_10 item=\"3\"/>"})
    {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    }
    EXPECT_EQ(text.find("character_item_4"), std::string::npos);
    EXPECT_EQ(text.find("character_item_0"), std::string::npos);

    // Slot 0 and the hidden flag are not saved.
    inventory.slots[0] = item(12);
    inventory.is_hidden = true;
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        const vx_array<std::uint8_t> output = write_inventory(mode, inventory);
        if (mode == e_archive_mode::binary)
        {
            EXPECT_EQ(output.size(), c_character_inventory::binary_size);
            // The literal pins the size, so a format change that also changes binary_size still
            // fails here.
            EXPECT_EQ(output.size(), 224u);
        }
        // Reading starts from a new inventory because slots absent from the XML keep what they
        // held, and leftovers would break the comparison.
        c_character_inventory back;
        read_inventory(mode, output, back);
        c_character_inventory expected = inventory;
        expected.slots[0] = c_inventory_slot{};
        expected.is_hidden = false;
        EXPECT_EQ(back, expected);
    }
}

TEST(CharacterInventory, MissingChildrenLeaveSlotsAsTheyWere)
{
    const std::string text =
        "<character><inventory_data><character_item_5 item=\"8\"/></inventory_data></character>";
    vx_array<std::uint8_t> input(static_cast<std::uint32_t>(text.size()));
    std::memcpy(input.data(), text.data(), text.size());
    c_character_inventory inventory = kit();
    // An absent index attribute does not act like an absent slot: slots 2 and 3 keep the kit's
    // items, but this 6 is replaced.
    inventory.active_index = 6;
    read_inventory(e_archive_mode::xml, input, inventory);
    c_character_inventory expected = kit();
    expected.slots[5] = item(8);
    EXPECT_EQ(inventory, expected); // the active index read as its default
}

} // namespace
