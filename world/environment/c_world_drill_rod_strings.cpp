/*
 * Answers which drill-rod strings lie near a point and which oil deposit lies there, reading the
 * lists of a c_world_layers it refers to but does not own. A gather first remakes a stale grid,
 * then takes candidates from the long strings and the nearby cells and tests each by distance. The
 * grid holds list indices, not pointers, so a change in the list's order calls for `mark_stale`
 * just as a move does.
 */
#include "world/environment/c_world_drill_rod_strings.h"

#include "world/environment/c_world_layers.h"
#include "world/environment/oil_deposit.h"

#include <cmath>

namespace
{

// The cell of a coordinate; far or non-finite values share the outermost cell.
std::int64_t cell_of(double value)
{
    const double cell = std::floor(value / c_world_drill_rod_strings::cell_size);
    if (!std::isfinite(cell))
        return 0;
    // Limited before the cast, because converting a double beyond the integer's range is
    // undefined.
    return static_cast<std::int64_t>(std::fmax(std::fmin(cell, 1.0e6), -1.0e6));
}

} // namespace

std::uint64_t c_world_drill_rod_strings::cell_key(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Keeps 21 bits of each index: 3 stays 3 and -1 becomes 2097151. The range of cell_of has
    // 2000001 values, fewer than 2097152, so different cells get different keys.
    const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v + (1 << 21)) & 0x1fffffu; };
    return part(x) | (part(y) << 21) | (part(z) << 42);
}

void c_world_drill_rod_strings::rebuild()
{
    m_stale = false;
    for (auto& [key, cell] : m_cells)
        cell.clear_keeping_storage();
    m_long.clear_keeping_storage();
    for (std::uint32_t i = 0; i < m_layers.drill_rods.size(); ++i)
    {
        const vehicle_drill_rod_string* string = m_layers.drill_rods.at(i).get();
        if (string == nullptr)
            continue;
        if (string->half_length() > cell_size)
        {
            m_long.push_back(i);
            continue;
        }
        const vx_vec3d middle = string->middle();
        m_cells[cell_key(cell_of(middle.x), cell_of(middle.y), cell_of(middle.z))].push_back(i);
    }
}

void c_world_drill_rod_strings::gather(const vx_vec3d& point, double slack,
                                       vx_ring_array<vehicle_drill_rod_string*>& out)
{
    out.clear_keeping_storage();
    if (m_stale)
        rebuild();
    const auto consider = [&](std::uint32_t index)
    {
        // The list may have become shorter since the grid was made.
        if (index >= m_layers.drill_rods.size())
            return;
        vehicle_drill_rod_string* string = m_layers.drill_rods.at(index).get();
        if (string != nullptr && string->middle().distance(point) <= string->half_length() + slack)
            out.push_back(string);
    };
    for (std::uint32_t index : m_long)
        consider(index);
    if (!(slack >= 0.0) || !std::isfinite(slack))
        return;
    // Short strings have their middles within a cell plus the slack of the point; a reach over
    // many cells is cheaper as one pass over the list.
    const double reach = cell_size + slack;
    if (reach > 4.0 * cell_size)
    {
        // The long strings were offered above; without this the full pass would list them twice.
        out.clear_keeping_storage();
        for (std::uint32_t i = 0; i < m_layers.drill_rods.size(); ++i)
            consider(i);
        return;
    }
    // With a slack of 0 the reach is 64 m, at most three cells an axis and 27 in all.
    for (std::int64_t x = cell_of(point.x - reach); x <= cell_of(point.x + reach); ++x)
    {
        for (std::int64_t y = cell_of(point.y - reach); y <= cell_of(point.y + reach); ++y)
        {
            for (std::int64_t z = cell_of(point.z - reach); z <= cell_of(point.z + reach); ++z)
            {
                const auto found = m_cells.find(cell_key(x, y, z));
                if (found == m_cells.end())
                    continue;
                for (std::uint32_t index : found->second)
                    consider(index);
            }
        }
    }
}

std::uint32_t c_world_drill_rod_strings::string_count() const
{
    return m_layers.drill_rods.size();
}

vehicle_drill_rod_string* c_world_drill_rod_strings::string_at(std::uint32_t index)
{
    return index < m_layers.drill_rods.size() ? m_layers.drill_rods.at(index).get() : nullptr;
}

vehicle_oil_deposit c_world_drill_rod_strings::find_oil_deposit(const vx_vec3d& point)
{
    oil_deposit* deposit = m_layers.find_oil_deposit(point);
    if (deposit == nullptr)
        return {};
    // Points at the listed deposit's own amount, so it must not be used after that deposit is
    // removed.
    return {&deposit->oil, deposit->oil_max};
}
