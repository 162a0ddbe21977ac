/*
 * Builds an undirected graph whose edges name their nodes by array index, and answers spatial
 * questions about it. Nodes and edges are added first; merge_close_nodes then joins nearly
 * coincident points and renumbers the indices, which leaves lengths and the edge index out of
 * date. update_edges has to follow, since it measures the edges and refills the index that
 * query_edges reads. The junction search scans the nodes themselves and does not depend on that
 * index.
 */
#include "world/tiles/c_path_graph.h"
#include "engine/core/math/vx_vec.h"

#include <cmath>

std::uint32_t c_path_graph::add_node(const vx_vec3d& position)
{
    path_node& node = nodes.emplace_back();
    // The counter is not lowered when a node is erased, so ids are not reused, while a node's
    // index drops when an earlier node is merged away.
    node.id = ++node_counter;
    node.position = position;
    return nodes.size() - 1;
}

void c_path_graph::add_edge(std::uint32_t a, std::uint32_t b)
{
    if (a == b || a >= nodes.size() || b >= nodes.size())
    {
        return;
    }
    path_node& from = nodes.at(a);
    // Checking one end is enough because an edge is always stored at both.
    for (std::uint32_t i = 0; i < from.edges.size(); ++i)
    {
        if (from.edges.at(i).target == b)
        {
            return;
        }
    }
    path_node& to = nodes.at(b);
    // The difference is taken in double and narrowed afterwards, which keeps short edges accurate
    // far from the origin.
    const vx_vec3d d = to.position - from.position;
    const auto length = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    vx_vec3 direction;
    if (length > 0.0f)
    {
        direction = {static_cast<float>(d.x / length), static_cast<float>(d.y / length),
                     static_cast<float>(d.z / length)};
    }
    from.edges.push_back({b, length, direction});
    to.edges.push_back({a, length, {-direction.x, -direction.y, -direction.z}});
}

namespace
{

// Centre (0, 0, 0), an edge of 256 km, items of at least 128 m.
constexpr float edge_index_size = 256000.0f;
constexpr float edge_index_min_item_size = 128.0f;
constexpr double edge_box_margin = 10.0;

} // namespace

c_path_graph::c_path_graph() : edge_index({0.0f, 0.0f, 0.0f}, edge_index_size, edge_index_min_item_size) {}

// Node i keeps its own position, so merging does not chain: of points at x = 0, 0.8 and 1.6 the
// second joins the first and the third stays.
void c_path_graph::merge_close_nodes()
{
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        std::uint32_t j = i + 1;
        while (j < nodes.size())
        {
            const vx_vec3d d = nodes.at(j).position - nodes.at(i).position;
            const auto squared = static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z);
            // Written as a negation so that a NaN distance also counts as not close.
            if (!(squared < 1.0f))
            {
                ++j;
                continue;
            }
            // Merge j into i: edges to j move to i (none from i to itself), later indices shift down.
            for (std::uint32_t k = 0; k < nodes.size(); ++k)
            {
                vx_ring_array<path_edge>& edges = nodes.at(k).edges;
                std::uint32_t e = 0;
                while (e < edges.size())
                {
                    path_edge& edge = edges.at(e);
                    if (edge.target == j)
                    {
                        if (k == i)
                        {
                            edges.erase_at(e);
                            continue;
                        }
                        edge.target = i;
                        // Node i gains j's edges from the neighbours' side, which relies on both
                        // ends being stored. With i = 1 and j = 4, node 6's edge to 4 now points
                        // to 1, and node 1 gets an edge to 5, the index node 6 has after the
                        // erase. Any k above j comes after i in this loop, so the lowered index is
                        // not lowered twice.
                        nodes.at(i).edges.push_back({k > j ? k - 1 : k, 0.0f, {}});
                    }
                    else if (edge.target > j)
                    {
                        --edge.target;
                    }
                    ++e;
                }
            }
            // j is not advanced, because the next node has just moved into its place.
            nodes.erase_at(j);
        }
    }
    // A neighbour of both merged nodes now holds two edges to the same target. Left in, they would
    // raise its edge count and could make plain track look like a junction.
    for (path_node& node : nodes)
    {
        std::uint32_t e = 0;
        while (e < node.edges.size())
        {
            bool repeated = false;
            for (std::uint32_t f = 0; f < e; ++f)
            {
                if (node.edges.at(f).target == node.edges.at(e).target)
                {
                    repeated = true;
                    break;
                }
            }
            if (repeated)
            {
                node.edges.erase_at(e);
            }
            else
            {
                ++e;
            }
        }
    }
}

void c_path_graph::update_edges()
{
    for (path_node& node : nodes)
    {
        for (path_edge& edge : node.edges)
        {
            if (edge.target >= nodes.size())
            {
                continue;
            }
            const vx_vec3d d = nodes.at(edge.target).position - node.position;
            edge.length = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            edge.direction = {};
            if (edge.length > 0.0f)
            {
                edge.direction = {static_cast<float>(d.x / edge.length),
                                  static_cast<float>(d.y / edge.length),
                                  static_cast<float>(d.z / edge.length)};
            }
        }
    }
    // Runs last because the index entries hold copies of the lengths and directions measured
    // above.
    rebuild_edge_index();
}

void c_path_graph::rebuild_edge_index()
{
    edge_index.clear();
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        const path_node& node = nodes.at(i);
        for (const path_edge& edge : node.edges)
        {
            if (edge.target >= nodes.size())
            {
                continue;
            }
            const vx_vec3d& a = node.position;
            const vx_vec3d& b = nodes.at(edge.target).position;
            // An edge along an axis would otherwise have a flat box. From (0, 0, 0) to (100, 0, 0)
            // the box becomes (-10, -10, -10) to (110, 10, 10).
            const vx_vec3d margin{edge_box_margin, edge_box_margin, edge_box_margin};
            auto entry = vx_make_owned<path_edge_entry>();
            *entry = {i, edge.target, edge.length, edge.direction};
            edge_index.insert(vx_vec3d_min(a, b) - margin, vx_vec3d_max(a, b) + margin, std::move(entry));
        }
    }
}

const path_node* c_path_graph::find_nearest_junction(const vx_vec3d& point, float radius) const
{
    if (!std::isfinite(radius))
    {
        return nullptr;
    }
    const float limit = radius * radius;
    const path_node* best = nullptr;
    // Starting at the limit with a strict comparison leaves out nodes exactly at the radius, finds
    // nothing for radius 0, and lets the earlier node win a tie.
    float best_distance = limit;
    for (const path_node& node : nodes)
    {
        if (node.edges.size() <= 2)
        {
            continue;
        }
        const vx_vec3d d = node.position - point;
        const auto squared = static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z);
        // NaN never compares below.
        if (squared < best_distance)
        {
            best = &node;
            best_distance = squared;
        }
    }
    return best;
}

void c_path_graph::query_edges(vx_ring_array<const path_edge_entry*>& result, const vx_vec3d& min,
                               const vx_vec3d& max)
{
    vx_ring_array<vx_bounds_octree<path_edge_entry>::item*> items;
    edge_index.query(items, vx_aabbd(min, max));
    for (auto* item : items)
    {
        // The index keeps ownership, so callers must not hold these pointers across a rebuild.
        result.push_back(item->data.get());
    }
}
