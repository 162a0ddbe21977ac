#pragma once
// c_path_graph_tracks: the world's rail graph (c_path_graph) as the bogie step reads it. Nodes are
// converted on first use and kept until reset; the scene makes one for each tick, so a graph that
// grows or a junction that is switched between ticks is seen on the next.

#include "vehicle/scene/c_scene_vehicle.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class c_path_graph;

class c_path_graph_tracks final : public vehicle_track_graph
{
public:
    explicit c_path_graph_tracks(c_path_graph& graph) : m_graph(graph) {}

    // Null for an index outside the graph's nodes.
    [[nodiscard]] const vehicle_track_node* node(std::int64_t index) const override;
    // The edges of the graph's edge index whose box (grown by 10 m) holds the point, both
    // directions of each; none for a point that is not finite or an entry whose nodes are gone.
    void segments_at(const vx_vec3d& point, std::vector<vehicle_track_segment>& out) const override;
    // Forgets the converted nodes.
    void reset() { m_nodes.clear(); }

private:
    c_path_graph& m_graph;
    mutable std::unordered_map<std::uint32_t, vehicle_track_node> m_nodes;
};
