#include "world/tiles/c_world_tiles.h"
#include "world/tiles/ocean_path_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A grid whose records are bare cells (no catalogue needed).
class ocean_grid
{
public:
    void tile(std::int32_t x, std::int32_t z) { ASSERT_NE(grid.create_tile(x, z), nullptr); }

    c_world_tiles grid;
};

const ocean_path_link* link_to(const ocean_path_node* from, const ocean_path_node* to)
{
    for (const ocean_path_link& link : from->links)
    {
        if (link.node == to)
        {
            return &link;
        }
    }
    return nullptr;
}

std::uint32_t count_tag(const ocean_path_node& node, std::string_view tag)
{
    std::uint32_t n = 0;
    for (const vx_string& t : node.tags)
    {
        n += t.view() == tag ? 1 : 0;
    }
    return n;
}

bool near(const vx_vec2& a, float x, float z, float tolerance)
{
    return std::fabs(a.x - x) <= tolerance && std::fabs(a.y - z) <= tolerance;
}

TEST(OceanPathGraph, OpenCellGivesFourCornersAndSixLinks)
{
    ocean_grid world;
    world.grid.build_ocean_path_graph({});
    const ocean_path_graph& graph = world.grid.ocean_paths;
    // No tiles: the box around (0, 0) widened by one cell, 3 x 3 open cells, 4 x 4 corners.
    EXPECT_EQ(graph.nodes().size(), 16u);
    const ocean_path_node* mm = graph.find_node({-500, -500});
    const ocean_path_node* mp = graph.find_node({-500, 500});
    const ocean_path_node* pm = graph.find_node({500, -500});
    const ocean_path_node* pp = graph.find_node({500, 500});
    ASSERT_TRUE(mm && mp && pm && pp);
    const std::vector<std::pair<const ocean_path_node*, const ocean_path_node*>> sides{
        {mm, mp}, {mm, pm}, {mp, pp}, {pm, pp}};
    for (const auto& [a, b] : sides)
    {
        ASSERT_NE(link_to(a, b), nullptr);
        ASSERT_NE(link_to(b, a), nullptr);
        EXPECT_FLOAT_EQ(link_to(a, b)->distance, 1000.0f);
    }
    for (const auto& [a, b] : {std::pair{mm, pp}, std::pair{mp, pm}})
    {
        ASSERT_NE(link_to(a, b), nullptr);
        ASSERT_NE(link_to(b, a), nullptr);
        EXPECT_NEAR(link_to(a, b)->distance, 1414.2136f, 0.01f);
    }
    // An inner corner is shared by four cells: eight links, no repeats, the tag once per cell.
    EXPECT_EQ(mm->links.size(), 8u);
    EXPECT_EQ(count_tag(*mm, ocean_path_tag), 4u);
    // An outer corner serves one cell.
    const ocean_path_node* outer = graph.find_node({-1500, -1500});
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->links.size(), 3u);
}

TEST(OceanPathGraph, NoCornerBetweenTwoIslandCells)
{
    ocean_grid world;
    world.tile(1, 0);
    world.tile(0, 1);
    world.grid.build_ocean_path_graph({});
    const ocean_path_graph& graph = world.grid.ocean_paths;
    EXPECT_EQ(graph.find_node({500, 500}), nullptr);
    // The other corners of the open cell (0, 0) exist and link among themselves.
    const ocean_path_node* mm = graph.find_node({-500, -500});
    const ocean_path_node* pm = graph.find_node({500, -500});
    ASSERT_TRUE(mm && pm);
    EXPECT_NE(link_to(mm, pm), nullptr);
    // A corner with one island neighbour is made.
    EXPECT_NE(graph.find_node({500, -500}), nullptr);
    EXPECT_EQ(graph.find_node({10000, 10000}), nullptr);
}

