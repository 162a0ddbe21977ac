#include "engine/core/clock.h"

#include "engine/platform/time.h"

#include <cmath>
#include <limits>

std::uint64_t time_now_ns()
{
    return platform::monotonic_ns();
}

std::uint32_t time_now_ms()
{
    static const std::uint64_t origin_ms = time_now_ns() / 1'000'000;
    return static_cast<std::uint32_t>(time_now_ns() / 1'000'000 - origin_ms);
}

std::int32_t round_to_int(float x)
{
    const double rounded = std::floor(static_cast<double>(x) + 0.5);
    // NaN and values outside 32 bits have no integer; they give INT32_MIN (the conversion's
    // "indefinite" value) instead of undefined behaviour.
    if (!(rounded >= -2147483648.0 && rounded < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

double round_to_multiple(double v, double step)
{
    return std::floor(v * (1.0 / step) + 0.5) * step;
}
