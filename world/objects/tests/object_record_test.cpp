/*
 * Exercises a single object record without a registry, in three independent groups: what filling
 * an inventory slot does to the look, which display name a type gets, and what the record pushes
 * to Lua. The first two groups run from tables of rows, where a row gives the input and the
 * expected result. The name group needs the text table filled before its first lookup. The Lua
 * group owns a fresh state per test and reads fields back as tagged text, so that a value's Lua
 * type is checked along with the value.
 */
#include "world/objects/c_object_record.h"

#include "definitions/inventory_item_table.h"
#include "definitions/text_table.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

// Slot 10 dressing: what the outfit mesh and the parachute flags become.
struct outfit_case
{
    const char* name;
    bool is_male;
    std::uint32_t slot_index;
    e_dynamic_object_type type;
    std::int32_t item;
    // Expected mesh; -1: the appearance is left alone.
    std::int32_t mesh;
};

class ObjectRecordOutfitSlot : public ::testing::TestWithParam<outfit_case>
{
};

TEST_P(ObjectRecordOutfitSlot, DressesTheAppearanceForOutfitsOnly)
{
    const outfit_case& c = GetParam();
    c_object_record record(1, vx_mat4d{}, c.type);
    record.visual_data.is_male = c.is_male;
    // 99 is a marker that no row expects as a mesh, so a look that was left alone can be told from
    // one that was set to 0.
    record.visual_data.special_outfit_mesh = 99;
    record.is_parachute_open = true;
    record.is_parachute_active = true;
    const c_inventory_slot slot = c_inventory_slot::construct_item(c.item);
    record.set_inventory_slot(c.slot_index, slot);

    // Only characters store items, and slot 10 is the last valid index. Slot 11 and the animal row
    // must therefore leave the inventory untouched.
    const bool stored = c.type == dynamic_object_type_character && c.slot_index < 11;
    if (stored)
    {
        EXPECT_EQ(record.inventory_data.slots[c.slot_index].item, c.item);
    }
    else
    {
        // Comparing the whole inventory with a default one also catches a write that landed in
        // some other slot.
        EXPECT_EQ(record.inventory_data, c_character_inventory{});
    }
    if (c.mesh < 0)
    {
        EXPECT_EQ(record.visual_data.special_outfit_mesh, 99);
        EXPECT_FALSE(record.visual_data.outfit_changed);
        EXPECT_TRUE(record.is_parachute_open);
        return;
    }
    EXPECT_EQ(record.visual_data.special_outfit_mesh, c.mesh);
    EXPECT_TRUE(record.visual_data.outfit_changed);
    // Both flags started out true. A non-zero mesh such as 8 leaves them set, while mesh 0, from
    // emptying the slot, must clear both.
    EXPECT_EQ(record.is_parachute_open, c.mesh != 0);
    EXPECT_EQ(record.is_parachute_active, c.mesh != 0);
}

// The mesh depends on item and gender together, with no fixed step between the two: item 4 gives 7
// for male and 8 for female, item 76 gives 19 and 22. The binoculars row is stored in slot 10 yet
// keeps mesh 99.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectRecordOutfitSlot,
    ::testing::Values(outfit_case{"ParachuteFemale", false, 10, dynamic_object_type_character, 4, 8},
                      outfit_case{"ParachuteMale", true, 10, dynamic_object_type_character, 4, 7},
                      outfit_case{"BinocularsChangeNothing", false, 10, dynamic_object_type_character, 7, -1},
                      outfit_case{"EmptyingGivesZero", false, 10, dynamic_object_type_character, 0, 0},
                      outfit_case{"BombDisposalMale", true, 10, dynamic_object_type_character, 76, 19},
                      outfit_case{"BombDisposalFemale", false, 10, dynamic_object_type_character, 76, 22},
                      outfit_case{"TacticalVestFemale", false, 10, dynamic_object_type_character, 78, 20},
                      outfit_case{"HazmatMale", true, 10, dynamic_object_type_character, 29, 11},
                      outfit_case{"OtherSlotLeavesTheLook", true, 1, dynamic_object_type_character, 4, -1},
                      outfit_case{"Slot11Ignored", true, 11, dynamic_object_type_character, 4, -1},
                      outfit_case{"AnimalIgnored", true, 10, dynamic_object_type_animal, 4, -1}),
    [](const ::testing::TestParamInfo<outfit_case>& info) { return std::string(info.param.name); });

TEST(ObjectRecordOutfitSlot, BinocularsAreNotAnOutfit)
{
    // The table row the case above rests on.
    EXPECT_NE(inventory_item_get_definition(7).category, item_category_outfit);
    EXPECT_EQ(inventory_item_get_definition(4).category, item_category_outfit);
}

struct name_case
{
    // A plain integer rather than the enum, so rows can hold values outside the named types, such
    // as -1.
    std::int32_t type;
    const char* text;
};

class ObjectRecordTypeName : public ::testing::TestWithParam<name_case>
{
protected:
    // Runs once, before the first row. The names are looked up in the shared text table instance,
    // so its entries must be there by then.
    static void SetUpTestSuite()
    {
        for (const text_catalogue_entry& entry : text_catalogue())
            text_table_set(text_table_get_instance(), entry.id, entry.text);
    }
};

TEST_P(ObjectRecordTypeName, ComesFromTheTextTable)
{
    EXPECT_EQ(std::string(dynamic_object_type_get_name(GetParam().type).view()), GetParam().text);
}

