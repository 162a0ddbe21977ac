/*
 * Pins the contents of the built-in inventory item table and the behaviour of its lookups by kind.
 * Chosen rows are compared field by field, then rules are checked over the whole table, then the
 * placement vectors, where groups of kinds are compared with one representative row. The last case
 * covers kinds outside the table. The rows are read as they stand with no definitions resolved, so
 * definition pointers are expected to be null.
 */
#include "definitions/inventory_item_table.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

// Expected values of one row. The cases fill it by position, so a field added or moved here shifts
// the meaning of every initializer in TellingRows.
struct row_case
{
    std::int32_t kind;
    const char* display_name;
    const char* name;
    std::uint32_t category;
    // Signed, because the radio row (kind 19) holds -1.
    std::int32_t max_uses;
    // Zero for items that don't merge, even when they have uses: the SMG has 40 uses and limit 0,
    // pistol ammo has 17 and 17.
    std::int32_t stack_limit;
    float max_charge;
    float recharge_time;
    float drain_time;
    float pose_blend;
    std::uint32_t flags;
};

TEST(InventoryItemTable, TellingRows)
{
    const row_case cases[] = {
        {0, "Empty", "", item_category_none, 0, 0, 0, 0, 0, 1, 0},
        {1, "Diving Equipment", "inventory_outfit_diving", item_category_outfit, 0, 0, 100, 150, 300, 1, 0},
        {4, "Parachute", "inventory_outfit_parachute", item_category_outfit, 1, 0, 0, 0, 0, 1, 1},
        {9, "Defibrillator", "inventory_equipment_defibrillator", item_category_large, 4, 0, 100, 30, 10, 0,
         4},
        {10, "Fire Extinguisher", "inventory_equipment_fire_extinguisher", item_category_large, 0, 0, 9, 0,
         90, 0, 12},
        {15, "Flashlight", "inventory_equipment_flashlight", item_category_small, 0, 0, 100, 1500, 1500, 1,
         0},
        {19, "Radio", "inventory_equipment_radio", item_category_small, -1, 0, 100, 600, 3000, 1, 0},
        {24, "Strobe Light (Infrared)", "inventory_equipment_strobe_light_infrared", item_category_small, 0,
         0, 100, 3000, 3000, 1, 1},
        {28, "Coal", "inventory_equipment_coal", item_category_small, 0, 0, 0, 0, 0, 0.7f, 4},
        {36, "Pistol Ammo", "inventory_equipment_pistol_ammo", item_category_small, 17, 17, 0, 0, 0, 1, 2},
        {37, "SMG", "inventory_equipment_smg", item_category_large, 40, 0, 0, 0, 0, 0.5f, 12},
        {41, "Grenade", "inventory_equipment_grenade", item_category_small, 1, 1, 0, 0, 0, 1, 2},
        {42, "Machine Gun Ammo K", "", item_category_large, 50, 50, 0, 0, 25, 0, 4},
        {56, "Rotary Auto Ammo I", "", item_category_large, 25, 25, 0, 0, 25, 0, 4},
        {61, "Heavy Auto Ammo I", "", item_category_large, 10, 10, 0, 0, 25, 0, 4},
        {71, "Artillery Shell I", "", item_category_large, 1, 0, 0, 0, 25, 0, 4},
        {72, "Glowstick", "inventory_equipment_glowstick", item_category_small, 12, 12, 0, 0, 0, 1, 18},
        {78, "Tactical Vest", "inventory_outfit_wep_tactical_vest", item_category_outfit, 0, 0, 0, 0, 1200, 1,
         0},
    };
    for (const row_case& c : cases)
    {
        // Adds the kind to each failure message in the loop, as the checks themselves don't name
        // the row.
        SCOPED_TRACE(c.kind);
        const inventory_item_info& row = inventory_item_get_definition(c.kind);
        EXPECT_EQ(row.display_name, c.display_name);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.category, c.category);
        EXPECT_EQ(row.max_uses, c.max_uses);
        EXPECT_EQ(row.stack_limit, c.stack_limit);
        EXPECT_EQ(row.max_charge, c.max_charge);
        EXPECT_EQ(row.recharge_time, c.recharge_time);
        EXPECT_EQ(row.drain_time, c.drain_time);
        // Compared exactly, not within a tolerance: the coal row passes only if the table holds
        // the same float as 0.7f.
        EXPECT_EQ(row.pose_blend, c.pose_blend);
        EXPECT_EQ(row.flags, c.flags);
        EXPECT_EQ(row.hint, "");
        // Holds only while no library is resolved into the table, so a test in the same process
        // that loads one has to undo it, as DefinitionSounds does in TearDown.
        EXPECT_EQ(row.definition, nullptr);
    }
}

