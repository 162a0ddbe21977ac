/*
 * Answers repeated sea floor height queries through two layers of lookup. Assigning a list keeps a
 * full copy for later comparison, sorts the usable islands into buckets and empties the value
 * table. A height query then finds its lattice square, takes the four corner values from the table
 * and computes a missing one from the islands in the nine buckets around that point. Table values
 * depend on the assigned islands, so the two must be replaced together.
 */
#include "world/tiles/c_sea_floor_heights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

// Buckets are squares of this many lattice units; an island reaches no further than the buckets
// next to its own.
constexpr double bucket_size = sea_floor_island_radius;
// Lattice points lie within +-2^23; a key of this x never occurs.
constexpr std::uint64_t empty_key = std::uint64_t{0x80000000u} << 32;

std::uint64_t pack(std::int64_t x, std::int64_t z)
{
    // The casts to 32 bits keep a negative z from spreading its sign over the x half: (-1, 2)
    // becomes 0xFFFFFFFF00000002. Bucket keys and lattice point keys both use this packing.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

std::int64_t bucket_of(double v)
{
    // Rounds down, not towards zero, so a value just under 0 falls in bucket -1 and bucket 0 is no
    // wider than the others.
    return static_cast<std::int64_t>(std::floor(v / bucket_size));
}

} // namespace

void c_sea_floor_heights::assign(const vx_ring_array<island_floor_entry>& islands)
{
    // Islands skipped below are kept here as well, because matches compares the whole list.
    m_source.assign(islands.begin(), islands.end());
    m_islands.clear();
    m_buckets.clear();
    for (const island_floor_entry& island : islands)
    {
        // Far beyond the lattice an island shapes no point a query reaches.
        if (!std::isfinite(island.sea_floor_height) || !(std::abs(island.x4) < 1.0e8f) ||
            !(std::abs(island.z4) < 1.0e8f))
            continue;
        const auto index = static_cast<std::uint32_t>(m_islands.size());
        m_islands.push_back({island.x4, island.z4, island.sea_floor_height});
        m_buckets.push_back({pack(bucket_of(island.x4), bucket_of(island.z4)), index});
    }
    // Sorting by bucket puts the islands of one bucket in a single run, which compute finds by
    // binary search.
    std::sort(m_buckets.begin(), m_buckets.end(),
              [](const bucket_entry& l, const bucket_entry& r)
              { return l.bucket != r.bucket ? l.bucket < r.bucket : l.island < r.island; });
    m_table.assign(static_cast<std::size_t>(table_side) * table_side, {empty_key, 0.0});
}

bool c_sea_floor_heights::matches(const vx_ring_array<island_floor_entry>& islands) const
{
    if (islands.size() != m_source.size())
        return false;
    std::size_t i = 0;
    for (const island_floor_entry& island : islands)
    {
        const island_floor_entry& kept = m_source[i++];
        // Compares bits, not values: an unchanged NaN counts as equal, while 0.0 and -0.0 count as
        // different.
        if (island.key != kept.key || std::memcmp(&island.x4, &kept.x4, sizeof(float)) != 0 ||
            std::memcmp(&island.z4, &kept.z4, sizeof(float)) != 0 ||
            std::memcmp(&island.sea_floor_height, &kept.sea_floor_height, sizeof(float)) != 0)
            return false;
    }
    return true;
}

double c_sea_floor_heights::compute(std::int32_t x, std::int32_t z) const
{
    // Islands of the 3 x 3 buckets around the point, back in list order: those further off
    // than the radius weigh nothing, so the value is the plain one.
    std::array<std::uint32_t, 64> local{};
    std::vector<std::uint32_t> many;
    std::size_t count = 0;
    const std::int64_t bx = bucket_of(x);
    const std::int64_t bz = bucket_of(z);
    for (std::int64_t i = bx - 1; i <= bx + 1; ++i)
    {
        for (std::int64_t j = bz - 1; j <= bz + 1; ++j)
        {
            const std::uint64_t key = pack(i, j);
            auto it = std::lower_bound(m_buckets.begin(), m_buckets.end(), key,
                                       [](const bucket_entry& e, std::uint64_t k) { return e.bucket < k; });
            for (; it != m_buckets.end() && it->bucket == key; ++it)
            {
                if (count < local.size())
                    local[count] = it->island;
                else
                {
                    // The 65th island moves the first 64 into the vector, which holds the full
                    // list from then on.
                    if (many.empty())
                        many.assign(local.begin(), local.end());
                    many.push_back(it->island);
                }
                ++count;
            }
        }
    }
    std::uint32_t* const order = many.empty() ? local.data() : many.data();
    // Buckets are visited by place, and floating-point results can change with the order of the
    // operations, so list order is restored to get the same bits as a pass over the plain list.
    std::sort(order, order + count);
    std::array<sea_floor_island, 64> near_local{};
    std::vector<sea_floor_island> near_many;
    sea_floor_island* const near =
        count <= near_local.size() ? near_local.data() : (near_many.resize(count), near_many.data());
    for (std::size_t k = 0; k < count; ++k)
        near[k] = m_islands[order[k]];
    return sea_floor_lattice_value(x, z, std::span<const sea_floor_island>(near, count));
}

double c_sea_floor_heights::lattice_value(std::int32_t x, std::int32_t z)
{
    // Without an earlier assign the table is made here, and values are computed for a floor with
    // no islands.
    if (m_table.empty())
        m_table.assign(static_cast<std::size_t>(table_side) * table_side, {empty_key, 0.0});
    // The low seven bits of each coordinate pick the slot: (130, 3) goes to 2 + 3 * 128 = 386, and
    // -1 wraps to 127. Points 128 apart share a slot and replace each other, and the stored key
    // tells them apart.
    const auto slot =
        static_cast<std::size_t>((static_cast<std::uint32_t>(x) & (table_side - 1)) |
                                 ((static_cast<std::uint32_t>(z) & (table_side - 1)) * table_side));
    table_entry& entry = m_table[slot];
    const std::uint64_t key = pack(x, z);
    if (entry.key != key)
        entry = {key, compute(x, z)};
    return entry.value;
}

float c_sea_floor_heights::height_at(double x, double z)
{
    const sea_floor_square square = locate_sea_floor_square(x, z);
    // A far square is settled without reading its corners, so it puts nothing in the table.
    if (square.far)
        return blend_sea_floor_square(square, 0.0, 0.0, 0.0, 0.0);
    return blend_sea_floor_square(
        square, lattice_value(square.x0, square.z0), lattice_value(square.x0 + 1, square.z0),
        lattice_value(square.x0, square.z0 + 1), lattice_value(square.x0 + 1, square.z0 + 1));
}
