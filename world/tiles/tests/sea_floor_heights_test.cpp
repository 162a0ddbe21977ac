// The sea floor query table against the plain query: the same heights bit for bit over many
// positions, layouts with crowds of islands, islands that do not count, and a list assigned anew.
#include "world/tiles/c_sea_floor_cell.h"
#include "world/tiles/c_sea_floor_heights.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

struct scatter
{
    std::uint32_t s = 987654321u;
    double next(double range)
    {
        s = s * 1664525u + 1013904223u;
        return (static_cast<double>(s >> 8) / 16777216.0 - 0.5) * range;
    }
};

vx_ring_array<island_floor_entry> table_islands_of(const std::vector<island_floor_entry>& entries)
{
    vx_ring_array<island_floor_entry> list;
    for (const island_floor_entry& entry : entries)
        list.push_back(entry);
    return list;
}

// Islands spread over a square of tiles, with a crowd of more than 16 packed together (the
// plain path's spill to the heap) and islands that must not count.
std::vector<island_floor_entry> scattered_islands(std::uint32_t seed, int count, double tiles)
{
    scatter spread{seed};
    std::vector<island_floor_entry> entries;
    for (int i = 0; i < count; ++i)
    {
        const auto tx = static_cast<float>(static_cast<int>(spread.next(tiles)));
        const auto tz = static_cast<float>(static_cast<int>(spread.next(tiles)));
        entries.push_back({static_cast<std::uint64_t>(i), tx * 4.0f, tz * 4.0f,
                           -5.0f - static_cast<float>(spread.next(20.0))});
    }
    for (int i = 0; i < 24; ++i)
        entries.push_back({1000u + static_cast<std::uint64_t>(i), static_cast<float>(4 * (i % 5)),
                           static_cast<float>(4 * (i / 5)), -3.0f - static_cast<float>(i)});
    entries.push_back({2000, 8.0f, 8.0f, std::numeric_limits<float>::quiet_NaN()});
    entries.push_back({2001, std::numeric_limits<float>::infinity(), 0.0f, -6.0f});
    entries.push_back({2002, std::numeric_limits<float>::quiet_NaN(), 4.0f, -6.0f});
    return entries;
}

void expect_same_heights(const vx_ring_array<island_floor_entry>& islands, c_sea_floor_heights& table,
                         std::uint32_t seed, double range)
{
    scatter spread{seed};
    for (int i = 0; i < 4000; ++i)
    {
        const double x = spread.next(range);
        const double z = spread.next(range);
        const float plain = sea_floor_height_at(x, z, islands);
        // Twice: the value computed on a miss and the one read back from the table.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(table.height_at(x, z)), std::bit_cast<std::uint32_t>(plain))
            << x << " " << z;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(table.height_at(x, z)), std::bit_cast<std::uint32_t>(plain))
            << x << " " << z;
    }
}

TEST(SeaFloorHeightTable, GivesThePlainHeightsBitForBit)
{
    struct table_case
    {
        const char* name;
        std::uint32_t seed;
        int islands;
        double tiles;
        double range;
    };
    // Sparse islands over a wide sea (table slots reused many times), dense ones near the
    // origin, and no islands at all.
    for (const table_case& test :
         {table_case{"sparse", 7, 120, 100.0, 60000.0}, table_case{"dense", 11, 200, 12.0, 9000.0},
          table_case{"empty", 3, 0, 1.0, 5000.0}})
    {
        SCOPED_TRACE(test.name);
        const vx_ring_array<island_floor_entry> islands =
            test.islands == 0 ? vx_ring_array<island_floor_entry>{}
                              : table_islands_of(scattered_islands(test.seed, test.islands, test.tiles));
        c_sea_floor_heights table;
        table.assign(islands);
        EXPECT_TRUE(table.matches(islands));
        expect_same_heights(islands, table, test.seed + 1, test.range);
    }
}

TEST(SeaFloorHeightTable, EdgesAndPositionsItCannotPlace)
{
    const vx_ring_array<island_floor_entry> islands = table_islands_of(scattered_islands(5, 40, 20.0));
    c_sea_floor_heights table;
    table.assign(islands);
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [x, z] : {std::pair{500.0, 0.0}, std::pair{499.9999, 250.0}, std::pair{-500.0, -500.0},
                               std::pair{0.0, -0.0}, std::pair{-0.25, 1e-9}, std::pair{inf, 0.0},
                               std::pair{0.0, std::numeric_limits<double>::quiet_NaN()},
                               std::pair{2.0e9, 0.0}, std::pair{1048576.0 * 1000.0, -1048576.0 * 1000.0}})
    {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(table.height_at(x, z)),
                  std::bit_cast<std::uint32_t>(sea_floor_height_at(x, z, islands)))
            << x << " " << z;
    }
}

TEST(SeaFloorHeightTable, ANewListReplacesTheOldValues)
{
    const vx_ring_array<island_floor_entry> first = table_islands_of(scattered_islands(21, 60, 10.0));
    std::vector<island_floor_entry> moved = scattered_islands(21, 60, 10.0);
    moved[3].sea_floor_height -= 40.0f;
    moved.push_back({3000, 0.0f, 4.0f, -30.0f});
    const vx_ring_array<island_floor_entry> second = table_islands_of(moved);
    c_sea_floor_heights table;
    table.assign(first);
    expect_same_heights(first, table, 99, 8000.0);
    EXPECT_FALSE(table.matches(second));
    table.assign(second);
    expect_same_heights(second, table, 99, 8000.0);
}

} // namespace
