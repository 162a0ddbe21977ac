#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// The x component of a corner gradient, written out from the hash.
float gradient_x(float cx, float cy, float s)
{
    return 2.0f * std::fmod(std::sin((cx * s) * 12.9898f + (cy * s) * 78.233f) * 43758.547f, 1.0f) - 1.0f;
}

TEST(MathNoise, SeededNoiseAtACornerIsTheGradientX)
{
    struct corner_case
    {
        noise_lattice lattice;
        float x, y;
        std::uint32_t seed;
    };
    const corner_case cases[] = {
        {{8, 8}, 16.0f, 24.0f, 7},
        {{512, 64}, -512.0f, 128.0f, 3},
        {{1, 1}, 0.0f, 0.0f, 99},
        {{16, 4}, 32.0f, -8.0f, 12345},
    };
    for (const corner_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " seed " << c.seed);
        EXPECT_FLOAT_EQ(gradient_noise_2d(c.lattice, c.x, c.y, c.seed),
                        gradient_x(c.x, c.y, static_cast<float>(c.seed)));
    }
}

TEST(MathNoise, SeededNoiseUsesFloorForNegativeCoordinates)
{
    // x = -1 with cells of 512 lies in the cell whose corner is -512: at y on a lattice line the
    // value blends the corners -512 and 0, not 0 and 512.
    const noise_lattice lattice{512, 512};
    const float s = 5.0f;
    const float fx = []
    {
        const float u = (-1.0f + 512.0f) / 512.0f;
        return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
    }();
    // Unit directions from (-1, 0) to the two corners on y = 0.
    const float left = gradient_x(-512.0f, 0.0f, s) * -1.0f;
    const float right = gradient_x(0.0f, 0.0f, s) * 1.0f;
    // The corners above lie 512 away straight up and contribute through the y blend, which is 0.
    EXPECT_FLOAT_EQ(gradient_noise_2d(lattice, -1.0f, 0.0f, 5), left + (right - left) * fx);
}

TEST(MathNoise, UnseededNoise)
{
    struct seed0_case
    {
        noise_lattice lattice;
        float x, y, expected;
    };
    const seed0_case cases[] = {
        {{8, 8}, 2.0f, 2.0f, 2.34375f}, // 2 x 8 x (0.25 - 0.103515625)
        {{8, 8}, 0.0f, 0.0f, 0.0f},     // on lattice lines
        {{8, 8}, 16.0f, -24.0f, 0.0f},
        {{8, 4}, 4.0f, 0.0f, 0.0f}, // tx = 0.5: 8 (0.5 - 0.5) and ty = 0
        {{128, 128}, 32.0f, 0.0f, 128.0f * (0.25f - 0.103515625f)},
    };
    for (const seed0_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_NEAR(gradient_noise_2d_seed0(c.lattice, c.x, c.y), c.expected, 1e-4f);
    }
    EXPECT_EQ(gradient_noise_2d_seed0_int({8, 8}, 2, 2), gradient_noise_2d_seed0({8, 8}, 2.0f, 2.0f));
}

TEST(MathNoise, NoiseOfExtremeInputStaysDefined)
{
    // Far outside the 32-bit lattice range and not-a-number: no undefined conversion.
    EXPECT_FALSE(std::isinf(gradient_noise_2d_seed0({1, 1}, 1e30f, -1e30f)));
    static_cast<void>(gradient_noise_2d({1, 1}, nan_value, 0.0f, 1));
}

TEST(MathNoise, SegmentIntersection)
{
    struct segment_case
    {
        vx_vec2 p1, p2, p3, p4;
        bool hit;
        vx_vec2 point;
    };
    const segment_case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},          // plain crossing
        {{0, 0}, {1, 0}, {1, 0}, {1, 5}, true, {1, 0}},          // touch at an end point (t = 1, u = 0)
        {{0, 0}, {1, 0}, {0, 0}, {0, -1}, true, {0, 0}},         // t = 0
        {{0, 0}, {4, 0}, {1, 0}, {3, 0}, false, {9, 9}},         // collinear overlap: parallel
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {9, 9}},         // parallel
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {9, 9}},        // would cross beyond p2
        {{0, 0}, {1, 1}, {nan_value, 0}, {1, 0}, false, {9, 9}}, // NaN fails
    };
    for (const segment_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " - " << c.p2.x << "," << c.p2.y);
        vx_vec2 point{9, 9};
        EXPECT_EQ(segment2_intersect(c.p1, c.p2, c.p3, c.p4, point), c.hit);
        EXPECT_FLOAT_EQ(point.x, c.point.x);
        EXPECT_FLOAT_EQ(point.y, c.point.y);
    }
}

TEST(MathNoise, RectangleEdgesInFixedOrder)
{
    // A vertical segment from far above to far below the rectangle crosses both horizontal
    // edges; the edge at c.y comes first whatever the direction of travel.
    const vx_vec2 c{0, 0};
    const vx_vec2 d{4, 4};
    vx_vec2 point;
    ASSERT_TRUE(segment2_intersect_rect({2, 10}, {2, -10}, c, d, point));
    EXPECT_EQ(point, (vx_vec2{2, 0}));
    ASSERT_TRUE(segment2_intersect_rect({2, -10}, {2, 10}, c, d, point));
    EXPECT_EQ(point, (vx_vec2{2, 0}));
    // Horizontal crossing: the edge at c.x comes before the one at d.x.
    ASSERT_TRUE(segment2_intersect_rect({10, 1}, {-10, 1}, c, d, point));
    EXPECT_EQ(point, (vx_vec2{0, 1}));
    // A segment inside the rectangle touches no edge.
    point = {9, 9};
    EXPECT_FALSE(segment2_intersect_rect({1, 1}, {3, 3}, c, d, point));
    EXPECT_EQ(point, (vx_vec2{9, 9}));
}

