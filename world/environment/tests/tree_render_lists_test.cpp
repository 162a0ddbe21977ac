// Tree render lists: the visible range, the instance lists of standing, burnt and fallen trees,
// the countdown that drops groups, and the level of detail by tree detail setting.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "world/environment/c_tree_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Each test gets its own empty tree manager. The two GPU-side managers are declared before it, so
// they are destroyed after it.
class TreeRenderLists : public ::testing::Test
{
protected:
    ~TreeRenderLists() override
    {
        // Releasing comes first so that discard_all also covers the buffers this call hands over.
        // Both calls run in the destructor body, while all three members are still alive.
        trees.release_render_lists(&resources);
        resources.discard_all(gpu);
    }

    // One tree at the centre of each cell -4..4 along x (500 m cells centred on multiples of 500),
    // z in cell 0.
    void plant_row()
    {
        // Nine trees at x = -2000 to 2000 give nine groups of one tree each, so a group count is
        // also a cell count.
        for (int cell = -4; cell <= 4; ++cell)
            ASSERT_TRUE(trees.add_tree({cell * 500.0, 1.0, 10.0}, 1.0f));
    }
    bool visible(const tree_group* group) const
    {
        const auto& list = trees.visible_groups();
        return std::find(list.begin(), list.end(), group) != list.end();
    }

    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    c_tree_manager trees;
};

TEST_F(TreeRenderLists, FifthOfTheViewDistanceSelectsCellsMinusTwoToTwo)
{
    plant_row();
    // A fifth of 5000 is 1000 m, which is two 500 m cells to each side of the camera: cells -2 to
    // 2, five groups of the nine planted.
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 5000.0);
    EXPECT_EQ(trees.visible_groups().size(), 5u);
    for (const tree_group* group : trees.visible_groups())
    {
        // A group's origin is 500 times its cell number, so the division gives the cell back
        // exactly.
        const double cell = group->origin().x / 500.0;
        EXPECT_GE(cell, -2.0);
        EXPECT_LE(cell, 2.0);
        EXPECT_EQ(group->in_visible_list, 1);
        EXPECT_EQ(group->visible_countdown, 60);
        // Both buffers exist as soon as a group is visible, even though no tree here is burnt and
        // the second list is empty.
        EXPECT_FALSE(group->standing.buffer.empty());
        EXPECT_FALSE(group->burnt.buffer.empty());
        EXPECT_EQ(group->standing.count, 1u);
        EXPECT_EQ(group->burnt.count, 0u);
    }
    // Asked again, nothing is added twice.
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 5000.0);
    EXPECT_EQ(trees.visible_groups().size(), 5u);
}

TEST_F(TreeRenderLists, CountdownsEndingTogetherRemoveBothAndFreeTheirBuffers)
{
    plant_row();
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 5000.0);
    // The pointers are copied because the visible list is about to empty. The groups themselves
    // stay with the tree manager, so they can still be inspected afterwards.
    std::vector<tree_group*> groups(trees.visible_groups().begin(), trees.visible_groups().end());
    // The camera moves off: every countdown runs out on the same tick.
    for (int t = 0; t < 59; ++t)
        trees.tick_visible_groups(&resources);
    EXPECT_EQ(trees.visible_groups().size(), 5u);
    // The countdown started at 60, so this sixtieth tick ends it for all five groups in one pass.
    // Removing entries while walking the list must not skip a neighbour.
    trees.tick_visible_groups(&resources);
    EXPECT_TRUE(trees.visible_groups().empty());
    for (const tree_group* group : groups)
    {
        EXPECT_TRUE(group->standing.buffer.empty());
        EXPECT_TRUE(group->burnt.buffer.empty());
        EXPECT_EQ(group->in_visible_list, 0);
    }
    // A group kept near stays while the others go.
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 5000.0);
    for (int t = 0; t < 59; ++t)
        trees.tick_visible_groups(&resources);
    // A fifth of 100 is 20 m, which reaches only cell 0. Its countdown starts again while the
    // other four groups have one tick left.
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 100.0);
    trees.tick_visible_groups(&resources);
    ASSERT_EQ(trees.visible_groups().size(), 1u);
    EXPECT_EQ(trees.visible_groups().at(0)->origin().x, 0.0);
}

TEST_F(TreeRenderLists, BurntAndFallenTreesAndAllFallenGroups)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(trees.add_tree({10.0 + i, 2.0, 20.0}, 2.0f));
    trees.update_visible_groups(&resources, {0.0, 0.0, 0.0}, 1000.0);
    ASSERT_EQ(trees.visible_groups().size(), 1u);
    tree_group& group = *trees.visible_groups().at(0);
    // Adding trees does not size the states, so the test sets the count itself before writing
    // through data().
    group.states.set_count(4);
    group.states.data()[0] = tree_state_burnt;
    group.states.data()[1] = tree_state_fallen;
    group.states.data()[2] = tree_state_burnt | tree_state_fallen;
    group.states.data()[3] = 0;
    group.standing.dirty = true;
    group.build_instances(&resources);
    // Only tree 3 stands and only tree 0 is drawn burnt. Tree 2 is burnt and fallen, and fallen
    // wins, so it is in neither list.
    EXPECT_EQ(group.standing.count, 1u);
    EXPECT_EQ(group.burnt.count, 1u);
    EXPECT_FALSE(group.standing.dirty || group.burnt.dirty);
    // All fallen: two empty lists, the buffers kept while visible.
    for (int i = 0; i < 4; ++i)
        group.states.data()[i] = tree_state_fallen;
    // Only the burnt list is marked, yet the standing count must also drop from 1 to 0: one dirty
    // flag rebuilds both lists.
    group.burnt.dirty = true;
    trees.tick_visible_groups(&resources);
    EXPECT_EQ(group.standing.count, 0u);
    EXPECT_EQ(group.burnt.count, 0u);
    EXPECT_FALSE(group.standing.buffer.empty());
    EXPECT_FALSE(group.burnt.buffer.empty());
}

TEST_F(TreeRenderLists, LevelOfDetailByTreeDetail)
{
    struct lod_case
    {
        int detail;
        double distance;
        int lod;
    };
    // Every row fits the whole 500 m steps plus 2 minus the detail, held to 0 to 2. Detail 3 at
    // 1000 m gives 2 + 2 - 3 = 1. Each step begins exactly on its multiple of 500.
    const lod_case cases[] = {{2, 0.0, 0},    {2, 499.0, 0},  {2, 500.0, 1},  {2, 999.0, 1},
                              {2, 1000.0, 2}, {1, 0.0, 1},    {1, 499.0, 1},  {1, 500.0, 2},
                              {3, 999.0, 0},  {3, 1000.0, 1}, {3, 1499.0, 1}, {3, 1500.0, 2}};
    for (const lod_case& c : cases)
    {
        trees.set_tree_detail(c.detail);
        EXPECT_EQ(trees.lod_for_distance({0.0, 0.0, 0.0}, {0.0, c.distance, 0.0}), c.lod)
            << "detail " << c.detail << " at " << c.distance;
    }
}

} // namespace
