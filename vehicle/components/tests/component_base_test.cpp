/*
 * Checks what vehicle components share through their bases, using small concrete parts: fresh
 * state, damage, surface colours, names, port and coupling lookups and the data handed to Lua. The
 * block stands for the plain base, the handle for parts with port lists and the ladder for a
 * dynamic base without them. Definitions come from a builder and are attached by address, so a
 * change made through the builder is seen by the component at its next call, and the builder has
 * to stay alive as long as the component uses it. A last test covers the list that counts names.
 */
#include "engine/core/vx_string.h"
#include "vehicle/components/c_scene_vehicle_component_basic.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_buoyancy.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <vector>

namespace
{

// Reads the starting values first and changes the damage last, so a component passes only once: it
// leaves here with a damage of 12.
void expect_fresh(c_scene_vehicle_component_base& component)
{
    EXPECT_EQ(component.orientation, vx_mat3i{});
    EXPECT_EQ(component.color_base, 0xFFFFFFFFu);
    EXPECT_EQ(component.color_base_2, 0xFFFFFFFFu);
    EXPECT_EQ(component.color_base_3, 0xFFFFFFFFu);
    EXPECT_EQ(component.color_additive, 0xFFFFFFFFu);
    EXPECT_EQ(component.damage, 0u);
    EXPECT_EQ(component.damage_tolerance, 0u);
    EXPECT_EQ(component.data_version, 3u);
    EXPECT_EQ(component.voxel_position, vx_vec3i{});
    EXPECT_EQ(component.definition, nullptr);
    EXPECT_TRUE(component.surface_colors.empty());
    // Null for a component that is not built on the dynamic base, in which case the name and list
    // checks do not apply.
    if (c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base())
    {
        EXPECT_TRUE(dynamic->custom_name.view().empty());
        EXPECT_EQ(dynamic->get_logic_slot_count(), 0u);
        EXPECT_EQ(dynamic->get_coupling_count(), 0u);
    }
    // Damage stops at 50 and the call returns what was stored: 75 gives 50. The largest unsigned
    // value gives 50 as well, so it is not taken for a negative number. A lower value replaces a
    // higher one, as 12 does here.
    EXPECT_EQ(component.set_damage(75), 50u);
    EXPECT_EQ(component.damage, 50u);
    EXPECT_EQ(component.set_damage(0xFFFFFFFFu), 50u);
    EXPECT_EQ(component.set_damage(12), 12u);
}

} // namespace

TEST(ComponentBase, FreshComponentOfEachBase)
{
    c_scene_vehicle_component_block block;
    c_scene_vehicle_component_buoyancy buoyancy;
    c_scene_vehicle_component_handle handle;
    for (c_scene_vehicle_component_base* component :
         std::vector<c_scene_vehicle_component_base*>{&block, &buoyancy, &handle})
    {
        SCOPED_TRACE(static_cast<int>(component->get_type()));
        expect_fresh(*component);
    }
    EXPECT_EQ(buoyancy.spare, 0u);
    // The sizes are unsigned and cannot cancel each other out, so a sum of 0 means that each list
    // is empty.
    EXPECT_EQ(handle.slot_lists.logic.size() + handle.slot_lists.fluid.size() +
                  handle.slot_lists.torque.size() + handle.slot_lists.electric.size() +
                  handle.slot_lists.rope.size() + handle.slot_lists.sail.size() + handle.couplings.size(),
              0u);
}

