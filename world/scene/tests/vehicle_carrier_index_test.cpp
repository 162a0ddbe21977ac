// The carrier index finds every sphere that holds a point, through the grid and beside it.

#include "world/scene/vehicle_carrier_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// Gathers the ids that the index reports for one point. Sorting makes the result independent of
// the order in which cells are visited, so callers list expected ids in ascending order.
// Duplicates are kept, so a carrier reported twice fails the comparison.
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
    // The queries below come after the build, which follows the last add.
    index.build();

    struct point_case
    {
        const char* name;
        vx_vec3d point;
        std::vector<std::uint32_t> carriers;
    };
    // Each point's distance to the centres decides its list. (-5, 5, -5) is about 8.7 from carrier
    // 0 with reach 10, but about 12.2 from carrier 6 with reach 5, so just 0 holds it. (32.5, 0,
    // 0) is 1.5 from carrier 1, whose centre lies on the other side of the edge at 32.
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

    // Carrier 0 is centred on the point asked for below, so an entry that outlived the clear would
    // be found.
    index.clear();
    index.build();
    EXPECT_TRUE(holding(index, {0.0, 0.0, 0.0}).empty());
}

// The test's own copy of what it gives the index. A sphere's position in the vector is its carrier
// id.
struct carrier_sphere
{
    vx_vec3d centre;
    double reach;
};

// Runs one index through all the rounds and compares it with an index built from nothing on the
// same spheres. A difference means that the reused one kept something from an earlier round.
TEST(VehicleCarrierIndex, ARebuiltIndexFindsWhatAFreshOneFindsAsSpheresMoveComeAndGo)
{
    // The fixed seed repeats the same sequence of draws on each run. The unsigned arithmetic wraps
    // by definition, and the shift drops the low bits, which vary least in such a generator.
    std::uint32_t seed = 99;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Runs from -200.0 to 199.9 in steps of 0.1.
    const auto coordinate = [&] { return static_cast<double>(next() % 4000) * 0.1 - 200.0; };
    std::vector<carrier_sphere> spheres;
    for (int i = 0; i < 64; ++i)
        spheres.push_back({{coordinate(), coordinate() * 0.1, coordinate()}, 2.0 + next() % 30});
    spheres[3].reach = 5000.0;             // kept aside
    spheres[5] = {{30.0, 0.0, 0.0}, 10.0}; // over cells 0 and 1 along x
    spheres[6] = {{-30.0, 0.0, 0.0}, 10.0};
    // What each round does before its build: how many spheres move and by how far, whether one
    // comes or goes, whether a clear after adds with no build comes first, and which placed sphere
    // moves (1: from cells 0 and 1 to 1 alone; 2: past every other, its cells sorting last).
    struct round_case
    {
        const char* name;
        std::uint32_t moved;
        double step;
        int count_change;
        bool cleared_unbuilt;
        int placed;
    };
    // The rounds build on each other: spheres keep their places from one to the next, so
    // reordering them changes what each one exercises.
    const round_case rounds[] = {
        {"first build", 0, 0.0, 0, false, 0},
        {"nothing moves", 0, 0.0, 0, false, 0},
        {"a few cross cells", 5, 40.0, 0, false, 0},
        {"one leaves a cell it filled", 0, 0.0, 0, false, 1},
        {"one moves past all", 0, 0.0, 0, false, 2},
        {"a few move within cells", 5, 0.5, 0, false, 0},
        {"one grows aside and back", 1, 0.0, 0, false, 0},
        {"many cross cells", 40, 40.0, 0, false, 0},
        {"one goes", 2, 40.0, -1, false, 0},
        {"one comes", 2, 40.0, 1, false, 0},
        {"unbuilt adds before", 3, 40.0, 0, true, 0},
        {"nothing moves again", 0, 0.0, 0, false, 0},
    };
    vehicle_carrier_index reused;
    for (const round_case& round : rounds)
    {
        SCOPED_TRACE(round.name);
        // Draws may pick the same sphere twice, so this is an upper bound on how many move. With a
        // step of 40, x changes by -40, 0 or 40 and z by 20.
        for (std::uint32_t m = 0; m < round.moved; ++m)
        {
            carrier_sphere& sphere = spheres[next() % spheres.size()];
            sphere.centre.x += (static_cast<double>(next() % 3) - 1.0) * round.step;
            sphere.centre.z += round.step * 0.5;
        }
        // Of the rounds listed, one has this pair of values. Sphere 10 starts with a reach of at
        // most 31, so it goes to 3000 there.
        if (round.moved == 1 && round.step == 0.0)
            spheres[10].reach = spheres[10].reach > 1000.0 ? 8.0 : 3000.0;
        // From 45 with reach 10 the sphere spans 35 to 55, clear of the edge at 32.
        if (round.placed == 1)
            spheres[5].centre.x = 45.0;
        if (round.placed == 2)
            spheres[6].centre.x = 1000.0;
        // Index 20 lies behind the spheres addressed by number (3, 5, 6 and 10), so those keep
        // their ids while each later one moves down by one.
        if (round.count_change < 0)
            spheres.erase(spheres.begin() + 20);
        if (round.count_change > 0)
            spheres.push_back({{coordinate(), 0.0, coordinate()}, 12.0});
        // Leaves adds that no build has taken in. The clear below has to drop them too, or each
        // carrier would be entered twice.
        if (round.cleared_unbuilt)
        {
            reused.clear();
            for (std::uint32_t i = 0; i < spheres.size(); ++i)
                reused.add(i, spheres[i].centre, spheres[i].reach);
        }
        reused.clear();
        vehicle_carrier_index fresh;
        for (std::uint32_t i = 0; i < spheres.size(); ++i)
        {
            reused.add(i, spheres[i].centre, spheres[i].reach);
            fresh.add(i, spheres[i].centre, spheres[i].reach);
        }
        reused.build();
        fresh.build();
        std::uint32_t found = 0;
        // The first points are the centres themselves, each held at least by its own sphere. The
        // rest are random. Both indexes are asked about the same stored point.
        for (std::uint32_t p = 0; p < 400; ++p)
        {
            const vx_vec3d point = p < spheres.size()
                                       ? spheres[p].centre
                                       : vx_vec3d(coordinate(), coordinate() * 0.1, coordinate());
            const std::vector<std::uint32_t> expected = holding(fresh, point);
            ASSERT_EQ(holding(reused, point), expected) << p;
            found += static_cast<std::uint32_t>(expected.size());
        }
        // Guards against two indexes that agree by finding nothing. Sphere 3 reaches 5000 and
        // holds all 400 points, and the centres of the others add their own spheres, so the sum
        // must pass 400.
        EXPECT_GT(found, 400u);
    }
}

} // namespace
