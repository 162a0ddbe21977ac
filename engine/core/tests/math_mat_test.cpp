/*
 * Checks the matrix and quaternion code for layout, turning direction, composition order, inverses
 * and conversions. Each group works from known images of the axes or from identities such as
 * inverse times matrix, and the float, double and integer versions are compared with one another,
 * so a change of convention in one of them fails here. Matrices act on column vectors and the
 * right-hand factor applies first. Setters change only their own part of a matrix, which lets the
 * tests set rotation and translation in either order. The last, parameterised test covers
 * restoring a rotation from a scaled or skewed placement.
 */
#include "engine/core/math/transform_orthonormal.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr float pi_f = std::numbers::pi_v<float>;
constexpr double pi_d = std::numbers::pi;

void expect_vec_near(const vx_vec3& a, const vx_vec3& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Names the element that differs. Indices run down the columns, so element 3 is the top of the
// second column.
void expect_mat3_near(const vx_mat3& a, const vx_mat3& b, float tol = 1e-6f)
{
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
    }
}

// Works for float and double matrices alike; the caller picks the tolerance to suit the precision.
template <typename M>
void expect_identity4(const M& m, double tol)
{
    for (int i = 0; i < 16; ++i)
    {
        // The diagonal of a 4 by 4 matrix sits at 0, 5, 10 and 15, the indices divisible by 5.
        EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0 : 0.0, tol) << "element " << i;
    }
}

