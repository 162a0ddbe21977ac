/*
 * Checks the small vector, colour, palette and bit-mask types mostly by feeding fixed inputs and
 * comparing against results worked out by hand. Exact comparison is used where the expected value
 * can be reached without rounding, and a tolerance where trigonometry or division rounds. Much of
 * the weight lies on edge cases, such as zero length, not-a-number input, integer wraparound,
 * division by zero and truncation in colour channels. The tests share no state, so they can run in
 * any order. Tables of cases hold the input next to the expected output, and a new case usually
 * needs only a new row.
 */
#include "engine/core/math/vx_vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{

constexpr float vec_pi_f = std::numbers::pi_v<float>;

TEST(MathVec, LayoutIsRawCopyable)
{
    // Three different values make a swapped or shifted component visible. The copy takes 12 bytes
    // from the start of the object, so x, y and z must lie there in that order without gaps.
    const vx_vec3 v(1.0f, 2.0f, 3.0f);
    float raw[3];
    std::memcpy(raw, &v, sizeof raw);
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 2.0f);
    EXPECT_EQ(raw[2], 3.0f);

    const vx_color c(10, 20, 30, 40);
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 10); // r first in memory
    EXPECT_EQ(bytes[3], 40);
}

TEST(MathVec, DefaultsAreZero)
{
    EXPECT_EQ(vx_vec2(), vx_vec2(0.0f, 0.0f));
    EXPECT_EQ(vx_vec2i(), vx_vec2i(0, 0));
    EXPECT_EQ(vx_vec3(), vx_vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vx_vec3d(), vx_vec3d(0.0, 0.0, 0.0));
    // An empty mask has all 32 bits clear, so code may start from a default mask and only set
    // bits.
    EXPECT_EQ(mask32().bits, 0u);
}

TEST(MathVec, NormaliseFollowsZeroLengthRule)
{
    struct case3
    {
        vx_vec3 in;
        vx_vec3 out;
    };
    // A vector with no usable length becomes the unit x axis instead of dividing by zero. The last
    // row makes the length not a number, which a plain comparison with 0 would miss. The second
    // row has length 5, so 3/5 and 4/5 give 0.6 and 0.8.
    const std::vector<case3> cases = {
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 3.0f, 4.0f}, {0.0f, 0.6f, 0.8f}},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}},
        {{NAN, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const case3& c : cases)
    {
        // The call changes its object in place, so each case works on a copy of the table's input.
        vx_vec3 v = c.in;
        v.normalise();
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }

    vx_vec2 v2;
    v2.normalise();
    EXPECT_EQ(v2, vx_vec2(1.0f, 0.0f));
    vx_vec2 v2b(-3.0f, 4.0f);
    v2b.normalise();
    EXPECT_FLOAT_EQ(v2b.x, -0.6f);
    EXPECT_FLOAT_EQ(v2b.y, 0.8f);

    // The double version keeps the same fallback to the x axis. Exact comparison works here
    // because 4/4 is exactly 1.
    vx_vec3d vd;
    vd.normalise();
    EXPECT_EQ(vd, vx_vec3d(1.0, 0.0, 0.0));
    vx_vec3d vd2(0.0, 0.0, 4.0);
    vd2.normalise();
    EXPECT_EQ(vd2, vx_vec3d(0.0, 0.0, 1.0));
    // A length that underflows to 0 counts as zero.
    vx_vec3d tiny(0.0, 0.0, 1e-200);
    // Squaring 1e-200 gives 1e-400, far below the smallest double, so the sum of squares is 0
    // although z is not.
    tiny.normalise();
    EXPECT_EQ(tiny, vx_vec3d(1.0, 0.0, 0.0));
}

