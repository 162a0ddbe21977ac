#pragma once
// render_checked_int: a float taken to an integer range the way the collector's counts, indices
// and colour bytes need it: not a number reads `fallback`, anything else is clamped to [low, high]
// first and then truncated, so no conversion leaves the target range.

#include "engine/core/math/scalar.h"

#include <algorithm>
#include <cstdint>

[[nodiscard]] constexpr std::int32_t render_checked_int(double value, std::int32_t low, std::int32_t high,
                                                        std::int32_t fallback)
{
    return value != value ? fallback : std::clamp(checked_int32(value), low, high);
}

// A colour channel in 0..1 as a byte: int(value x 255) held to 0..255, not a number 0.
[[nodiscard]] constexpr std::uint32_t render_checked_byte(double value)
{
    return static_cast<std::uint32_t>(render_checked_int(value * 255.0, 0, 255, 0));
}
