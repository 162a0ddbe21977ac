#pragma once
// tree_box_grid: the boxes of the activation near vehicles by the ground cells they cover, so
// that a body finds the first box its own box touches without testing every box.
//
// A box is listed in every 64 m cell (on x and z) its extent covers, again as it grows; two boxes
// that touch share a cell. A box over more than `most_cells` cells is kept on a list every search
// reads. The lists keep their storage from tick to tick.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// Whether two boxes touch (shared faces count), by their corners.
[[nodiscard]] inline bool tree_boxes_touch(const vx_vec3d& a_min, const vx_vec3d& a_max,
                                           const vx_vec3d& b_min, const vx_vec3d& b_max)
{
    return a_min.x <= b_max.x && a_max.x >= b_min.x && a_min.y <= b_max.y && a_max.y >= b_min.y &&
           a_min.z <= b_max.z && a_max.z >= b_min.z;
}

class tree_box_grid
{
public:
    static constexpr double cell_size = 64.0;
    static constexpr std::int64_t most_cells = 64;
    static constexpr std::uint32_t none = 0xffffffffu;

    // Forgets every box.
    void clear();
    // Lists box `index` over the cells of `box` (its extent now).
    void add(std::uint32_t index, const vx_aabbd& box);
    // The lowest index of the boxes touching `box`, or none.
    [[nodiscard]] std::uint32_t first_touching(const vx_ring_array<vx_aabbd>& boxes,
                                               const vx_aabbd& box) const;

private:
    struct cell_range
    {
        std::int64_t x0, z0, x1, z1;
    };
    [[nodiscard]] static cell_range cells_of(const vx_aabbd& box);
    [[nodiscard]] static std::uint64_t key_of(std::int64_t x, std::int64_t z);

    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_wide;
    std::uint32_t m_cells_used = 0;
};
