#include "game/logic/creature_scan_index.h"

#include "engine/core/vx_ring_array.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// The largest cell number (either sign) of the grid, and the bias that makes cell numbers positive:
// a cell's key is its biased row and column, 21 bits each, and never 0.
constexpr double cell_limit = static_cast<double>((1 << 20) - 1);
constexpr std::int64_t cell_bias = std::int64_t{1} << 20;
constexpr unsigned row_shift = 21;
// A slot of the hash table holds a cell's key and, above it, the cell's number (0 for a free slot).
constexpr unsigned cell_shift = 42;
constexpr std::uint64_t key_mask = (std::uint64_t{1} << cell_shift) - 1;
constexpr std::uint32_t cell_none = ~std::uint32_t{0};
// Cell numbers, and so the records of the grid, fit the slots' 22 bits.
constexpr std::uint32_t most_records = std::uint32_t{1} << 22;
// How many records ahead the build asks for a record's place.
constexpr std::uint32_t prefetch_distance = 8;
// Added to a query's reach: covers the rounding of the reach, the offsets and cell numbers.
constexpr double rounding_margin = 1.0;

double grid_cell_of(double coordinate)
{
    return std::floor(coordinate / creature_scan_index::cell_size);
}

bool is_within_grid(double cell)
{
    return cell >= -cell_limit && cell <= cell_limit;
}

std::int64_t clamped_to_grid(double cell)
{
    return static_cast<std::int64_t>(std::clamp(cell, -cell_limit, cell_limit));
}

std::uint64_t cell_key(std::int64_t row, std::int64_t column)
{
    return (static_cast<std::uint64_t>(row + cell_bias) << row_shift) |
           static_cast<std::uint64_t>(column + cell_bias);
}

