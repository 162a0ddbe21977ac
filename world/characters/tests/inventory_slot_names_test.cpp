/*
 * Checks the names shown for inventory slots, first by asking for an ore kind's name directly and
 * then through a slot whose uses field holds that kind. The names come from the shared text table,
 * which is filled before the first test.
 */
#include "world/characters/inventory_slot_names.h"

#include <gtest/gtest.h>

namespace
{

class InventorySlotNames : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const text_catalogue_entry& entry : text_catalogue())
        {
            text_table_set(text_table_get_instance(), entry.id, entry.text);
        }
    }
};

TEST_F(InventorySlotNames, OreKinds)
{
    // Kinds 1 to 11 have their own names; values on either side, such as 12 and -1, become Coal.
    const struct
    {
        std::int32_t ore_kind;
        const char* name;
    } cases[] = {{1, "Iron Ore"},
                 {2, "Aluminium Ore"},
                 {3, "Gold Ore"},
                 {4, "Gold Rich Dirt"},
                 {5, "Uranium Ore"},
                 {6, "Iron Ingot"},
                 {7, "Steel Ingot"},
                 {8, "Aluminium Ingot"},
                 {9, "Impure Gold Ingot"},
                 {10, "Gold Ingot"},
                 {11, "Uranium Ingot"},
                 {0, "Coal"},
                 {12, "Coal"},
                 {-1, "Coal"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ore_kind);
        EXPECT_EQ(ore_type_get_name(c.ore_kind), c.name);
        c_inventory_slot ore = c_inventory_slot::construct_item(item_ore);
        ore.uses = c.ore_kind;
        // For ore the passed name gives way: uses 3 yields Gold Ore.
        EXPECT_EQ(inventory_slot_display_name(ore, "Coal lump"), c.name);
    }
}

TEST_F(InventorySlotNames, OtherItemsKeepTheGivenName)
{
    c_inventory_slot flare = c_inventory_slot::construct_item(12);
    // As an ore kind, 7 would read Steel Ingot.
    flare.uses = 7;
    EXPECT_EQ(inventory_slot_display_name(flare, "Flare"), "Flare");
}

} // namespace
