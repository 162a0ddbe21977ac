#pragma once
// Complete-depth octree over the voxel cells (0.25 m) of one volume set. Every node, leaves
// included, is a record of the owner's node type, which aggregates each inner node from its
// children after all cells are in. Child index: 4 (x upper) + 2 (y upper) + (z upper).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

// Common fields of every node of a voxel volume octree. The node type derives from it:
//   struct my_node : vx_voxel_volume_node<my_node> { ...; double aggregate(); };
template <typename Node>
struct vx_voxel_volume_node
{
    std::array<vx_owned_ptr<Node>, 8> child{};
    // Insertions that went through this node.
    std::uint32_t count = 0;
    std::uint32_t depth = 0;
    // Box in metres, centre and half diagonal; valid after finalise.
    vx_vec3d min{};
    vx_vec3d max{};
    vx_vec3d centre{};
    float extent = 1.0f;
};

template <typename Node>
class vx_voxel_volume_octree
{
public:
    using aggregate_result = decltype(std::declval<Node&>().aggregate());

    // The root cube covers cells -half .. edge - half - 1 on every axis; edge is a power of two.
    vx_voxel_volume_octree(std::uint32_t edge, std::uint32_t half) : edge_(edge), half_(half) {}

    vx_voxel_volume_octree(const vx_voxel_volume_octree&) = delete;
    vx_voxel_volume_octree& operator=(const vx_voxel_volume_octree&) = delete;

    std::uint32_t edge() const { return edge_; }
    std::uint32_t half() const { return half_; }
    Node& root() { return root_; }
    const Node& root() const { return root_; }
    // Bumped by every insert, finalise and clear: owners that keep data derived from the tree
    // compare it to know when to remake that data. Node edits through find() or root() count
    // once the tree is finalised again.
    std::uint64_t generation() const { return generation_; }

    vx_vec3i root_corner() const
    {
        const auto h = static_cast<std::int32_t>(half_);
        return {-h, -h, -h};
    }

    // Counts the cell in every node from the root down to its leaf, creating the missing nodes.
    // New nodes are built from node_args (the volume node takes its weight). A cell outside the
    // root cube is not stored and counts nowhere.
    template <typename... Args>
    void insert(const vx_vec3i& cell, const Args&... node_args)
    {
        ++generation_;
        insert(root_, root_corner(), edge_, 0, cell, node_args...);
    }

    template <typename... Args>
    void insert(Node& node, const vx_vec3i& corner, std::uint32_t edge, std::uint32_t depth,
                const vx_vec3i& cell, const Args&... node_args)
    {
        ++generation_;
        if (!inside(cell, corner, edge))
            return;
        Node* n = &node;
        vx_vec3i m = corner;
        std::uint32_t e = edge;
        std::uint32_t d = depth;
        while (e > 1)
        {
            const std::uint32_t h = e / 2;
            const child_step step = descend(cell, m, h);
            vx_owned_ptr<Node>& slot = n->child[step.index];
            if (!slot)
            {
                slot = vx_make_owned<Node>(node_args...);
                slot->depth = d;
            }
            ++n->count;
            n = slot.get();
            m = step.corner;
            e = h;
            ++d;
        }
        ++n->count;
    }

    // The leaf record of a cell, or null at the first missing node.
    Node* find(const vx_vec3i& cell) { return find(cell, &root_, root_corner(), edge_); }
    const Node* find(const vx_vec3i& cell) const { return find(cell, &root_, root_corner(), edge_); }

    template <typename N>
    requires std::is_same_v<std::remove_const_t<N>, Node>
    static N* find(const vx_vec3i& cell, N* node, const vx_vec3i& corner, std::uint32_t edge)
    {
        if (!inside(cell, corner, edge))
            return nullptr;
        vx_vec3i m = corner;
        std::uint32_t e = edge;
        while (node && e != 1)
        {
            const std::uint32_t h = e / 2;
            const child_step step = descend(cell, m, h);
            node = node->child[step.index].get();
            m = step.corner;
            e = h;
        }
        return node;
    }

    // Leaf geometry, then every inner node aggregated bottom-up; returns the root's aggregate.
    aggregate_result finalise() { return finalise(root_, root_corner(), edge_); }

    aggregate_result finalise(Node& node, const vx_vec3i& corner, std::uint32_t edge)
    {
        ++generation_;
        if (edge <= 1)
        {
            const vx_vec3 p = corner.to_vec3() * 0.25f;
            node.centre = vx_vec3d(p.x, p.y, p.z);
            node.min = vx_vec3d(node.centre.x - 0.125, node.centre.y - 0.125, node.centre.z - 0.125);
            node.max = vx_vec3d(node.centre.x + 0.125, node.centre.y + 0.125, node.centre.z + 0.125);
            node.extent = 0.125f;
            if constexpr (std::is_void_v<aggregate_result>)
                return;
            else
                return aggregate_result{};
        }
        const auto h = static_cast<std::int32_t>(edge / 2);
        for (int k = 0; k < 8; ++k)
        {
            if (!node.child[k])
                continue;
            const vx_vec3i child_corner((k & 4) ? corner.x + h : corner.x, (k & 2) ? corner.y + h : corner.y,
                                        (k & 1) ? corner.z + h : corner.z);
            finalise(*node.child[k], child_corner, edge / 2);
        }
        return node.aggregate();
    }

    // Frees every node below the root; the root keeps its fields for the owner to reset.
    void clear() { clear(root_); }

    void clear(Node& node)
    {
        ++generation_;
        for (auto& c : node.child)
        {
            if (c)
            {
                clear(*c);
                c.destroy();
            }
        }
    }

private:
    static bool inside(const vx_vec3i& cell, const vx_vec3i& corner, std::uint32_t edge)
    {
        const auto axis = [edge](std::int32_t c, std::int32_t m)
        {
            const std::int64_t d = std::int64_t{c} - std::int64_t{m};
            return d >= 0 && d < std::int64_t{edge};
        };
        return axis(cell.x, corner.x) && axis(cell.y, corner.y) && axis(cell.z, corner.z);
    }

    struct child_step
    {
        int index;
        vx_vec3i corner;
    };

    // Child of a cell in a node of corner m and half edge h (the cell lies inside the node).
    static child_step descend(const vx_vec3i& cell, const vx_vec3i& m, std::uint32_t h)
    {
        const auto hh = static_cast<std::int64_t>(h);
        const bool ux = std::int64_t{cell.x} >= m.x + hh;
        const bool uy = std::int64_t{cell.y} >= m.y + hh;
        const bool uz = std::int64_t{cell.z} >= m.z + hh;
        const auto hi = static_cast<std::int32_t>(h);
        return {(ux ? 4 : 0) + (uy ? 2 : 0) + (uz ? 1 : 0),
                vx_vec3i(ux ? m.x + hi : m.x, uy ? m.y + hi : m.y, uz ? m.z + hi : m.z)};
    }

    std::uint32_t edge_;
    std::uint32_t half_;
    std::uint64_t generation_ = 0;
    Node root_{};
};
