#include "world/tiles/c_path_graph.h"

#include <cmath>

std::uint32_t c_path_graph::add_node(const vx_vec3d& position)
{
    path_node& node = nodes.emplace_back();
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
    for (std::uint32_t i = 0; i < from.edges.size(); ++i)
    {
        if (from.edges.at(i).target == b)
        {
            return;
        }
    }
    path_node& to = nodes.at(b);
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
