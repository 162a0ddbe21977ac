#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_mat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

TEST(MathScalar, MinMax)
{
    EXPECT_EQ(float_min(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(float_max(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(float_min(nan_f, 2.0f), 2.0f); // b when either is not a number
    EXPECT_TRUE(std::isnan(float_min(2.0f, nan_f)));
    EXPECT_EQ(float_max(nan_f, 2.0f), 2.0f);
    EXPECT_EQ(double_min(-1.0, 3.0), -1.0);
    EXPECT_EQ(double_max(-1.0, 3.0), 3.0);
    EXPECT_EQ(int_max(-5, -7), -5);
    EXPECT_EQ(int_max(INT32_MIN, 0), 0);
}

TEST(MathScalar, FloatClamp)
{
    struct clamp_case
    {
        float v, lo, hi, expected;
    };
    const std::vector<clamp_case> cases = {
        {-1.0f, 0.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f},
        {nan_f, 0.0f, 1.0f, 0.0f}, {0.5f, 2.0f, 1.0f, 1.0f}, // lo > hi gives hi
    };
    for (const clamp_case& c : cases)
    {
        float v = c.v;
        EXPECT_EQ(float_clamp_in_place(v, c.lo, c.hi), c.expected);
        EXPECT_EQ(v, c.expected);
    }

    std::uint32_t u = 0xFFFFFFFFu;
    u32_clamp_in_place(u, 0, 10);
    EXPECT_EQ(u, 10u);
    u = 3;
    u32_clamp_in_place(u, 5, 10);
    EXPECT_EQ(u, 5u);
}

TEST(MathScalar, Lerp)
{
    EXPECT_EQ(float_lerp(3.0f, 7.0f, 0.0f), 3.0f);
    EXPECT_EQ(float_lerp(3.0f, 7.0f, 0.5f), 5.0f);
    // t = 1 gives (b - a) + a, which may differ from b in the last bit.
    const float a = 0.1f;
    const float b = 1e8f;
    EXPECT_EQ(float_lerp(a, b, 1.0f), (b - a) + a);
    EXPECT_EQ(double_lerp(1.0, 3.0, 0.25f), 1.5);
    EXPECT_EQ(vx_vec3_lerp({0.0f, 1.0f, 2.0f}, {4.0f, 1.0f, 0.0f}, 0.25f), vx_vec3(1.0f, 1.0f, 1.5f));
}

void expect_quat_near(const vx_quat& q, const vx_quat& e, float tol = 1e-6f)
{
    EXPECT_NEAR(q.x, e.x, tol);
    EXPECT_NEAR(q.y, e.y, tol);
    EXPECT_NEAR(q.z, e.z, tol);
    EXPECT_NEAR(q.w, e.w, tol);
}

TEST(MathScalar, CheckedInt32)
{
    struct conversion
    {
        double value;
        std::int32_t expected;
    };
    const conversion cases[] = {
        {nan_f, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, 2147483647},
        {1.0e20, 2147483647},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-1.0e20, -2147483647 - 1},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
    };
    for (const conversion& c : cases)
        EXPECT_EQ(checked_int32(c.value), c.expected) << c.value;
}

TEST(MathScalar, BtBasisReadsRowsAsColumns)
{
    const float h = std::sqrt(0.5f);

    // Identity.
    expect_quat_near(vx_quat_from_bt_basis({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0.0f, 0.0f, 0.0f, 1.0f});

    // Rows (0, 1, 0), (-1, 0, 0), (0, 0, 1): read as columns, a quarter turn about +z.
    expect_quat_near(vx_quat_from_bt_basis({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}), {0.0f, 0.0f, h, h});

    // A +90 degree turn about y in the physics library's row-major form (it rotates column vectors,
    // v' = B v, so it maps +z onto +x): rows (0, 0, 1), (0, 1, 0), (-1, 0, 0).
    const vx_bt_basis ry90 = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    const vx_quat q = vx_quat_from_bt_basis(ry90);
    // The result is the INVERSE of that rotation: -90 degrees about y.
    expect_quat_near(q, {0.0f, -h, 0.0f, h});
    const vx_mat3 m = q.to_mat3();
    const vx_vec3 z_image = m * vx_vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(z_image.x, -1.0f, 1e-6f);
    EXPECT_NEAR(z_image.z, 0.0f, 1e-6f);
    // Equivalently: the engine rotation whose columns are the basis rows.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(m.at(r, c), static_cast<float>(ry90.row[c][r]), 1e-6f);
        }
    }
}

TEST(MathScalar, BtBasisOfTransformColumnsMatchesMatrixRule)
{
    // Feeding the columns of an engine transform as the basis rows gives that transform's quaternion,
    // on every branch (w, x, y, z).
    const std::vector<vx_mat3> rotations = {
        vx_mat3(),
        vx_mat3_from_euler(0.3f, -0.7f, 1.1f),
        vx_mat3_scale({1.0f, -1.0f, -1.0f}), // x branch
        vx_mat3_scale({-1.0f, 1.0f, -1.0f}), // y branch
        vx_mat3_scale({-1.0f, -1.0f, 1.0f}), // z branch
        vx_mat3_from_euler(3.0f, 0.1f, 0.2f),
        vx_mat3_from_euler(0.1f, 3.0f, 0.2f),
        vx_mat3_from_euler(0.1f, 0.2f, 3.0f),
    };
    for (const vx_mat3& r : rotations)
    {
        vx_mat4d t;
        t.set_rotation(r);
        t.set_translation({100.0, 200.0, 300.0});
        const vx_quat from_basis = vx_quat_from_bt_basis(vx_bt_basis_from_columns(t));
        expect_quat_near(from_basis, vx_quat_from_mat3(r), 1e-6f);
        // And back: the quaternion's matrix is the transform's rotation.
        const vx_mat3 back = from_basis.to_mat3();
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(back[i], r[i], 2e-5f);
        }
    }
}

} // namespace
