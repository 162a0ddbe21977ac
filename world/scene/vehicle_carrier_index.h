#pragma once
// vehicle_carrier_index: the bodies that can carry others (those holding a compartment), each as
// the sphere beyond which its water-level query finds nothing, on a grid of 32 m cells rebuilt
// each tick. A point is checked only against the carriers whose sphere reaches its cell, so the
// carrier search costs in proportion to the bodies and not to their square. A sphere over more
// than 64 cells (or beyond the grid) is kept aside and checked for every point. A rebuild with as
// many spheres as the last keeps the last sorted cells and sorts only those of the spheres whose
// cells changed (up to an eighth of them), merged in: the cells come out as a full sort makes them.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class vehicle_carrier_index
{
public:
    // Empties the index, keeping its storage and the last build's cells.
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
    // The cells a sphere fills, low to high corner; none when it is kept aside.
    struct cell_box
    {
        std::array<std::int64_t, 3> low{};
        std::array<std::int64_t, 3> high{};
        bool aside = false;
        bool operator==(const cell_box&) const = default;
    };
    using cell_entry = std::pair<std::uint64_t, std::uint32_t>;

    [[nodiscard]] static bool key_of(const vx_vec3d& point, std::uint64_t& key);
    [[nodiscard]] std::vector<cell_entry>::const_iterator first_of(std::uint64_t key) const;
    void add_cells(std::uint32_t index, std::vector<cell_entry>& cells) const;
    void build_all();
    // False when too many spheres changed for the merge to pay.
    [[nodiscard]] bool build_changed();

    std::vector<sphere> m_spheres;
    std::vector<cell_box> m_boxes;
    // (cell key, sphere index), sorted.
    std::vector<cell_entry> m_cells;
    std::vector<std::uint32_t> m_oversized;
    // The last build's boxes and cells, and the storage of a merge.
    std::vector<cell_box> m_last_boxes;
    std::vector<cell_entry> m_last_cells;
    std::vector<cell_entry> m_fresh;
    std::vector<std::uint8_t> m_changed;
    // Whether the cells are those of the spheres added (false from an add to the build).
    bool m_is_built = true;
};
