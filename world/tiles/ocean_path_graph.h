#pragma once
// The ocean path graph: a 2D graph over the open sea for boat routes. Nodes sit at the corners of
// cells without a tile (1000 m sides, 1414 m diagonals) and at the add-on path nodes; two points
// closer than 10 m are one node. Routes are an A* search of at most 512 expansions with tag
// filters; each waypoint is scattered by its node's "precision=" tag (40 m by default).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>
#include <string_view>

class vx_debug_drawer;
struct ocean_path_node;

struct ocean_path_link
{
    ocean_path_node* node = nullptr;
    // Horizontal distance between the two nodes.
    float distance = 0.0f;
};

struct ocean_path_node
{
    float x = 0.0f;
    float z = 0.0f;
    vx_ring_array<ocean_path_link> links;
    // Bit 0: the node comes from an add-on path node.
    std::uint32_t flags = 0;
    vx_ring_array<vx_string> tags;

    // Appends each comma-separated piece of the text that the node does not carry yet.
    void add_tags(std::string_view text);
    // With required tags: the node carries every one (a node without tags fails). Otherwise it
    // fails only when one of its tags is excluded.
    [[nodiscard]] bool passes_tags(std::span<const vx_string> required,
                                   std::span<const vx_string> excluded) const;
    // One-way link; nothing for a null node or a link `from` already has.
    static void link(ocean_path_node* from, ocean_path_node* to);
};

// An add-on path node as the graph reads it: links are indices into the same list.
struct ocean_addon_node
{
    vx_vec2 position;
    const vx_ring_array<std::uint32_t>* links = nullptr;
    std::string_view tags;
};

// The tag given to every lattice corner.
inline constexpr std::string_view ocean_path_tag = "ocean_path";
// Most expansions of one search.
inline constexpr std::uint32_t ocean_path_max_expansions = 512;

// Octile distance between two nodes.
[[nodiscard]] float ocean_path_heuristic(const ocean_path_node& a, const ocean_path_node& b);

class ocean_path_graph
{
public:
    ocean_path_graph();
    ocean_path_graph(const ocean_path_graph&) = delete;
    ocean_path_graph& operator=(const ocean_path_graph&) = delete;

    // The first node within 10 m of the point; null if none.
    [[nodiscard]] ocean_path_node* find_node(const vx_vec2& point) const;
    // find_node, or a new node at the point without links, tags or flags; null for a point that is
    // not finite or lies more than 262 km from the origin on an axis (the map reaches 128.5 km).
    ocean_path_node* find_or_add_node(const vx_vec2& point);
    // The node nearest the point within 10 km on each axis; null if none.
    [[nodiscard]] ocean_path_node* find_nearest_node(const vx_vec2& point) const;

    // Adds the add-on nodes (flag bit 0, their tags, links both ways). Indices beyond the list
    // and positions find_or_add_node refuses are skipped.
    void add_addon_nodes(std::span<const ocean_addon_node> addon_nodes);

    // The route from the node nearest `start` to the node nearest `goal`, as waypoints (x, z) into
    // `out`, which the caller passes empty; true when the goal node was reached. Without a node
    // near either end: one waypoint at most 1000 m from start toward goal, false. Not reached
    // within 512 expansions: the path to the node that looked nearest the goal, that node twice,
    // false. Found: each node scattered by its precision, the goal node exact. A non-finite start
    // or goal gives false and no waypoint.
    bool find_path(const vx_vec2& start, const vx_vec2& goal, vx_ring_array<vx_vec2>& out,
                   std::span<const vx_string> required, std::span<const vx_string> excluded) const;

    // Every node, in creation order.
    [[nodiscard]] const vx_ring_array<ocean_path_node*>& nodes() const { return m_nodes; }
    // Developer drawing (ocean_path_graph_debug_draw.cpp): a box of 1 m at sea level at each node.
    void draw_debug(vx_debug_drawer& drawer) const;
    void clear();

private:
    // The tree owns the nodes. Its root spans the whole tile map so that nodes spread over its
    // levels.
    mutable vx_bounds_quadtree<ocean_path_node> m_tree;
    vx_ring_array<ocean_path_node*> m_nodes;
};
