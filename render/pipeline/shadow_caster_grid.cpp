/*
 * Sorts shadow casters into a square grid on the ground plane and uses it to cull whole cells
 * against a view's planes. Boxes are added one by one, then finish builds the cells with a
 * counting sort: counts, running sums, then caster indices placed cell by cell in one flat array.
 * mark_visible reads those arrays, so it needs finish to have run after the last add. Casters with
 * non-finite boxes go to a separate list and are tested singly.
 */
#include "render/pipeline/shadow_caster_grid.h"

#include <algorithm>
#include <cmath>

namespace
{

// A box with finite corners and a finite centre on the ground plane.
bool caster_box_finite(const vx_aabbd& box)
{
    // Finite corners are not enough: two x values near 1.7e308 add up to infinity, and the centre
    // would then have no cell.
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z) &&
           std::isfinite(0.5 * (box.min.x + box.max.x)) && std::isfinite(0.5 * (box.min.z + box.max.z));
}

void grow_box(vx_aabbd& into, const vx_aabbd& box)
{
    into.min = {std::min(into.min.x, box.min.x), std::min(into.min.y, box.min.y),
                std::min(into.min.z, box.min.z)};
    into.max = {std::max(into.max.x, box.max.x), std::max(into.max.y, box.max.y),
                std::max(into.max.z, box.max.z)};
}

} // namespace

void shadow_caster_grid::clear()
{
    m_boxes.clear();
    m_ready = false;
}

void shadow_caster_grid::add(const vx_aabbd& box)
{
    m_boxes.push_back(box);
    m_ready = false;
}

// The highest centre divides to exactly m_side, one past the last cell: with 4 cells, 4.0 is
// clamped to 3. Clamping before the cast also keeps the conversion in range.
std::uint32_t shadow_caster_grid::cell_axis(double v, double low) const
{
    const double cell = std::clamp((v - low) / m_width, 0.0, static_cast<double>(m_side - 1));
    return static_cast<std::uint32_t>(cell);
}

void shadow_caster_grid::finish()
{
    const auto count = static_cast<std::uint32_t>(m_boxes.size());
    // About eight casters a cell, at most 16 x 16 cells over the centres' extent.
    m_side = std::clamp(static_cast<std::uint32_t>(std::sqrt(count / 8.0)), 1u, most_cells_a_side);
    double high_x = 0.0;
    double high_z = 0.0;
    bool any = false;
    for (const vx_aabbd& box : m_boxes)
    {
        if (!caster_box_finite(box))
            continue;
        const double x = 0.5 * (box.min.x + box.max.x);
        const double z = 0.5 * (box.min.z + box.max.z);
        m_low_x = any ? std::min(m_low_x, x) : x;
        m_low_z = any ? std::min(m_low_z, z) : z;
        high_x = any ? std::max(high_x, x) : x;
        high_z = any ? std::max(high_z, z) : z;
        any = true;
    }
    const double extent = any ? std::max(high_x - m_low_x, high_z - m_low_z) : 0.0;
    // Both axes share the larger extent, so cells are square. The width is 1 when the centres
    // coincide or the extent overflows, which avoids dividing by 0 or infinity.
    m_width = extent > 0.0 && std::isfinite(extent) ? extent / m_side : 1.0;
    const std::uint32_t cells = m_side * m_side;
    m_offsets.assign(cells + 1, 0);
    m_cell_boxes.resize(cells);
    m_cell_of.resize(count);
    m_loose.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const vx_aabbd& box = m_boxes[i];
        if (!caster_box_finite(box))
        {
            m_loose.push_back(i);
            // cells is one past the last cell index and marks a caster without a cell.
            m_cell_of[i] = cells;
            continue;
        }
        const std::uint32_t cell = cell_axis(0.5 * (box.min.z + box.max.z), m_low_z) * m_side +
                                   cell_axis(0.5 * (box.min.x + box.max.x), m_low_x);
        // Counts go one slot up to make room for the running sum. The first caster replaces the
        // cell's box, because resize keeps boxes from an earlier build.
        if (m_offsets[cell + 1]++ == 0)
            m_cell_boxes[cell] = box;
        else
            grow_box(m_cell_boxes[cell], box);
        m_cell_of[i] = cell;
    }
    // Counts of 2, 0 and 3 become the starts 0, 2, 2 and the end 5.
    for (std::uint32_t c = 0; c < cells; ++c)
        m_offsets[c + 1] += m_offsets[c];
    m_members.resize(count - static_cast<std::uint32_t>(m_loose.size()));
    // Placed in list order, then the offsets walked back to each cell's start.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (m_cell_of[i] != cells)
            m_members[m_offsets[m_cell_of[i]]++] = i;
    }
    // Placing moved each start to its cell's end, so 0, 2, 2, 5 became 2, 2, 5, 5; shifting up by
    // one restores it.
    for (std::uint32_t c = cells; c > 0; --c)
        m_offsets[c] = m_offsets[c - 1];
    m_offsets[0] = 0;
    m_ready = true;
}

void shadow_caster_grid::mark_visible(const frustum_planes& planes, std::vector<std::uint64_t>& visible) const
{
    // Rounds up to whole words: 64 casters take one, 65 take two.
    visible.assign((m_boxes.size() + 63) / 64, 0);
    const auto mark = [&](std::uint32_t i)
    {
        if (!frustum_box_outside(planes, m_boxes[i]))
            visible[i / 64] |= std::uint64_t{1} << (i % 64);
    };
    const std::uint32_t cells = m_side * m_side;
    for (std::uint32_t c = 0; c < cells; ++c)
    {
        // Empty cells are skipped before the box test because their stored box may be an old one.
        if (m_offsets[c] == m_offsets[c + 1] || frustum_box_outside(planes, m_cell_boxes[c]))
            continue;
        for (std::uint32_t k = m_offsets[c]; k < m_offsets[c + 1]; ++k)
            mark(m_members[k]);
    }
    for (const std::uint32_t i : m_loose)
        mark(i);
}
