/*
 * Checks the functions that decide which mesh files a component loads: the named slots for each
 * kind, the wheel file names, the inventory item table and the fixed instrument, microprocessor
 * and weapon sets. The functions are called directly with plain values, so the tests need no
 * files, definitions or GPU. Results are compared element by element, which makes the order of a
 * set and the slot of a name part of what is checked.
 */
#include "definitions/component_mesh_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using enum e_definition_mesh;

// One row of the kind table. The order inside the list counts, because it is compared as a vector.
struct kind_case
{
    std::int32_t type;
    std::vector<e_definition_mesh> meshes;
};

TEST(ComponentMeshSets, NamedMeshesByKind)
{
    // Kinds 7 and 29 hold the same four slots, but 29 has editor_only before mesh_1, so the two
    // rows are not interchangeable. Kind 28 has editor_only alone, and -1 shows that a kind
    // outside the range gives an empty set.
    const kind_case cases[] = {
        {0, {}},
        {1, {data, mesh_0, mesh_1, mesh_2, editor_only}},
        {2, {data, mesh_0, mesh_1, editor_only}},
        {3, {}},
        {4, {data, mesh_0, editor_only}},
        {5, {data, mesh_0}},
        {6, {data, editor_only}},
        {7, {data, mesh_0, mesh_1, editor_only}},
        {9, {data}},
        {21, {data, mesh_0, mesh_1}},
        {28, {editor_only}},
        {29, {data, mesh_0, editor_only, mesh_1}},
        {32, {data, mesh_0, editor_only}},
        {37, {}},
        {38, {data, mesh_0, mesh_1}},
        {41, {data, editor_only}},
        {44, {data, mesh_0, mesh_1, editor_only}},
        {53, {data, mesh_0, editor_only, mesh_1, mesh_2}},
        {59, {data, mesh_0, editor_only, mesh_1}},
        {60, {}},
        {-1, {}},
    };
    for (const kind_case& c : cases)
    {
        const auto meshes = definition_meshes_of_kind(c.type);
        EXPECT_EQ(std::vector<e_definition_mesh>(meshes.begin(), meshes.end()), c.meshes) << c.type;
    }
}

TEST(ComponentMeshSets, EveryKindUpTo59ButTheListedOnesHasADataMesh)
{
    // Kind 28 belongs here although its set is not empty: its first entry is editor_only, not
    // data.
    const std::set<std::int32_t> without = {0, 3, 15, 23, 26, 28, 37};
    for (std::int32_t type = 0; type <= 59; ++type)
    {
        const auto meshes = definition_meshes_of_kind(type);
        // The emptiness check must come first, since front() on an empty range is undefined.
        const bool has_data = !meshes.empty() && meshes.front() == data;
        EXPECT_EQ(has_data, without.count(type) == 0) << type;
    }
}

// Copies the names into std::string so that a whole array can be compared, and printed on failure,
// in one step. Unused slots become empty strings and keep their position.
std::vector<std::string> texts(const std::array<vx_string, wheel_mesh_count>& names)
{
    std::vector<std::string> out;
    for (const vx_string& name : names)
    {
        out.emplace_back(name.c_str());
    }
    return out;
}

