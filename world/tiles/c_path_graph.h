#pragma once
// c_path_graph: the world's rail graph: nodes in insertion order (a node's index is its place in
// the array), each with its undirected edges stored at both ends.

#include "engine/core/math/vx_vec.h"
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
};

class c_path_graph
{
public:
    // Appends a node with the next running number and returns its index.
    std::uint32_t add_node(const vx_vec3d& position);
    // Adds the undirected edge between two node indices. Nothing for a node to itself, an edge a
    // already holds, or an index beyond the nodes; two nodes at one point get a zero direction.
    void add_edge(std::uint32_t a, std::uint32_t b);

    vx_ring_array<path_node> nodes;
    std::uint32_t node_counter = 0;
};
