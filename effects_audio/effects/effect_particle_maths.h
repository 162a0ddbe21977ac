#pragma once
// Small helpers of the effect instances: the uniform value of the calling thread's generator,
// spreads within +-x, and the checked conversion of an emission count.

#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/random.h"

#include <cmath>
#include <cstdint>
#include <limits>

// (r AND 0x7FFF) / 32767, 0 to 1.
inline float effect_uniform()
{
    return static_cast<float>(random_next() & 0x7FFFu) / 32767.0f;
}

// r x 2x - x on each axis, three independent draws.
inline vx_vec3 effect_within(float x)
{
    const float a = effect_uniform() * 2.0f * x - x;
    const float b = effect_uniform() * 2.0f * x - x;
    const float c = effect_uniform() * 2.0f * x - x;
    return {a, b, c};
}

// A whole count from a float: NaN and negatives give 0, large values saturate.
inline std::uint32_t effect_count(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}
