// The shadow casters' grid against testing every caster's box on its own: for random casters (spread,
// packed, huge and not finite) and the views of spot lights, cascades and random planes, the grid
// marks exactly the casters the box test keeps.
#include "render/pipeline/frame_setup.h"
#include "render/pipeline/shadow_caster_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
namespace shadow_caster_grid_test
{

// Builds a new distribution for each draw and keeps all state in the generator passed in. Adding
// or removing a draw therefore changes each later box and view of the same seed.
double uniform(std::mt19937& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Takes the centre and half the side, so box_at(0, 0, 6, 1) spans -1 to 1 in x and y and 5 to 7 in
// z.
vx_aabbd box_at(double x, double y, double z, double half)
{
    return {{x - half, y - half, z - half}, {x + half, y + half, z + half}};
}

// One population of casters: make is called count times and draws one box from the test's
// generator on each call.
struct caster_case
{
    const char* name;
    std::uint32_t count;
    std::function<vx_aabbd(std::mt19937&)> make;
};

vx_aabbd spread_box(std::mt19937& random)
{
    return box_at(uniform(random, -200.0, 200.0), uniform(random, -5.0, 20.0), uniform(random, -200.0, 200.0),
                  uniform(random, 0.2, 6.0));
}

// Ten in eleven spread, the rest far off, huge or not finite.
vx_aabbd odd_box(std::mt19937& random)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both ends are included, which gives 11 outcomes. 0 to 3 pick the four unusual boxes and the
    // other seven fall through to a spread box.
    switch (std::uniform_int_distribution<int>(0, 10)(random))
    {
    case 0:
        return box_at(uniform(random, -1e5, 1e5), 0.0, uniform(random, -1e5, 1e5), 1.0);
    case 1:
        // Still finite as a double but far beyond the range of a float, so a narrowing conversion
        // on the way to a grid cell would overflow.
        return {{-1e300, -1.0, -1.0}, {1e300, 1.0, 1.0}};
    case 2:
        // A single NaN coordinate is enough, as each ordered comparison with it is false. The grid
        // must come to the same answer as the box test here too.
        return {{nan, 0.0, 0.0}, {1.0, 1.0, 1.0}};
    case 3:
        return {{-inf, -1.0, -1.0}, {inf, 1.0, 1.0}};
    default:
        return spread_box(random);
    }
}

frustum_planes spot_view(std::mt19937& random)
{
    vx_camera_perspective camera;
    camera.transform.set_rotation_euler(static_cast<float>(uniform(random, -3.1, 3.1)),
                                        static_cast<float>(uniform(random, -1.5, 1.5)), 0.0f);
    camera.transform.set_translation(
        {uniform(random, -200.0, 200.0), uniform(random, 0.0, 30.0), uniform(random, -200.0, 200.0)});
    camera.field_of_view = static_cast<float>(uniform(random, 0.3, 2.0));
    camera.near_plane = 0.1f;
    camera.far_plane = static_cast<float>(uniform(random, 10.0, 150.0));
    // The camera is updated after its last field is set and before its planes are taken, with the
    // same aspect of 1 in both calls.
    camera.update(1.0f);
    frustum_planes planes;
    camera_frustum_planes(planes, camera, 1.0f);
    return planes;
}

// The pitch stays negative and the camera sits at height 200, above the spread casters, whose
// boxes reach no higher than 26 (centre 20 plus half side 6).
frustum_planes cascade_view(std::mt19937& random)
{
    vx_camera_orthographic camera;
    camera.transform.set_rotation_euler(static_cast<float>(uniform(random, -3.1, 3.1)),
                                        static_cast<float>(uniform(random, -1.5, -0.3)), 0.0f);
    camera.transform.set_translation({uniform(random, -100.0, 100.0), 200.0, uniform(random, -100.0, 100.0)});
    // One half extent serves all four sides, so the view is a square from 10 to 300 across.
    const auto half = static_cast<float>(uniform(random, 5.0, 150.0));
    camera.set_extents(-half, half, -half, half);
    camera.near_plane = 1.0f;
    camera.far_plane = 600.0f;
    camera.update(1.0f);
    frustum_planes planes;
    camera_orthographic_frustum_planes(planes, camera);
    return planes;
}

// Six planes of random facing through random points near the casters.
frustum_planes random_view(std::mt19937& random)
{
    frustum_planes planes;
    for (vx_plane& plane : planes)
    {
        // Dividing by the length makes the normal a unit vector, so plane.distance is in world
        // units. The six planes are independent and need not enclose any volume.
        vx_vec3d n{uniform(random, -1.0, 1.0), uniform(random, -1.0, 1.0), uniform(random, -1.0, 1.0)};
        const double length = n.length();
        plane.normal = {static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                        static_cast<float>(n.z / length)};
        plane.distance = static_cast<float>(uniform(random, -150.0, 50.0));
    }
    return planes;
}

// The plain box test is the reference. Each population is tried with 4 seeds and 60 views per
// seed, and each caster's bit must agree in both directions, neither missing nor extra.
TEST(shadow_caster_grid, marks_the_casters_the_box_test_keeps)
{
    const std::vector<caster_case> cases = {
        {"none", 0, spread_box},
        {"one", 1, spread_box},
        {"2,000 spread", 2000, spread_box},
        {"packed in one place", 300,
         [](std::mt19937& random) { return box_at(0.0, 0.0, 6.0, uniform(random, 0.5, 1.0)); }},
        {"a line along x", 500,
         [](std::mt19937& random) { return box_at(uniform(random, -300.0, 300.0), 0.0, 3.0, 1.0); }},
        {"far, huge and not finite among them", 700, odd_box},
    };
    const std::function<frustum_planes(std::mt19937&)> views[] = {spot_view, cascade_view, random_view};
    // The grid and the bits are shared by all cases on purpose of reuse: clear has to drop the
    // casters of the previous round, and mark_visible has to resize and reset the words it is
    // given.
    shadow_caster_grid grid;
    std::vector<std::uint64_t> bits;
    for (const caster_case& c : cases)
    {
        for (std::uint32_t seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            std::mt19937 random(seed);
            std::vector<vx_aabbd> boxes;
            grid.clear();
            for (std::uint32_t i = 0; i < c.count; ++i)
            {
                boxes.push_back(c.make(random));
                // Added in the same order as to boxes, so index i names the same caster in the
                // grid's bits and in the reference.
                grid.add(boxes.back());
            }
            // Adding is not enough: the grid reports ready only after finish, and this holds even
            // for the case with a count of 0.
            EXPECT_FALSE(grid.ready_for(c.count));
            grid.finish();
            ASSERT_TRUE(grid.ready_for(c.count));
            std::uint32_t kept_somewhere = 0;
            for (int v = 0; v < 60; ++v)
            {
                // v % 3 takes the three kinds of view in turn, 20 of each.
                const frustum_planes planes = views[v % 3](random);
                grid.mark_visible(planes, bits);
                // One bit per caster, rounded up to whole 64-bit words: 0 casters need 0 words, 1
                // needs 1, 300 need 5 and 2000 need 32. An ASSERT, because the loop below indexes
                // these words.
                ASSERT_EQ(bits.size(), (c.count + 63) / 64);
                for (std::uint32_t i = 0; i < c.count; ++i)
                {
                    // Caster 70, for example, is bit 6 of word 1.
                    const bool marked = ((bits[i / 64] >> (i % 64)) & 1u) != 0;
                    ASSERT_EQ(marked, !frustum_box_outside(planes, boxes[i]))
                        << "view " << v << ", caster " << i;
                    // Summed over all 60 views, to show that the comparison did not pass merely
                    // because nothing was ever kept.
                    kept_somewhere += marked ? 1u : 0u;
                }
            }
            // The views keep some casters and pass over others.
            if (c.count > 1)
                EXPECT_GT(kept_somewhere, 0u);
        }
    }
}

} // namespace shadow_caster_grid_test
} // namespace
