/*
 * Turns each sphere into sorted (cell key, index) pairs, or a single entry in m_wide when it spans
 * too many cells. Data goes through clear, add, then build, after which visit_near can
 * binary-search one cell's run and merge it with m_wide.
 */
#include "engine/core/spatial/sphere_cell_grid.h"

#include <limits>

sphere_cell_grid::sphere_cell_grid(double cell_size)
    : m_cell_size(cell_size > 0.0 && std::isfinite(cell_size) ? cell_size : 64.0)
{
}

void sphere_cell_grid::clear()
{
    m_count = 0;
    m_entries.clear();
    m_wide.clear();
}

std::int32_t sphere_cell_grid::cell_of(double v) const
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // floor puts -1 in cell -1, not 0; clamping first keeps the cast in range even for infinity.
    return static_cast<std::int32_t>(std::clamp(std::floor(v / m_cell_size), low, high));
}

void sphere_cell_grid::add(const vx_vec3d& centre, double radius)
{
    const std::uint32_t index = m_count++;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.z) || !std::isfinite(radius) || !(radius >= 0.0))
        return;
    const std::int32_t x0 = cell_of(centre.x - radius);
    const std::int32_t x1 = cell_of(centre.x + radius);
    const std::int32_t z0 = cell_of(centre.z - radius);
    const std::int32_t z1 = cell_of(centre.z + radius);
    const std::int64_t cells =
        (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(z1) - z0 + 1);
    // With 64-unit cells, radius 100 at the origin spans -2..1, so 16 pairs; radius 300 spans
    // -5..4, and 100 cells go wide.
    if (cells > max_cells_per_sphere)
    {
        m_wide.push_back(index);
        return;
    }
    // The 64-bit counter can pass an x1 of INT32_MAX and end the loop.
    for (std::int64_t x = x0; x <= x1; ++x)
    {
        for (std::int64_t z = z0; z <= z1; ++z)
            m_entries.push_back(
                {cell_key(static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)), index});
    }
}

void sphere_cell_grid::build()
{
    // The index tie-break keeps each run ascending, as the merge requires.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const entry& a, const entry& b)
              { return a.key != b.key ? a.key < b.key : a.index < b.index; });
}