// "Unknown" is expected for -1 but also for 57, which lies between the named 56 and 69. The lookup
// therefore needs a fallback inside the range as well as at its ends.
INSTANTIATE_TEST_SUITE_P(Table, ObjectRecordTypeName,
                         ::testing::Values(name_case{0, "Unknown"}, name_case{1, "Unknown"},
                                           name_case{2, "Crate"}, name_case{4, "Basketball"},
                                           name_case{12, "Clothing"}, name_case{13, "Office Chair"},
                                           name_case{23, "Book 2"}, name_case{24, "Loot"},
                                           name_case{25, "Blue Barrel"}, name_case{56, "Toxic Barrel"},
                                           name_case{57, "Unknown"}, name_case{69, "Coal"}, name_case{70, ""},
                                           name_case{73, "Drill Rod"}, name_case{74, "Unknown"},
                                           name_case{-1, "Unknown"}));

// The script table, read back from a real Lua state.
class ObjectRecordScriptTable : public ::testing::Test
{
protected:
    void SetUp() override { state.reset(luaL_newstate()); }

    // Pushes the record's table and gives one of its fields as text ("true", "12", "name" ...).
    std::string field(const c_object_record& record, const char* key)
    {
        // The table is built anew on each call, so a change made to the record between two calls
        // shows up in the second.
        record.push_script_table(state.get());
        lua_getfield(state.get(), -1, key);
        std::string text;
        // The integer test has to come before the general number test, because Lua reports both
        // subtypes as LUA_TNUMBER. In the other order, 17 would read "num 17.000000" instead of
        // "int 17".
        if (lua_isboolean(state.get(), -1))
            text = lua_toboolean(state.get(), -1) != 0 ? "true" : "false";
        else if (lua_isinteger(state.get(), -1))
            text = "int " + std::to_string(lua_tointeger(state.get(), -1));
        else if (lua_type(state.get(), -1) == LUA_TNUMBER)
            text = "num " + std::to_string(lua_tonumber(state.get(), -1));
        else if (lua_type(state.get(), -1) == LUA_TSTRING)
            text = lua_tostring(state.get(), -1);
        else
            text = "nil";
        // Removes the field and the table, leaving the stack as it was. The text has been copied
        // by now, which matters because the pointer from lua_tostring is only good while its value
        // is on the stack.
        lua_pop(state.get(), 2);
        return text;
    }

    struct closer
    {
        void operator()(lua_State* s) const { lua_close(s); }
    };
    std::unique_ptr<lua_State, closer> state;
};

TEST_F(ObjectRecordScriptTable, CarriesTheTenFields)
{
    c_object_record record(4, vx_mat4d{}, dynamic_object_type_creature);
    record.pseudo_health = 42.5f;
    record.is_ai = true;
    record.network_name.assign_text("Ada");
    record.creature_type = 17;
    record.creature_scale = 1.5f;
    record.push_script_table(state.get());
    std::int32_t keys = 0;
    // A nil key starts the traversal. Each round pops only the value, since lua_next needs the key
    // to find the next pair.
    lua_pushnil(state.get());
    while (lua_next(state.get(), -2) != 0)
    {
        ++keys;
        lua_pop(state.get(), 1);
    }
    // The finished traversal has taken its last key off, so only the table is left. The zero
    // height checked below shows that the push added exactly one value.
    lua_pop(state.get(), 1);
    EXPECT_EQ(keys, 10);
    EXPECT_EQ(lua_gettop(state.get()), 0);

    // The object type arrives as a float, unlike creature_type below, which is an integer; scripts
    // can see that difference.
    EXPECT_EQ(field(record, "object_type"), "num 72.000000");
    EXPECT_EQ(field(record, "hp"), "num 42.500000");
    EXPECT_EQ(field(record, "ai"), "true");
    EXPECT_EQ(field(record, "name"), "Ada");
    EXPECT_EQ(field(record, "creature_type"), "int 17");
    EXPECT_EQ(field(record, "scale"), "num 1.500000");
}

TEST_F(ObjectRecordScriptTable, HealthStatesAndInteraction)
{
    struct row
    {
        std::int32_t ticks;
        const char* incapacitated;
        const char* dead;
    };
    c_object_record record(1, vx_mat4d{}, dynamic_object_type_character);
    // Incapacitated holds from 1 to 35999 ticks and dead at exactly 0. At 36000 and at a negative
    // count the record is neither.
    for (const row& r : {row{1, "true", "false"}, row{35999, "true", "false"}, row{36000, "false", "false"},
                         row{0, "false", "true"}, row{-5, "false", "false"}})
    {
        SCOPED_TRACE(r.ticks);
        record.pseudo_incapacitated_ticks = r.ticks;
        EXPECT_EQ(field(record, "incapacitated"), r.incapacitated);
        EXPECT_EQ(field(record, "dead"), r.dead);
    }
    // Character type 2 is the one of these three that cannot be interacted with. Both spellings of
    // the key must give the same answer.
    for (const std::int32_t type : {0, 1, 2})
    {
        record.char_type = type;
        const char* expected = type == 2 ? "false" : "true";
        EXPECT_EQ(field(record, "interactable"), expected);
        EXPECT_EQ(field(record, "interactible"), expected);
    }
}

} // namespace
