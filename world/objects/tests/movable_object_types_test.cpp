/*
 * Pins the table of movable types by comparing lookups for chosen type numbers with literal
 * values, so a changed row has to be changed here as well. Label, mesh, size, mass and buoyancy
 * are checked together per type, also for numbers outside the table. The later tests cover what
 * spans several rows: shared meshes, the seasonal loot mesh, the ranges behind the predicates and
 * the order of the editor menu. No test sets up anything for another.
 */
#include "world/objects/movable_object_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Returning a std::string copies the characters out of the local buffer before it goes away, and
// makes comparisons with literals compare text, not addresses.
std::string mesh_of(std::int32_t type, std::uint32_t seasonal_flags = 0)
{
    char path[128];
    movable_type_mesh_path(type, seasonal_flags, path, sizeof(path));
    return path;
}

struct type_case
{
    std::int32_t type;
    const char* name; // null: no menu entry
    const char* mesh;
    vx_vec3 size;
    float mass;
    float buoyancy;
};

} // namespace

TEST(MovableObjectTypes, RowsAcrossTheTable)
{
    const type_case cases[] = {
        {0, "Crate", "meshes/crate.mesh", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f},
        {7, "Office Chair", "meshes/prop_chair_office.mesh", {1.1f, 1.45f, 1.0f}, 60.0f, 1.0f},
        {25, "Extinguisher", "meshes/prop_extinguisher.mesh", {0.35f, 0.85f, 0.25f}, 35.0f, 1.0f},
        {51, nullptr, "meshes/prop_flare.mesh", {0.3f, 0.25f, 0.25f}, 5.0f, 1.0f},
        {55, "Loot (chest sinking)", "meshes/collectable_chest.mesh", {1.0f, 1.0f, 1.0f}, 400.0f, 0.1f},
        {61, "Siege cartridge", "meshes/component_cart_l.mesh", {0.25f, 0.7f, 0.25f}, 40.0f, 1.0f},
        {69,
         "Firefighting Outfit",
         "meshes/dynamic_outfit_firefighter.mesh",
         {0.35f, 0.25f, 0.35f},
         75.0f,
         1.0f},
        // Labels as the items and meshes have them: 93 is the underwater torch.
        {93,
         "Underwater Welding Torch",
         "meshes/equipment_underwater_welding_torch.mesh",
         {0.25f, 0.25f, 0.25f},
         50.0f,
         1.0f},
        {94, "Welding Torch", "meshes/equipment_welding_torch.mesh", {0.25f, 0.55f, 0.25f}, 50.0f, 1.0f},
        {98, nullptr, "meshes/component_steam_coal.mesh", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f},
        {130, "Heavy Auto Ammo Box I", "meshes/equipment_shell_m.mesh", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f},
        {145, nullptr, "meshes/volcano_rock_a.mesh", {25.0f, 25.0f, 25.0f}, 1000.0f, 1.0f},
        {146, nullptr, "meshes/equipment_glowstick.mesh", {0.3f, 0.25f, 0.25f}, 5.0f, 0.55f},
        {160, nullptr, "meshes/equipment_impure_gold_ingot.mesh", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f},
        {163, "drill rod", "meshes/oil_drill_rod.mesh", {0.25f, 0.25f, 10.0f}, 100.0f, 0.0f},
        // Outside the table: the crate's mesh, the 0.95 m cube and 40 kg, no menu entry.
        {164, nullptr, "meshes/crate.mesh", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f},
        {-1, nullptr, "meshes/crate.mesh", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f},
        {INT32_MIN, nullptr, "meshes/crate.mesh", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f},
    };
    for (const type_case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const movable_object_type_row row = movable_type_row(c.type);
        // A type without a menu entry must give a null pointer, so an empty label would fail here;
        // real labels are compared by content.
        if (c.name == nullptr)
            EXPECT_EQ(row.display_name, nullptr);
        else
            EXPECT_STREQ(row.display_name, c.name);
        EXPECT_EQ(mesh_of(c.type), c.mesh);
        EXPECT_EQ(dynamic_object_size(c.type), c.size);
        EXPECT_EQ(dynamic_object_mass(c.type), c.mass);
        EXPECT_EQ(dynamic_object_buoyancy(c.type), c.buoyancy);
    }
}