TEST(InventoryItemTable, WholeTableRules)
{
    const auto table = inventory_item_table();
    // An ASSERT, because the loop below indexes the table by kind and must not run on a shorter
    // one. Valid kinds are 0 to 78.
    ASSERT_EQ(table.size(), 79u);
    for (std::int32_t kind = 0; kind < inventory_item_count; ++kind)
    {
        SCOPED_TRACE(kind);
        const inventory_item_info& row = table[static_cast<std::size_t>(kind)];
        // Comparing addresses shows that the lookup hands out the table's own row, not a copy, and
        // that a row's position is its kind.
        EXPECT_EQ(&row, &inventory_item_get_definition(kind));
        EXPECT_FALSE(row.display_name.view().empty());
        // Keys: none for the empty row and the vehicle ammunition; an outfit or equipment key
        // matching the slot class otherwise.
        const std::string_view key = row.name.view();
        if (kind == 0 || (kind >= 42 && kind <= 71))
        {
            EXPECT_TRUE(key.empty());
        }
        else if (row.category == item_category_outfit)
        {
            EXPECT_TRUE(key.starts_with("inventory_outfit_")) << key;
        }
        else
        {
            EXPECT_TRUE(key.starts_with("inventory_equipment_")) << key;
        }
        // Compares two conditions, so it fails both when kind 0 has a category and when another
        // kind has none.
        EXPECT_EQ(row.category == item_category_none, kind == 0);
        // Items that merge hold at most one stack's worth.
        if (row.stack_limit != 0)
        {
            EXPECT_EQ(row.stack_limit, row.max_uses);
        }
    }
    // Firearms never merge; their magazines do.
    for (std::int32_t firearm : {33, 35, 37, 39})
    {
        EXPECT_EQ(inventory_item_get_definition(firearm).stack_limit, 0);
        EXPECT_GT(inventory_item_get_definition(firearm + 1).stack_limit, 0);
    }
}

// Exact comparison of the nine placement vectors and nothing else; pose_blend, for one, may
// differ. A placement field added to the row must be added here too, or the group checks below
// won't notice a difference in it.
bool same_placement(const inventory_item_info& a, const inventory_item_info& b)
{
    return a.hold_offset == b.hold_offset && a.hand_rotation == b.hand_rotation &&
           a.model_rotation == b.model_rotation && a.model_offset == b.model_offset &&
           a.model_offset_alt == b.model_offset_alt && a.arm_offset == b.arm_offset &&
           a.second_hand_rotation == b.second_hand_rotation && a.attach_offset == b.attach_offset &&
           a.attach_rotation == b.attach_rotation;
}

TEST(InventoryItemTable, PlacementVectors)
{
    const inventory_item_info& empty = inventory_item_get_definition(0);
    EXPECT_EQ(empty.hold_offset, (vx_vec3{0.0f, 0.05f, 0.3f}));
    EXPECT_EQ(empty.attach_rotation, (vx_vec3{}));
    // These kinds carry the same placement as the empty row, two of whose vectors are pinned just
    // above.
    for (std::int32_t kind : {1, 2, 3, 4, 5, 7, 16, 22, 29, 74, 75, 76, 77, 78})
    {
        EXPECT_TRUE(same_placement(inventory_item_get_definition(kind), empty)) << kind;
    }
    // Each of the three loops compares a run of kinds with the kind just before it: 43 to 46 with
    // 42, 48 to 61 with 47, 63 to 66 with 62. They prove that the rows agree, not what the values
    // are, so a change made to a whole run still passes them.
    for (std::int32_t kind = 43; kind <= 46; ++kind)
    {
        EXPECT_TRUE(same_placement(inventory_item_get_definition(kind), inventory_item_get_definition(42)))
            << kind;
    }
    for (std::int32_t kind = 48; kind <= 61; ++kind)
    {
        EXPECT_TRUE(same_placement(inventory_item_get_definition(kind), inventory_item_get_definition(47)))
            << kind;
    }
    for (std::int32_t kind = 63; kind <= 66; ++kind)
    {
        EXPECT_TRUE(same_placement(inventory_item_get_definition(kind), inventory_item_get_definition(62)))
            << kind;
    }

    const inventory_item_info& pistol = inventory_item_get_definition(35);
    // The two model offsets differ, so swapping them in the row would fail here.
    EXPECT_EQ(pistol.model_offset, (vx_vec3{0.02f, 0.005f, 0.005f}));
    EXPECT_EQ(pistol.model_offset_alt, (vx_vec3{0.03f, 0.0f, 0.0f}));
    EXPECT_EQ(pistol.second_hand_rotation, (vx_vec3{0.6f, 0.0f, 0.0f}));
    // Minus a quarter turn in radians. Kind 62 is the row that 63 to 66 were compared with, so
    // this value is pinned for them as well.
    EXPECT_EQ(inventory_item_get_definition(62).model_rotation, (vx_vec3{-1.5707964f, 0.0f, 0.0f}));
    EXPECT_EQ(inventory_item_get_definition(31).attach_offset, (vx_vec3{0.0f, -0.06f, -0.03f}));
    EXPECT_EQ(inventory_item_get_definition(72).attach_rotation, (vx_vec3{0.0f, -0.5f, 0.5f}));
}

TEST(InventoryItemTable, KindsOutsideTheTable)
{
    // 79 is the first kind past the end and -1 the last one before the start; the other two lie
    // far outside on either side.
    for (std::int32_t kind : {79, -1, 1000, INT32_MIN})
    {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(inventory_item_is_valid(kind));
        // The lookup still returns a readable row here, with no category, no uses, no stack limit
        // and no flags, so code that skips the validity check sees an item that can do nothing.
        const inventory_item_info& row = inventory_item_get_definition(kind);
        EXPECT_EQ(row.category, item_category_none);
        EXPECT_EQ(row.stack_limit, 0);
        EXPECT_EQ(row.max_uses, 0);
        EXPECT_EQ(row.flags, 0u);
        // Differs from kind 0, whose display name is "Empty".
        EXPECT_EQ(inventory_item_get_name(kind), "");
    }
    // The name given is the row's display name, not the inventory_equipment_glowstick key in its
    // name field.
    EXPECT_EQ(inventory_item_get_name(72), "Glowstick");
    EXPECT_EQ(inventory_item_get_description(72), "");
}

} // namespace
