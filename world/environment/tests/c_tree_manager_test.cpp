// A burning flare sets the nearest tree of its own cell alight when it lies nearer than the
// radius; each tree at its cell's origin plus its stored offset.
#include "world/environment/c_tree_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{

const std::uint64_t west = tree_cell_key(4, -2);
const std::uint64_t east = tree_cell_key(6, -2);

// Cell (4, -2): trees 0.5 m east and 0.8 m west of (2010, 5, -990); cell (6, -2): one tree 0.9 m
// north of (3000, 5, -990).
void plant(c_tree_manager& trees)
{
    trees.add_tree({2010.5, 5.0, -990.0}, 1.0f);
    trees.add_tree({2009.2, 5.0, -990.0}, 1.0f);
    trees.add_tree({3000.0, 5.0, -989.1}, 1.0f);
    trees.fit_tree_states();
}

bool burns(const c_tree_manager& trees, std::uint64_t key, std::uint32_t tree)
{
    const tree_group* group = trees.find_group(key);
    if (group == nullptr)
        return false;
    for (const burning_tree_entry& entry : group->burning)
    {
        if (entry.tree_index == tree)
            return true;
    }
    return false;
}

TEST(TreeIgnition, TheNearestTreeWithinTheRadiusCatches)
{
    struct ignition_case
    {
        const char* name;
        vx_vec3d flare;
        float radius;
        bool ignites;
        std::uint64_t tile;
        std::uint32_t tree;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ignition_case cases[] = {
        {"nearer of two", {2010.0, 5.0, -990.0}, 1.0f, true, west, 0},
        {"other cell's tree", {3000.0, 5.0, -990.0}, 1.0f, true, east, 0},
        {"at the radius", {2010.5, 4.0, -990.0}, 1.0f, false, 0, 0},
        {"just inside the radius", {2010.5, 4.01, -990.0}, 1.0f, true, west, 0},
        {"beyond the radius", {2012.0, 5.0, -990.0}, 1.0f, false, 0, 0},
        {"height counts", {2010.5, 6.5, -990.0}, 1.0f, false, 0, 0},
        {"zero radius on the tree", {2010.5, 5.0, -990.0}, 0.0f, false, 0, 0},
        {"the other of two", {2009.0, 5.0, -990.0}, 1.0f, true, west, 1},
        {"not a number", {nan, 5.0, -990.0}, 1.0f, false, 0, 0},
        {"radius not a number", {2010.0, 5.0, -990.0}, std::numeric_limits<float>::quiet_NaN(), false, 0, 0},
        {"negative radius", {2010.0, 5.0, -990.0}, -1.0f, false, 0, 0},
    };
    for (const ignition_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_tree_manager trees;
        plant(trees);
        EXPECT_EQ(trees.ignite_nearest_tree(c.flare, c.radius), c.ignites);
        std::uint32_t burning = 0;
        for (const auto& group : trees.groups())
            burning += group->burning.size();
        EXPECT_EQ(burning, c.ignites ? 1u : 0u);
        if (c.ignites)
        {
            EXPECT_TRUE(burns(trees, c.tile, c.tree));
            ASSERT_EQ(trees.burning_groups().size(), 1u);
            EXPECT_EQ(trees.burning_groups().at(0)->key, c.tile);
        }
    }
}

TEST(TreeIgnition, ABurningNearestTreePassesTheFlameToTheNextWithinTheRadius)
{
    c_tree_manager trees;
    plant(trees);
    ASSERT_TRUE(trees.ignite_nearest_tree({2010.0, 5.0, -990.0}, 1.0f));
    // The same flare next tick: the nearest already burns, so the next one within 1 m catches;
    // after that none is left within reach.
    EXPECT_TRUE(trees.ignite_nearest_tree({2010.0, 5.0, -990.0}, 1.0f));
    EXPECT_FALSE(trees.ignite_nearest_tree({2010.0, 5.0, -990.0}, 1.0f));
    EXPECT_TRUE(burns(trees, west, 0));
    EXPECT_TRUE(burns(trees, west, 1));
    EXPECT_EQ(trees.burning_groups().size(), 1u);
}

TEST(TreeFireExposure, FallsFromTheFootOutToTheLevelsShareOfTheReach)
{
    c_tree_manager trees;
    plant(trees);
    trees.fit_tree_states();
    // Tree 0 of the west tile stands at (2010.5, 5, -990); the east tile's tree 1 km away.
    const vx_vec3d foot{2010.5, 5.0, -990.0};
    ASSERT_TRUE(trees.ignite_tree(west, 0, 255));
    ASSERT_TRUE(trees.ignite_tree(east, 0, 255));
    struct exposure_case
    {
        const char* name;
        vx_vec3d at;
        float reach;
        float exposure;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const exposure_case cases[] = {
        {"at the foot", foot, 60.0f, 1.0f},
        {"half the reach away", foot + vx_vec3d{0.0, 0.0, 30.0}, 60.0f, 0.5f},
        {"straight above, a quarter away", foot + vx_vec3d{0.0, 15.0, 0.0}, 60.0f, 0.75f},
        {"beyond the reach", foot + vx_vec3d{0.0, 0.0, 61.0}, 60.0f, 0.0f},
        {"a short reach", foot + vx_vec3d{4.0, 0.0, 0.0}, 8.0f, 0.5f},
        {"no reach", foot, 0.0f, 0.0f},
        {"a position that is not a number", {nan, 5.0, -990.0}, 60.0f, 0.0f},
    };
    for (const exposure_case& c : cases)
        EXPECT_NEAR(trees.fire_exposure_in_radius(c.at, c.reach), c.exposure, 1e-5f) << c.name;

    // A lower level burns a shorter way out: level 51 reaches a fifth of the reach.
    ASSERT_TRUE(trees.extinguish_tree(west, 0));
    EXPECT_EQ(trees.fire_exposure_in_radius(foot, 60.0f), 0.0f) << "put out";
    ASSERT_TRUE(trees.ignite_tree(west, 0, 51));
    EXPECT_NEAR(trees.fire_exposure_in_radius(foot + vx_vec3d{0.0, 0.0, 6.0}, 60.0f), 0.5f, 1e-5f);
    // The strongest of two burning trees counts: 6 m north of tree 0, tree 1 (1.3 m west of it,
    // burnt through) burns more than tree 0 at level 51.
    ASSERT_TRUE(trees.ignite_tree(west, 1, 255));
    EXPECT_NEAR(trees.fire_exposure_in_radius(foot + vx_vec3d{0.0, 0.0, 6.0}, 60.0f),
                1.0f - std::sqrt(1.3f * 1.3f + 36.0f) / 60.0f, 1e-5f);
}

} // namespace

// Vehicles read the fire exposure side by side once the fires are prepared: every thread's answers
// are the ones read from one thread, whatever the burning trees were last changed by.
TEST(TreeFireExposureThreads, ManyThreadsAskingAtOnceReadWhatOneThreadReads)
{
    c_tree_manager trees;
    // A 20 x 20 grove in one cell, every second tree alight at levels over the range.
    for (int i = 0; i < 400; ++i)
        trees.add_tree({2000.0 + 2.5 * (i % 20), 5.0, -1000.0 + 2.5 * (i / 20)}, 1.0f);
    trees.fit_tree_states();
    const std::uint64_t grove = tree_cell_key(4, -2);
    for (std::uint32_t i = 0; i < 400; i += 2)
        ASSERT_TRUE(trees.ignite_tree(grove, i, static_cast<std::uint8_t>(40 + i % 200)));
    std::vector<vx_vec3d> points;
    for (int x = -4; x < 30; ++x)
    {
        for (int z = -4; z < 30; ++z)
            points.push_back({1995.0 + 2.1 * x, 5.0 + (x + z) % 7, -1005.0 + 2.1 * z});
    }
    // Asked once, then changed: the buckets are built again before the threads ask.
    EXPECT_GT(trees.fire_exposure_in_radius(points[200], 20.0f), 0.0f);
    ASSERT_TRUE(trees.extinguish_tree(grove, 0));
    trees.prepare_fire_queries();
    constexpr int threads = 6;
    std::vector<std::vector<float>> answers(threads);
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t)
    {
        askers.emplace_back(
            [&, t]
            {
                for (std::size_t k = 0; k < points.size(); ++k)
                    answers[t].push_back(
                        trees.fire_exposure_in_radius(points[(k + t * 37) % points.size()], 20.0f));
            });
    }
    for (std::thread& asker : askers)
        asker.join();
    std::vector<float> one_thread;
    for (const vx_vec3d& p : points)
        one_thread.push_back(trees.fire_exposure_in_radius(p, 20.0f));
    for (int t = 0; t < threads; ++t)
    {
        for (std::size_t k = 0; k < points.size(); ++k)
            ASSERT_EQ(answers[t][k], one_thread[(k + t * 37) % points.size()])
                << "thread " << t << " point " << k;
    }
}
