#pragma once
// c_path_graph: the world's rail graph: nodes in insertion order (a node's index is its place in
// the array), each with its undirected edges stored at both ends.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct path_edge
{
    std::uint32_t target = 0;
    float length = 0.0f;
    // Unit direction towards the target.
    vx_vec3 direction;
};

struct path_node
{
    // A running number of the graph from 1.
    std::uint32_t id = 0;
    // World metres.
    vx_vec3d position;
    vx_ring_array<path_edge> edges;
    // A junction's switch state: which of its first two branches a train takes.
    std::uint8_t junction = 0;
};

// One stored edge in the edge index: node indices at the time of the last update_edges.
struct path_edge_entry
{
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    float length = 0.0f;
    vx_vec3 direction;
};

class c_path_graph
{
public:
    c_path_graph();
    c_path_graph(const c_path_graph&) = delete;
    c_path_graph& operator=(const c_path_graph&) = delete;

    // Appends a node with the next running number and returns its index.
    std::uint32_t add_node(const vx_vec3d& position);
    // Adds the undirected edge between two node indices. Nothing for a node to itself, an edge a
    // already holds, or an index beyond the nodes; two nodes at one point get a zero direction.
    void add_edge(std::uint32_t a, std::uint32_t b);
    // Merges every pair of nodes closer than 1 m into the earlier one, which takes the later one's
    // edges; then drops repeated edges of a node. Lengths of moved edges are left for update_edges.
    void merge_close_nodes();
    // Measures every edge again and rebuilds the edge index.
    void update_edges();
    void rebuild_edge_index();
    // The nearest node with more than two edges closer than the radius; null if none (also for a
    // non-finite point or radius).
    [[nodiscard]] const path_node* find_nearest_junction(const vx_vec3d& point, float radius) const;
    // Appends every indexed edge whose grown box overlaps [min, max].
    void query_edges(vx_ring_array<const path_edge_entry*>& result, const vx_vec3d& min, const vx_vec3d& max);

    vx_ring_array<path_node> nodes;
    std::uint32_t node_counter = 0;
    // Every stored edge (both copies), its box grown by 10 m.
    vx_bounds_octree<path_edge_entry> edge_index;
};