TEST(ComponentBase, SetAllColoursFollowsTheDefinitionsSurfaces)
{
    component_definition_builder builder(0);
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1);
    c_scene_vehicle_component_block block;
    block.set_definition(&builder.get());
    block.set_all_colours(0x11223344u);
    // The block was never resized by hand; painting alone brought the array to the two surfaces of
    // the definition.
    ASSERT_EQ(block.surface_colors.size(), 2u);

    // The definition gained surfaces: the array is made the new length before painting.
    builder.surface({0, 1, 0}, 2).surface({0, 1, 0}, 3);
    block.set_all_colours(0xAABBCCDDu);
    ASSERT_EQ(block.surface_colors.size(), 4u);
    for (std::uint32_t colour : block.surface_colors)
    {
        EXPECT_EQ(colour, 0xAABBCCDDu);
    }
    EXPECT_EQ(block.color_base, 0xAABBCCDDu);
    EXPECT_EQ(block.color_base_2, 0xAABBCCDDu);
    EXPECT_EQ(block.color_base_3, 0xAABBCCDDu);
    EXPECT_EQ(block.color_additive, 0xAABBCCDDu);
}

// Takes one component through growing, staying equal, shrinking and losing its definition. The
// entries 1 and 2 differ from the base colour, so a kept entry can be told from a painted one.
TEST(ComponentBase, ResizeSurfaceColoursKeepsOldEntriesAndPaintsNewOnesBase)
{
    component_definition_builder builder(9);
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1);
    c_scene_vehicle_component_basic basic;
    basic.set_definition(&builder.get());
    basic.resize_surface_colours();
    ASSERT_EQ(basic.surface_colors.size(), 2u);
    basic.surface_colors.at(0) = 1;
    basic.surface_colors.at(1) = 2;
    basic.color_base = 0x12345678u;

    // Two surfaces become five. Entries 0 and 1 keep their values, and the three new ones take
    // color_base as it is at the time of the resize.
    builder.surface({1, 0, 0}, 0).surface({1, 0, 0}, 1).surface({1, 0, 0}, 4);
    basic.resize_surface_colours();
    ASSERT_EQ(basic.surface_colors.size(), 5u);
    const std::vector<std::uint32_t> grown(basic.surface_colors.begin(), basic.surface_colors.end());
    EXPECT_EQ(grown, (std::vector<std::uint32_t>{1, 2, 0x12345678u, 0x12345678u, 0x12345678u}));

    // Same length: nothing changes.
    basic.surface_colors.at(4) = 9;
    basic.resize_surface_colours();
    EXPECT_EQ(basic.surface_colors.at(4), 9u);

    // Fewer surfaces: the front entries stay.
    c_component_definition& definition = builder.get();
    while (definition.surfaces.size() > 1)
    {
        definition.surfaces.pop_back();
    }
    basic.resize_surface_colours();
    ASSERT_EQ(basic.surface_colors.size(), 1u);
    EXPECT_EQ(basic.surface_colors.at(0), 1u);

    // No definition: no surfaces.
    basic.set_definition(nullptr);
    basic.resize_surface_colours();
    EXPECT_TRUE(basic.surface_colors.empty());
}

// Both definitions have the same id and file name and differ in the flag alone. The name is set
// once and stays on the handle, so switching the definition is enough to hide or show it.
TEST(ComponentBase, CustomNameNeedsTheDefinitionFlag)
{
    component_definition_builder plain(22, 0);
    plain.file_name("test_handle_name_key");
    component_definition_builder nameable(22, definition_flag_custom_name);
    nameable.file_name("test_handle_name_key");
    c_scene_vehicle_component_handle handle;
    handle.custom_name = vx_string("Bow door");

    handle.set_definition(&plain.get());
    EXPECT_FALSE(handle.query_definition_flag());
    EXPECT_FALSE(handle.has_custom_name());
    EXPECT_EQ(handle.get_display_name().view(), plain.get().get_display_name().view());
    EXPECT_NE(handle.get_display_name().view(), "Bow door");

    handle.set_definition(&nameable.get());
    EXPECT_TRUE(handle.has_custom_name());
    EXPECT_EQ(handle.get_display_name().view(), "Bow door");
    EXPECT_EQ(handle.get_display_name_copy().view(), "Bow door");

    // The flag only allows a custom name; an empty one still counts as none.
    handle.custom_name = vx_string();
    EXPECT_FALSE(handle.has_custom_name());

    // The plain base never has a custom name.
    c_scene_vehicle_component_block block;
    block.set_definition(&nameable.get());
    EXPECT_FALSE(block.query_definition_flag());
    EXPECT_FALSE(block.has_custom_name());
}

