/*
 * Pins down, in numbers, the easing curves and the stepwise blend that runs along them. Some tests
 * call the curve functions directly at chosen steps; others construct a blend value, give it a
 * target and call update once per step, reading get after each call. An update evaluates the curve
 * at the current step and then counts up, so a blend of whole duration d gives d + 1 curve values
 * and then one snap onto the target. Blend values keep their state between calls, so the order of
 * set_target, update and get decides what each expectation sees.
 */
#include "engine/core/math/easing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace
{

TEST(MathEasing, Defaults)
{
    const c_math_blend_value<float> v;
    EXPECT_EQ(v.mode, 0u);
    EXPECT_EQ(v.kind, 0u);
    EXPECT_EQ(v.get(), 0.0f);
    EXPECT_EQ(v.duration, 20.0f);
    // Compared as bits, so a float that differs only in its last place fails here.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v.overshoot), 0x3fd9999au);
    EXPECT_EQ(v.degree, 2);
    EXPECT_FALSE(v.is_blending());

    // The arguments are value, duration, mode and kind. Target, value and start all take the first
    // one and change is 0, so a new blend has nowhere to go until set_target is called.
    const c_math_blend_value<short> s(7, 4.0f, 2, 3);
    EXPECT_EQ(s.target, 7);
    EXPECT_EQ(s.value, 7);
    EXPECT_EQ(s.start, 7);
    EXPECT_EQ(s.change, 0);
    EXPECT_EQ(s.duration, 4.0f);
    EXPECT_EQ(s.mode, 2u);
    EXPECT_EQ(s.kind, 3u);
    EXPECT_EQ(s.degree, 2);
}

// One row of the curve table: which curve to run, and its results for a change of 1 at the start,
// the middle and the end.
struct curve_case
{
    std::string name;
    std::uint32_t mode;
    std::uint32_t kind;
    std::uint8_t degree;
    float at_0, at_half, at_1;
    // True where the results are exact in binary, as powers of 0.5 are, and are compared with ==.
    // Curves built on roots, sines or decimal factors get a tolerance instead.
    bool exact;
};

// Every curve from 0 by 1 over 10 steps, at steps 0, 5 and 10.
TEST(MathEasing, CurvesAtStartMiddleAndEnd)
{
    // At the middle v = 0.5, so degree n gives 0.5^n going in and 1 - 0.5^n going out: cubic is
    // 0.125 and 0.875. The rows with degree 9 and 0 expect the fifth power, 1 - 0.03125 = 0.96875
    // for the out curve. Going in, the exponential starts at 2^-10 = 0.0009765625 rather than 0,
    // and going out it ends that much short of 1.
    const std::vector<curve_case> cases = {
        {"linear", 0, 0, 2, 0.0f, 0.5f, 1.0f, true},
        {"linear ignores kind", 0, 5, 2, 0.0f, 0.5f, 1.0f, true},
        {"power degree 1", 1, 0, 1, 0.0f, 0.5f, 1.0f, true},
        {"quad in", 1, 0, 2, 0.0f, 0.25f, 1.0f, true},
        {"quad out", 2, 0, 2, 0.0f, 0.75f, 1.0f, true},
        {"quad in-out", 3, 0, 2, 0.0f, 0.5f, 1.0f, true},
        {"cubic in", 1, 0, 3, 0.0f, 0.125f, 1.0f, true},
        {"cubic out", 2, 0, 3, 0.0f, 0.875f, 1.0f, true},
        {"cubic in-out", 3, 0, 3, 0.0f, 0.5f, 1.0f, true},
        {"quartic in", 1, 0, 4, 0.0f, 0.0625f, 1.0f, true},
        {"quartic out", 2, 0, 4, 0.0f, 0.9375f, 1.0f, true},
        {"quartic in-out", 3, 0, 4, 0.0f, 0.5f, 1.0f, true},
        {"quintic in", 1, 0, 5, 0.0f, 0.03125f, 1.0f, true},
        {"quintic out", 2, 0, 9, 0.0f, 0.96875f, 1.0f, true},
        {"quintic in-out", 3, 0, 0, 0.0f, 0.5f, 1.0f, true},
        // The exponential curves have no special case at the ends.
        {"expo in", 1, 1, 2, 0.0009765625f, 0.03125f, 1.0f, true},
        {"expo out", 2, 1, 2, 0.0f, 0.96875f, 0.9990234375f, true},
        {"expo in-out", 3, 1, 2, 0.00048828125f, 0.5f, 0.99951171875f, true},
        {"sine in", 1, 2, 2, 0.0f, 1.0f - std::sqrt(0.5f), 1.0f, false},
        {"sine out", 2, 2, 2, 0.0f, std::sqrt(0.5f), 1.0f, false},
        {"sine in-out", 3, 2, 2, 0.0f, 0.5f, 1.0f, false},
        {"circ in", 1, 3, 2, 0.0f, 1.0f - std::sqrt(0.75f), 1.0f, false},
        {"circ out", 2, 3, 2, 0.0f, std::sqrt(0.75f), 1.0f, false},
        {"circ in-out", 3, 3, 2, 0.0f, 0.5f, 1.0f, false},
        {"back in", 1, 5, 2, 0.0f, -0.0875f, 1.0f, false},
        {"back out", 2, 5, 2, 0.0f, 1.0875f, 1.0f, false},
        {"back in-out", 3, 5, 2, 0.0f, 0.5f, 1.0f, false},
        {"bounce in", 1, 4, 2, 0.0f, 0.234375f, 1.0f, false},
        {"bounce out", 2, 4, 2, 0.0f, 0.765625f, 1.0f, false},
        {"bounce in-out", 3, 4, 2, 0.0f, 0.5f, 1.0f, false},
        {"unknown kind bounces", 2, 9, 2, 0.0f, 0.765625f, 1.0f, false},
        {"mode 4 holds the start", 4, 0, 2, 0.0f, 0.0f, 0.0f, true},
        {"mode 7 holds the start", 7, 2, 2, 0.0f, 0.0f, 0.0f, true},
    };
    for (const curve_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_math_blend_value<float> v;
        // The degree is read from the object, while mode and kind are passed as arguments, so it
        // has to be set before the curve is evaluated.
        v.degree = c.degree;
        const float got[3] = {v.evaluate_curve(0.0f, 0.0f, 1.0f, 10.0f, c.mode, c.kind),
                              v.evaluate_curve(5.0f, 0.0f, 1.0f, 10.0f, c.mode, c.kind),
                              v.evaluate_curve(10.0f, 0.0f, 1.0f, 10.0f, c.mode, c.kind)};
        const float want[3] = {c.at_0, c.at_half, c.at_1};
        for (int i = 0; i < 3; ++i)
        {
            if (c.exact)
            {
                EXPECT_EQ(got[i], want[i]) << "point " << i;
            }
            else
            {
                EXPECT_NEAR(got[i], want[i], 2e-6f) << "point " << i;
            }
        }
        // Start and change carry through: from 10 by -4.
        const float shifted = v.evaluate_curve(5.0f, 10.0f, -4.0f, 10.0f, c.mode, c.kind);
        // A linear curve gives 10 - 4 * 0.5 = 8. A mode that holds the start has at_half = 0 and
        // stays at 10.
        EXPECT_NEAR(shifted, 10.0f - 4.0f * c.at_half, 1e-5f);
    }
}

TEST(MathEasing, BounceOutBranches)
{
    struct bounce_case
    {
        float v, expected;
    };
    // One point in each of the four arcs; each arc ends on the top (1).
    const std::vector<bounce_case> cases = {
        {0.2f, 7.5625f * 0.04f},
        {0.5f, 0.765625f},
        {0.8f, 7.5625f * (0.8f - 0.8181818f) * (0.8f - 0.8181818f) + 0.9375f},
        {0.95f, 7.5625f * (0.95f - 0.95454544f) * (0.95f - 0.95454544f) + 0.984375f},
        {1.0f, 1.0f},
    };
    // The time is passed as v * 100 out of 100, so the division by the duration is exercised too.
    // For v = 0.5 the second arc gives 7.5625 * (0.5 - 0.545454)^2 + 0.75 = 0.765625.
    for (const bounce_case& c : cases)
    {
        EXPECT_NEAR(ease_bounce_out(c.v * 100.0f, 0.0f, 1.0f, 100.0f), c.expected, 1e-5f) << c.v;
    }
    EXPECT_EQ(ease_bounce_out<short>(50.0f, 0, 100, 100.0f), 76); // trunc(76.5625)
}

// Collects the value after each update, so entry n is the curve at step n when the blend starts at
// step 0. The blend is taken by reference and moves on, which lets a second call continue where
// the first one stopped.
std::vector<float> run_updates(c_math_blend_value<float>& v, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
    {
        v.update();
        values.push_back(v.get());
    }
    return values;
}

TEST(MathEasing, LinearBlendTakesDurationPlusTwoUpdates)
{
    c_math_blend_value<float> v(0.0f, 4.0f, 0, 0);
    v.set_target(8.0f);
    EXPECT_TRUE(v.is_blending());
    // Steps 0 to 4 give 0, 2, 4, 6 and 8. The sixth update finds the step past the duration, snaps
    // to the target and ends the blend.
    EXPECT_EQ(run_updates(v, 6), (std::vector<float>{0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 8.0f}));
    EXPECT_FALSE(v.is_blending());
    EXPECT_EQ(v.step, 0.0f);
    EXPECT_EQ(v.start, 8.0f);
    // Updates after the end leave the value on the target, so a caller may keep calling update.
    EXPECT_EQ(run_updates(v, 2), (std::vector<float>{8.0f, 8.0f}));
}

TEST(MathEasing, QuadOutBlend)
{
    c_math_blend_value<float> v(0.0f, 4.0f, 2, 0);
    v.set_target(8.0f);
    // At step 1 of 4 the curve is 1 - 0.75^2 = 0.4375, and 8 * 0.4375 = 3.5.
    EXPECT_EQ(run_updates(v, 6), (std::vector<float>{0.0f, 3.5f, 6.0f, 7.5f, 8.0f, 8.0f}));
}

TEST(MathEasing, ExponentialOutSnapsAfterLastStep)
{
    c_math_blend_value<float> v(0.0f, 4.0f, 2, 1);
    v.set_target(8.0f);
    const std::vector<float> values = run_updates(v, 6);
    // The last curve step still falls short, at 7.9921875; only the following snap reaches 8.
    EXPECT_EQ(values[4], 8.0f * 0.9990234375f);
    EXPECT_EQ(values[5], 8.0f);
}

TEST(MathEasing, BackInOutDipsThenLandsExactly)
{
    c_math_blend_value<float> v(2.0f, 10.0f, 3, 5);
    v.set_target(12.0f);
    // Eleven updates cover steps 0 to 10 and stop before the snap, so the last entry comes from
    // the curve itself.
    const std::vector<float> values = run_updates(v, 11);
    EXPECT_LT(values[1], 2.0f);   // first half moves below the start
    EXPECT_EQ(values[10], 12.0f); // G = 2 lands on the target exactly
}

TEST(MathEasing, HoldingModeKeepsStartUntilSnap)
{
    c_math_blend_value<float> v(1.0f, 3.0f, 7, 0);
    v.set_target(5.0f);
    // Steps 0 to 3 hold the start value 1, and the fifth update jumps straight to the target.
    EXPECT_EQ(run_updates(v, 5), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 5.0f}));
}