TEST(MathMat, LayoutIsColumnMajor)
{
    vx_mat4d m;
    // The translation is column 3, which starts at index 3 * 4 = 12. at takes the row first, so
    // at(0, 3) is the same element.
    m.set_translation({1.0, 2.0, 3.0});
    EXPECT_EQ(m[12], 1.0);
    EXPECT_EQ(m[13], 2.0);
    EXPECT_EQ(m[14], 3.0);
    EXPECT_EQ(m.at(0, 3), 1.0);
    EXPECT_EQ(m.column(3)[1], 2.0);
    m.column(1)[0] = 7.0; // writable column
    EXPECT_EQ(m.at(0, 1), 7.0);

    const vx_mat3 r = vx_mat3_rotation_z(pi_f / 2.0f);
    // Columns are the images of the axes: column 0 = image of +x = +y.
    expect_vec_near(r.column(0), {0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(r.at(1, 0), 1.0f, 1e-6f);
}

TEST(MathMat, QuarterTurnsTurnAxes)
{
    struct turn_case
    {
        char axis;
        float angle;
        vx_vec3 in;
        vx_vec3 out;
    };
    // Positive angles turn x toward y, y toward z and z toward x. The two rows per axis pin down
    // both sine terms, so a transposed matrix fails.
    const std::vector<turn_case> cases = {
        {'x', pi_f / 2.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {'x', pi_f / 2.0f, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},
        {'y', pi_f / 2.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {'y', pi_f / 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {'z', pi_f / 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {'z', pi_f / 2.0f, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {'z', -pi_f / 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {'y', pi_f, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
    };
    for (const turn_case& c : cases)
    {
        const vx_mat3 r = c.axis == 'x'   ? vx_mat3_rotation_x(c.angle)
                          : c.axis == 'y' ? vx_mat3_rotation_y(c.angle)
                                          : vx_mat3_rotation_z(c.angle);
        expect_vec_near(r * c.in, c.out);

        // Axis-angle about the same axis agrees.
        const vx_vec3 axis(c.axis == 'x' ? 1.0f : 0.0f, c.axis == 'y' ? 1.0f : 0.0f,
                           c.axis == 'z' ? 1.0f : 0.0f);
        // The general axis formula has to give the same nine elements as the special one, not only
        // the same image of one vector.
        expect_mat3_near(vx_mat3_from_axis_angle(c.angle, axis), r);

        // The double-precision setters agree too.
        vx_mat4d d;
        if (c.axis == 'x')
        {
            d.set_rotation_x(c.angle);
        }
        else if (c.axis == 'y')
        {
            d.set_rotation_y(c.angle);
        }
        else
        {
            d.set_rotation_z(c.angle);
        }
        // Widened for the double matrix and narrowed again afterwards, so the same expected vector
        // and tolerance serve both precisions.
        const vx_vec3d out = d.transform_direction(vx_vec3d_from_vec3(c.in));
        expect_vec_near(vx_vec3_from_vec3d(out), c.out);

        vx_mat4d aa;
        aa.set_rotation_axis_angle(c.angle, vx_vec3d_from_vec3(axis));
        expect_vec_near(vx_vec3_from_vec3d(aa.transform_direction(vx_vec3d_from_vec3(c.in))), c.out);
    }
}

TEST(MathMat, EulerOrderIsZyx)
{
    struct euler_case
    {
        float a, b, c;
        vx_vec3 in;
        vx_vec3 out;
    };
    // The angles are about x, y and z. In the third row y turns to z and the turn about z leaves
    // it there; with the order reversed the result would be -x, so the row tells the two orders
    // apart.
    const std::vector<euler_case> cases = {
        {pi_f / 2.0f, 0.0f, 0.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {0.0f, 0.0f, pi_f / 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {pi_f / 2.0f, 0.0f, pi_f / 2.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        // x first (y -> z), then y (z -> x).
        {pi_f / 2.0f, pi_f / 2.0f, 0.0f, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // y first (x -> -z), then z leaves -z alone.
        {0.0f, pi_f / 2.0f, pi_f / 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    };
    for (const euler_case& c : cases)
    {
        const vx_mat3 m = vx_mat3_from_euler(c.a, c.b, c.c);
        expect_vec_near(vx_mat3_transform(m, c.in), c.out);
        // The product spells out the order: the rightmost factor, the turn about x, acts on the
        // vector first.
        expect_mat3_near(m, vx_mat3_rotation_z(c.c) * vx_mat3_rotation_y(c.b) * vx_mat3_rotation_x(c.a));

        vx_mat4 m4;
        // Set before the rotation, so the point check below also shows that the rotation setter
        // keeps it.
        m4.set_translation({5.0f, 6.0f, 7.0f});
        m4.set_rotation_euler(c.a, c.b, c.c);
        expect_vec_near(m4.transform_direction(c.in), c.out);
        // A point receives the translation after the turn, whereas a direction ignores it.
        expect_vec_near(vx_mat4_transform_point(m4, c.in), c.out + vx_vec3(5.0f, 6.0f, 7.0f));

        vx_mat4d m4d;
        m4d.set_rotation_euler(c.a, c.b, c.c);
        expect_mat3_near(m4d.to_mat3(), m);
    }
}

TEST(MathMat, EulerRoundTripsThroughQuaternion)
{
    // Includes half turns, where the quaternion's w is close to 0, and quarter turns about y,
    // where the x and z angles are no longer independent.
    const std::vector<vx_vec3> angles = {
        {0.0f, 0.0f, 0.0f},  {0.3f, -0.7f, 1.1f}, {pi_f / 2.0f, 0.0f, 0.0f}, {0.0f, pi_f / 2.0f, 0.0f},
        {2.5f, 0.4f, -2.9f}, {-1.2f, 1.4f, 0.2f}, {pi_f, 0.0f, 0.0f},        {0.0f, 0.0f, pi_f},
        {0.1f, pi_f, -0.1f}, {1.0f, 1.0f, 1.0f},
    };
    for (const vx_vec3& e : angles)
    {
        // Matrices are compared rather than angles, because different angle triples can describe
        // the same rotation.
        const vx_mat3 m = vx_mat3_from_euler(e.x, e.y, e.z);
        const vx_quat q = vx_quat_from_mat3(m);
        EXPECT_NEAR(std::sqrt(q.dot(q)), 1.0f, 1e-5f);
        expect_mat3_near(q.to_mat3(), m, 2e-5f);

        vx_mat4 m4;
        m4.set_rotation(m);
        const vx_quat q4 = vx_quat_from_mat4(m4);
        // Exact equality: the 4 by 4 version must select the same formula and reach the same
        // numbers as the 3 by 3 one.
        EXPECT_EQ(q4, q);

        vx_mat4d md;
        // Set first, to show that writing the rotation leaves the translation column alone.
        md.set_translation({1.0, 2.0, 3.0});
        q.to_mat4d_rotation(md);
        EXPECT_EQ(md.translation(), vx_vec3d(1.0, 2.0, 3.0));
        expect_mat3_near(md.to_mat3(), m, 2e-5f);
    }
}

TEST(MathMat, Mat3Inverse)
{
    vx_mat3 zero;
    for (float& v : zero.m)
    {
        v = 0.0f;
    }
    // A matrix without an inverse gives the identity instead of infinities, so a caller cannot
    // tell that result from the inverse of an identity matrix.
    EXPECT_EQ(zero.inverse(), vx_mat3());

    const vx_mat3 d = vx_mat3_scale({2.0f, 4.0f, 8.0f});
    // Powers of two have exact reciprocals, which allows a comparison without tolerance.
    EXPECT_EQ(d.inverse(), vx_mat3_scale({0.5f, 0.25f, 0.125f}));

    // A singular matrix that is not zero also gives the identity.
    vx_mat3 singular = vx_mat3_scale({1.0f, 1.0f, 0.0f});
    EXPECT_EQ(singular.inverse(), vx_mat3());

    std::vector<vx_mat3> cases = {
        vx_mat3_from_euler(0.3f, -0.7f, 1.1f),
        vx_mat3_scale_uniform(3.0f),
        vx_mat3_from_euler(1.0f, 2.0f, 3.0f) * vx_mat3_scale({1.0f, 2.0f, 0.5f}),
    };
    vx_mat3 general;
    // Filled column by column. The determinant is 24 + 4 + 0.5 = 28.5, well away from singular,
    // and the matrix is neither a rotation nor a scale, so all cofactors matter.
    const float values[9] = {2.0f, 1.0f, 0.0f, -1.0f, 3.0f, 1.0f, 0.5f, 0.0f, 4.0f};
    for (int i = 0; i < 9; ++i)
    {
        general.m[i] = values[i];
    }
    cases.push_back(general);
    for (const vx_mat3& m : cases)
    {
        // Multiplied from both sides, since cofactors in the wrong place could still cancel out on
        // one of them for a symmetric matrix.
        expect_mat3_near(m.inverse() * m, vx_mat3(), 1e-5f);
        expect_mat3_near(m * m.inverse(), vx_mat3(), 1e-5f);
        const vx_vec3 v(1.0f, -2.0f, 3.0f);
        // Sends a vector through the matrix and back, tying inverse_transform to the same inverse.
        expect_vec_near(m.inverse_transform(m * v), v, 1e-5f);
    }

    vx_mat3 a = vx_mat3_rotation_x(0.5f);
    // Turns about one axis add up: 0.5 + 0.25 = 0.75. They also commute, so this checks the
    // product stored in place but not its order.
    a.multiply(vx_mat3_rotation_x(0.25f));
    expect_mat3_near(a, vx_mat3_rotation_x(0.75f));
}

TEST(MathMat, Mat4InverseTimesMatrixIsIdentity)
{
    std::vector<vx_mat4d> cases;
    {
        vx_mat4d m;
        m.set_rotation_euler(0.3f, -0.7f, 1.1f);
        m.set_translation({10.0, -20.0, 30.0});
        cases.push_back(m);
    }
    {
        vx_mat4d m;
        m.set_scale_uniform(4.0);
        m.set_translation({1.0, 2.0, 3.0});
        cases.push_back(m);
    }
    {
        vx_mat4d m; // general, with a projective row
        // Column by column, which puts 0.5, 0, 0.25 and 1 in the bottom row at indices 3, 7, 11
        // and 15.
        const double v[16] = {2, 1, 0, 0.5, -1, 3, 1, 0, 0.5, 0, 4, 0.25, 7, -3, 2, 1};
        for (int i = 0; i < 16; ++i)
        {
            m.m[i] = v[i];
        }
        cases.push_back(m);
    }
    for (const vx_mat4d& m : cases)
    {
        expect_identity4(m.inverse() * m, 1e-12);
        expect_identity4(m * m.inverse(), 1e-12);
        const vx_vec3d p(3.0, -4.0, 5.0);
        const vx_vec3d back = vx_mat4d_inverse_transform_point(m, m.transform_point(p));
        // The way back through a point holds only for a bottom row of 0, 0, 0, 1. With the
        // projective matrix (3, -4, 5) gets w = 1.5 + 1.25 + 1 = 3.75, which a result of three
        // components cannot carry.
        if (m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0)
        {
            EXPECT_NEAR(back.x, p.x, 1e-12);
            EXPECT_NEAR(back.y, p.y, 1e-12);
            EXPECT_NEAR(back.z, p.z, 1e-12);
        }

        const vx_mat4 f = vx_mat4_from_mat4d(m);
        // The tolerance is far wider than for the doubles, because elements up to 30 leave float
        // products with larger rounding errors.
        expect_identity4(f.inverse() * f, 1e-4);
    }
}

TEST(MathMat, Mat4InverseOfRigidTransform)
{
    vx_mat4 m;
    // For a pure rotation the inverse is the transpose, so the general inverse can be checked
    // against elements that are already known.
    const vx_mat3 r = vx_mat3_from_euler(0.4f, 0.9f, -0.2f);
    m.set_rotation(r);
    const vx_vec3 t(3.0f, -1.0f, 2.0f);
    m.set_translation(t);
    const vx_mat4 inv = m.inverse();
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            // Row and column are swapped on the right-hand side, which is the transpose.
            EXPECT_NEAR(inv.at(row, col), r.at(col, row), 1e-6f);
        }
    }
    // -R^T t
    const vx_vec3 expected(-r.column(0).dot(t), -r.column(1).dot(t), -r.column(2).dot(t));
    expect_vec_near(inv.translation(), expected, 1e-5f);
    // The bottom row must stay 0, 0, 0, 1, so that the inverse is again a rigid transform.
    EXPECT_EQ(inv[3], 0.0f);
    EXPECT_NEAR(inv[15], 1.0f, 1e-6f);
}

TEST(MathMat, SettersKeepTranslationAndBottomRow)
{
    vx_mat4 m;
    for (int i = 0; i < 16; ++i)
    {
        // Each element gets a number of its own, so any element a setter touches or moves can be
        // recognised.
        m.m[i] = static_cast<float>(i + 1);
    }
    m.set_scale(2.0f, 3.0f, 4.0f);
    // The upper 3 by 3 part is replaced, off-diagonal elements included. The bottom row keeps 4, 8
    // and 12, and the last column keeps 13 to 16.
    const float expected[16] = {2, 0, 0, 4, 0, 3, 0, 8, 0, 0, 4, 12, 13, 14, 15, 16};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
    m.set_scale_uniform(5.0f);
    EXPECT_EQ(m[0], 5.0f);
    EXPECT_EQ(m[10], 5.0f);
    EXPECT_EQ(m[11], 12.0f);

    vx_mat4d d;
    for (int i = 0; i < 16; ++i)
    {
        d.m[i] = i + 1;
    }
    // Identity times 2: the diagonal becomes 2 and the old off-diagonal values are cleared, with
    // the same elements left alone as above.
    d.set_rotation_scaled(vx_mat3(), 2.0f);
    EXPECT_EQ(d[0], 2.0);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[3], 4.0);
    EXPECT_EQ(d[12], 13.0);
    EXPECT_EQ(d[15], 16.0);
    // Unlike the scale and rotation setters, this one resets the bottom row and the translation as
    // well.
    d.set_identity();
    EXPECT_EQ(d, vx_mat4d());

    vx_mat4 src;
    src.set_rotation(vx_mat3_rotation_x(0.5f));
    vx_mat4 dst;
    dst.set_translation({1.0f, 1.0f, 1.0f});
    // The destination comes first. Only its rotation part changes.
    vx_mat4_copy_rotation(dst, src);
    EXPECT_EQ(dst.to_mat3(), vx_mat3_rotation_x(0.5f));
    EXPECT_EQ(dst.translation(), vx_vec3(1.0f, 1.0f, 1.0f));
}

TEST(MathMat, RotationZTo)
{
    EXPECT_EQ(vx_mat3_rotation_z_to({0.0f, 0.0f, 1.0f}), vx_mat3());
    // Straight down, the axis between +z and the target is undefined, as their cross product is
    // zero. The result is fixed as a half turn about y.
    EXPECT_EQ(vx_mat3_rotation_z_to({0.0f, 0.0f, -1.0f}), vx_mat3_rotation_y(3.1415927f));
    // All have length 1, for example 0.48^2 + 0.6^2 + 0.64^2 = 1. The result could not be a
    // rotation that carries +z onto a longer or shorter vector.
    const std::vector<vx_vec3> dirs = {
        {1.0f, 0.0f, 0.0f},
        {0.0f, -1.0f, 0.0f},
        {0.6f, 0.0f, -0.8f},
        {0.48f, 0.6f, 0.64f},
    };
    for (const vx_vec3& d : dirs)
    {
        const vx_mat3 r = vx_mat3_rotation_z_to(d);
        // Many rotations carry +z onto d, so only the image of +z and the inverse are checked, not
        // the turn about d itself.
        expect_vec_near(r * vx_vec3(0.0f, 0.0f, 1.0f), d, 1e-6f);
        expect_mat3_near(r.inverse() * r, vx_mat3(), 1e-5f);

        vx_mat4d md;
        md.set_rotation_z_to(d);
        // A tolerance of zero: narrowed back to float, the double version must equal the float
        // version exactly.
        expect_mat3_near(md.to_mat3(), r, 0.0f);
    }
}

TEST(MathMat, ViewFromAxes)
{
    // The arguments are eye, forward, up and right. Forward maps to -z, so the world origin, 5 in
    // front of the eye, lands at z = -5.
    const vx_mat4 v = vx_mat4_view_from_axes({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f},
                                             {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(vx_mat4_transform_point(v, {0.0f, 0.0f, 0.0f}), vx_vec3(0.0f, 0.0f, -5.0f));
    EXPECT_EQ(v[15], 1.0f);

    // Looking along +x from (10, 2, 0): a point ahead of the eye lands on -z.
    const vx_mat4d vd =
        vx_mat4d_view_from_axes({10.0, 2.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0});
    // Relative to the eye the point is (3, 0, 1). That is 1 along right, 0 along up and 3 along
    // forward, giving (1, 0, -3).
    const vx_vec3d p = vd.transform_point({13.0, 2.0, 1.0});
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    EXPECT_DOUBLE_EQ(p.z, -3.0);
}

TEST(MathMat, Mat4dOperations)
{
    vx_mat4d a;
    a.set_rotation_z(pi_d / 2.0);
    a.set_translation({1.0, 0.0, 0.0});
    vx_mat4d b;
    b.set_translation({0.0, 2.0, 0.0});
    // a * b applies b first: (0, 0, 0) -> (0, 2, 0) -> turned to (-2, 0, 0) -> moved to (-1, 0, 0).
    const vx_vec3d p = vx_mat4d_transform_point(a * b, {0.0, 0.0, 0.0});
    EXPECT_NEAR(p.x, -1.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);

    const vx_mat4d diff = vx_mat4d_sub(a, a);
    for (double v : diff.m)
    {
        EXPECT_EQ(v, 0.0);
    }
    EXPECT_FALSE(a.differs(a));
    vx_mat4d c = a;
    // A tiny value in the bottom row is enough: the comparison has no tolerance and covers more
    // than the rotation and translation.
    c.m[7] = 1e-300;
    EXPECT_TRUE(a.differs(c));
    vx_mat4d n = a;
    n.m[5] = NAN;
    // NaN is unequal to itself, so a matrix that holds one differs even from itself. Code that
    // waits for two matrices to agree would not see that happen.
    EXPECT_TRUE(n.differs(n));

    // The values 0, 1 and 2 fit a float exactly, so the trip from double to float and back loses
    // nothing.
    const vx_mat4d widened = vx_mat4d_from_mat4(vx_mat4_from_mat4d(b));
    EXPECT_EQ(widened, b);
    EXPECT_EQ(b.column3(3), vx_vec3d(0.0, 2.0, 0.0));
}

TEST(MathMat, QuaternionFromMatrix)
{
    EXPECT_EQ(vx_quat_from_mat3(vx_mat3()), vx_quat(0.0f, 0.0f, 0.0f, 1.0f));
    // A half turn has trace -1, and 4w^2 = 1 + trace = 0. A formula that divides by w would fail
    // here, so the largest component has to be found from the diagonal. The three rows take x, y
    // and z in turn.
    EXPECT_EQ(vx_quat_from_mat3(vx_mat3_scale({-1.0f, -1.0f, 1.0f})), vx_quat(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vx_quat_from_mat3(vx_mat3_scale({1.0f, -1.0f, -1.0f})), vx_quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vx_quat_from_mat3(vx_mat3_scale({-1.0f, 1.0f, -1.0f})), vx_quat(0.0f, 1.0f, 0.0f, 0.0f));

    // Half of a 90 degree turn is 45 degrees, whose sine and cosine are both sqrt(0.5).
    const float h = std::sqrt(0.5f);
    struct quat_case
    {
        vx_mat3 m;
        vx_quat q;
    };
    const std::vector<quat_case> cases = {
        {vx_mat3_rotation_x(pi_f / 2.0f), {h, 0.0f, 0.0f, h}},
        {vx_mat3_rotation_y(pi_f / 2.0f), {0.0f, h, 0.0f, h}},
        {vx_mat3_rotation_z(pi_f / 2.0f), {0.0f, 0.0f, h, h}},
        {vx_mat3_rotation_z(-pi_f / 2.0f), {0.0f, 0.0f, -h, h}},
    };
    for (const quat_case& c : cases)
    {
        vx_quat q = vx_quat_from_mat3(c.m);
        // q and -q are the same rotation; near-ties between the candidates may pick either.
        if (q.dot(c.q) < 0.0f)
        {
            q = {-q.x, -q.y, -q.z, -q.w};
        }
        EXPECT_NEAR(q.x, c.q.x, 1e-6f);
        EXPECT_NEAR(q.y, c.q.y, 1e-6f);
        EXPECT_NEAR(q.z, c.q.z, 1e-6f);
        EXPECT_NEAR(q.w, c.q.w, 1e-6f);
        // The way back uses the table's quaternion, so an error in one conversion cannot hide one
        // in the other.
        expect_mat3_near(c.q.to_mat3(), c.m);
    }
    EXPECT_EQ(vx_quat().to_mat3(), vx_mat3());
    vx_mat4 m4;
    m4.set_translation({1.0f, 2.0f, 3.0f});
    // A half turn about z, which negates x and y and must leave the translation in place.
    vx_quat(0.0f, 0.0f, 1.0f, 0.0f).to_mat4_rotation(m4);
    EXPECT_EQ(m4.to_mat3(), vx_mat3_scale({-1.0f, -1.0f, 1.0f}));
    EXPECT_EQ(m4.translation(), vx_vec3(1.0f, 2.0f, 3.0f));
}

TEST(MathMat, Slerp)
{
    const float h = std::sqrt(0.5f);
    const vx_quat a;                          // identity
    const vx_quat b(0.0f, 0.0f, h, h);        // 90 degrees about z
    // Its squared length is 0.09 + 0.01 + 0.25 + 0.64 = 0.99.
    const vx_quat c(0.3f, -0.1f, 0.5f, 0.8f); // not unit: end points still exact weights

    struct end_case
    {
        vx_quat a, b;
    };
    for (const end_case& e : std::vector<end_case>{{a, b}, {b, a}, {a, c}, {b, c}})
    {
        const vx_quat s0 = vx_quat_slerp(e.a, e.b, 0.0f);
        const vx_quat s1 = vx_quat_slerp(e.a, e.b, 1.0f);
        // With a negative dot product the path ends at -b, which is the same rotation reached by
        // the shorter arc.
        const float sign = e.a.dot(e.b) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(s0.x, e.a.x, 1e-6f);
        EXPECT_NEAR(s0.w, e.a.w, 1e-6f);
        EXPECT_NEAR(s1.x, sign * e.b.x, 1e-6f);
        EXPECT_NEAR(s1.y, sign * e.b.y, 1e-6f);
        EXPECT_NEAR(s1.z, sign * e.b.z, 1e-6f);
        EXPECT_NEAR(s1.w, sign * e.b.w, 1e-6f);
    }

    // Halfway between identity and 90 degrees about z is 45 degrees about z.
    const vx_quat mid = vx_quat_slerp(a, b, 0.5f);
    // A quaternion holds half the angle, so 45 degrees about z has z = sin(22.5 degrees), which is
    // sin(pi / 8).
    EXPECT_NEAR(mid.z, std::sin(pi_f / 8.0f), 1e-6f);
    EXPECT_NEAR(mid.w, std::cos(pi_f / 8.0f), 1e-6f);

    // The shorter arc: b and -b give the same path.
    const vx_quat nb(-b.x, -b.y, -b.z, -b.w);
    const vx_quat mid2 = vx_quat_slerp(a, nb, 0.5f);
    EXPECT_NEAR(mid2.z, mid.z, 1e-6f);
    EXPECT_NEAR(mid2.w, mid.w, 1e-6f);

    // a and -a: plain linear weights give a at every t.
    const vx_quat u(0.5f, 0.5f, 0.5f, 0.5f);
    const vx_quat nu(-0.5f, -0.5f, -0.5f, -0.5f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        // The dot product is -1, so the second end is negated and both ends coincide. The sine
        // formula would divide by sin(0) here, hence the linear weights.
        EXPECT_EQ(vx_quat_slerp(u, nu, t), u) << t;
    }
}

// The sine weights against a double-precision reference over the whole range of angles the
// shorter arc leaves (0 to 180 degrees of rotation) and of t; both ends exact at every angle.
TEST(MathMat, SlerpWeightsMatchTheSineFormula)
{
    // The largest error over all angles and weights, checked once at the end instead of thousands
    // of times.
    double worst = 0.0;
    for (int step = 1; step < 400; ++step)
    {
        // Half-angle from just past the linear threshold to just short of a quarter turn.
        const double half = 0.0142 + (pi_f / 2.0 - 0.0142) * (step / 400.0);
        const vx_quat a(0.0f, 0.0f, 0.0f, 1.0f);
        // A turn about y by twice the half-angle. Its w stays positive below a quarter turn, so no
        // end is negated and the reference needs no sign.
        const vx_quat b(0.0f, static_cast<float>(std::sin(half)), 0.0f, static_cast<float>(std::cos(half)));
        // Taken from the rounded floats rather than from half, so the reference uses the angle
        // that the two quaternions really form.
        const double theta = std::acos(static_cast<double>(a.dot(b)));
        for (int k = 0; k <= 20; ++k)
        {
            const float t = static_cast<float>(k) / 20.0f;
            const vx_quat q = vx_quat_slerp(a, b, t);
            const double wa = std::sin((1.0 - t) * theta) / std::sin(theta);
            const double wb = std::sin(t * theta) / std::sin(theta);
            // The first end is (0, 0, 0, 1), so w is wa + wb * b.w, while y comes from the second
            // end alone.
            worst = std::max(worst, std::abs(q.w - (wa + wb * b.w)));
            worst = std::max(worst, std::abs(q.y - wb * b.y));
            if (k == 0)
            {
                // The ends are compared exactly: an interpolation that reaches its end must not
                // leave a small residue.
                EXPECT_EQ(q, a) << step;
            }
            if (k == 20)
            {
                EXPECT_EQ(q, b) << step;
            }
        }
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(MathMat3i, QuarterTurnTable)
{
    struct qt_case
    {
        std::int32_t k, cos, sin;
    };
    // The count wraps every four turns, for negative counts too: -1 matches 3, with cosine 0 and
    // sine -1. INT32_MIN is a multiple of 4 and so acts as no turn; negating it first would
    // overflow.
    const std::vector<qt_case> cases = {
        {0, 1, 0},   {1, 0, 1},   {2, -1, 0}, {3, 0, -1}, {4, 1, 0},   {5, 0, 1},
        {-1, 0, -1}, {-2, -1, 0}, {-3, 0, 1}, {-4, 1, 0}, {-5, 0, -1}, {INT32_MIN, 1, 0},
    };
    for (const qt_case& c : cases)
    {
        EXPECT_EQ(quarter_turn_cos(c.k), c.cos) << c.k;
        EXPECT_EQ(quarter_turn_sin(c.k), c.sin) << c.k;
    }
}

TEST(MathMat3i, OrientationsMatchFloatRotations)
{
    // Runs through a full circle in both directions, so the integer tables and the float formulas
    // agree in sign as well.
    for (std::int32_t k = -4; k <= 4; ++k)
    {
        const float angle = static_cast<float>(k) * pi_f / 2.0f;
        expect_mat3_near(vx_mat3i_rotation_x(k).to_mat3(), vx_mat3_rotation_x(angle), 1e-6f);
        expect_mat3_near(vx_mat3i_rotation_y(k).to_mat3(), vx_mat3_rotation_y(angle), 1e-6f);
        expect_mat3_near(vx_mat3i_rotation_z(k).to_mat3(), vx_mat3_rotation_z(angle), 1e-6f);
    }
    EXPECT_EQ(vx_mat3i_transform(vx_mat3i_rotation_y(1), {0, 0, 1}), vx_vec3i(1, 0, 0));
    // A quarter turn about z sends (x, y) to (-y, x), so (2, 3, 4) becomes (-3, 2, 4), without
    // rounding.
    EXPECT_EQ(vx_mat3i_rotation_z(1) * vx_vec3i(2, 3, 4), vx_vec3i(-3, 2, 4));
    // Composition applies the right-hand factor first.
    const vx_mat3i zy = vx_mat3i_multiply(vx_mat3i_rotation_z(1), vx_mat3i_rotation_y(1));
    // The turn about y acts first and takes +z to +x; the turn about z then takes +x to +y.
    EXPECT_EQ(zy * vx_vec3i(0, 0, 1), vx_vec3i(0, 1, 0));
}

TEST(MathMat3i, TwentyFourOrientations)
{
    // The quarter turns about x and y generate exactly the 24 proper axis-aligned orientations.
    auto key = [](const vx_mat3i& m)
    {
        // The nine elements as a vector, which already has the ordering that std::set needs.
        std::vector<int> v(m.m, m.m + 9);
        return v;
    };
    std::set<std::vector<int>> seen;
    std::vector<vx_mat3i> frontier = {vx_mat3i()};
    seen.insert(key(vx_mat3i()));
    // Searches outward from the identity. An orientation enters the frontier only when first seen,
    // so the loop ends once no product is new.
    while (!frontier.empty())
    {
        // Copied before pop_back, which destroys the stored element.
        const vx_mat3i m = frontier.back();
        frontier.pop_back();
        for (const vx_mat3i& g : {vx_mat3i_rotation_x(1), vx_mat3i_rotation_y(1)})
        {
            const vx_mat3i n = g * m;
            if (seen.insert(key(n)).second)
            {
                frontier.push_back(n);
            }
        }
    }
    // An axis can point in 6 directions, with 4 turns about each: 24.
    EXPECT_EQ(seen.size(), 24u);
    for (const std::vector<int>& v : seen)
    {
        vx_mat3i m;
        for (int i = 0; i < 9; ++i)
        {
            m.m[i] = v[i];
        }
        // A determinant of -1 would be a mirror image, which no sequence of turns can produce.
        EXPECT_EQ(m.determinant(), 1);
        // Orthonormal: each column is a signed unit axis and the inverse is the transpose.
        const vx_mat3 f = m.to_mat3();
        // The elements are 0, 1 and -1, so even the float inverse is exact and needs no tolerance.
        expect_mat3_near(f.inverse() * f, vx_mat3(), 0.0f);
    }
}

// One placement to restore: how a clean rotation is distorted, and whether a rotation can still be
// recovered from it.
struct orthonormal_case
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Multiplies the axes (columns 0 to 2) of a turned placement.
    std::array<double, 3> scale;
    // Added after the scaling, to the z component of the second axis.
    double skew;
    // The expected return value. False also means that the matrix must come back unchanged.
    bool made;
};

class TransformOrthonormalise : public testing::TestWithParam<orthonormal_case>
{
};

// A placement from outside keeps its rotation and translation; one without a rotation in it is
// refused, untouched.
TEST_P(TransformOrthonormalise, KeepsTheRotationOrRefuses)
{
    const orthonormal_case& c = GetParam();
    vx_mat4d turned;
    vx_mat3 rotation;
    // A quarter turn about y: x goes to -z and z goes to x. Its elements are 0, 1 and -1, so the
    // distortions start from exact values.
    rotation.set_column(0, vx_vec3(0.0f, 0.0f, -1.0f));
    rotation.set_column(1, vx_vec3(0.0f, 1.0f, 0.0f));
    rotation.set_column(2, vx_vec3(1.0f, 0.0f, 0.0f));
    turned.set_rotation(rotation);
    turned.set_translation({5.0, -6.0, 7.0});
    vx_mat4d given = turned;
    // Scales whole columns, which are the axes, and leaves the translation alone. Infinity times a
    // zero element gives NaN, so the infinite case holds both.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            given.at(row, col) *= c.scale[static_cast<std::size_t>(col)];
    // Skewed toward the first axis: what Gram-Schmidt takes out.
    given.at(2, 1) += c.skew;
    // Kept because the function works in place, and a refusal is judged against what it was given.
    const vx_mat4d before = given;
    EXPECT_EQ(transform_orthonormalise(given), c.made);
    if (!c.made)
    {
        // NaN never equals itself, so a pair of NaNs has to be accepted separately.
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_TRUE(given.m[i] == before.m[i] || (std::isnan(given.m[i]) && std::isnan(before.m[i])));
        return;
    }
    EXPECT_TRUE(transform_is_orthonormal(given));
    // These are the three nonzero elements of the original rotation. The skewed case has the
    // second axis (0, 1, 0.3); removing its part along the first axis, (0, 0, -1), brings back (0,
    // 1, 0).
    EXPECT_NEAR(given.at(2, 0), -1.0, 1e-6);
    EXPECT_NEAR(given.at(1, 1), 1.0, 1e-6);
    EXPECT_NEAR(given.at(0, 2), 1.0, 1e-6);
    EXPECT_EQ(given.translation().x, 5.0);
    EXPECT_EQ(given.translation().z, 7.0);
}

// The large scales test overflow: 1e150 squared still fits a double but its cube does not, and
// 1e300 squared does not fit either, while 1e-300 squared vanishes to 0. A mirrored placement has
// determinant -1 and is no rotation, and a flat one has an axis without direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformOrthonormalise,
    testing::Values(
        orthonormal_case{"rotation", {1.0, 1.0, 1.0}, 0.0, true},
        orthonormal_case{"scaled1e150", {1e150, 1e150, 1e150}, 0.0, true},
        orthonormal_case{"scaled1e300", {1e300, 1e-300, 1e300}, 0.0, true},
        orthonormal_case{"uneven", {2.0, 0.5, 9.0}, 0.0, true},
        orthonormal_case{"skewed", {1.0, 1.0, 1.0}, 0.3, true},
        orthonormal_case{"mirrored", {1.0, 1.0, -1.0}, 0.0, false},
        orthonormal_case{"flat", {1.0, 0.0, 1.0}, 0.0, false},
        orthonormal_case{"infinite", {1.0, std::numeric_limits<double>::infinity(), 1.0}, 0.0, false},
        orthonormal_case{"nan", {1.0, 1.0, std::numeric_limits<double>::quiet_NaN()}, 0.0, false}),
    [](const testing::TestParamInfo<orthonormal_case>& info) { return std::string(info.param.name); });

} // namespace