TEST(OceanPathGraph, AddonNodeWithinTenMetresBecomesTheCorner)
{
    vx_ring_array<std::uint32_t> links_a;
    links_a.push_back(1);
    links_a.push_back(7); // beyond the list: skipped
    vx_ring_array<std::uint32_t> links_b;
    std::vector<ocean_addon_node> addon{{{505, 503}, &links_a, "harbour,precision=5"},
                                        {{3000, 3000}, &links_b, "harbour"}};
    ocean_grid world;
    world.grid.build_ocean_path_graph(addon);
    const ocean_path_graph& graph = world.grid.ocean_paths;
    const ocean_path_node* corner = graph.find_node({500, 500});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, 505.0f);
    EXPECT_EQ(corner->flags & 1u, 1u);
    EXPECT_EQ(count_tag(*corner, "harbour"), 1u);
    EXPECT_EQ(count_tag(*corner, "precision=5"), 1u);
    EXPECT_EQ(count_tag(*corner, ocean_path_tag), 4u);
    const ocean_path_node* far = graph.find_node({3000, 3000});
    ASSERT_NE(far, nullptr);
    EXPECT_NE(link_to(corner, far), nullptr);
    EXPECT_NE(link_to(far, corner), nullptr);
    EXPECT_EQ(far->tags.size(), 1u);
}

TEST(OceanPathGraph, PlannedGraphIsBuiltOnTheFirstRouteFromItsOwnCopyOfTheAddonNodes)
{
    ocean_grid world;
    world.tile(0, 0);
    {
        // The caller's lists are gone before the graph is built.
        vx_ring_array<std::uint32_t> links_a;
        links_a.push_back(1);
        vx_ring_array<std::uint32_t> links_b;
        std::vector<ocean_addon_node> addon{{{505, 503}, &links_a, "harbour"},
                                            {{3000, 3000}, &links_b, "harbour"}};
        world.grid.plan_ocean_path_graph(addon);
    }
    EXPECT_TRUE(world.grid.ocean_paths.nodes().empty());
    vx_ring_array<vx_vec2> out;
    EXPECT_TRUE(world.grid.find_ocean_path({-1500, -1500}, {3000, 3000}, out, {}, {}));
    const ocean_path_graph& graph = world.grid.ocean_paths;
    const ocean_path_node* corner = graph.find_node({500, 500});
    const ocean_path_node* far = graph.find_node({3000, 3000});
    ASSERT_TRUE(corner != nullptr && far != nullptr);
    EXPECT_EQ(corner->x, 505.0f);
    EXPECT_EQ(count_tag(*corner, "harbour"), 1u);
    EXPECT_NE(link_to(corner, far), nullptr);

    // The same graph as one built at once; a second route builds nothing again.
    ocean_grid direct;
    direct.tile(0, 0);
    vx_ring_array<std::uint32_t> links_a;
    links_a.push_back(1);
    vx_ring_array<std::uint32_t> links_b;
    std::vector<ocean_addon_node> addon{{{505, 503}, &links_a, "harbour"},
                                        {{3000, 3000}, &links_b, "harbour"}};
    direct.grid.build_ocean_path_graph(addon);
    EXPECT_EQ(graph.nodes().size(), direct.grid.ocean_paths.nodes().size());
    const std::size_t built = graph.nodes().size();
    EXPECT_TRUE(world.grid.find_ocean_path({-1500, -1500}, {3000, 3000}, out, {}, {}));
    EXPECT_EQ(world.grid.built_ocean_paths().nodes().size(), built);
}

TEST(OceanPathGraph, AddonLinksRepeatedOnceAndLongListsKept)
{
    // A saved list: node 0 names node 1 three times and then 20,000 nodes in a row.
    constexpr std::uint32_t spokes = 20000;
    vx_ring_array<std::uint32_t> hub_links;
    hub_links.push_back(1);
    hub_links.push_back(1);
    hub_links.push_back(1);
    vx_ring_array<std::uint32_t> none;
    std::vector<ocean_addon_node> addon{{{0, 0}, &hub_links, "hub"}};
    for (std::uint32_t i = 1; i <= spokes; ++i)
    {
        addon.push_back(
            {{static_cast<float>(i % 200) * 50.0f, 90000.0f + static_cast<float>(i / 200) * 50.0f},
             &none,
             ""});
        if (i > 1)
        {
            hub_links.push_back(i);
        }
    }
    ocean_path_graph graph;
    graph.add_addon_nodes(addon);
    ASSERT_EQ(graph.nodes().size(), spokes + 1);
    const ocean_path_node* hub = graph.find_node({0, 0});
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->links.size(), spokes);
    // Nodes beyond the tree's reach are refused, not added.
    const std::vector<ocean_addon_node> far{{{1.0e7f, 0}, &none, ""}, {{0, -3.0e5f}, &none, ""}};
    graph.add_addon_nodes(far);
    EXPECT_EQ(graph.nodes().size(), spokes + 1);
    const ocean_path_node* first = graph.find_node({50, 90000});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->links.size(), 1u);
    EXPECT_EQ(first->links.at(0).node, hub);
    EXPECT_FLOAT_EQ(first->links.at(0).distance, std::hypot(50.0f, 90000.0f));
}

