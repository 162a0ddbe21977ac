/*
 * Lays the burning list out by a counting sort: bounds first, then a count per bucket, a running
 * sum that turns counts into offsets, and a last pass that places the slots. prepare decides
 * whether the layout is still current and must run before a query, because the queries read the
 * bounds, width and offsets it left. Trees and search squares go through the same bucket_x and
 * bucket_z, so both agree on where a border lies.
 */
#include "world/environment/tree_fire_buckets.h"

#include "world/environment/c_tree_manager.h"

#include <algorithm>
#include <cmath>

namespace
{

// A little more than any rounding of a float distance test, so that a tree the test takes always
// lies in a bucket the range holds.
constexpr double bucket_margin = 1.0001;
// The absolute part of the margin; it still widens the square when the reach is 0 and the factor
// adds nothing.
constexpr double bucket_slack = 0.001;

} // namespace

bool tree_fire_buckets::prepare(const vx_ring_array<vx_vec4>& positions,
                                const vx_ring_array<burning_tree_entry>& burning, std::uint64_t changes)
{
    // A failed build is remembered too, so an unusable list is not scanned again until its change
    // count or length differs. m_built keeps a first call with no changes and no trees from
    // matching the zero defaults.
    if (m_built && m_changes == changes && m_count == burning.size())
        return m_usable;
    m_built = true;
    m_changes = changes;
    m_count = burning.size();
    build(positions, burning);
    return m_usable;
}

void tree_fire_buckets::build(const vx_ring_array<vx_vec4>& positions,
                              const vx_ring_array<burning_tree_entry>& burning)
{
    // Stays false on the early returns below, so bucket_range refuses to read offsets left from an
    // earlier list.
    m_usable = false;
    const std::uint32_t count = burning.size();
    float min_x = 0.0f;
    float min_z = 0.0f;
    float max_x = 0.0f;
    float max_z = 0.0f;
    for (std::uint32_t j = 0; j < count; ++j)
    {
        // One bad tree gives up the whole build: leaving it out would make queries miss it
        // silently.
        if (burning.at(j).tree_index >= positions.size())
            return;
        const vx_vec4& p = positions.at(burning.at(j).tree_index);
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return;
        // The first tree sets the bounds; starting from 0 would stretch them to the group's
        // origin.
        min_x = j == 0 ? p.x : std::min(min_x, p.x);
        min_z = j == 0 ? p.z : std::min(min_z, p.z);
        max_x = j == 0 ? p.x : std::max(max_x, p.x);
        max_z = j == 0 ? p.z : std::max(max_z, p.z);
    }
    m_min_x = min_x;
    m_min_z = min_z;
    m_max_x = max_x;
    m_max_z = max_z;
    const double extent = std::max(static_cast<double>(max_x) - min_x, static_cast<double>(max_z) - min_z);
    // Dividing by 31 puts the farthest tree in the last of 32 buckets: an extent of 620 gives a
    // width of 20, and 620 / 20 = 31. An extent of 100 keeps the width 8 and needs 13 buckets.
    m_width = std::max(static_cast<double>(least_bucket_width), extent / (most_buckets_a_side - 1));
    m_across = bucket_x(max_x) + 1;
    m_down = bucket_z(max_z) + 1;
    const auto buckets = static_cast<std::size_t>(m_across) * static_cast<std::size_t>(m_down);
    m_offsets.assign(buckets + 1, 0);
    m_bucket_of.resize(count);
    for (std::uint32_t j = 0; j < count; ++j)
    {
        const vx_vec4& p = positions.at(burning.at(j).tree_index);
        const auto bucket = static_cast<std::uint32_t>(bucket_z(p.z) * m_across + bucket_x(p.x));
        m_bucket_of[j] = bucket;
        // Counted one place up, so that the sum leaves each bucket's start at its own index:
        // counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
        ++m_offsets[bucket + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b)
        m_offsets[b + 1] += m_offsets[b];
    m_slots.resize(count);
    // Filled in slot order, so that each bucket's slots ascend; the offsets are walked back after.
    for (std::uint32_t j = 0; j < count; ++j)
        m_slots[m_offsets[m_bucket_of[j]]++] = j;
    // Placing moved each start to its bucket's end (2, 2, 5, 5 in that example). Going from the
    // top down reads each value before it is overwritten.
    for (std::size_t b = buckets; b > 0; --b)
        m_offsets[b] = m_offsets[b - 1];
    m_offsets[0] = 0;
    m_usable = true;
}

int tree_fire_buckets::bucket_x(double x) const
{
    // Clamped before the cast, since a far query point could give a value no int holds.
    const double b = std::clamp((x - m_min_x) / m_width, 0.0, static_cast<double>(most_buckets_a_side - 1));
    return static_cast<int>(b);
}

int tree_fire_buckets::bucket_z(double z) const
{
    const double b = std::clamp((z - m_min_z) / m_width, 0.0, static_cast<double>(most_buckets_a_side - 1));
    return static_cast<int>(b);
}

bool tree_fire_buckets::bucket_range(float qx, float qz, float reach, int& x0, int& x1, int& z0,
                                     int& z1) const
{
    if (!m_usable || m_count == 0 || !std::isfinite(qx) || !std::isfinite(qz) || !std::isfinite(reach))
        return false;
    const double r = static_cast<double>(reach) * bucket_margin + bucket_slack;
    // Without this test the clamping would turn a square wholly outside the bounds into the border
    // buckets.
    if (qx + r < m_min_x || qx - r > m_max_x || qz + r < m_min_z || qz - r > m_max_z)
        return false;
    x0 = bucket_x(qx - r);
    // bucket_x clamps to 31, but the grid may have fewer columns.
    x1 = std::min(bucket_x(qx + r), m_across - 1);
    z0 = bucket_z(qz - r);
    z1 = std::min(bucket_z(qz + r), m_down - 1);
    return true;
}

double tree_fire_buckets::plane_distance_squared_to_bucket(float qx, float qz, int x, int z) const
{
    // The bucket grown a little for the rounding of the bucket a tree was put in.
    const double low_x = m_min_x + x * m_width - bucket_slack;
    const double low_z = m_min_z + z * m_width - bucket_slack;
    const double high_x = low_x + m_width + 2.0 * bucket_slack;
    const double high_z = low_z + m_width + 2.0 * bucket_slack;
    // 0 on an axis where the point lies within the bucket's span.
    const double dx = std::max({low_x - qx, static_cast<double>(qx) - high_x, 0.0});
    const double dz = std::max({low_z - qz, static_cast<double>(qz) - high_z, 0.0});
    return dx * dx + dz * dz;
}
