#pragma once
// c_sea_floor_heights: sea floor height queries against one island list, fast when asked often:
// the islands sorted into buckets of the lattice so a lattice value reads only the islands near
// it, and the lattice values already computed kept in a small table by lattice point. Every
// height is the one sea_floor_height_at gives for the same list, bit for bit. Not thread safe: a
// query fills the table.

#include "engine/core/vx_ring_array.h"
#include "world/tiles/island_floor_entry.h"
#include "world/tiles/sea_floor_lattice.h"

#include <cstdint>
#include <vector>

class c_sea_floor_heights
{
public:
    // Lattice points the table holds at once, as a square of this side (a power of two).
    static constexpr std::int32_t table_side = 128;

    // Takes a copy of the islands and forgets every value computed for the last list.
    void assign(const vx_ring_array<island_floor_entry>& islands);
    // Whether the list is the one assigned last (same entries in the same order).
    [[nodiscard]] bool matches(const vx_ring_array<island_floor_entry>& islands) const;
    // The floor height at (x, z), as sea_floor_height_at(x, z, islands) for the assigned list.
    [[nodiscard]] float height_at(double x, double z);
    // The lattice value at lattice point (x, z), computed on a miss.
    [[nodiscard]] double lattice_value(std::int32_t x, std::int32_t z);

private:
    struct bucket_entry
    {
        std::uint64_t bucket = 0;
        std::uint32_t island = 0;
    };
    struct table_entry
    {
        std::uint64_t key = 0;
        double value = 0.0;
    };

    [[nodiscard]] double compute(std::int32_t x, std::int32_t z) const;

    std::vector<island_floor_entry> m_source;
    // The islands that count (finite place and height), in list order.
    std::vector<sea_floor_island> m_islands;
    // (bucket, island) sorted by bucket then island.
    std::vector<bucket_entry> m_buckets;
    std::vector<table_entry> m_table;
};