TEST(ComponentBase, PortAndCouplingAccessOutOfRangeGivesNull)
{
    c_scene_vehicle_component_handle handle;
    // Empty lists have capacity 0: the lookups must not reach the ring arithmetic.
    EXPECT_EQ(handle.get_logic_slot(0), nullptr);
    EXPECT_EQ(handle.get_fluid_slot(0), nullptr);
    EXPECT_EQ(handle.get_torque_slot(0), nullptr);
    EXPECT_EQ(handle.get_electric_slot(0), nullptr);
    EXPECT_EQ(handle.get_rope_slot(0), nullptr);
    EXPECT_EQ(handle.get_sail_slot(7), nullptr);
    EXPECT_EQ(handle.get_coupling(0), nullptr);

    vehicle_component_coupling first;
    vehicle_component_coupling second;
    handle.couplings.push_back(&first);
    handle.couplings.push_back(&second);
    ASSERT_EQ(handle.get_coupling_count(), 2u);
    EXPECT_EQ(handle.get_coupling(1), &second);
    EXPECT_EQ(handle.get_coupling(2), nullptr);
    // The largest index would wrap around if it were added to the ring's front position before the
    // range check, and could then land on a real element.
    EXPECT_EQ(handle.get_coupling(0xFFFFFFFFu), nullptr);

    // Ring order: after a front removal, index 0 is the next element.
    static_cast<void>(handle.couplings.pop_front());
    // Indexes count from the current front, not from the storage: `second` moves from index 1 to
    // 0, and index 1 is now out of range.
    EXPECT_EQ(handle.get_coupling(0), &second);
    EXPECT_EQ(handle.get_coupling(1), nullptr);

    // The dynamic base has no lists at all.
    c_scene_vehicle_component_ladder ladder;
    EXPECT_EQ(ladder.get_coupling_count(), 0u);
    EXPECT_EQ(ladder.get_coupling(0), nullptr);
    EXPECT_EQ(ladder.get_logic_slot(0), nullptr);
}

// A component may be asked before it has a definition, so each lookup must test for null first and
// answer with null, 0 or an empty name.
TEST(ComponentBase, DefinitionLookupsWithoutADefinitionFindNothing)
{
    c_scene_vehicle_component_block block;
    EXPECT_EQ(block.get_surface_count(), 0u);
    EXPECT_EQ(block.find_surface({0, 0, 0}, 0), nullptr);
    EXPECT_EQ(block.find_port_entry({0, 0, 0}), nullptr);
    EXPECT_EQ(block.find_port_entry_by_key(0, e_logic_node_mode::input, e_logic_node_type::on_off), nullptr);
    EXPECT_EQ(block.get_mass(), 0.0f);
    EXPECT_TRUE(block.get_display_name().view().empty());
    EXPECT_EQ(block.get_definition_value(true), 0u);
}

TEST(ComponentBase, FindPortEntryTakesTheFirstNodeAtThePosition)
{
    component_definition_builder builder(22);
    builder.logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number, 0, "out")
        .logic_node({0, 1, 0}, e_logic_node_mode::input, e_logic_node_type::on_off, 0, "first")
        .logic_node({0, 1, 0}, e_logic_node_mode::input, e_logic_node_type::number, 0, "second")
        .logic_node({0, 2, 0}, e_logic_node_mode::input, e_logic_node_type::on_off, 0, "third");
    c_scene_vehicle_component_handle handle;
    handle.set_definition(&builder.get());
    ASSERT_NE(handle.find_port_entry({0, 1, 0}), nullptr);
    EXPECT_EQ(handle.find_port_entry({0, 1, 0})->label.view(), "first");
    EXPECT_EQ(handle.find_port_entry({5, 5, 5}), nullptr);
    // The index counts only nodes that match both mode and type. Among the switch inputs "first"
    // is 0 and "third" is 1, while the number input between them is passed over.
    c_definition_logic_node* second_on_off =
        handle.find_port_entry_by_key(1, e_logic_node_mode::input, e_logic_node_type::on_off);
    ASSERT_NE(second_on_off, nullptr);
    EXPECT_EQ(second_on_off->label.view(), "third");
}

