#include "world/environment/tree_box_grid.h"

#include <algorithm>
#include <cmath>

namespace
{

// Cells past this on either side hold everything farther out.
constexpr double cell_reach = 1048576.0;

std::int64_t cell_at(double x)
{
    return static_cast<std::int64_t>(
        std::clamp(std::floor(x / tree_box_grid::cell_size), -cell_reach, cell_reach));
}

} // namespace

void tree_box_grid::clear()
{
    // Keys of cells no box covered for a while are dropped, so that a fleet on its way does not
    // leave a trail of empty lists.
    if (m_cells.size() > 4 * static_cast<std::size_t>(m_cells_used) + 1024)
        m_cells.clear();
    for (auto& [key, list] : m_cells)
        list.clear();
    m_wide.clear();
    m_cells_used = 0;
}

tree_box_grid::cell_range tree_box_grid::cells_of(const vx_aabbd& box)
{
    return {cell_at(box.min.x), cell_at(box.min.z), cell_at(box.max.x), cell_at(box.max.z)};
}

std::uint64_t tree_box_grid::key_of(std::int64_t x, std::int64_t z)
{
    return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(z) & 0xffffffffu);
}

void tree_box_grid::add(std::uint32_t index, const vx_aabbd& box)
{
    const cell_range r = cells_of(box);
    if ((r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > most_cells)
    {
        if (std::find(m_wide.begin(), m_wide.end(), index) == m_wide.end())
            m_wide.push_back(index);
        return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
    {
        for (std::int64_t z = r.z0; z <= r.z1; ++z)
        {
            std::vector<std::uint32_t>& list = m_cells[key_of(x, z)];
            if (list.empty())
                ++m_cells_used;
            // A box that grew may be listed twice in a cell it covered before: the search takes
            // the lowest index all the same.
            if (list.empty() || list.back() != index)
                list.push_back(index);
        }
    }
}

std::uint32_t tree_box_grid::first_touching(const vx_ring_array<vx_aabbd>& boxes, const vx_aabbd& box) const
{
    std::uint32_t first = none;
    const auto consider = [&](std::uint32_t index)
    {
        if (index < first && tree_boxes_touch(boxes.at(index).min, boxes.at(index).max, box.min, box.max))
            first = index;
    };
    for (const std::uint32_t index : m_wide)
        consider(index);
    const cell_range r = cells_of(box);
    if ((r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > most_cells)
    {
        // A body wider than the cells searched: every box is read.
        for (std::uint32_t index = 0; index < boxes.size() && index < first; ++index)
            consider(index);
        return first;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x)
    {
        for (std::int64_t z = r.z0; z <= r.z1; ++z)
        {
            const auto found = m_cells.find(key_of(x, z));
            if (found == m_cells.end())
                continue;
            for (const std::uint32_t index : found->second)
                consider(index);
        }
    }
    return first;
}
