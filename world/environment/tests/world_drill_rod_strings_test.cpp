// The world's drill-rod strings as oil rigs reach them: the strings near a point by their middles
// (long ones always), every string in order, and the deposits with their capacity.

#include "world/environment/c_world_drill_rod_strings.h"
#include "world/environment/c_world_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Drives the string list and deposit lookup that rigs use on top of the layers. Each test adds
// records to the layers, then asks through the wrapper, which works on those same records: a moved
// string is judged by its new ends, and oil taken through the wrapper is gone from the layers.
// Only the search grid is the wrapper's own, so it needs mark_stale after a string moves. A
// segment here spans 10 m, 5 to each side of the middle.
vx_shared_ptr<c_drill_rod_state> add_string(c_world_layers& layers, std::uint32_t id, const vx_vec3d& middle,
                                            std::int32_t segments)
{
    vx_shared_ptr<c_drill_rod_state> string = layers.add_drill_rod_data(id);
    string->segments = segments;
    const double half = 5.0 * segments;
    string->lower_end = middle - vx_vec3d{0.0, 0.0, half};
    string->upper_end = middle + vx_vec3d{0.0, 0.0, half};
    return string;
}

// Sorted, so the tests do not depend on the order in which gather returns strings.
std::vector<std::uint32_t> ids(const vx_ring_array<vehicle_drill_rod_string*>& found)
{
    std::vector<std::uint32_t> out;
    for (const vehicle_drill_rod_string* string : found)
        out.push_back(string->pseudo_id);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(WorldDrillRodStrings, NearStringsByTheirMiddlesAndLongOnesAlways)
{
    c_world_layers layers;
    c_world_drill_rod_strings strings(layers);
    const auto near = add_string(layers, 1, {3.0, 0.0, 0.0}, 1);
    const auto edge = add_string(layers, 2, {0.0, 0.0, 5.9}, 1);
    const auto far = add_string(layers, 3, {500.0, 0.0, 0.0}, 1);
    // In the next cell, its middle 60.5 m off with a half length of 60.
    const auto other_cell = add_string(layers, 4, {-60.5, 0.0, 0.0}, 12);
    const auto long_one = add_string(layers, 5, {4000.0, 0.0, 0.0}, 1000);
    vx_ring_array<vehicle_drill_rod_string*> found;
    strings.gather({0.0, 0.0, 0.0}, 1.0, found);
    // The limit is search radius plus half length. For one segment that is 1 + 5 = 6, which takes
    // 3 and 5.9 but not 500; string 4 has 1 + 60 = 61 against 60.5.
    EXPECT_EQ(ids(found), (std::vector<std::uint32_t>{1, 2, 4, 5}));
    strings.gather({0.0, 0.0, 0.0}, 0.0, found);
    // With radius 0 the limits drop to 5 and 60, so 5.9 and 60.5 fall out. The array is reused, so
    // gather must replace its contents, not append.
    EXPECT_EQ(ids(found), (std::vector<std::uint32_t>{1, 5}));
    // The grid is made again only when marked stale.
    near->lower_end = near->upper_end = {1000.0, 0.0, 0.0};
    strings.gather({0.0, 0.0, 0.0}, 1.0, found);
    EXPECT_EQ(ids(found), (std::vector<std::uint32_t>{2, 4, 5}));
    strings.mark_stale();
    strings.gather({1000.0, 0.0, 0.0}, 1.0, found);
    EXPECT_EQ(ids(found), (std::vector<std::uint32_t>{1, 5}));
    ASSERT_EQ(strings.string_count(), 5u);
    EXPECT_EQ(strings.string_at(2)->pseudo_id, 3u);
    // Places count from 0 in the order of adding; one past the end gives null.
    EXPECT_EQ(strings.string_at(5), nullptr);
}

TEST(WorldDrillRodStrings, ADepositComesWithItsCapacity)
{
    c_world_layers layers;
    c_world_drill_rod_strings strings(layers);
    EXPECT_FALSE(strings.find_oil_deposit({0.0, -200.0, 0.0}));
    layers.add_oil_deposit({0.0, -200.0, 0.0}, 40.0f, 150.0f, 100.0f);
    const vehicle_oil_deposit deposit = strings.find_oil_deposit({0.0, -200.0, 0.0});
    ASSERT_TRUE(deposit);
    EXPECT_EQ(*deposit.amount, 40.0f);
    // The amount points into the layers' record, so this write is what a rig's pumping does to the
    // deposit.
    EXPECT_EQ(deposit.capacity, 100.0f);
    *deposit.amount = 39.0f;
    EXPECT_EQ(layers.oil_deposit_at(0).oil, 39.0f);
}
