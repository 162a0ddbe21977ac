#pragma once
// tree_fire_buckets: the burning trees of one group sorted into square buckets of the group's
// plane (x and z relative to its origin), so that a fire query about a point tests only the trees
// in the buckets around it instead of the whole burning list.
//
// The buckets remember the group's count of burning-list changes they were built at; any change
// to the list since (a tree lit or put out) rebuilds them on their next use, so they never answer
// for a list that is gone. Storage is reused; a rebuild of a list no longer than an earlier one
// allocates nothing.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct burning_tree_entry;

class tree_fire_buckets
{
public:
    // Buckets are at least this wide; a wide group gets wider ones, at most 32 a side.
    static constexpr float least_bucket_width = 8.0f;
    static constexpr int most_buckets_a_side = 32;

    // Brings the buckets up to date with `burning`, whose changes number `changes`. False when a
    // burning tree's index lies past `positions` or its position is not finite: the caller then
    // walks the whole list.
    bool prepare(const vx_ring_array<vx_vec4>& positions, const vx_ring_array<burning_tree_entry>& burning,
                 std::uint64_t changes);

    // Calls `visit(slot)` for each burning-list slot whose tree lies in a bucket meeting the square
    // of half-side `reach` about the group-local point (qx, qz): a superset of the trees within
    // `reach` of it. Slots ascend within each bucket, not across them.
    template <typename Visit>
    void for_each_near(float qx, float qz, float reach, Visit&& visit) const
    {
        int x0 = 0;
        int x1 = 0;
        int z0 = 0;
        int z1 = 0;
        if (!bucket_range(qx, qz, reach, x0, x1, z0, z1))
            return;
        for (int z = z0; z <= z1; ++z)
        {
            for (int x = x0; x <= x1; ++x)
            {
                const auto cell = static_cast<std::size_t>(z * m_across + x);
                for (std::uint32_t k = m_offsets[cell]; k < m_offsets[cell + 1]; ++k)
                    visit(m_slots[k]);
            }
        }
    }

    // As `for_each_near`, for a search that needs only trees nearer (in the plane) than
    // `within()`, which may shrink as it goes: the buckets about the point come first, then each
    // other bucket whose nearest edge lies within `within()` at that moment.
    template <typename Within, typename Visit>
    void for_each_near_within(float qx, float qz, float reach, Within&& within, Visit&& visit) const
    {
        int x0 = 0;
        int x1 = 0;
        int z0 = 0;
        int z1 = 0;
        if (!bucket_range(qx, qz, reach, x0, x1, z0, z1))
            return;
        const int cx = std::clamp(bucket_x(qx), x0, x1);
        const int cz = std::clamp(bucket_z(qz), z0, z1);
        const auto visit_bucket = [&](int x, int z)
        {
            const auto cell = static_cast<std::size_t>(z * m_across + x);
            for (std::uint32_t k = m_offsets[cell]; k < m_offsets[cell + 1]; ++k)
                visit(m_slots[k]);
        };
        const auto core = [&](int x, int z)
        { return x >= cx - 1 && x <= cx + 1 && z >= cz - 1 && z <= cz + 1; };
        for (int z = std::max(z0, cz - 1); z <= std::min(z1, cz + 1); ++z)
        {
            for (int x = std::max(x0, cx - 1); x <= std::min(x1, cx + 1); ++x)
                visit_bucket(x, z);
        }
        for (int z = z0; z <= z1; ++z)
        {
            for (int x = x0; x <= x1; ++x)
            {
                const auto cell = static_cast<std::size_t>(z * m_across + x);
                if (m_offsets[cell] == m_offsets[cell + 1] || core(x, z))
                    continue;
                const double limit = within();
                if (plane_distance_squared_to_bucket(qx, qz, x, z) <= limit * limit)
                    visit_bucket(x, z);
            }
        }
    }

private:
    // A lower bound of the squared plane distance from the point to any tree of the bucket.
    [[nodiscard]] double plane_distance_squared_to_bucket(float qx, float qz, int x, int z) const;
    void build(const vx_ring_array<vx_vec4>& positions, const vx_ring_array<burning_tree_entry>& burning);
    [[nodiscard]] int bucket_x(double x) const;
    [[nodiscard]] int bucket_z(double z) const;
    // The buckets meeting the square; false when it meets none.
    bool bucket_range(float qx, float qz, float reach, int& x0, int& x1, int& z0, int& z1) const;

    // The list's change count and length when built.
    std::uint64_t m_changes = 0;
    std::uint32_t m_count = 0;
    bool m_built = false;
    bool m_usable = false;
    float m_min_x = 0.0f;
    float m_min_z = 0.0f;
    float m_max_x = 0.0f;
    float m_max_z = 0.0f;
    double m_width = least_bucket_width;
    int m_across = 1;
    int m_down = 1;
    // Per bucket (row by row along x), where its slots start in `m_slots`; one more at the end.
    std::vector<std::uint32_t> m_offsets;
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint32_t> m_bucket_of;
};