TEST(ComponentMeshSets, WheelMeshesByTypeAndSuspensionFlag)
{
    const vx_string stem("meshes/wheel");
    EXPECT_EQ(texts(wheel_mesh_names(stem, 1u << 23, 0)),
              (std::vector<std::string>{"meshes/wheel_l.mesh", "meshes/wheel_m.mesh", "meshes/wheel_h.mesh",
                                        "", "", "", "", ""}));
    // Type 1 uses the bare stem in slot 0 and adds suffixes in slots 3 to 6. The track name in
    // slot 7 does not depend on the stem.
    EXPECT_EQ(texts(wheel_mesh_names(stem, 0, 1)),
              (std::vector<std::string>{"meshes/wheel", "", "", "meshes/wheel_wishbone.mesh",
                                        "meshes/wheel_plate.mesh", "meshes/wheel_sus_base.mesh",
                                        "meshes/wheel_sus_spring.mesh", "meshes/component_tank_track.mesh"}));
    const char* tracks[] = {"meshes/component_tank_track_medium.mesh",
                            "meshes/component_tank_track_large.mesh",
                            "meshes/component_tank_track_small.mesh"};
    // Bit 23 is set here too, yet slot 0 stays the bare stem: for these types the wheel type wins
    // over the flag.
    for (std::uint32_t type = 2; type <= 4; ++type)
    {
        const auto names = wheel_mesh_names(stem, 1u << 23, type);
        EXPECT_EQ(names[7], tracks[type - 2]);
        EXPECT_EQ(names[0], "meshes/wheel");
    }
    // Any other wheel type is a plain wheel.
    EXPECT_EQ(wheel_mesh_names(stem, 1u << 23, 5)[2], "meshes/wheel_h.mesh");
    EXPECT_TRUE(wheel_mesh_names(stem, 1u << 23, 5)[7].is_empty());
}

TEST(ComponentMeshSets, InventoryItemsGetTheMeshOfTheirOwnNameInRequestOrder)
{
    const auto meshes = inventory_item_mesh_names();
    // 5 outfit items, then 41 and 2 more, make 48.
    ASSERT_EQ(meshes.size(), 48u);
    const std::pair<std::int32_t, std::string> vests[] = {
        {74, "meshes/component_inventory_outfit_plate_vest.mesh"},
        {75, "meshes/component_inventory_outfit_chest_rig.mesh"},
        {76, "meshes/component_inventory_outfit_bomb_disposal.mesh"},
        {77, "meshes/component_inventory_outfit_armour_vest.mesh"},
        {78, "meshes/component_inventory_outfit_tactical_vest.mesh"},
    };
    for (std::size_t i = 0; i < std::size(vests); ++i)
    {
        EXPECT_EQ(meshes[i].item, vests[i].first);
        EXPECT_EQ(meshes[i].file_name, vests[i].second);
    }
    // Then 1 to 41, 72 and 73, each id once and inside the table.
    std::int32_t expected = 1;
    std::set<std::int32_t> seen;
    for (std::size_t i = 5; i < meshes.size(); ++i)
    {
        EXPECT_EQ(meshes[i].item, expected);
        // Index 5 holds item 1 and index 45 holds item 41; the jump then puts 72 and 73 at indexes
        // 46 and 47.
        expected = expected == 41 ? 72 : expected + 1;
    }
    for (const inventory_item_mesh& mesh : meshes)
    {
        // insert() reports false in second for an id that was already there, so a duplicate fails
        // on its own id.
        EXPECT_TRUE(seen.insert(mesh.item).second) << mesh.item;
        EXPECT_LT(static_cast<std::int32_t>(mesh.item), inventory_item_count);
    }
    // Index 37 is item 33, since the run starts with item 1 at index 5.
    EXPECT_EQ(std::string(meshes[5 + 32].file_name), "meshes/component_inventory_equipment_speargun.mesh");
}

TEST(ComponentMeshSets, FixedSets)
{
    EXPECT_EQ(instrument_mesh_name(0), "meshes/component_instrument_display_panel.mesh");
    EXPECT_EQ(instrument_mesh_name(18), "meshes/component_instrument_display_seven_segment_seg_7.mesh");
    EXPECT_EQ(instrument_mesh_name(26), "meshes/component_instrument_display_bar_dynamic.mesh");
    // 26 is the last index with a name; the next one gives an empty string rather than reading
    // past the table.
    EXPECT_TRUE(instrument_mesh_name(27).is_empty());
    EXPECT_EQ(std::string(microprocessor_mesh_names()[3]), "meshes/component_microprocessor_top_corner.mesh");
    EXPECT_EQ(std::string(weapon_mesh_names()[4]), "meshes/fx_muzzle_flash.mesh");
}

} // namespace