std::uint64_t cell_slot_of(std::uint64_t key, std::uint64_t mask)
{
    return ((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool is_finite_place(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

creature_scan_index::pass::pass(creature_scan_index& index, std::uint32_t scans) : m_index(index)
{
    m_index.m_in_pass = true;
    m_index.m_is_built = false;
    m_index.m_builds = 0;
    m_index.m_scans_left = scans;
}

creature_scan_index::pass::~pass()
{
    m_index.m_in_pass = false;
    m_index.m_is_built = false;
}

bool creature_scan_index::gather(const c_object_registry& registry, const vx_vec3d& centre,
                                 double reach_squared)
{
    // This scan and those after it.
    const std::uint32_t scans = m_scans_left;
    m_scans_left = scans > 0 ? scans - 1 : 0;
    const std::uint32_t count = registry.records_by_id().size();
    if (!m_in_pass || count < least_records || count > most_records || !is_finite_place(centre) ||
        !std::isfinite(reach_squared))
        return false;
    if (!is_current(registry))
    {
        if (scans < least_scans || m_builds >= builds_per_pass)
            return false;
        build(registry);
    }
    const double reach = std::sqrt(std::max(reach_squared, 0.0)) + rounding_margin;
    const std::int64_t first_row = clamped_to_grid(grid_cell_of(centre.z - reach));
    const std::int64_t last_row = clamped_to_grid(grid_cell_of(centre.z + reach));
    const std::int64_t first_column = clamped_to_grid(grid_cell_of(centre.x - reach));
    const std::int64_t last_column = clamped_to_grid(grid_cell_of(centre.x + reach));
    // A reach over more cells than there are records: the walk is cheaper.
    if ((last_row - first_row + 1) * (last_column - first_column + 1) > static_cast<std::int64_t>(count))
        return false;
    for (std::int64_t row = first_row; row <= last_row; ++row)
        mark_row(row, first_column, last_column);
    for (const std::uint32_t i : m_outside)
        m_marks[i >> 6] |= std::uint64_t{1} << (i & 63);
    take_marked();
    return true;
}

bool creature_scan_index::is_current(const c_object_registry& registry) const
{
    return m_is_built && m_registry == &registry && m_revision == registry.records_revision() &&
           m_record_count == registry.records_by_id().size();
}

void creature_scan_index::build(const c_object_registry& registry)
{
    const vx_ring_array<c_object_record*>& records = registry.records_by_id();
    collect(records);
    group_by_cell();
    m_marks.assign((records.size() + 63) / 64, 0);
    m_registry = &registry;
    m_revision = registry.records_revision();
    m_record_count = records.size();
    m_is_built = true;
    ++m_builds;
}

void creature_scan_index::collect(const vx_ring_array<c_object_record*>& records)
{
    m_slots.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * std::size_t{records.size()})), 0);
    m_cell_starts.clear();
    m_entry_records.clear();
    m_entry_cells.clear();
    m_outside.clear();
    std::uint64_t last_key = 0;
    std::uint32_t last_cell = cell_none;
    for (std::uint32_t i = 0; i < records.size(); ++i)
    {
        // The records lie apart in memory: their places are asked for a few records ahead.
        if (i + prefetch_distance < records.size() && records.at(i + prefetch_distance) != nullptr)
            __builtin_prefetch(&records.at(i + prefetch_distance)->transform[12]);
        const c_object_record* record = records.at(i);
        if (record == nullptr || !is_finite_place(record->position()))
            continue;
        const double row = grid_cell_of(record->position().z);
        const double column = grid_cell_of(record->position().x);
        if (!is_within_grid(row) || !is_within_grid(column))
        {
            m_outside.push_back(i);
            continue;
        }
        // Records next in the list often share a cell.
        const std::uint64_t key = cell_key(static_cast<std::int64_t>(row), static_cast<std::int64_t>(column));
        if (key != last_key)
        {
            last_key = key;
            last_cell = find_cell(key, true);
        }
        ++m_cell_starts[last_cell];
        m_entry_records.push_back(i);
        m_entry_cells.push_back(last_cell);
    }
}

void creature_scan_index::group_by_cell()
{
    // From each cell's count its end; then its records are placed from the back, so that they stay
    // ascending and the end moves down to the start.
    std::uint32_t end = 0;
    for (std::uint32_t& start : m_cell_starts)
    {
        end += start;
        start = end;
    }
    m_cell_starts.push_back(end);
    m_cell_records.resize(m_entry_records.size());
    for (std::size_t e = m_entry_records.size(); e-- > 0;)
        m_cell_records[--m_cell_starts[m_entry_cells[e]]] = m_entry_records[e];
}

std::uint32_t creature_scan_index::find_cell(std::uint64_t key, bool add)
{
    const std::uint64_t mask = m_slots.size() - 1;
    for (std::uint64_t slot = cell_slot_of(key, mask);; slot = (slot + 1) & mask)
    {
        const std::uint64_t held = m_slots[slot];
        if ((held & key_mask) == key)
            return static_cast<std::uint32_t>(held >> cell_shift);
        if (held != 0)
            continue;
        if (!add)
            return cell_none;
        const auto cell = static_cast<std::uint32_t>(m_cell_starts.size());
        m_slots[slot] = key | (std::uint64_t{cell} << cell_shift);
        m_cell_starts.push_back(0);
        return cell;
    }
}

void creature_scan_index::mark_row(std::int64_t row, std::int64_t first, std::int64_t last)
{
    for (std::int64_t column = first; column <= last; ++column)
    {
        const std::uint32_t cell = find_cell(cell_key(row, column), false);
        if (cell == cell_none)
            continue;
        for (std::uint32_t k = m_cell_starts[cell]; k < m_cell_starts[cell + 1]; ++k)
        {
            const std::uint32_t i = m_cell_records[k];
            m_marks[i >> 6] |= std::uint64_t{1} << (i & 63);
        }
    }
}

void creature_scan_index::take_marked()
{
    m_candidates.clear();
    for (std::size_t word = 0; word < m_marks.size(); ++word)
    {
        std::uint64_t bits = m_marks[word];
        m_marks[word] = 0;
        while (bits != 0)
        {
            m_candidates.push_back(
                static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
            bits &= bits - 1;
        }
    }
}
