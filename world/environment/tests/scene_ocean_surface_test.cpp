// The ocean as a body's sea grid samples it: until the wave field is computed, a still sea at 0.

#include "vehicle/geometry/sea_height_grid.h"
#include "world/environment/c_scene_ocean.h"

#include <gtest/gtest.h>

namespace
{

TEST(SceneOceanSurface, SeaGridOverTheStandInIsStillAtZero)
{
    const c_scene_ocean ocean;
    sea_height_grid grid;
    grid.build(&ocean, {{-10.0, -1.0, -4.0}, {30.0, 2.0, 4.0}});
    EXPECT_EQ(grid.min_height, 0.0f);
    EXPECT_EQ(grid.max_height, 0.0f);
    float height = 1.0f;
    vx_vec3 normal;
    vx_vec3 velocity{1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(height_grid_query(grid, {5.0, 0.0, 0.5}, height, normal, velocity));
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(velocity, vx_vec3{});
    const ocean_surface_sample sample = ocean.get_surface({3.0, -7.0, 2.0});
    EXPECT_EQ(sample.point.x, 3.0);
    EXPECT_EQ(sample.point.y, 0.0);
    EXPECT_EQ(sample.point.z, 2.0);
}

} // namespace
