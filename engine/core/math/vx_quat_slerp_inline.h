#pragma once
// The body of vx_quat_slerp, for the few loops that blend many rotations a tick (skeleton poses)
// and want it inlined; vx_quat_slerp itself calls it, so both give the same bits.

#include "engine/core/math/vx_mat_types.h"

#include <cmath>

// acos(x) for 0 <= x <= 1: a fixed polynomial times sqrt(1 - x), error under 3e-8. The terms
// are paired (Estrin's scheme) so that the additions do not wait on one another.
inline float vx_slerp_acos(float x)
{
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float p01 = 1.5707963050f - 0.2145988016f * x;
    const float p23 = 0.0889789874f - 0.0501743046f * x;
    const float p45 = 0.0308918810f - 0.0170881256f * x;
    const float p67 = 0.0066700901f - 0.0012624911f * x;
    return std::sqrt(1.0f - x) * ((p01 + x2 * p23) + x4 * (p45 + x2 * p67));
}

// sin(a) for 0 <= a <= pi / 2: its series to the 11th power (error under 6e-8), paired as above.
inline float vx_slerp_sin(float a)
{
    const float a2 = a * a;
    const float a4 = a2 * a2;
    const float a8 = a4 * a4;
    return a * ((1.0f - a2 * (1.0f / 6.0f)) + a4 * (1.0f / 120.0f - a2 * (1.0f / 5040.0f)) +
                a8 * (1.0f / 362880.0f - a2 * (1.0f / 39916800.0f)));
}

// After the shorter arc is chosen the angle lies in [0, pi / 2], so fixed polynomials give the
// sine weights to within a few float ulps without the C library's trigonometry (whose last bit
// may also differ between machines). Both ends are exact: t = 0 gives a, t = 1 gives b.
inline vx_quat vx_quat_slerp_inline(const vx_quat& a, const vx_quat& b_in, float t)
{
    vx_quat b = b_in;
    float d = a.dot(b);
    if (d < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (1.0f - d > 0.0001f)
    {
        const float theta = vx_slerp_acos(d);
        const float s = vx_slerp_sin(theta);
        wa = vx_slerp_sin((1.0f - t) * theta) / s;
        wb = vx_slerp_sin(t * theta) / s;
    }
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
