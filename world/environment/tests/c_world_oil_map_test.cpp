// The oil map's reads and adds as vehicles use them: the four-cell spread and sum, the wrap at
// the edges, the buffer the pass state makes live, and what is refused.
#include "world/environment/c_world_oil_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double inf = std::numeric_limits<double>::infinity();

class OilMap : public testing::Test
{
protected:
    OilMap()
    {
        for (vx_array<std::uint32_t>& cells : map.cells)
        {
            cells.set_count(c_world_oil_map::cells_per_side * c_world_oil_map::cells_per_side);
            std::fill(cells.begin(), cells.end(), 0u);
        }
        map.current_array = 1;
    }

    float raw(std::uint32_t buffer, std::uint32_t x, std::uint32_t z)
    {
        return std::bit_cast<float>(map.cells[buffer].at(x + c_world_oil_map::cells_per_side * z));
    }

    c_world_oil_map map;
};

struct spread_case
{
    const char* name;
    vx_vec3d position;
    // The cells (x, z) the amount 100 lands in, with their shares.
    std::vector<std::array<std::int64_t, 2>> cells;
    std::vector<float> shares;
};

class OilMapSpread : public OilMap, public testing::WithParamInterface<spread_case>
{
};

TEST_P(OilMapSpread, AnAddSplitsOverFourCellsAndTheReadSumsThem)
{
    const spread_case& test = GetParam();
    map.add_at(test.position, 100.0f, 3);
    float total = 0.0f;
    for (std::size_t i = 0; i < test.cells.size(); ++i)
    {
        EXPECT_NEAR(map.cell_value(test.cells[i][0], test.cells[i][1]), test.shares[i], 1e-3f) << i;
        total += test.shares[i];
    }
    EXPECT_NEAR(total, 100.0f, 1e-3f);
    EXPECT_NEAR(map.get_at(test.position), 100.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OilMapSpread,
    testing::Values(
        // The origin is the low corner of cell (128, 128): all of it lands there.
        spread_case{"OnACellCorner", {0.0, 0.0, 0.0}, {{128, 128}}, {100.0f}},
        spread_case{"HalfWayAlongX", {500.0, 0.0, 0.0}, {{128, 128}, {129, 128}}, {50.0f, 50.0f}},
        spread_case{"AQuarterEachWay",
                    {1500.0, 5.0, -2500.0},
                    {{129, 125}, {130, 125}, {129, 126}, {130, 126}},
                    {25.0f, 25.0f, 25.0f, 25.0f}},
        // The far edge wraps to the near one.
        spread_case{"WrapsAtTheEdge", {127500.0, 0.0, 0.0}, {{255, 128}, {0, 128}}, {50.0f, 50.0f}},
        spread_case{"NegativeEdgeWraps", {-128500.0, 0.0, 0.0}, {{255, 128}, {0, 128}}, {50.0f, 50.0f}}),
    [](const testing::TestParamInfo<spread_case>& info) { return std::string(info.param.name); });

TEST_F(OilMap, RemovingNeverGoesBelowZero)
{
    map.add_at({500.0, 0.0, 0.0}, 10.0f, 1);
    map.add_at({500.0, 0.0, 0.0}, -30.0f, 1);
    EXPECT_EQ(map.cell_value(128, 128), 0.0f);
    EXPECT_EQ(map.cell_value(129, 128), 0.0f);
    EXPECT_EQ(map.get_at({500.0, 0.0, 0.0}), 0.0f);
}

TEST_F(OilMap, HighOrNonFinitePositionsAndAmountsChangeAndReadNothing)
{
    map.add_at({0.0, 10000.5, 0.0}, 50.0f, 1);
    map.add_at({inf, 0.0, 0.0}, 50.0f, 1);
    map.add_at({0.0, 0.0, std::numeric_limits<double>::quiet_NaN()}, 50.0f, 1);
    map.add_at({0.0, 0.0, 0.0}, std::numeric_limits<float>::infinity(), 1);
    map.add_at({0.0, 0.0, 0.0}, std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    map.add_at({0.0, 10000.0, 0.0}, 50.0f, 1);
    EXPECT_FLOAT_EQ(map.get_at({0.0, 0.0, 0.0}), 50.0f);
    EXPECT_EQ(map.get_at({0.0, 10001.0, 0.0}), 0.0f);
    EXPECT_EQ(map.get_at({-inf, 0.0, 0.0}), 0.0f);
    // Far-away positions still land in a cell.
    map.add_at({1e300, 0.0, -1e300}, 5.0f, 1);
    EXPECT_NEAR(map.get_at({1e300, 0.0, -1e300}), 5.0f, 1e-3f);
}

TEST_F(OilMap, TheLiveBufferFollowsThePass)
{
    // Cell (128, 128) lies in chunk 16 + 16 * 32 = 528.
    map.update_counter = 528;
    map.add_at({0.0, 0.0, 0.0}, 8.0f, 1);
    EXPECT_FLOAT_EQ(raw(0, 128, 128), 8.0f);
    EXPECT_EQ(raw(1, 128, 128), 0.0f);
    // Once the pass is past its chunk the destination buffer is read and written.
    map.update_counter = 529;
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    map.add_at({0.0, 0.0, 0.0}, 2.0f, 1);
    EXPECT_FLOAT_EQ(raw(1, 128, 128), 2.0f);
    EXPECT_FLOAT_EQ(raw(0, 128, 128), 8.0f);
}

TEST(OilMapUnbuilt, AMapWithoutCellsReadsNothingAndTakesNothing)
{
    c_world_oil_map map;
    map.add_at({0.0, 0.0, 0.0}, 5.0f, 1);
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    EXPECT_TRUE(map.cells[0].empty());
}

TEST_F(OilMap, ReadsAndAddsFromTwoThreadsLoseNothing)
{
    vehicle_oil_map& seam = map;
    std::thread other(
        [&seam]
        {
            for (int i = 0; i < 1000; ++i)
                seam.add_at({0.0, 0.0, 0.0}, 1.0f, 2);
        });
    for (int i = 0; i < 1000; ++i)
    {
        seam.add_at({0.0, 0.0, 0.0}, 1.0f, 1);
        (void)seam.get_at({0.0, 0.0, 0.0});
    }
    other.join();
    EXPECT_FLOAT_EQ(map.get_at({0.0, 0.0, 0.0}), 2000.0f);
}

} // namespace
