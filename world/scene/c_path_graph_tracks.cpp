/*
 * Answers track queries from the rail graph: segments_at finds the edges at a point through the
 * edge index, and node converts the nodes those edges name, keeping each in m_nodes.
 */
#include "world/scene/c_path_graph_tracks.h"

#include "world/tiles/c_path_graph.h"

#include <cmath>

const vehicle_track_node* c_path_graph_tracks::node(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(m_graph.nodes.size()))
        return nullptr;
    // The narrowing is lossless only after the range check above; 4294967296 would otherwise
    // become key 0.
    const auto key = static_cast<std::uint32_t>(index);
    if (const auto found = m_nodes.find(key); found != m_nodes.end())
        return &found->second;
    const path_node& from = m_graph.nodes.at(key);
    vehicle_track_node converted;
    converted.position = from.position;
    converted.junction = from.junction != 0;
    converted.edges.reserve(from.edges.size());
    for (const path_edge& edge : from.edges)
        converted.edges.push_back({edge.target, edge.length, edge.direction});
    // Map elements stay in place when the map grows, so pointers handed out earlier hold until
    // reset.
    return &m_nodes.emplace(key, std::move(converted)).first->second;
}

void c_path_graph_tracks::segments_at(const vx_vec3d& point, std::vector<vehicle_track_segment>& out) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return;
    vx_ring_array<const path_edge_entry*> found;
    m_graph.query_edges(found, point, point);
    const std::uint32_t count = m_graph.nodes.size();
    for (const path_edge_entry* entry : found)
    {
        // Keeps out indices for which node would return null.
        if (entry->from < count && entry->to < count)
            out.push_back({entry->from, entry->to, entry->length, entry->direction});
    }
}
