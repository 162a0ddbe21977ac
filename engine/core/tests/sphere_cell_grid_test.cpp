/*
 * Compares a grid of spheres with a plain walk over the same list. Spheres are added, build() is
 * called, and visit_near then offers candidate indices for a point to a callback, which ends the
 * visit by returning true. The grid may offer spheres that do not hold the point, so the callback
 * makes the exact test, but it must not miss a holder, repeat an index or leave the adding order.
 */
#include "engine/core/random.h"
#include "engine/core/spatial/sphere_cell_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

struct sphere
{
    vx_vec3d centre;
    double radius = 0.0;
};

bool holds(const sphere& s, const vx_vec3d& p)
{
    const vx_vec3d d = p - s.centre;
    return d.dot(d) <= s.radius * s.radius;
}

TEST(SphereCellGrid, VisitsEveryHolderInAddingOrderAsAFullWalkWould)
{
    // Small, cell-straddling and wide spheres over 2 km; points inside and around them.
    std::uint32_t seed = 7;
    std::vector<sphere> spheres;
    for (int i = 0; i < 300; ++i)
    {
        // Every 50th sphere, 6 in all, is 1800 across and so spans about 28 cells of 64.
        const double r = i % 50 == 0 ? 900.0 : random_float_lcg(seed, 0.5f, 40.0f);
        spheres.push_back({{random_float_lcg(seed, -1000.0f, 1000.0f), random_float_lcg(seed, -5.0f, 5.0f),
                            random_float_lcg(seed, -1000.0f, 1000.0f)},
                           r});
    }
    sphere_cell_grid grid(64.0);
    // The second round refills the cleared grid; entries left from the first would show up as a
    // wrong size or repeated indices.
    for (int round = 0; round < 2; ++round)
    {
        grid.clear();
        for (const sphere& s : spheres)
            grid.add(s.centre, s.radius);
        grid.build();
        ASSERT_EQ(grid.size(), spheres.size());
        for (int q = 0; q < 5000; ++q)
        {
            // The offsets reach 45, past the largest small radius of 40, so points fall both
            // inside and outside the chosen sphere.
            const sphere& near = spheres[q % spheres.size()];
            const vx_vec3d p{near.centre.x + random_float_lcg(seed, -45.0f, 45.0f), near.centre.y,
                             near.centre.z + random_float_lcg(seed, -45.0f, 45.0f)};
            std::vector<std::uint32_t> visited;
            (void)grid.visit_near(p,
                                  [&](std::uint32_t i)
                                  {
                                      visited.push_back(i);
                                      return false;
                                  });
            // The binary search below also relies on this order.
            ASSERT_TRUE(std::is_sorted(visited.begin(), visited.end()));
            ASSERT_EQ(std::adjacent_find(visited.begin(), visited.end()), visited.end()) << "visited twice";
            for (std::uint32_t i = 0; i < spheres.size(); ++i)
            {
                if (holds(spheres[i], p))
                    ASSERT_TRUE(std::binary_search(visited.begin(), visited.end(), i)) << "missed " << i;
            }
            // The first holder found with an early stop is the full walk's first.
            std::uint32_t first = 0xFFFFFFFFu;
            (void)grid.visit_near(p,
                                  [&](std::uint32_t i)
                                  {
                                      if (!holds(spheres[i], p))
                                          return false;
                                      first = i;
                                      return true;
                                  });
            // The same marker means "no holder" on both sides, so a point outside all spheres
            // compares equal.
            std::uint32_t walked = 0xFFFFFFFFu;
            for (std::uint32_t i = 0; i < spheres.size() && walked == 0xFFFFFFFFu; ++i)
                walked = holds(spheres[i], p) ? i : walked;
            ASSERT_EQ(first, walked);
        }
    }
}

TEST(SphereCellGrid, ValuesThatAreNotFiniteOrHugeNeitherCrashNorMatch)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    sphere_cell_grid grid(10.0);
    // Spheres that can never match still take an index, which keeps the ordinary one at 4.
    grid.add({nan, 0.0, 0.0}, 1.0);
    grid.add({0.0, 0.0, 0.0}, inf);
    grid.add({0.0, 0.0, 0.0}, -1.0);
    grid.add({1e300, 0.0, -1e300}, 5.0);
    grid.add({2.0, 0.0, 2.0}, 1.0);
    grid.build();
    EXPECT_EQ(grid.size(), 5u);
    std::vector<std::uint32_t> visited;
    const auto record = [&](std::uint32_t i)
    {
        visited.push_back(i);
        return false;
    };
    (void)grid.visit_near({2.5, 0.0, 2.5}, record);
    EXPECT_EQ(visited, std::vector<std::uint32_t>{4});
    visited.clear();
    (void)grid.visit_near({nan, 0.0, 0.0}, record);
    (void)grid.visit_near({inf, 0.0, 0.0}, record);
    EXPECT_TRUE(visited.empty());
    (void)grid.visit_near({1e300, 0.0, -1e300}, record);
    // Far beyond any integer cell number, yet finite, so sphere 3 is still found at its own
    // centre.
    EXPECT_EQ(visited, std::vector<std::uint32_t>{3});
}

} // namespace
