// The sea floor: cell heights from the noise and the islands around, the height query across tile
// edges, what the query gives for positions it cannot place, and the cell's collision mesh.
#include "engine/core/math/noise.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/tiles/c_sea_floor_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

double floor_noise_at(double x, double z)
{
    const auto n = [&](std::uint32_t k)
    {
        return static_cast<double>(
            gradient_noise_2d_seed0({k, k}, static_cast<float>(x), static_cast<float>(z)));
    };
    return 0.8 * n(32) + 0.9 * n(16) + 1.2 * n(4);
}

vx_ring_array<island_floor_entry> islands_of(const std::vector<island_floor_entry>& entries)
{
    vx_ring_array<island_floor_entry> list;
    for (const island_floor_entry& entry : entries)
        list.push_back(entry);
    return list;
}

struct floor_case
{
    const char* name;
    std::vector<island_floor_entry> islands;
    // A lattice point and its expected absolute height.
    double lattice_x;
    double lattice_z;
    double expected;
};

class SeaFloorHeights : public testing::TestWithParam<floor_case>
{
};

TEST_P(SeaFloorHeights, LatticePointsTakeTheIslandsAndTheNoise)
{
    const floor_case& test = GetParam();
    const vx_ring_array<island_floor_entry> islands = islands_of(test.islands);
    // Through the query: x, z in metres.
    EXPECT_NEAR(sea_floor_height_at(test.lattice_x * 250.0, test.lattice_z * 250.0, islands), test.expected,
                1e-3);
}

const double noise_at_13_5 = floor_noise_at(13.0, 5.0);
const double noise_at_4_0 = floor_noise_at(4.0, 0.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, SeaFloorHeights,
    testing::Values(
        floor_case{"NoIslandsIsNoiseLess300", {}, 13.0, 5.0, noise_at_13_5 - 300.0},
        floor_case{"OnAnIslandItsOwnHeight", {{0, 0.0f, 0.0f, -8.5f}}, 0.0, 0.0, -8.5},
        // A full influence gives every other island weight 0.
        floor_case{
            "OnAnIslandBesideAnother", {{0, 0.0f, 0.0f, -8.5f}, {1, 4.0f, 0.0f, -40.0f}}, 0.0, 0.0, -8.5},
        // Equal distances (4 units): influence 1 - 0.25^1.5 = 0.875 each, equal weights.
        floor_case{"EqualDistancesBlendEvenly",
                   {{0, 0.0f, 0.0f, -10.0f}, {1, 8.0f, 0.0f, -30.0f}},
                   4.0,
                   0.0,
                   (-20.0 + 300.0) * 0.875 + noise_at_4_0 - 300.0},
        // 16 units and more away an island is not felt.
        floor_case{"FarIslandsAreNotFelt", {{0, 29.0f, 5.0f, -8.5f}}, 13.0, 5.0, noise_at_13_5 - 300.0}),
    [](const testing::TestParamInfo<floor_case>& info) { return std::string(info.param.name); });

TEST(SeaFloorQuery, NeighbouringTilesAgreeOnTheirEdge)
{
    const vx_ring_array<island_floor_entry> islands =
        islands_of({{0, 0.0f, 0.0f, -8.5f}, {1, 8.0f, 4.0f, -20.0f}});
    // x = 500 m belongs to tile 1; a hair less to tile 0's last cell.
    for (const double z : {-480.0, -125.0, 0.0, 333.0, 499.0})
    {
        const float on_edge = sea_floor_height_at(500.0, z, islands);
        EXPECT_NEAR(on_edge, sea_floor_height_at(499.9999, z, islands), 1e-2) << z;
        EXPECT_NEAR(on_edge, sea_floor_height_at(500.0001, z, islands), 1e-2) << z;
    }
    // Between lattice points the query interpolates.
    const float a = sea_floor_height_at(250.0, 0.0, islands);
    const float b = sea_floor_height_at(500.0, 0.0, islands);
    EXPECT_NEAR(sea_floor_height_at(375.0, 0.0, islands), (a + b) / 2.0f, 1e-3);
}

TEST(SeaFloorQuery, PositionsItCannotPlaceGiveTheFarSea)
{
    const vx_ring_array<island_floor_entry> none;
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [x, z] :
         {std::pair{inf, 0.0}, std::pair{0.0, -inf}, std::pair{std::numeric_limits<double>::quiet_NaN(), 0.0},
          std::pair{1e300, 0.0}, std::pair{0.0, -2e12}})
        EXPECT_EQ(sea_floor_height_at(x, z, none), c_sea_floor_cell::far_sea_height) << x << " " << z;
}

TEST(SeaFloorCell, TwoBuildsAreIdenticalAndTheMeshSitsOnTheHeights)
{
    const vx_ring_array<island_floor_entry> islands = islands_of({{0, 0.0f, 0.0f, -8.5f}});
    c_sea_floor_cell first;
    c_sea_floor_cell second;
    first.build(-2, 0, islands);
    second.build(-2, 0, islands);
    EXPECT_EQ(first.heights, second.heights);
    EXPECT_EQ(first.centre_offset, second.centre_offset);
    EXPECT_EQ(first.min_height, -first.max_height);
    // Lattice (0, 0) is the cell's corner x = 2, z = 0: the island's own height.
    EXPECT_NEAR(first.heights[2] + first.centre_offset, -8.5, 1e-4);

    ASSERT_TRUE(first.pending);
    ASSERT_EQ(first.pending->parts.size(), 1u);
    const vx_physics_mesh_part& part = first.pending->parts.at(0);
    ASSERT_EQ(part.vertices.size(), 24u);
    ASSERT_EQ(part.indices.size(), 24u);
    for (std::uint32_t i = 0; i < 24; ++i)
    {
        EXPECT_EQ(part.indices.at(i), i);
        const vx_vec3& v = part.vertices.at(i);
        const int x = static_cast<int>(std::lround(v.x / 250.0f)) + 1;
        const int z = static_cast<int>(std::lround(v.z / 250.0f)) + 1;
        ASSERT_TRUE(x >= 0 && x <= 2 && z >= 0 && z <= 2) << i;
        EXPECT_EQ(v.y, first.heights[static_cast<std::size_t>(x + 3 * z)]) << i;
    }
    // Centre of the cell: lattice (-1, 1), at 250 m x the lattice.
    EXPECT_EQ(first.transform.translation(), (vx_vec3d{-250.0, first.centre_offset, 250.0}));

    // A physics scene takes it as a static body and gives it back.
    vx_physics_scene physics;
    first.enter(physics);
    EXPECT_FALSE(first.pending);
    EXPECT_TRUE(first.has_mesh());
    first.release(physics);
    EXPECT_FALSE(first.has_mesh());
    EXPECT_FALSE(first.is_built());
}

} // namespace
