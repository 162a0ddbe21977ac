#pragma once
// Spheres binned by the square cells (across x and z) their bounds cover, for "which spheres may
// hold this point" asked at many points between two rebuilds. A query visits a superset of the
// spheres holding the point, in the order they were added, so "the first one that holds it"
// reads the same as a walk over the whole list. Rebuilt whenever the spheres move; the storage is
// kept, so a warm rebuild does not allocate.

#include "engine/core/math/vx_vec_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class sphere_cell_grid
{
public:
    // A sphere covering more cells than this is kept on a list every query visits.
    static constexpr std::uint32_t max_cells_per_sphere = 64;

    explicit sphere_cell_grid(double cell_size = 64.0);

    // Empties the grid (storage kept); the next sphere gets index 0.
    void clear();
    // The sphere's index is the count added before it. One that is not finite or has a negative
    // radius is counted but never visited.
    void add(const vx_vec3d& centre, double radius);
    // Sorts what was added; queries need it after the last add.
    void build();
    [[nodiscard]] std::uint32_t size() const { return m_count; }

    // visit(index) for every sphere whose bounds cover the point's cell, by ascending index, until
    // visit returns true; whether it did. A point that is not finite visits nothing.
    template <typename Visit>
    bool visit_near(const vx_vec3d& point, Visit&& visit) const
    {
        if (!std::isfinite(point.x) || !std::isfinite(point.z))
            return false;
        const std::uint64_t key = cell_key(cell_of(point.x), cell_of(point.z));
        auto cell = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const entry& e, std::uint64_t k) { return e.key < k; });
        auto wide = m_wide.begin();
        // Merge the cell's run and the wide list, both ascending.
        while (true)
        {
            const bool has_cell = cell != m_entries.end() && cell->key == key;
            const bool has_wide = wide != m_wide.end();
            if (!has_cell && !has_wide)
                return false;
            std::uint32_t index = 0;
            if (has_cell && (!has_wide || cell->index < *wide))
                index = (cell++)->index;
            else
                index = *(wide++);
            if (visit(index))
                return true;
        }
    }

private:
    struct entry
    {
        std::uint64_t key = 0;
        std::uint32_t index = 0;
    };

    [[nodiscard]] std::int32_t cell_of(double v) const;
    [[nodiscard]] static std::uint64_t cell_key(std::int32_t x, std::int32_t z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(z);
    }

    double m_cell_size;
    std::uint32_t m_count = 0;
    std::vector<entry> m_entries;
    std::vector<std::uint32_t> m_wide;
};
