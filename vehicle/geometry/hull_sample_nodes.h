#pragma once
// Node records of a hull's two sample trees (1024 cells at the root, half extent 512): interior
// volume samples and outer-surface samples. A leaf is one cell; inner nodes are aggregated from
// their children once every cell is in. Readers skip nodes of weight or area 0.

#include "engine/core/math/vx_vec_types.h"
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
    // The same sums over children handed in one by one, in child order: begin, add each, end.
    void begin_sums();
    void add_child_sums(const hull_surface_node& c);
    void end_sums(bool any_child);
};

// The sums of one volume node over its children, in child order: what aggregate() computes,
// also for builders that hold no child records.
struct hull_volume_sum
{
    vx_vec3d min;
    vx_vec3d max;
    vx_vec3d weighted;
    float weight = 0.0f;

    hull_volume_sum();
    // A child of weight not above 0 adds nothing.
    void add(const vx_vec3d& child_min, const vx_vec3d& child_max, const vx_vec3d& child_centre,
             float child_weight);
    // The node's weight, bounds, centre and radius (all zero without weight).
    void finish(float& out_weight, vx_vec3d& out_min, vx_vec3d& out_max, vx_vec3d& out_centre,
                float& out_extent) const;
};

// Geometry of the leaf at a cell, as the tree's finalise gives it.
void hull_volume_leaf_geometry(const vx_vec3i& cell, vx_vec3d& out_min, vx_vec3d& out_max,
                               vx_vec3d& out_centre, float& out_extent);

// The outer walk's sample of entry (0 .. 57) at a cell's surface leaf: its area and centroid.
void hull_surface_leaf_set(hull_surface_node& leaf, const vx_vec3i& cell, std::int32_t entry);

using hull_volume_tree = vx_voxel_volume_octree<hull_volume_node>;
using hull_surface_tree = vx_voxel_volume_octree<hull_surface_node>;
