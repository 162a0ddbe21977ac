/*
 * Checks the tile grid's three lookups: whether a tile file's path belongs to the far region, the
 * random pick of an open ocean cell in a ring around a centre, and the number of tile records. The
 * path check runs over a table of paths and expected answers. The picking tests build a small grid
 * by hand and call the pick with a cell and a distance to fill; where the draw matters they seed
 * the thread's generator first, so a run can be repeated.
 */
#include "engine/core/random.h"
#include "engine/core/tests/case_name.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace
{

struct far_case
{
    const char* path;
    bool far;
};

// GoogleTest finds this by the type of its argument and uses it to print the parameter in
// messages, in place of the raw bytes.
void PrintTo(const far_case& c, std::ostream* out)
{
    *out << "\"" << c.path << "\"";
}

class TileFileInFarRegion : public ::testing::TestWithParam<far_case>
{
};

TEST_P(TileFileInFarRegion, MatchesTheFixedNamesAndWords)
{
    EXPECT_EQ(tile_file_in_far_region(GetParam().path), GetParam().far) << GetParam().path;
}

// The .bak path differs from the second one in its ending alone and must not match, so a fixed
// name has to fit to the end.
INSTANTIATE_TEST_SUITE_P(Names, TileFileInFarRegion,
                         ::testing::Values(far_case{"data/tiles/island_41_underwater_mining.xml", true},
                                           far_case{"data/tiles/island_37_container_depot.xml", true},
                                           far_case{"data/tiles/arctic_island_3.xml", true},
                                           far_case{"data/tiles/ice_shelf_02.xml", true},
                                           far_case{"data/tiles/volcano_island.xml", true},
                                           far_case{"data/tiles/island12.xml", false},
                                           far_case{"data/tiles/island_37_container_depot.xml.bak", false},
                                           far_case{"", false}),
                         [](const auto& info) { return case_name(info.param.path); });

// Draws 16 values from the calling thread's generator after seeding it.
std::uint32_t generator_mark()
{
    // The sum depends on where the sequence stands, so equal marks after equal seeds mean that
    // nothing was drawn in between.
    std::uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum = sum * 31 + random_next();
    return sum;
}

TEST(PickRandomOceanTile, NoCandidateGivesFalseWithoutADraw)
{
    c_world_tiles grid;
    // The only cell within 500 m of the origin holds a tile file.
    grid.create_tile(0, 0)->file_name = vx_string("data/tiles/island12.xml");
    // The mark is taken once straight after the seed. The same seed then restores the start, and a
    // draw inside the pick would shift the second mark.
    random_seed(77);
    const std::uint32_t expected = generator_mark();
    random_seed(77);
    vx_vec2i cell{9, 9};
    float distance = -1.0f;
    EXPECT_FALSE(grid.pick_random_ocean_tile({0, 0, 0}, 0.0f, 500.0f, cell, distance, nullptr));
    EXPECT_EQ(generator_mark(), expected);
    EXPECT_EQ(cell.x, 9);
    EXPECT_EQ(distance, -1.0f);
}

TEST(PickRandomOceanTile, BadRadiiOrCentreGiveFalse)
{
    c_world_tiles grid;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Together the pairs cover radii that are not numbers, infinite or negative, and a lower
    // radius above the upper one.
    const std::pair<float, float> radii[] = {{nan, 1000.0f},    {0.0f, nan},      {0.0f, inf},
                                             {-inf, 1000.0f},   {-1.0f, 1000.0f}, {0.0f, -1.0f},
                                             {2000.0f, 1000.0f}};
    for (const auto& [low, high] : radii)
    {
        vx_vec2i cell;
        float distance = 0.0f;
        EXPECT_FALSE(grid.pick_random_ocean_tile({0, 0, 0}, low, high, cell, distance, nullptr))
            << low << " " << high;
    }
    vx_vec2i cell;
    float distance = 0.0f;
    EXPECT_FALSE(grid.pick_random_ocean_tile({std::nan(""), 0, 0}, 0.0f, 1000.0f, cell, distance, nullptr));
    // Far outside the map: nothing, and no loop over the empty space between.
    EXPECT_FALSE(grid.pick_random_ocean_tile({1.0e12, 0, 0}, 0.0f, 1000.0f, cell, distance, nullptr));
}

TEST(PickRandomOceanTile, SkipsTileFilesAndExcludedCells)
{
    c_world_tiles grid;
    grid.create_tile(0, 0)->file_name = vx_string("data/tiles/island12.xml");
    // A record without a file is open ocean.
    grid.create_tile(0, -1);
    // Within 1000 m lie the origin's cell and its four side neighbours; the corners are about 1414
    // m away. The file and the three exclusions leave (0, -1), whose squared distance is 1000 *
    // 1000.
    vx_ring_array<vx_vec2i> excluded;
    excluded.push_back({1, 0});
    excluded.push_back({-1, 0});
    excluded.push_back({0, 1});
    random_seed(5);
    for (int i = 0; i < 50; ++i)
    {
        vx_vec2i cell;
        float distance = 0.0f;
        ASSERT_TRUE(grid.pick_random_ocean_tile({0, 0, 0}, 0.0f, 1000.0f, cell, distance, &excluded));
        EXPECT_EQ(cell.x, 0);
        EXPECT_EQ(cell.y, -1);
        EXPECT_FLOAT_EQ(distance, 1.0e6f);
    }
}

TEST(PickRandomOceanTile, StaysWithinTheRing)
{
    c_world_tiles grid;
    const vx_vec3d centre{0, 0, 114000};
    random_seed(11);
    std::set<std::pair<int, int>> seen;
    // Between three and five cells from the centre lie 56 cells: 81 within five, less the 25
    // nearer than three.
    for (int i = 0; i < 300; ++i)
    {
        vx_vec2i cell;
        float distance = 0.0f;
        ASSERT_TRUE(grid.pick_random_ocean_tile(centre, 3000.0f, 5000.0f, cell, distance, nullptr));
        // A cell's position is its index times 1000 m, and the distance handed back is squared:
        // cell (3, 110) gives dx 3000, dz -4000, d 5000 and 25,000,000.
        const double dx = 1000.0 * cell.x;
        const double dz = 1000.0 * cell.y - 114000.0;
        const double d = std::sqrt(dx * dx + dz * dz);
        EXPECT_GE(d, 3000.0 - 1e-6);
        EXPECT_LE(d, 5000.0 + 1e-6);
        EXPECT_NEAR(distance, dx * dx + dz * dz, 1.0);
        EXPECT_LE(cell.y, 127);
        seen.insert({cell.x, cell.y});
    }
    // Cells above z = 127 are off the map; the rest of the ring comes up.
    EXPECT_GT(seen.size(), 20u);
}

TEST(PickRandomOceanTile, EveryCellOfALargeRingCanComeUp)
{
    // The whole map: 65,536 candidates, more than one draw of 15 bits can reach.
    c_world_tiles grid;
    random_seed(3);
    bool upper_half = false;
    // The 128 columns below x = 0 hold 128 * 256 = 32,768 cells, so an index from 0 to 32,767
    // would stay in them. An even pick leaves them about every second time.
    for (int i = 0; i < 64 && !upper_half; ++i)
    {
        vx_vec2i cell;
        float distance = 0.0f;
        ASSERT_TRUE(grid.pick_random_ocean_tile({0, 0, 0}, 0.0f, 1.0e7f, cell, distance, nullptr));
        // Cells are visited x first: x >= 0 lies past the first 32,768.
        upper_half = cell.x >= 0;
    }
    EXPECT_TRUE(upper_half);
}

TEST(TileRecordCount, CountsEveryRecord)
{
    c_world_tiles grid;
    EXPECT_EQ(grid.tile_record_count(), 0u);
    grid.create_tile(3, 4);
    grid.create_tile(-3, 4)->file_name = vx_string("data/tiles/island12.xml");
    EXPECT_EQ(grid.tile_record_count(), 2u);
}

} // namespace
