#pragma once
// c_path_graph: the ocean path network.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct path_node
{
    vx_vec3d position;
};

class c_path_graph
{
public:
    vx_ring_array<path_node> nodes;
    vx_ring_array<std::uint32_t> links;
};
