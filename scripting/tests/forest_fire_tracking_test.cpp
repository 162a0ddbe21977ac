// Forest fires followed by the add-on list over a tree manager filled by hand, told to real scripts.

#include "scripting/playlist_list.h"
#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"
#include "world/environment/c_tree_manager.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

// Each callback appends "<name> <math.type of every argument> <arguments>" as a line.
constexpr const char* fire_recorder = R"(
    seen = ""
    local function record(name, ...)
        local line = name
        for _, v in ipairs({...}) do line = line .. " " .. math.type(v) .. ":" .. tostring(v) end
        seen = seen .. line .. "\n"
    end
    function onForestFireSpawned(...) record("spawned", ...) end
    function onForestFireExtinguished(...) record("extinguished", ...) end
)";

// Runs the fire list against one real script. A test plants and lights trees, tick() lets the list
// compare them with tracked_fires and call the script, and seen() reads back what the script
// recorded.
class ForestFireTracking : public addon_folder_fixture
{
protected:
    // The order matters: the base class makes the folder, then the script file is written, and
    // only then does start_all() load it from the path and store set on the script.
    void SetUp() override
    {
        addon_folder_fixture::SetUp();
        put(user("data/missions/fires/script.lua"), fire_recorder);
        playlist_script& script = *scripts.scripts.push_back(vx_make_owned<playlist_script>());
        script.path = vx_string("data/missions/fires");
        script.store = 4;
        scripts.start_all({lock, nullptr, nullptr, &log, nullptr}, true, vx_string("autosave_server"));
    }

    // Copies the text out before the stack is cleared, because Lua guarantees the string's memory
    // only while the value is still on the stack. A value that is not a string or number reads as
    // empty.
    std::string seen()
    {
        lua_State* state = scripts.scripts.at(0)->host.state();
        lua_getglobal(state, "seen");
        std::string text = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "";
        lua_settop(state, 0);
        return text;
    }

    // A group of `count` trees in cell (4, -2) between (2010, 5, -990) and (2010 + 10 (count - 1),
    // 5 + (count - 1), -990 + 20 (count - 1)), the first `burning` of them on fire.
    void plant(std::uint32_t count, std::uint32_t burning)
    {
        // All trees are added before the first is lit, and a tree's index in its group is its
        // order of adding. A failed ASSERT in here leaves only this helper, not the calling test.
        for (std::uint32_t i = 0; i < count; ++i)
            trees.add_tree({2010.0 + 10.0 * i, 5.0 + i, -990.0 + 20.0 * i}, 1.0f);
        for (std::uint32_t i = 0; i < burning; ++i)
            ASSERT_TRUE(trees.ignite_tree(tile, i));
    }

    void tick() { list.tick({lock, &log}, &trees, &scripts); }

    const std::uint64_t tile = tree_cell_key(4, -2);
    c_tree_manager trees;
    playlist_script_list scripts;
    playlist_list list;
};

struct burning_case
{
    std::uint32_t burning;
    bool starts_a_fire;
};

// Five burning trees are still too few and the sixth starts the fire. The position comes from the
// bounds of the whole group, so it is the same for 6 and for 8 burning trees.
TEST_F(ForestFireTracking, MoreThanFiveBurningTreesStartOneFireAtTheCentreOfTheBounds)
{
    const burning_case cases[] = {{0, false}, {1, false}, {5, false}, {6, true}, {8, true}};
    for (const burning_case& c : cases)
    {
        SCOPED_TRACE(c.burning);
        // The cases share one fixture, so the trees, the tracked fires and the script's text are
        // all emptied first; a fire left from an earlier case would otherwise be counted again.
        trees.destroy();
        list.tracked_fires.destroy();
        lua_State* state = scripts.scripts.at(0)->host.state();
        lua_pushstring(state, "");
        lua_setglobal(state, "seen");

        plant(8, c.burning);
        tick();
        // The second tick must not announce the same fire again, which is why one line is expected
        // below.
        tick();
        if (!c.starts_a_fire)
        {
            EXPECT_TRUE(list.tracked_fires.empty());
            EXPECT_EQ(seen(), "");
            continue;
        }
        ASSERT_EQ(list.tracked_fires.size(), 1u);
        const tracked_fire& fire = *list.tracked_fires.at(0);
        EXPECT_EQ(fire.tile, (vx_vec2i{4, -2}));
        EXPECT_EQ(fire.objective_id, 0u);
        // Eight trees: x 2010-2080, feet at y 5-12 (the bounds reach 10 m above), z -990 to -850.
        EXPECT_EQ(fire.world_position, (vx_vec3d{2045.0, 13.5, -920.0}));
        EXPECT_EQ(seen(), "spawned integer:0 float:2045.0 float:13.5 float:-920.0\n");
    }
}