TEST(OceanPathNode, TagsAndFilter)
{
    ocean_path_node node;
    node.add_tags("a,b,a");
    node.add_tags("b,c");
    ASSERT_EQ(node.tags.size(), 3u);
    EXPECT_EQ(node.tags.at(2), vx_string("c"));
    const vx_string a("a");
    const vx_string d("d");
    EXPECT_TRUE(node.passes_tags({&a, 1}, {}));
    EXPECT_FALSE(node.passes_tags({&d, 1}, {}));
    EXPECT_FALSE(node.passes_tags({}, {&a, 1}));
    EXPECT_TRUE(node.passes_tags({}, {&d, 1}));
    const ocean_path_node bare;
    EXPECT_FALSE(bare.passes_tags({&a, 1}, {}));
    EXPECT_TRUE(bare.passes_tags({}, {&a, 1}));
}

TEST(OceanPathHeuristic, Octile)
{
    ocean_path_node a;
    ocean_path_node b;
    b.x = 3000;
    b.z = -1000;
    EXPECT_NEAR(ocean_path_heuristic(a, b), 2000.0f + 1414.2136f, 0.01f);
    EXPECT_EQ(ocean_path_heuristic(a, a), 0.0f);
}

// ---- route search --------------------------------------------------------------------------

class OceanPathSearch : public ::testing::Test
{
protected:
    // Open sea over cells -10..10 (the tiles at the two corners widen the box).
    OceanPathSearch()
    {
        world.tile(-9, -9);
        world.tile(9, 9);
        world.grid.build_ocean_path_graph({});
    }

    bool find(const vx_vec2& start, const vx_vec2& goal, std::span<const vx_string> required = {},
              std::span<const vx_string> excluded = {})
    {
        out.destroy();
        return world.grid.find_ocean_path(start, goal, out, required, excluded);
    }

    void set_precision(const char* tag)
    {
        for (ocean_path_node* node : world.grid.ocean_paths.nodes())
        {
            node->tags.push_back(vx_string(tag));
        }
    }

    ocean_grid world;
    vx_ring_array<vx_vec2> out;
};

TEST_F(OceanPathSearch, FoundRouteEndsAtTheGoalNodeWithScatteredWaypoints)
{
    ASSERT_TRUE(find({-4400, -4600}, {5600, 1400}));
    ASSERT_GE(out.size(), 2u);
    // Start node (-4500, -4500), goal node (5500, 1500): octile 6 diagonal and 4 straight steps.
    EXPECT_EQ(out.size(), 11u);
    EXPECT_TRUE(near(out.at(out.size() - 1), 5500, 1500, 0.0f));
    EXPECT_TRUE(near(out.at(0), -4500, -4500, 40.0f));
    for (std::uint32_t i = 0; i + 1 < out.size(); ++i)
    {
        const float cx = std::round((out.at(i).x - 500.0f) / 1000.0f) * 1000.0f + 500.0f;
        const float cz = std::round((out.at(i).y - 500.0f) / 1000.0f) * 1000.0f + 500.0f;
        EXPECT_TRUE(near(out.at(i), cx, cz, 40.0f)) << i;
    }
}

TEST_F(OceanPathSearch, PrecisionTagSetsTheScatter)
{
    set_precision("precision=0");
    ASSERT_TRUE(find({-4500, -4500}, {-1500, -4500}));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(near(out.at(0), -4500, -4500, 0.0f));
    EXPECT_TRUE(near(out.at(1), -3500, -4500, 0.0f));
    EXPECT_TRUE(near(out.at(2), -2500, -4500, 0.0f));
    // A later tag overrides; one that reads as no finite number counts as 0.
    set_precision("precision=1e40");
    ASSERT_TRUE(find({-4500, -4500}, {-1500, -4500}));
    EXPECT_TRUE(near(out.at(1), -3500, -4500, 0.0f));
    set_precision("precision=nan");
    ASSERT_TRUE(find({-4500, -4500}, {-1500, -4500}));
    EXPECT_TRUE(near(out.at(1), -3500, -4500, 0.0f));
    set_precision("precision=2");
    ASSERT_TRUE(find({-4500, -4500}, {-1500, -4500}));
    EXPECT_TRUE(near(out.at(1), -3500, -4500, 2.0f));
    EXPECT_FALSE(near(out.at(1), -3500, -4500, 0.0f));
    // The number is read after the tag's first ten characters, wherever "precision=" stands.
    set_precision("xprecision=2");
    ASSERT_TRUE(find({-4500, -4500}, {-1500, -4500}));
    EXPECT_TRUE(near(out.at(1), -3500, -4500, 0.0f));
}

