/*
 * Checks the path graph on small hand-built layouts. Nodes are addressed by the index add_node
 * returns, and a link is stored as one edge entry in each of its two end nodes. Merging shifts
 * those indices, so the tests that merge call update_edges next and only then read targets,
 * lengths and directions. The box and junction searches also run after update_edges.
 */
#include "world/tiles/c_path_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Keeps the order of the node's edges, so comparisons with the result check order as well as
// content.
std::vector<std::uint32_t> targets(const path_node& node)
{
    std::vector<std::uint32_t> out;
    for (const path_edge& edge : node.edges)
    {
        out.push_back(edge.target);
    }
    return out;
}

} // namespace

struct merge_case
{
    const char* name;
    double gap;
    // Also selects the checks: 3 means b and c merged, and only then do the detailed expectations
    // run.
    std::uint32_t nodes_after;
};

class PathGraphMerge : public ::testing::TestWithParam<merge_case>
{
};

TEST_P(PathGraphMerge, CloserThanOneMetreBecomesOneNode)
{
    // a - b | c - d, with b and c `gap` apart along x.
    c_path_graph graph;
    const std::uint32_t a = graph.add_node({-10, 0, 0});
    const std::uint32_t b = graph.add_node({0, 0, 0});
    const std::uint32_t c = graph.add_node({GetParam().gap, 0, 0});
    const std::uint32_t d = graph.add_node({10, 0, 0});
    graph.add_edge(a, b);
    graph.add_edge(c, d);
    graph.merge_close_nodes();
    graph.update_edges();
    ASSERT_EQ(graph.nodes.size(), GetParam().nodes_after);
    if (GetParam().nodes_after == 3)
    {
        // b carries the edges of both; d moved down to index 2.
        EXPECT_EQ(targets(graph.nodes.at(1)), (std::vector<std::uint32_t>{0, 2}));
        EXPECT_EQ(targets(graph.nodes.at(2)), (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(targets(graph.nodes.at(0)), (std::vector<std::uint32_t>{1}));
        // b keeps its own position: with a gap of 0.9 the length to d is still 10, where c's place
        // would give 9.1 and the midpoint 9.55.
        EXPECT_FLOAT_EQ(graph.nodes.at(1).edges.at(1).length, 10.0f);
        EXPECT_FLOAT_EQ(graph.nodes.at(1).edges.at(1).direction.x, 1.0f);
        EXPECT_FLOAT_EQ(graph.nodes.at(2).edges.at(0).direction.x, -1.0f);
        // The running numbers stay with their nodes.
        EXPECT_EQ(graph.nodes.at(2).id, 4u);
    }
}

// The merge distance is exclusive: a gap of exactly 1.0 leaves all four nodes.
INSTANTIATE_TEST_SUITE_P(Cases, PathGraphMerge,
                         ::testing::Values(merge_case{"NinetyCentimetres", 0.9, 3},
                                           merge_case{"OneMetre", 1.0, 4}, merge_case{"SamePoint", 0.0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathGraph, MergeKeepsNoSelfLinkAndNoRepeatedEdge)
{
    // Two short edges between near points, and a third node linked to both.
    c_path_graph graph;
    const std::uint32_t a = graph.add_node({0, 0, 0});
    const std::uint32_t b = graph.add_node({0.5, 0, 0});
    const std::uint32_t c = graph.add_node({0, 0, 50});
    graph.add_edge(a, b);
    graph.add_edge(a, c);
    graph.add_edge(b, c);
    // a and b are 0.5 apart, so a-b would become a link from the merged node to itself, and a-c
    // and b-c the same pair twice.
    graph.merge_close_nodes();
    graph.update_edges();
    ASSERT_EQ(graph.nodes.size(), 2u);
    EXPECT_EQ(targets(graph.nodes.at(0)), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(targets(graph.nodes.at(1)), (std::vector<std::uint32_t>{0}));
}

TEST(PathGraph, AddEdgeIgnoresSelfRepeatsAndUnknownNodes)
{
    c_path_graph graph;
    graph.add_node({0, 0, 0});
    graph.add_node({3, 4, 0});
    graph.add_edge(0, 0);
    graph.add_edge(0, 1);
    graph.add_edge(0, 1);
    graph.add_edge(0, 7);
    ASSERT_EQ(graph.nodes.at(0).edges.size(), 1u);
    EXPECT_EQ(graph.nodes.at(1).edges.size(), 1u);
    EXPECT_FLOAT_EQ(graph.nodes.at(0).edges.at(0).length, 5.0f);
}

TEST(PathGraph, EdgeIndexHoldsBothCopiesGrownByTenMetres)
{
    c_path_graph graph;
    graph.add_node({0, 0, 0});
    graph.add_node({100, 0, 0});
    graph.add_node({5000, 0, 5000});
    graph.add_node({5100, 0, 5000});
    graph.add_edge(0, 1);
    graph.add_edge(2, 3);
    graph.update_edges();
    vx_ring_array<const path_edge_entry*> found;
    // The edge ends at x = 100 and is grown to 110, so a box starting at 105 touches it and one
    // starting at 111 does not.
    graph.query_edges(found, {105, -1, -1}, {109, 1, 1});
    ASSERT_EQ(found.size(), 2u);
    // The order of the hits is left open: one copy starts at node 0 and the other at node 1, so
    // the sum is 1 either way.
    EXPECT_EQ(found.at(0)->from + found.at(1)->from, 1u);
    EXPECT_FLOAT_EQ(found.at(0)->length, 100.0f);
    found.destroy();
    graph.query_edges(found, {111, -1, -1}, {120, 1, 1});
    EXPECT_EQ(found.size(), 0u);
    // A second update rebuilds the index instead of adding to it.
    graph.update_edges();
    graph.query_edges(found, {4990, -1, 4990}, {5010, 1, 5010});
    EXPECT_EQ(found.size(), 2u);
}

TEST(PathGraph, NearestJunction)
{
    c_path_graph graph;
    // Junctions at 0 and 4 (three edges each); node 5, 1 m from the first probe, has none.
    for (const double x : {0.0, 10.0, 20.0, 30.0, 40.0, 1.0})
    {
        graph.add_node({x, 0, 0});
    }
    // Nodes 1, 2 and 3 end up with two edges each, which is too few for a junction: the probe at x
    // = 20 lies right on node 2 and still gets node 0.
    graph.add_edge(0, 1);
    graph.add_edge(0, 2);
    graph.add_edge(0, 3);
    graph.add_edge(4, 1);
    graph.add_edge(4, 2);
    graph.add_edge(4, 3);
    graph.update_edges();
    EXPECT_EQ(graph.find_nearest_junction({1, 0, 0}, 5.0f), &graph.nodes.at(0));
    EXPECT_EQ(graph.find_nearest_junction({39, 0, 0}, 5.0f), &graph.nodes.at(4));
    // Equal distances: the first node wins.
    EXPECT_EQ(graph.find_nearest_junction({20, 0, 0}, 50.0f), &graph.nodes.at(0));
    // Both junctions are exactly 20 away, so the radius is exclusive.
    EXPECT_EQ(graph.find_nearest_junction({20, 0, 0}, 20.0f), nullptr);
    EXPECT_EQ(graph.find_nearest_junction({20, 0, 0}, NAN), nullptr);
    EXPECT_EQ(graph.find_nearest_junction({NAN, 0, 0}, 50.0f), nullptr);
}
