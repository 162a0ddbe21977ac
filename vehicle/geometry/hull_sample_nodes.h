#pragma once
// Node records of a hull's two sample trees (1024 cells at the root, half extent 512): interior
// volume samples and outer-surface samples. A leaf is one cell; inner nodes are aggregated from
// their children once every cell is in. Readers skip nodes of weight or area 0.

#include "engine/core/math/vx_vec.h"
#include "engine/core/spatial/vx_voxel_volume_octree.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <array>

inline constexpr std::uint32_t hull_sample_tree_size = 1024;
inline constexpr std::uint32_t hull_sample_tree_half = 512;

struct hull_volume_node : vx_voxel_volume_node<hull_volume_node>
{
    // Air volume in m^3.
    float weight = 0.0f;

    hull_volume_node() = default;
    explicit hull_volume_node(float w) : weight(w) {}

    // Sums the weights of the children of weight above 0, unites their bounds and weights their
    // centres. Without such children the node gets weight 0, centre and bounds at the origin
    // and radius 0.
    void aggregate();
};

struct hull_surface_node : vx_voxel_volume_node<hull_surface_node>
{
    // Per orientation table entry: area in m^2 and the area-weighted centroid in metres.
    std::array<float, voxel_orientation_entry_count> area{};
    std::array<vx_vec3, voxel_orientation_entry_count> centroid{};

    // Sums the children's areas per entry (areas up to 1e-7 count as none), unites their bounds
    // and centres on them. Without children the node is zero, with radius 0.
    void aggregate();
};

using hull_volume_tree = vx_voxel_volume_octree<hull_volume_node>;
using hull_surface_tree = vx_voxel_volume_octree<hull_surface_node>;
