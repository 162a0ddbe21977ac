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
    m_cells.clear();
    m_oversized.clear();
}

void vehicle_carrier_index::add(std::uint32_t carrier, const vx_vec3d& centre, double reach)
{
    if (!(reach >= 0.0) || !std::isfinite(reach))
        return;
    const auto index = static_cast<std::uint32_t>(m_spheres.size());
    m_spheres.push_back({centre, reach, carrier});
    std::int64_t low[3] = {};
    std::int64_t high[3] = {};
    const double at[3] = {centre.x, centre.y, centre.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!cell_of(at[axis] - reach, low[axis]) || !cell_of(at[axis] + reach, high[axis]))
        {
            m_oversized.push_back(index);
            return;
        }
    }
    std::int64_t cells = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        cells *= high[axis] - low[axis] + 1;
        if (cells > carrier_cell_cap)
        {
            m_oversized.push_back(index);
            return;
        }
    }
    for (std::int64_t x = low[0]; x <= high[0]; ++x)
        for (std::int64_t y = low[1]; y <= high[1]; ++y)
            for (std::int64_t z = low[2]; z <= high[2]; ++z)
                m_cells.emplace_back(pack(x, y, z), index);
}

void vehicle_carrier_index::build()
{
    std::sort(m_cells.begin(), m_cells.end());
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