TEST(MovableObjectTypes, TypesSharingAMeshShareItsStem)
{
    for (const std::int32_t t : {59, 60, 61})
        EXPECT_EQ(mesh_of(t), "meshes/component_cart_l.mesh");
    // Compared with each other, not with a literal: the pair may move to another mesh as long as
    // both rows move together.
    EXPECT_EQ(mesh_of(90), mesh_of(91));
    EXPECT_EQ(mesh_of(95), mesh_of(98));
    EXPECT_EQ(mesh_of(0), mesh_of(54));
}

TEST(MovableObjectTypes, LootShowsTheChristmasCrateOnlyInItsSeason)
{
    EXPECT_EQ(mesh_of(18), "meshes/collectable.mesh");
    EXPECT_EQ(mesh_of(55), "meshes/collectable_chest.mesh");
    EXPECT_EQ(mesh_of(18, seasonal_flag_christmas), "meshes/crate_xmas.mesh");
    // With both flags set Christmas still wins, while Halloween alone leaves the chest as it is.
    EXPECT_EQ(mesh_of(55, seasonal_flag_christmas | seasonal_flag_halloween), "meshes/crate_xmas.mesh");
    EXPECT_EQ(mesh_of(55, seasonal_flag_halloween), "meshes/collectable_chest.mesh");
    EXPECT_EQ(mesh_of(1, seasonal_flag_christmas), "meshes/collectable.mesh");
}

TEST(MovableObjectTypes, Predicates)
{
    EXPECT_TRUE(is_loot_type(18));
    EXPECT_TRUE(is_loot_type(55));
    EXPECT_FALSE(is_loot_type(1));
    // The accepted numbers are the ends of two runs, 68 to 142 and 147 to 162; the neighbours 67,
    // 143, 146 and 163 must be refused, as must numbers outside the table.
    for (const std::int32_t t : {68, 142, 147, 162})
        EXPECT_TRUE(is_equipment_type(t)) << t;
    for (const std::int32_t t : {67, 143, 146, 163, -1, 500})
        EXPECT_FALSE(is_equipment_type(t)) << t;
}

TEST(MovableObjectTypes, EditorOptionsNameEveryLabelledTypeOnceInMenuOrder)
{
    const auto options = movable_type_options();
    ASSERT_EQ(options.size(), movable_type_option_count);
    const std::int32_t head[] = {0, 1, 2, 3, 4, 5, 6, 26, 7, 8, 17, 9};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), options.begin()));
    EXPECT_EQ(options.back(), 163);
    std::uint32_t named = 0;
    for (std::int32_t t = 0; t < movable_object_type_count; ++t)
    {
        // Exactly one occurrence counts as listed, so a labelled type entered twice fails just
        // like one left out.
        const bool listed = std::count(options.begin(), options.end(), t) == 1;
        EXPECT_EQ(listed, movable_type_row(t).display_name != nullptr) << t;
        named += listed ? 1 : 0;
    }
    // The list has this same length, so reaching it leaves no room for a repeat or for an entry
    // outside the table's range.
    EXPECT_EQ(named, movable_type_option_count);
    // 143 comes after 50, 144 after 61, 141 and 142 after 97.
    const auto at = [&](std::int32_t t)
    { return std::find(options.begin(), options.end(), t) - options.begin(); };
    // A type not in the list gets the position one past the end, so a missing 50 would make the
    // right side larger than any position.
    EXPECT_EQ(at(143), at(50) + 1);
    EXPECT_EQ(at(144), at(61) + 1);
    EXPECT_EQ(at(141), at(97) + 1);
    EXPECT_STREQ(movable_type_row(options[static_cast<std::size_t>(at(93))]).display_name,
                 "Underwater Welding Torch");
}
