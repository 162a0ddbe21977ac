/*
 * Both conversions round in float first and test for NaN and the integer range before the cast,
 * because casting a NaN or an out-of-range float to an integer is undefined behaviour.
 */
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <cmath>
#include <limits>

std::int32_t channel_from_number(float x)
{
    // Halves go up: 2.5 gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2.
    const float rounded = std::floor(x + 0.5f);
    if (std::isnan(rounded))
    {
        return 0;
    }
    // 2^31 is exact in float; every float below it converts.
    if (rounded >= 2147483648.0f)
    {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded <= -2147483648.0f)
    {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

std::int64_t ticks_from_seconds(float seconds)
{
    // Truncation drops a part tick: 0.99 s is about 59.4, so 59.
    const float ticks = std::trunc(seconds * 60.0f);
    if (std::isnan(ticks))
    {
        return 0;
    }
    if (ticks >= 9223372036854775808.0f)
    {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (ticks <= -9223372036854775808.0f)
    {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(ticks);
}
