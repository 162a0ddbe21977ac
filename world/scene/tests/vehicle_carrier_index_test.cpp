// The carrier index finds every sphere that holds a point, through the grid and beside it.

#include "world/scene/vehicle_carrier_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

std::vector<std::uint32_t> holding(const vehicle_carrier_index& index, const vx_vec3d& point)
{
    std::vector<std::uint32_t> found;
    index.for_each_holding(point, [&](std::uint32_t carrier) { found.push_back(carrier); });
    std::sort(found.begin(), found.end());
    return found;
}

TEST(VehicleCarrierIndex, FindsExactlyTheSpheresHoldingThePoint)
{
    const double infinity = std::numeric_limits<double>::infinity();
    vehicle_carrier_index index;
    index.add(0, {0.0, 0.0, 0.0}, 10.0);       // across the origin's eight cells
    index.add(1, {31.0, 0.0, 0.0}, 2.0);       // across a cell edge at 32 m
    index.add(2, {-500.0, 0.0, 500.0}, 400.0); // over more cells than one carrier may fill
    index.add(3, {1.0e9, 0.0, 0.0}, 1.0);      // beyond the grid
    index.add(4, {0.0, 0.0, 0.0}, -1.0);       // no sphere: never found
    index.add(5, {0.0, 0.0, 0.0}, infinity);   // no sphere: never found
    index.add(6, {5.0, 0.0, 0.0}, 5.0);
    index.build();

    struct point_case
    {
        const char* name;
        vx_vec3d point;
        std::vector<std::uint32_t> carriers;
    };
    const std::vector<point_case> cases = {
        {"inside, other cell than the centre", {-5.0, 5.0, -5.0}, {0}},
        {"inside, both", {1.0, 0.0, 0.0}, {0, 6}},
        {"just outside the sphere, same cell", {0.0, 0.0, 10.5}, {}},
        {"over the cell edge", {32.5, 0.0, 0.0}, {1}},
        {"two spheres", {9.5, 0.0, 0.0}, {0, 6}},
        {"oversized sphere", {-600.0, 0.0, 600.0}, {2}},
        {"beyond the grid", {1.0e9 + 0.5, 0.0, 0.0}, {3}},
        {"not finite", {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, {}},
    };
    for (const point_case& c : cases)
    {
        EXPECT_EQ(holding(index, c.point), c.carriers) << c.name;
    }

    index.clear();
    index.build();
    EXPECT_TRUE(holding(index, {0.0, 0.0, 0.0}).empty());
}

} // namespace
