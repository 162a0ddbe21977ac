#pragma once
// vehicle_carrier_index: the bodies that can carry others (those holding a compartment), each as
// the sphere beyond which its water-level query finds nothing, on a grid of 32 m cells rebuilt
// each tick. A point is checked only against the carriers whose sphere reaches its cell, so the
// carrier search costs in proportion to the bodies and not to their square. A sphere over more
// than 64 cells (or beyond the grid) is kept aside and checked for every point.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <utility>
#include <vector>

class vehicle_carrier_index
{
public:
    // Empties the index, keeping its storage.
    void clear();
    // Adds carrier number `carrier` (numbers rise in the order of addition) with its sphere.
    void add(std::uint32_t carrier, const vx_vec3d& centre, double reach);
    // Sorts what was added; call once after the last add.
    void build();
    // Calls visit(carrier) for every carrier whose sphere holds the point, in no fixed order.
    template <class Visit>
    void for_each_holding(const vx_vec3d& point, Visit&& visit) const
    {
        const auto check = [&](std::uint32_t index)
        {
            const sphere& held = m_spheres[index];
            if ((held.centre - point).length() <= held.reach)
                visit(held.carrier);
        };
        for (const std::uint32_t index : m_oversized)
            check(index);
        std::uint64_t key = 0;
        if (!key_of(point, key))
            return;
        for (auto at = first_of(key); at != m_cells.end() && at->first == key; ++at)
            check(at->second);
    }

private:
    struct sphere
    {
        vx_vec3d centre;
        double reach = 0.0;
        std::uint32_t carrier = 0;
    };
    using cell_entry = std::pair<std::uint64_t, std::uint32_t>;

    [[nodiscard]] static bool key_of(const vx_vec3d& point, std::uint64_t& key);
    [[nodiscard]] std::vector<cell_entry>::const_iterator first_of(std::uint64_t key) const;

    std::vector<sphere> m_spheres;
    // (cell key, sphere index), sorted by key.
    std::vector<cell_entry> m_cells;
    std::vector<std::uint32_t> m_oversized;
};
