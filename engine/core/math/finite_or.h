#pragma once
// A value read from outside, kept only when it is a finite number.

#include <cmath>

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