TEST(MathEasing, Retargeting)
{
    c_math_blend_value<float> v(0.0f, 10.0f, 0, 0);
    v.set_target(10.0f);
    // An update leaves the step one ahead of the value it computed: the value belongs to step 3
    // while the step already reads 4.
    run_updates(v, 4); // steps 0..3 taken, value 3
    ASSERT_EQ(v.step, 4.0f);
    ASSERT_EQ(v.get(), 3.0f);

    // The same target: nothing changes.
    const c_math_blend_value<float> before = v;
    v.set_target(10.0f);
    EXPECT_EQ(v.step, before.step);
    EXPECT_EQ(v.start, before.start);
    EXPECT_EQ(v.change, before.change);

    // A small move keeps the step and blends from the current value.
    v.set_target(10.05f);
    EXPECT_EQ(v.step, 4.0f);
    EXPECT_EQ(v.start, 3.0f);
    // The change is measured from the current value to the new target: 10.05 - 3 = 7.05.
    EXPECT_FLOAT_EQ(v.change, 7.05f);

    // A larger move restarts the count.
    v.set_target(10.25f);
    EXPECT_EQ(v.step, 0.0f);
    EXPECT_EQ(v.start, 3.0f);

    // A change of 0.001 or less is not blended: the next update snaps.
    c_math_blend_value<float> tiny(1.0f, 10.0f, 0, 0);
    tiny.set_target(1.0005f);
    EXPECT_FALSE(tiny.is_blending());
    tiny.update();
    EXPECT_EQ(tiny.get(), 1.0005f);
}