TEST(ComponentScriptData, PushesNameAndPositionAndKeepsTheStack)
{
    component_definition_builder builder(22, definition_flag_custom_name);
    c_scene_vehicle_component_handle handle;
    handle.set_definition(&builder.get());
    // The length is given because the name contains a zero byte, at which a plain C string would
    // end: 5 letters, the zero, a space and 5 more letters make 12.
    handle.custom_name = vx_string(std::string_view("winch\0 lever", 12));
    handle.voxel_position = {-3, 7, 120};

    // Closes the Lua state even when an ASSERT leaves the test early.
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_State* state = owner.get();
    ASSERT_NE(state, nullptr);
    lua_pushinteger(state, 99); // something below the table
    lua_newtable(state);
    const int top = lua_gettop(state);

    // The table is passed as -1, which names another slot as soon as something is pushed. The call
    // therefore answers with the absolute index, 2 here, and leaves the stack at the height it
    // found.
    EXPECT_EQ(handle.push_lua_data(state, -1), top);
    EXPECT_EQ(lua_gettop(state), top);

    ASSERT_EQ(lua_getfield(state, -1, "name"), LUA_TSTRING);
    std::size_t length = 0;
    const char* name = lua_tolstring(state, -1, &length);
    EXPECT_EQ(std::string_view(name, length), std::string_view("winch\0 lever", 12));
    // Each lua_getfield pushes one value. It has to be popped again before the next lookup, or -1
    // would no longer be the table.
    lua_pop(state, 1);

    ASSERT_EQ(lua_getfield(state, -1, "pos"), LUA_TTABLE);
    const char* keys[] = {"x", "y", "z"};
    const double expected[] = {-3.0, 7.0, 120.0};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(lua_getfield(state, -1, keys[i]), LUA_TNUMBER) << keys[i];
        EXPECT_EQ(lua_tonumber(state, -1), expected[i]);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    EXPECT_EQ(lua_gettop(state), top);
    // The number placed below the table is unharmed, so nothing beneath it was popped or
    // overwritten.
    EXPECT_EQ(lua_tointeger(state, 1), 99);
}

// Names are equal only when all their bytes are: case, a trailing space and a zero byte inside
// each make a new entry. "Hull" is added three times and ends at 1 + 2 - 1 = 2, since a negative
// count is subtracted from the same entry.
TEST(NameCountList, CountsByteEqualNamesTogether)
{
    name_count_list list;
    list.add(vx_string("Hull"), 1);
    list.add(vx_string("hull"), 1);
    list.add(vx_string("Hull"), 2);
    list.add(vx_string("Hull "), 1);
    list.add(vx_string(std::string_view("Hu\0ll", 5)), 1);
    list.add(vx_string("Hu"), 4);
    list.add(vx_string("Hull"), -1);

    struct expected_entry
    {
        std::string_view name;
        std::int32_t count;
    };
    // Listed in the order in which each name was first added, which the list keeps.
    const expected_entry expected[] = {
        {"Hull", 2}, {"hull", 1}, {"Hull ", 1}, {std::string_view("Hu\0ll", 5), 1}, {"Hu", 4}};
    ASSERT_EQ(list.entries.size(), std::size(expected));
    for (std::uint32_t i = 0; i < list.entries.size(); ++i)
    {
        EXPECT_EQ(list.entries.at(i).name.view(), expected[i].name) << i;
        EXPECT_EQ(list.entries.at(i).count, expected[i].count) << i;
    }
}
