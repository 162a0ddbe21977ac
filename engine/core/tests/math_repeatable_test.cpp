// The repeatable sin, cos, exp and log: against long double references over their ranges, the
// special values, and pinned bits that every machine must reproduce.

#include "engine/core/math/repeatable_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr float repeatable_inf = std::numeric_limits<float>::infinity();
constexpr float repeatable_nan = std::numeric_limits<float>::quiet_NaN();

// Copies the representation instead of converting the value, so 1.0f gives 0x3f800000. The copy
// through memcpy is defined behaviour, which reading the float through an integer pointer would
// not be.
std::uint32_t float_bits(float value)
{
    std::uint32_t out = 0;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Distance in float steps between two finite floats of the same sign.
std::int64_t float_step_distance(float a, float b)
{
    // Must come before the sign test: 0.0f and -0.0f compare equal but differ in sign, and would
    // otherwise count as infinitely far apart.
    if (a == b)
        return 0;
    // Bit patterns do not run continuously across zero, so a result of the wrong sign gets the
    // largest distance and fails any bound, however tiny both values are.
    if (std::signbit(a) != std::signbit(b))
        return std::numeric_limits<std::int64_t>::max();
    // Within one sign, neighbouring floats have neighbouring bit patterns: 0x3f800000 and
    // 0x3f800001 are 1 apart. Widening to 64 bits first keeps the unsigned subtraction from
    // wrapping when b has the larger pattern.
    return std::llabs(static_cast<std::int64_t>(float_bits(a)) - static_cast<std::int64_t>(float_bits(b)));
}

// One function, its reference and the sampled range, both ends included. Logarithmic ranges need
// nonzero ends of the same sign, with a ratio last / first that still fits in a float.
struct range_case
{
    const char* what;
    float (*function)(float);
    long double (*reference)(long double);
    float first;
    float last;
    // Samples spaced evenly in the logarithm rather than in the value.
    bool logarithmic = false;
};

// The standard functions are overloaded; these wrappers give the table one plain function pointer
// type, and the long double argument selects the long double overload.
long double reference_sin(long double x)
{
    return std::sin(x);
}
long double reference_cos(long double x)
{
    return std::cos(x);
}
long double reference_exp(long double x)
{
    return std::exp(x);
}
long double reference_log(long double x)
{
    return std::log(x);
}

TEST(RepeatableMaths, WithinOneUlpOverTheRanges)
{
    const range_case cases[] = {
        // The wave phases reach some hundreds of radians; beyond, the reduction still holds.
        {"sin", repeatable_sin, reference_sin, -1000.0f, 1000.0f},
        {"sin, large", repeatable_sin, reference_sin, 1000.0f, 1.0e6f},
        {"cos", repeatable_cos, reference_cos, -1000.0f, 1000.0f},
        {"cos, small", repeatable_cos, reference_cos, -0.01f, 0.01f},
        // From the float underflow (subnormal results included) to the overflow.
        {"exp", repeatable_exp, reference_exp, -103.0f, 88.7f},
        {"log", repeatable_log, reference_log, 1.0e-38f, 1.0f, true},
        {"log, large", repeatable_log, reference_log, 1.0f, 3.0e38f, true},
    };
    constexpr int samples = 200000;
    for (const range_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        for (int i = 0; i <= samples; ++i)
        {
            // Logarithmic samples grow by a constant factor: from 1e-38 to 1, the middle sample is
            // about 1e-19. Even spacing would leave nearly all the small magnitudes untested.
            const float x =
                test.logarithmic
                    ? test.first * std::pow(test.last / test.first, static_cast<float>(i) / samples)
                    : test.first + (test.last - test.first) * (static_cast<float>(i) / samples);
            // The reference takes the already rounded x, so rounding in the sample position cannot
            // count as an error of the function.
            const float expected = static_cast<float>(test.reference(static_cast<long double>(x)));
            // The assertion ends the whole test at the first miss, so one bad function does not
            // print a failure for thousands of samples.
            ASSERT_LE(float_step_distance(test.function(x), expected), 1) << "at " << x;
        }
    }
}

TEST(RepeatableMaths, SpecialValues)
{
    EXPECT_TRUE(std::isnan(repeatable_sin(repeatable_nan)));
    EXPECT_TRUE(std::isnan(repeatable_sin(repeatable_inf)));
    EXPECT_TRUE(std::isnan(repeatable_cos(-repeatable_inf)));
    EXPECT_EQ(repeatable_sin(0.0f), 0.0f);
    EXPECT_EQ(repeatable_cos(0.0f), 1.0f);
    EXPECT_EQ(repeatable_exp(-repeatable_inf), 0.0f);
    // e^-200 is about 1e-87, far below the smallest subnormal of about 1.4e-45.
    EXPECT_EQ(repeatable_exp(-200.0f), 0.0f);
    EXPECT_EQ(repeatable_exp(repeatable_inf), repeatable_inf);
    // e^89 is about 4.5e38, just above the largest finite float of about 3.4e38.
    EXPECT_EQ(repeatable_exp(89.0f), repeatable_inf);
    EXPECT_TRUE(std::isnan(repeatable_exp(repeatable_nan)));
    EXPECT_EQ(repeatable_log(0.0f), -repeatable_inf);
    EXPECT_EQ(repeatable_log(repeatable_inf), repeatable_inf);
    EXPECT_TRUE(std::isnan(repeatable_log(-1.0f)));
    EXPECT_TRUE(std::isnan(repeatable_log(repeatable_nan)));
    // The smallest subnormal.
    EXPECT_LE(
        float_step_distance(repeatable_log(std::numeric_limits<float>::denorm_min()), -103.2789306640625f),
        1);
    // Huge arguments stay in range.
    for (const float x : {3.0e38f, -1.0e20f, 1.0e10f})
    {
        // Only the bound is checked here, not accuracy. A NaN fails it too, since comparisons with
        // NaN are false.
        EXPECT_LE(std::fabs(repeatable_sin(x)), 1.0f);
        EXPECT_LE(std::fabs(repeatable_cos(x)), 1.0f);
    }
}

// The pair from one reduction gives the bits of the two single calls, in every quadrant, across
// the reduction's limits and for the values that are not numbers.
TEST(RepeatableMaths, SinCosPairMatchesTheSingleCalls)
{
    std::vector<float> xs = {0.0f,           -0.0f,          0.7853982f,     -0.7853982f, 1.5707964f,
                             3.14159274f,    4.712389f,      1.0e6f,         -1.0e20f,    3.0e38f,
                             repeatable_nan, repeatable_inf, -repeatable_inf};
    // Rounding builds up in x, but harmlessly: each stored value goes unchanged to the pair and to
    // the single calls.
    for (float x = -40.0f; x <= 40.0f; x += 0.0137f)
        xs.push_back(x);
    for (const float x : xs)
    {
        float s = 0.0f;
        float c = 0.0f;
        repeatable_sin_cos(x, s, c);
        // Comparing bits lets a NaN match itself and tells 0.0f from -0.0f; comparing floats would
        // do neither.
        EXPECT_EQ(float_bits(s), float_bits(repeatable_sin(x))) << x;
        EXPECT_EQ(float_bits(c), float_bits(repeatable_cos(x))) << x;
    }
}

TEST(RepeatableMaths, PinnedBits)
{
    struct pinned_trig
    {
        float x;
        std::uint32_t sin;
        std::uint32_t cos;
    };
    // The float 3.14159274 lies slightly above pi, so its sine is about -8.7e-8 rather than zero,
    // which a reduction with too coarse a pi would miss.
    const pinned_trig trig[] = {
        {0.5f, 0x3ef57744u, 0x3f60a940u},        {-1.0f, 0xbf576aa4u, 0x3f0a5140u},
        {3.14159274f, 0xb3bbbd2eu, 0xbf800000u}, {100.0f, 0xbf01a12eu, 0x3f5cc0eeu},
        {731.25f, 0x3f2cd2c7u, 0xbf3cdc28u},     {-0.0001f, 0xb8d1b717u, 0x3f800000u},
        {1.0e6f, 0xbeb33259u, 0x3f6fcefdu},
    };
    for (const pinned_trig& p : trig)
    {
        // No tolerance here: a change that stays within one step of the reference still fails if
        // it alters a single bit.
        EXPECT_EQ(float_bits(repeatable_sin(p.x)), p.sin) << p.x;
        EXPECT_EQ(float_bits(repeatable_cos(p.x)), p.cos) << p.x;
    }
    struct pinned_value
    {
        float (*function)(float);
        float x;
        std::uint32_t result;
    };
    // The result for -100 is subnormal: 0x1b is 27 steps of 2^-149, about 3.8e-44. The logarithm
    // of 1 must be positive zero, as -0.0f has other bits.
    const pinned_value values[] = {
        {repeatable_exp, -100.0f, 0x0000001bu}, {repeatable_exp, -1.0f, 0x3ebc5ab2u},
        {repeatable_exp, 0.0f, 0x3f800000u},    {repeatable_exp, 0.5f, 0x3fd3094cu},
        {repeatable_exp, 1.0f, 0x402df854u},    {repeatable_exp, 10.0f, 0x46ac14eeu},
        {repeatable_exp, 88.0f, 0x7ef882b7u},   {repeatable_log, 1e-30f, 0xc28a27b5u},
        {repeatable_log, 0.001f, 0xc0dd0c55u},  {repeatable_log, 0.25f, 0xbfb17218u},
        {repeatable_log, 0.5f, 0xbf317218u},    {repeatable_log, 1.0f, 0x00000000u},
        {repeatable_log, 2.0f, 0x3f317218u},    {repeatable_log, 1e30f, 0x428a27b5u},
    };
    for (const pinned_value& p : values)
        EXPECT_EQ(float_bits(p.function(p.x)), p.result) << p.x;
}

} // namespace
