#pragma once
// A value read from outside, kept only when it is a finite number.

#include <cmath>
#include <limits>

inline float finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

inline float finite_or_zero(float value)
{
    return finite_or(value, 0.0f);
}

// A length or an amount: finite and above zero, else zero.
inline float positive_or_zero(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// A number written from outside into a quantity without a narrower range: NaN reads 0, an
// infinity the largest finite number of its sign.
inline float finite_clamped(float value)
{
    if (std::isnan(value))
        return 0.0f;
    constexpr float largest = std::numeric_limits<float>::max();
    return value > largest ? largest : (value < -largest ? -largest : value);
}

// The same within [low, high]: NaN reads 0 (or the end nearer to it), anything else is clamped.
inline float finite_clamped(float value, float low, float high)
{
    const float v = std::isnan(value) ? 0.0f : value;
    return v < low ? low : (v > high ? high : v);
}