// The threshold counts only for starting: with 5 of 6 trees put out the fire goes on, and it ends
// with the last one. The six trees span x 2010 to 2060, y 5 to 20 and z -990 to -890, so the
// centre is (2035, 12.5, -940), and both callbacks get it.
TEST_F(ForestFireTracking, AnEmptyBurningListEndsTheFire)
{
    plant(6, 6);
    tick();
    ASSERT_EQ(list.tracked_fires.size(), 1u);
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(trees.extinguish_tree(tile, i));
    // Still one tree burning: the fire stays tracked and is not started again.
    tick();
    EXPECT_EQ(list.tracked_fires.size(), 1u);
    ASSERT_TRUE(trees.extinguish_tree(tile, 5));
    EXPECT_TRUE(trees.burning_groups().empty());
    tick();
    EXPECT_TRUE(list.tracked_fires.empty());
    EXPECT_EQ(seen(), "spawned integer:0 float:2035.0 float:12.5 float:-940.0\n"
                      "extinguished integer:0 float:2035.0 float:12.5 float:-940.0\n");
}

// A cell without a tree group says nothing about its fire, so the fire is kept; a group that has
// trees but none burning ends it. The fire is entered by hand, with an id other than 0, to show
// that the id and the stored position are reported unchanged.
TEST_F(ForestFireTracking, AFireOfACellWithoutTreesStaysTracked)
{
    tracked_fire& fire = *list.tracked_fires.push_back(vx_make_owned<tracked_fire>());
    fire.tile = {9, 9};
    fire.world_position = {9000.0, 0.0, 9000.0};
    fire.objective_id = 4;
    plant(3, 0);
    tick();
    ASSERT_EQ(list.tracked_fires.size(), 1u);
    EXPECT_EQ(list.tracked_fires.at(0)->objective_id, 4u);
    EXPECT_EQ(seen(), "");

    // Its cell gets a tree with none burning: the fire has gone out.
    trees.add_tree({4500.0, 0.0, 4500.0}, 1.0f);
    tick();
    EXPECT_TRUE(list.tracked_fires.empty());
    EXPECT_EQ(seen(), "extinguished integer:4 float:9000.0 float:0.0 float:9000.0\n");
}

// Covers the list that the fire tracking depends on: a group is entered once, however many of its
// trees burn, and the calls return false when they change nothing.
TEST(TreeManagerBurning, AGroupJoinsTheBurningListWithItsFirstTreeAndLeavesWithItsLast)
{
    c_tree_manager trees;
    const std::uint64_t a = tree_cell_key(0, 0);
    const std::uint64_t b = tree_cell_key(2, 0);
    trees.add_tree({10.0, 0.0, 10.0}, 1.0f);
    trees.add_tree({20.0, 0.0, 20.0}, 1.0f);
    trees.add_tree({1010.0, 0.0, 10.0}, 1.0f);
    EXPECT_FALSE(trees.ignite_tree(tree_cell_key(5, 5), 0)) << "no such group";
    EXPECT_FALSE(trees.ignite_tree(a, 2)) << "no such tree";
    EXPECT_TRUE(trees.ignite_tree(b, 0));
    EXPECT_TRUE(trees.ignite_tree(a, 1));
    EXPECT_FALSE(trees.ignite_tree(a, 1)) << "already burning";
    EXPECT_TRUE(trees.ignite_tree(a, 0));
    ASSERT_EQ(trees.burning_groups().size(), 2u);
    // Groups stand in the order in which they first caught fire, so b comes before a although its
    // tree was added last.
    EXPECT_EQ(trees.burning_groups().at(0)->key, b);
    EXPECT_EQ(trees.burning_groups().at(1)->key, a);
    EXPECT_TRUE(trees.extinguish_tree(a, 1));
    EXPECT_EQ(trees.burning_groups().size(), 2u);
    EXPECT_FALSE(trees.extinguish_tree(a, 1));
    EXPECT_TRUE(trees.extinguish_tree(a, 0));
    ASSERT_EQ(trees.burning_groups().size(), 1u);
    EXPECT_EQ(trees.burning_groups().at(0)->key, b);
    // The group leaves only the burning list; it still exists, and its bounds still cover both
    // trees, from their feet to 10 m above.
    const tree_group* group = trees.find_group(a);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->bounds_min, (vx_vec3d{10.0, 0.0, 10.0}));
    EXPECT_EQ(group->bounds_max, (vx_vec3d{20.0, 10.0, 20.0}));
}

} // namespace