TEST(MathEasing, ShortChannelTruncates)
{
    c_math_blend_value<short> v(0, 20.0f, 0, 0);
    v.set_target(255);
    v.update();
    EXPECT_EQ(v.get(), 0);
    for (int t = 1; t <= 20; ++t)
    {
        v.update();
        // Integer division truncates just as the conversion to short does: step 1 gives 255 / 20 =
        // 12.75, stored as 12.
        EXPECT_EQ(v.get(), static_cast<short>(255 * t / 20)) << t;
    }
    v.update();
    EXPECT_EQ(v.get(), 255);
    EXPECT_FALSE(v.is_blending());

    // Falling values truncate toward zero too.
    c_math_blend_value<short> down(255, 20.0f, 0, 0);
    down.set_target(0);
    down.update();
    down.update();
    EXPECT_EQ(down.get(), 242); // trunc(255 - 12.75)
}

TEST(MathEasing, ColorFade)
{
    // Each channel is a blend of its own, here with duration 2, and has to be updated separately.
    blend_color8 fade({10, 20, 30, 255}, 2.0f);
    EXPECT_EQ(fade.get(), vx_color(10, 20, 30, 255));
    EXPECT_EQ(fade.red.duration, 2.0f);
    EXPECT_FALSE(fade.alpha.is_blending());

    fade.red.set_target(110);
    fade.alpha.set_target(55);
    std::vector<vx_color> seen;
    for (int i = 0; i < 4; ++i)
    {
        fade.red.update();
        fade.green.update();
        fade.blue.update();
        fade.alpha.update();
        seen.push_back(fade.get());
    }
    EXPECT_EQ(seen[0], vx_color(10, 20, 30, 255));
    // Step 1 of 2 is halfway: red is 10 + 100 / 2 = 60 and alpha is 255 - 200 / 2 = 155. Green and
    // blue have no new target and stay put.
    EXPECT_EQ(seen[1], vx_color(60, 20, 30, 155));
    EXPECT_EQ(seen[2], vx_color(110, 20, 30, 55));
    EXPECT_EQ(seen[3], vx_color(110, 20, 30, 55));
}

} // namespace