TEST(MathVec, SignedAngle)
{
    struct angle_case
    {
        vx_vec2 a;
        vx_vec2 b;
        float expected;
    };
    // The angle runs from a to b and is positive counterclockwise: +x to +y is a quarter turn up,
    // +x to -y a quarter turn down. Opposite vectors have a cross product of 0, and that tie takes
    // the negative sign, hence -pi and not pi in the third row.
    const std::vector<angle_case> cases = {
        {{1.0f, 0.0f}, {0.0f, 1.0f}, vec_pi_f / 2.0f},
        {{1.0f, 0.0f}, {0.0f, -1.0f}, -vec_pi_f / 2.0f},
        {{1.0f, 0.0f}, {-1.0f, 0.0f}, -vec_pi_f},
        {{0.0f, 1.0f}, {-1.0f, 0.0f}, vec_pi_f / 2.0f},
        {{0.0f, 1.0f}, {1.0f, 0.0f}, -vec_pi_f / 2.0f},
        {{1.0f, 0.0f}, {std::sqrt(0.5f), std::sqrt(0.5f)}, vec_pi_f / 4.0f},
    };
    for (const angle_case& c : cases)
    {
        EXPECT_NEAR(vx_vec2_signed_angle(c.a, c.b), c.expected, 1e-5f) << c.b.x << "," << c.b.y;
    }
    // Equal vectors: the tie gives -0.
    const float zero = vx_vec2_signed_angle({1.0f, 0.0f}, {1.0f, 0.0f});
    // Negative zero compares equal to zero, so this line alone can't tell the two apart; the sign
    // bit on the next line does.
    EXPECT_EQ(zero, 0.0f);
    EXPECT_TRUE(std::signbit(zero));
    // A dot product slightly past 1 is clamped, never NaN.
    EXPECT_FALSE(std::isnan(vx_vec2_signed_angle({1.0000001f, 0.0f}, {1.0000001f, 0.0f})));
}