TEST_F(OceanPathSearch, StartAndGoalAtOneNodeGiveThatNodeTwice)
{
    EXPECT_FALSE(find({-4490, -4510}, {-4520, -4480}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(near(out.at(0), -4500, -4500, 0.0f));
    EXPECT_TRUE(near(out.at(1), -4500, -4500, 0.0f));
}

TEST_F(OceanPathSearch, NoNodeWithinTenKilometresGivesOneStepTowardTheGoal)
{
    EXPECT_FALSE(find({0, 500}, {60000, 500}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(near(out.at(0), 1000, 500, 0.01f));
    // A short way with no node near the start: the goal itself.
    EXPECT_FALSE(find({40000, 0}, {40300, 400}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(near(out.at(0), 40300, 400, 0.0f));
}

TEST_F(OceanPathSearch, NonFiniteEndsGiveNothing)
{
    EXPECT_FALSE(find({NAN, 0}, {0, 0}));
    EXPECT_FALSE(find({0, 0}, {0, INFINITY}));
    EXPECT_EQ(out.size(), 0u);
}

TEST_F(OceanPathSearch, RequiredTagKeepsToItsNodes)
{
    // Tag a detour: the nodes of x = -4500 up to z = 500, then along z = 500.
    for (ocean_path_node* node : world.grid.ocean_paths.nodes())
    {
        if ((node->x == -4500.0f && node->z <= 500.0f) || (node->z == 500.0f && node->x >= -4500.0f))
        {
            node->tags.push_back(vx_string("lane"));
            node->tags.push_back(vx_string("precision=0"));
        }
    }
    const vx_string lane("lane");
    ASSERT_TRUE(find({-4500, -4500}, {500, 500}, {&lane, 1}));
    for (std::uint32_t i = 0; i < out.size(); ++i)
    {
        EXPECT_TRUE(out.at(i).x == -4500.0f || out.at(i).y == 500.0f) << out.at(i).x << ", " << out.at(i).y;
    }
    // Excluding the tag: the lane is never entered (the start node is used whatever its tags).
    ASSERT_TRUE(find({-4500, -4500}, {2500, -2500}, {}, {&lane, 1}));
    for (std::uint32_t i = 1; i + 1 < out.size(); ++i)
    {
        EXPECT_GT(std::fabs(out.at(i).x + 4500.0f), 100.0f);
    }
}

TEST(OceanPathSearchLimit, UnreachableGoalOnTheLargestLatticeStops)
{
    // Tiles at two corners of the map: a lattice of 258 x 258 cells. The goal node is an add-on
    // node with no links inside an island cell.
    ocean_grid world;
    world.tile(-128, -128);
    world.tile(127, 127);
    world.tile(0, 0);
    const std::vector<ocean_addon_node> addon{{{0, 0}, nullptr, "island"}};
    world.grid.build_ocean_path_graph(addon);
    EXPECT_EQ(world.grid.ocean_paths.nodes().size(), 259u * 259u + 1u);
    vx_ring_array<vx_vec2> out;
    EXPECT_FALSE(world.grid.find_ocean_path({-100500, -100500}, {0, 0}, out, {}, {}));
    ASSERT_GE(out.size(), 3u);
    // The path to the node the search thought nearest, which ends it twice.
    EXPECT_TRUE(near(out.at(out.size() - 1), out.at(out.size() - 2).x, out.at(out.size() - 2).y, 0.0f));
    EXPECT_TRUE(near(out.at(0), -100500, -100500, 0.0f));
    EXPECT_LE(out.size(), ocean_path_max_expansions + 2);
}

} // namespace
