#include "world/scene/vehicle_carrier_index.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double carrier_cell_size = 32.0;
// Cells per axis on either side of the origin: 21 bits of a key each.
constexpr double carrier_cell_limit = 1 << 20;
// Cells one carrier may fill; a larger sphere is checked for every point instead.
constexpr std::int64_t carrier_cell_cap = 64;

// The cell of a coordinate, or false when it is not finite or beyond the grid.
bool cell_of(double value, std::int64_t& cell)
{
    const double scaled = std::floor(value / carrier_cell_size);
    if (!(std::abs(scaled) < carrier_cell_limit))
        return false;
    cell = static_cast<std::int64_t>(scaled);
    return true;
}

std::uint64_t pack(std::int64_t x, std::int64_t y, std::int64_t z)
{
    const auto bits = [](std::int64_t cell)
    { return static_cast<std::uint64_t>(cell + static_cast<std::int64_t>(carrier_cell_limit)); };
    return (bits(x) << 42) | (bits(y) << 21) | bits(z);
}

} // namespace

void vehicle_carrier_index::clear()
{
    m_spheres.clear();
    m_oversized.clear();
    // Spheres added since the last build have no cells yet: nothing of them is kept.
    if (m_is_built)
    {
        m_last_boxes.swap(m_boxes);
        m_last_cells.swap(m_cells);
    }
    else
    {
        m_last_boxes.clear();
        m_last_cells.clear();
    }
    m_boxes.clear();
    m_cells.clear();
    m_is_built = true;
}

void vehicle_carrier_index::add(std::uint32_t carrier, const vx_vec3d& centre, double reach)
{
    if (!(reach >= 0.0) || !std::isfinite(reach))
        return;
    const auto index = static_cast<std::uint32_t>(m_spheres.size());
    m_is_built = false;
    m_spheres.push_back({centre, reach, carrier});
    cell_box& box = m_boxes.emplace_back();
    const double at[3] = {centre.x, centre.y, centre.z};
    std::int64_t cells = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!cell_of(at[axis] - reach, box.low[axis]) || !cell_of(at[axis] + reach, box.high[axis]))
        {
            box = {{}, {}, true};
            m_oversized.push_back(index);
            return;
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        cells *= box.high[axis] - box.low[axis] + 1;
        if (cells > carrier_cell_cap)
        {
            box = {{}, {}, true};
            m_oversized.push_back(index);
            return;
        }
    }
}

void vehicle_carrier_index::add_cells(std::uint32_t index, std::vector<cell_entry>& cells) const
{
    const cell_box& box = m_boxes[index];
    if (box.aside)
        return;
    for (std::int64_t x = box.low[0]; x <= box.high[0]; ++x)
        for (std::int64_t y = box.low[1]; y <= box.high[1]; ++y)
            for (std::int64_t z = box.low[2]; z <= box.high[2]; ++z)
                cells.emplace_back(pack(x, y, z), index);
}

void vehicle_carrier_index::build()
{
    if (m_boxes.size() != m_last_boxes.size() || !build_changed())
        build_all();
    m_is_built = true;
}

void vehicle_carrier_index::build_all()
{
    m_cells.clear();
    for (std::uint32_t i = 0; i < m_boxes.size(); ++i)
        add_cells(i, m_cells);
    std::sort(m_cells.begin(), m_cells.end());
}

bool vehicle_carrier_index::build_changed()
{
    const auto count = static_cast<std::uint32_t>(m_boxes.size());
    m_changed.assign(count, 0);
    m_fresh.clear();
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (m_boxes[i] == m_last_boxes[i])
            continue;
        if (++changed * 8 > count)
            return false;
        m_changed[i] = 1;
        add_cells(i, m_fresh);
    }
    if (changed == 0)
    {
        m_cells.swap(m_last_cells);
        return true;
    }
    // The entries are unique pairs: the kept ones stay sorted, and the merge of two sorted runs
    // is the one sorted order of their union.
    std::sort(m_fresh.begin(), m_fresh.end());
    m_cells.clear();
    auto fresh = m_fresh.begin();
    for (const cell_entry& entry : m_last_cells)
    {
        if (m_changed[entry.second] != 0)
            continue;
        for (; fresh != m_fresh.end() && *fresh < entry; ++fresh)
            m_cells.push_back(*fresh);
        m_cells.push_back(entry);
    }
    m_cells.insert(m_cells.end(), fresh, m_fresh.end());
    return true;
}

bool vehicle_carrier_index::key_of(const vx_vec3d& point, std::uint64_t& key)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    if (!cell_of(point.x, x) || !cell_of(point.y, y) || !cell_of(point.z, z))
        return false;
    key = pack(x, y, z);
    return true;
}

std::vector<vehicle_carrier_index::cell_entry>::const_iterator
vehicle_carrier_index::first_of(std::uint64_t key) const
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), cell_entry{key, 0});
}