TEST(MathVec, Vec3Arithmetic)
{
    const vx_vec3 a(1.0f, 2.0f, 3.0f);
    const vx_vec3 b(4.0f, -5.0f, 6.0f);
    // The inputs are small whole numbers and the divisors powers of two, so the results are exact
    // and can be compared without a tolerance.
    EXPECT_EQ(vx_vec3_add(a, b), vx_vec3(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(vx_vec3_sub(a, b), vx_vec3(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(vx_vec3_mul(a, b), vx_vec3(4.0f, -10.0f, 18.0f));
    EXPECT_EQ(vx_vec3_scale(a, 2.0f), vx_vec3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(vx_vec3_scale_by(2.0f, a), a * 2.0f);
    EXPECT_EQ(vx_vec3_div_scalar(b, 2.0f), vx_vec3(2.0f, -2.5f, 3.0f));
    EXPECT_EQ(a + b, vx_vec3_add(a, b));
    EXPECT_EQ(-a, vx_vec3(-1.0f, -2.0f, -3.0f));
    // 1*4 + 2*(-5) + 3*6 = 12; the negative term catches a lost sign.
    EXPECT_FLOAT_EQ(a.dot(b), 12.0f);
    EXPECT_FLOAT_EQ(vx_vec3(0.0f, 3.0f, 4.0f).length(), 5.0f);
    EXPECT_FLOAT_EQ(a.distance(vx_vec3(1.0f, 5.0f, 7.0f)), 5.0f);
    // The cross product is right-handed: x cross y gives z, and y cross z gives x. Swapping the
    // operands would flip the sign.
    EXPECT_EQ(vx_vec3_cross({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), vx_vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(vx_vec3_cross({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}), vx_vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(a.xz(), vx_vec2(1.0f, 3.0f));
    EXPECT_EQ(a.lerp(b, 0.5f), vx_vec3(2.5f, -1.5f, 4.5f));
    // With t = 2 the result runs past b: x is 1 + 2*3 = 7 and y is 2 + 2*(-7) = -12.
    EXPECT_EQ(a.lerp(b, 2.0f), vx_vec3(7.0f, -12.0f, 9.0f)); // t not clamped

    // The in-place forms are chained on a copy: the sum (5, -3, 9) doubles to (10, -6, 18), then a
    // quarter of that is (2.5, -1.5, 4.5).
    vx_vec3 c = a;
    c.add(b);
    c.scale(2.0f);
    c.divide(4.0f);
    EXPECT_EQ(c, vx_vec3(2.5f, -1.5f, 4.5f));
}

TEST(MathVec, QuarterTurnRotations)
{
    struct rot_case
    {
        bool about_x;
        vx_vec3 in;
        float angle;
        vx_vec3 out;
    };
    // These rows fix the direction of a positive angle. About y it takes +z to +x and +x to -z;
    // about x it takes +y to +z and +z to -y. The component along the axis stays as it was, as the
    // 2 and the 3 show.
    const std::vector<rot_case> cases = {
        {false, {1.0f, 0.0f, 0.0f}, vec_pi_f / 2.0f, {0.0f, 0.0f, -1.0f}},
        {false, {0.0f, 0.0f, 1.0f}, vec_pi_f / 2.0f, {1.0f, 0.0f, 0.0f}},
        {false, {1.0f, 2.0f, 0.0f}, vec_pi_f, {-1.0f, 2.0f, 0.0f}},
        {true, {0.0f, 1.0f, 0.0f}, vec_pi_f / 2.0f, {0.0f, 0.0f, 1.0f}},
        {true, {0.0f, 0.0f, 1.0f}, vec_pi_f / 2.0f, {0.0f, -1.0f, 0.0f}},
        {true, {3.0f, 1.0f, 0.0f}, -vec_pi_f / 2.0f, {3.0f, 0.0f, -1.0f}},
    };
    for (const rot_case& c : cases)
    {
        const vx_vec3 r = c.about_x ? vx_vec3_rotate_x(c.in, c.angle) : vx_vec3_rotate_y(c.in, c.angle);
        // The float pi is not exactly pi, so the cosine of a quarter turn is a tiny number instead
        // of 0 and needs the tolerance.
        EXPECT_NEAR(r.x, c.out.x, 1e-6f);
        EXPECT_NEAR(r.y, c.out.y, 1e-6f);
        EXPECT_NEAR(r.z, c.out.z, 1e-6f);
    }
}

TEST(MathVec, IntegerVectors)
{
    // Division truncates toward zero, so -7 / 2 is -3, not -4.
    EXPECT_EQ(vx_vec3i_div_scalar({-7, 7, 0}, 2), vx_vec3i(-3, 3, 0));
    // Dividing by 0 gives a zero vector instead of trapping.
    EXPECT_EQ(vx_vec3i_div_scalar({-7, 7, 1}, 0), vx_vec3i(0, 0, 0));
    // The quotient 2147483648 doesn't fit in 32 bits, and the plain C++ division would be
    // undefined; the expected result wraps back to INT32_MIN.
    EXPECT_EQ(vx_vec3i_div_scalar({INT32_MIN, 5, -5}, -1), vx_vec3i(INT32_MIN, -5, 5));
    // Overflow wraps as in two's complement, which plain signed arithmetic in C++ doesn't promise.
    // In the product below, 0x10000 squared is 2^32, whose low 32 bits are 0.
    EXPECT_EQ(vx_vec3i_add({INT32_MAX, 1, 2}, {1, 1, 1}), vx_vec3i(INT32_MIN, 2, 3));
    EXPECT_EQ(vx_vec3i_sub({INT32_MIN, 1, 2}, {1, 1, 1}), vx_vec3i(INT32_MAX, 0, 1));
    EXPECT_EQ(vx_vec3i_mul({0x10000, 2, -3}, {0x10000, 3, 3}), vx_vec3i(0, 6, -9));
    EXPECT_EQ(vx_vec2i_add({INT32_MAX, 0}, {1, -1}), vx_vec2i(INT32_MIN, -1));
    EXPECT_EQ(vx_vec2i_sub({1, 0}, {2, 0}), vx_vec2i(-1, 0));

    const vx_vec3i a(1, 2, 3);
    EXPECT_TRUE(a.equals({1, 2, 3}));
    EXPECT_FALSE(a.differs({1, 2, 3}));
    // The vectors differ in z alone, so a comparison that stopped after y would fail here.
    EXPECT_TRUE(a.differs({1, 2, 4}));
    EXPECT_EQ(a.to_vec3(), vx_vec3(1.0f, 2.0f, 3.0f));
    vx_vec3i b = a;
    b.add({1, 1, 1});
    EXPECT_EQ(b, vx_vec3i(2, 3, 4));
}

TEST(MathVec, OffsetBinaryKeepsSignedOrder)
{
    // The mapping shifts each value up by 2^31, which flips the sign bit: -1 becomes 0x7FFFFFFF, 0
    // becomes 0x80000000 and INT32_MIN becomes 0.
    EXPECT_EQ(vx_vec3i_to_offset_binary({-1, 0, INT32_MIN})[0], 0x7FFFFFFFu);
    EXPECT_EQ(vx_vec3i_to_offset_binary({-1, 0, INT32_MIN})[1], 0x80000000u);
    EXPECT_EQ(vx_vec3i_to_offset_binary({-1, 0, INT32_MIN})[2], 0u);
    const std::vector<std::int32_t> ordered = {INT32_MIN, -100, -1, 0, 1, 100, INT32_MAX};
    // Each value is compared with the one before it, so the loop starts at 1; strict order between
    // neighbours gives strict order over the whole list.
    for (std::size_t i = 1; i < ordered.size(); ++i)
    {
        EXPECT_LT(vx_vec3i_to_offset_binary({ordered[i - 1], 0, 0})[0],
                  vx_vec3i_to_offset_binary({ordered[i], 0, 0})[0]);
    }
}

TEST(MathVec, DoubleVectors)
{
    const vx_vec3d n = vx_vec3d_negate({0.0, 1.0, -2.0});
    // Negating 0.0 must give -0.0, which computing 0 - x would not.
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(n.y, -1.0);
    EXPECT_EQ(n.z, 2.0);

    const vx_vec3d a(1.0, 5.0, NAN);
    const vx_vec3d b(2.0, 4.0, 7.0);
    const vx_vec3d lo = vx_vec3d_min(a, b);
    const vx_vec3d hi = vx_vec3d_max(a, b);
    EXPECT_EQ(lo.x, 1.0);
    EXPECT_EQ(lo.y, 4.0);
    EXPECT_EQ(lo.z, 7.0); // not a number in a takes b's
    EXPECT_EQ(hi.x, 2.0);
    EXPECT_EQ(hi.y, 5.0);
    EXPECT_EQ(hi.z, 7.0);

    EXPECT_DOUBLE_EQ(vx_vec3d_distance_squared({1.0, 2.0, 3.0}, {2.0, 4.0, 6.0}), 14.0);
    EXPECT_DOUBLE_EQ(vx_vec3d(0.0, 3.0, 4.0).distance({0.0, 0.0, 0.0}), 5.0);
    EXPECT_EQ(vx_vec3_from_vec3d({0.1, 1e300, -2.0}).x, 0.1f);
    // 1e300 is beyond the largest float, about 3.4e38, and is expected to become infinity, not to
    // be capped.
    EXPECT_TRUE(std::isinf(vx_vec3_from_vec3d({0.1, 1e300, -2.0}).y));
    EXPECT_EQ(vx_vec3d_from_vec3({0.5f, 1.0f, 2.0f}), vx_vec3d(0.5, 1.0, 2.0));

    vx_vec3d c(1.0, 2.0, 3.0);
    c.subtract({1.0, 1.0, 1.0});
    c.scale(3.0);
    c.divide(2.0);
    EXPECT_EQ(c, vx_vec3d(0.0, 1.5, 3.0));
}

TEST(MathVec, Vec4Parts)
{
    const vx_vec4 v(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(v.xy(), vx_vec2(1.0f, 2.0f));
    EXPECT_EQ(v.xyz(), vx_vec3(1.0f, 2.0f, 3.0f));
}

TEST(MathColor, Lerp)
{
    // Half of 255 is 127.5, and the fraction is dropped, not rounded up.
    EXPECT_EQ(vx_color_lerp({0, 0, 0, 255}, {255, 255, 255, 255}, 0.5f), vx_color(127, 127, 127, 255));
    EXPECT_EQ(vx_color_lerp({200, 0, 0, 0}, {100, 0, 0, 0}, 0.5f), vx_color(150, 0, 0, 0));
    EXPECT_EQ(vx_color_lerp({10, 20, 30, 40}, {50, 60, 70, 80}, 0.0f), vx_color(10, 20, 30, 40));
    EXPECT_EQ(vx_color_lerp({10, 20, 30, 40}, {50, 60, 70, 80}, 1.0f), vx_color(50, 60, 70, 80));
    // Truncation toward zero on a falling channel: 100 + trunc(-0.5) = 100.
    EXPECT_EQ(vx_color_lerp({100, 0, 0, 0}, {99, 0, 0, 0}, 0.5f).r, 100);
    // Alpha takes part in the comparison, since it is the only channel that differs here.
    EXPECT_TRUE(vx_color(1, 2, 3, 4).differs({1, 2, 3, 5}));
    EXPECT_FALSE(vx_color(1, 2, 3, 4).differs({1, 2, 3, 4}));
}

TEST(MathColor, FromVec3AndHsv)
{
    // 0.5 * 255 = 127.5 truncates to 127, and alpha is filled in as 255 because the input has
    // none.
    EXPECT_EQ(vx_color_from_vec3({1.0f, 0.5f, 0.0f}), vx_color(255, 127, 0, 255));

    struct hsv_case
    {
        float h, s, v;
        vx_color expected;
    };
    // Hue is a fraction of a full turn: 0 is red, 1/3 green, 2/3 blue, and 1 comes back to red.
    // Saturation 0 gives grey whatever the hue, and value 0 gives black.
    const std::vector<hsv_case> cases = {
        {0.0f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {1.0f, 1.0f, 1.0f, {255, 0, 0, 255}},
        {1.0f / 3.0f, 1.0f, 1.0f, {0, 255, 0, 255}},
        {2.0f / 3.0f, 1.0f, 1.0f, {0, 0, 255, 255}},
        {0.5f, 1.0f, 1.0f, {0, 255, 255, 255}},
        {1.0f / 6.0f, 1.0f, 1.0f, {255, 255, 0, 255}},
        // h / (1/6) rounds just below 5 here, so the falling channel truncates to 254.
        {5.0f / 6.0f, 1.0f, 1.0f, {255, 0, 254, 255}},
        {0.5f, 0.0f, 0.5f, {127, 127, 127, 255}},
        {-0.3f, 1.0f, 1.0f, {255, 0, 0, 255}}, // negative hue counts as 0
        {NAN, 1.0f, 1.0f, {255, 0, 0, 255}},
        {0.0f, 2.0f, 7.0f, {255, 0, 0, 255}}, // clamped to 1
        {0.25f, 1.0f, 0.0f, {0, 0, 0, 255}},
    };
    for (const hsv_case& c : cases)
    {
        EXPECT_EQ(vx_color_from_hsv(c.h, c.s, c.v), c.expected) << c.h << " " << c.s << " " << c.v;
    }
}

TEST(MathColor, Palette)
{
    EXPECT_EQ(palette16_color(0), vx_color(255, 241, 232, 255));
    EXPECT_EQ(palette16_color(7), vx_color(251, 36, 228, 255));
    EXPECT_EQ(palette16_color(15), vx_color(255, 204, 170, 255));
    // The index wraps modulo 16, so 16 reads entry 0 and 31 reads entry 15.
    EXPECT_EQ(palette16_color(16), palette16_color(0));
    EXPECT_EQ(palette16_color(31), palette16_color(15));
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(palette16_color(i).a, 255);
    }
}

TEST(MathMask, Bits)
{
    // Bit indices wrap modulo 32. The mask starts as binary 101; setting index 33 sets bit 1 and
    // gives 7, then clearing bit 0 gives 6.
    mask32 m = mask32_construct(0x5u);
    EXPECT_TRUE(mask32_test_bit(m, 0));
    EXPECT_FALSE(mask32_test_bit(m, 1));
    EXPECT_TRUE(mask32_test_bit(m, 34)); // bit 2
    mask32_set_bit(m, 33, true);         // bit 1
    EXPECT_EQ(m.bits, 0x7u);
    mask32_set_bit(m, 0, false);
    EXPECT_EQ(m.bits, 0x6u);
    mask32_set_bit(m, 31, true);
    EXPECT_EQ(m.bits, 0x80000006u);
    // Assigning a plain integer replaces the whole mask, including bit 31 set just above.
    m = 0xFFu;
    EXPECT_EQ(m.bits, 0xFFu);
}

} // namespace