TEST(MathNoise, ScalarHelpers)
{
    struct lerp_case
    {
        float v, a, b, expected;
    };
    const lerp_case lerps[] = {
        {5, 0, 10, 0.5f}, {-1, 0, 10, 0}, {11, 0, 10, 1}, {10, 0, 10, 1},
        {2, 1, 1, 1},     {1, 1, 1, 0},   {0, 1, 1, 0},   {nan_value, 0, 1, 0},
    };
    for (const lerp_case& c : lerps)
    {
        EXPECT_EQ(inverse_lerp_clamped(c.v, c.a, c.b), c.expected) << c.v << " in " << c.a << ".." << c.b;
    }

    struct clamp_case
    {
        float v, lo, hi, expected;
    };
    const clamp_case clamps[] = {
        {inf, -1, 1, 0}, {-inf, -1, 1, 0},    {nan_value, -1, 1, 0}, {5, -1, 1, 1},
        {-5, -1, 1, -1}, {0.5f, -1, 1, 0.5f}, {0, 2, 1, 2}, // lo wins when lo > hi
    };
    for (const clamp_case& c : clamps)
    {
        EXPECT_EQ(clamp_finite(c.v, c.lo, c.hi), c.expected) << c.v;
    }
}

TEST(MathNoise, TileAndVoxelPositions)
{
    EXPECT_EQ(tile_origin_position(-3, 2), (vx_vec3d{-3000.0, 0.0, 2000.0}));
    EXPECT_EQ(tile_origin_position(0, 0), (vx_vec3d{0.0, 0.0, 0.0}));

    vx_vec3 offset;
    voxel_offset_from({4, -2, 1}, {0.5f, 0.0f, 1.0f}, offset);
    EXPECT_EQ(offset, (vx_vec3{0.5f, -0.5f, -0.75f}));

    vx_mat4 transform;
    transform.set_rotation(vx_mat3_rotation_z(std::numbers::pi_v<float> / 2.0f));
    transform.set_translation({10.0f, 20.0f, 30.0f});
    vx_vec3 position;
    voxel_to_position({4, 0, 8}, transform, position); // (1, 0, 2) turned onto +y
    EXPECT_NEAR(position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(position.y, 21.0f, 1e-5f);
    EXPECT_NEAR(position.z, 32.0f, 1e-5f);
}

TEST(MathNoise, TransformInterpolation)
{
    vx_mat4 a;
    a.set_translation({1.0f, 2.0f, 3.0f});
    vx_mat4 b;
    b.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float> / 2.0f));
    b.set_translation({5.0f, 2.0f, -1.0f});

    vx_mat4 out;
    vx_mat4_interpolate(a, b, 0.0f, out);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(out[i], a[i], 1e-6f) << i;
    }
    vx_mat4_interpolate(a, b, 1.0f, out);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(out[i], b[i], 1e-6f) << i;
    }
    vx_mat4_interpolate(a, b, 0.5f, out);
    const vx_mat3 halfway = vx_mat3_rotation_y(std::numbers::pi_v<float> / 4.0f);
    const vx_mat3 got = out.to_mat3();
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(got[i], halfway[i], 1e-5f) << i;
    }
    EXPECT_EQ(out.translation(), (vx_vec3{3.0f, 2.0f, 1.0f}));
}

struct test_voxel
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint32_t flags = 0;
};

TEST(MathNoise, VoxelSegmentTestByFlags)
{
    const vx_aabbd segment({-3.0, 2.0, 0.0}, {3.0, 2.0, 0.0}); // along x through voxel (0, 2, 0)
    struct flag_case
    {
        std::uint32_t flags;
        bool include_flag_2;
        bool hit;
    };
    const flag_case cases[] = {
        {0x1, false, true}, {0x2, false, true}, {0x4, false, false},
        {0x4, true, true},  {0x0, true, false}, {0x8, true, false},
    };
    for (const flag_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " include " << c.include_flag_2);
        test_voxel voxel{0, 2, 0, c.flags};
        vx_ring_array<vx_owned_ptr<voxel_segment_hit<test_voxel>>> hits;
        voxel_intersect_segment(voxel, segment, hits, c.include_flag_2);
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        if (c.hit)
        {
            EXPECT_EQ(hits.at(0)->voxel, &voxel);
            EXPECT_FLOAT_EQ(hits.at(0)->point.x, -0.5f);
            EXPECT_FLOAT_EQ(hits.at(0)->point.y, 2.0f);
            EXPECT_EQ(hits.at(0)->normal, (vx_vec3{-1.0f, 0.0f, 0.0f}));
        }
    }
    // A segment that passes beside the cube leaves the list as it was.
    test_voxel voxel{5, 5, 5, 0x1};
    vx_ring_array<vx_owned_ptr<voxel_segment_hit<test_voxel>>> hits;
    voxel_intersect_segment(voxel, segment, hits, true);
    EXPECT_TRUE(hits.empty());
}

} // namespace
