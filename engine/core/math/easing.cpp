/*
 * Computes easing curves and moves values along them one step per call. The curve functions share
 * one convention: t is the elapsed time, b the start, c the total change and d the duration, so a
 * curve runs from about b at t = 0 to about b + c at t = d. set_target records where a blend
 * starts and how far it goes, and each update then evaluates the curve at the current step and
 * counts on, until it puts the value exactly on the target. Curves are computed in float, and
 * from_float turns the result into the value's own type.
 */
#include "engine/core/math/easing.h"

#include <cmath>

namespace
{

constexpr float half_pi = 1.5707964f;
constexpr float pi = 3.1415927f;

// Square root that stays defined outside the curve's domain (steps beyond the duration).
float root(float v)
{
    // The comparison is false for not a number as well, which therefore gives 0.
    return std::sqrt(v > 0.0f ? v : 0.0f);
}

// Multiplies n - 1 times, so n = 1 gives v back. Odd powers keep the sign, (-0.5)^3 = -0.125, and
// even ones lose it, which is why the callers treat even degrees apart.
float pow_n(float v, int n)
{
    float r = v;
    for (int i = 1; i < n; ++i)
    {
        r *= v;
    }
    return r;
}

// Four parabolas of equal steepness, each reaching 1 where it meets the next; the offsets move
// their low points, which lie at 0.75, 0.9375 and 0.984375 after the first. For v = 0.5 the second
// applies: 7.5625 * 0.04545² + 0.75 is about 0.766 of the change.
float bounce_out(float t, float b, float c, float d)
{
    float v = t / d;
    if (static_cast<double>(v) < 1.0 / 2.75)
    {
        return c * (7.5625f * v * v) + b;
    }
    if (v < 0.72727275f)
    {
        v -= 0.54545456f;
        return c * (7.5625f * v * v + 0.75f) + b;
    }
    if (v < 0.90909094f)
    {
        v -= 0.8181818f;
        return c * (7.5625f * v * v + 0.9375f) + b;
    }
    v -= 0.95454544f;
    return c * (7.5625f * v * v + 0.984375f) + b;
}

float power_curve(float t, float b, float c, float d, std::uint32_t mode, std::uint8_t degree)
{
    if (degree == 1)
    {
        return c * t / d + b;
    }
    // Degree 0 and degrees above 4 all end up as 5.
    const int p = (degree >= 2 && degree <= 4) ? degree : 5;
    // The divisor is kept at 1 or more, so a duration of zero still gives a finite result.
    const float l = t / std::fmax(1.0f, d);
    const float m = l - 1.0f;
    const float g = t / std::fmax(1.0f, d / 2.0f);
    const float h = g - 2.0f;
    switch (mode)
    {
    case e_blend_mode_in:
        return c * pow_n(l, p) + b;
    case e_blend_mode_out:
        // m runs from -1 to 0, so an odd power plus 1 climbs from 0 to 1, while an even power
        // falls from 1 to 0 and has to be subtracted. Halfway, degree 2 gives 0.75, degree 3 gives
        // 0.875 and degree 4 gives 0.9375 of the change.
        switch (p)
        {
        case 2:
            return b - c * l * (l - 2.0f);
        case 4:
            return b - c * (pow_n(m, 4) - 1.0f);
        default: // odd degrees
            return c * (pow_n(m, p) + 1.0f) + b;
        }
    default: // in-out
        // Below 1, g draws the in-curve at half height; beyond that, h runs from -1 to 0 and draws
        // the out-curve above it. Degree 3 with t = 7.5 and d = 10 has h = -0.5 and gives 0.5 *
        // (-0.125 + 2) = 0.9375.
        if (g < 1.0f)
        {
            return c * 0.5f * pow_n(g, p) + b;
        }
        switch (p)
        {
        case 2:
            return b - c * 0.5f * ((g - 1.0f) * (g - 3.0f) - 1.0f);
        case 4:
            return b - c * 0.5f * (pow_n(h, 4) - 2.0f);
        default:
            return c * 0.5f * (pow_n(h, p) + 2.0f) + b;
        }
    }
}

float evaluate(float t, float b, float c, float d, std::uint32_t mode, std::uint32_t kind, float s,
               std::uint8_t degree)
{
    if (mode == e_blend_mode_linear)
    {
        return c * t / d + b;
    }
    // An unknown mode stays at the start value, so a blend using it does not move until update
    // puts it on the target.
    if (mode > e_blend_mode_in_out)
    {
        return b;
    }
    const float u = t / d;
    const float l = t / std::fmax(1.0f, d);
    const float m = l - 1.0f;
    const float g = t / std::fmax(1.0f, d / 2.0f);
    const float h = g - 2.0f;
    const float e = u - 1.0f;
    switch (kind)
    {
    case e_blend_kind_power:
        return power_curve(t, b, c, d, mode, degree);
    case e_blend_kind_exponential:
        // The exponential never reaches zero: the in-curve starts at 2^-10, about 0.001 of the
        // change, and the out-curve ends as far short of the target. Both halves of in-out give
        // 0.5 at g = 1.
        if (mode == e_blend_mode_in)
        {
            return c * std::exp2(10.0f * (u - 1.0f)) + b;
        }
        if (mode == e_blend_mode_out)
        {
            return c * (1.0f - std::exp2(-10.0f * t / d)) + b;
        }
        if (g < 1.0f)
        {
            return c * 0.5f * std::exp2(10.0f * (g - 1.0f)) + b;
        }
        return c * 0.5f * (2.0f - std::exp2(-10.0f * (g - 1.0f))) + b;
    case e_blend_kind_sine:
        if (mode == e_blend_mode_in)
        {
            return c - c * std::cos(u * half_pi) + b;
        }
        if (mode == e_blend_mode_out)
        {
            return c * std::sin(u * half_pi) + b;
        }
        return b - c * 0.5f * (std::cos(pi * t / d) - 1.0f);
    case e_blend_kind_circular:
        // Follows a quarter circle: with t = 6 and d = 10, l is 0.6, the root is 0.8 and the
        // in-curve has covered 0.2 of the change.
        if (mode == e_blend_mode_in)
        {
            return b - c * (root(1.0f - l * l) - 1.0f);
        }
        if (mode == e_blend_mode_out)
        {
            return c * root(1.0f - m * m) + b;
        }
        if (g < 1.0f)
        {
            return b - c * 0.5f * (root(1.0f - g * g) - 1.0f);
        }
        return c * 0.5f * (root(1.0f - h * h) + 1.0f) + b;
    case e_blend_kind_back:
        // The in-curve first moves away from the target, while u is below s / (s + 1): s = 1 and u
        // = 0.25 give -0.03125 of the change. The out-curve mirrors this and passes the target
        // before it settles.
        if (mode == e_blend_mode_in)
        {
            return c * u * u * ((s + 1.0f) * u - s) + b;
        }
        if (mode == e_blend_mode_out)
        {
            return c * (e * e * ((s + 1.0f) * e + s) + 1.0f) + b;
        }
        {
            const float s2 = s * 1.525f;
            if (g < 1.0f)
            {
                return c * 0.5f * (g * g * ((s2 + 1.0f) * g - s2)) + b;
            }
            return c * 0.5f * (h * h * ((s2 + 1.0f) * h + s2) + 2.0f) + b;
        }
    default: // bounce
        // The in-curve is the out-curve run backwards and subtracted from the full change. The
        // start passed on is 0, because b is added once at the end.
        if (mode == e_blend_mode_in)
        {
            return c - bounce_out(d - t, 0.0f, c, d) + b;
        }
        if (mode == e_blend_mode_out)
        {
            return bounce_out(t, b, c, d);
        }
        // Each half runs its bounce at double speed and half height, and both give c / 2 at t = d
        // / 2, so they join without a jump.
        if (t < d / 2.0f)
        {
            return (c - bounce_out(d - 2.0f * t, 0.0f, c, d)) * 0.5f + b;
        }
        return bounce_out(2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
    }
}

// Single-precision result as T: short values truncate toward zero (clamped to the 16-bit range,
// not a number giving 0).
template <typename T>
T from_float(float v)
{
    if constexpr (std::same_as<T, float>)
    {
        return v;
    }
    else
    {
        // Both this test and the clamps must come before the cast, since converting not a number
        // or an out-of-range float to an integer is undefined. 12.9 gives 12, -12.9 gives -12 and
        // 40000 gives 32767.
        if (!(v == v))
        {
            return 0;
        }
        const float tv = std::trunc(v);
        if (tv <= -32768.0f)
        {
            return -32768;
        }
        if (tv >= 32767.0f)
        {
            return 32767;
        }
        return static_cast<T>(tv);
    }
}

template <typename T>
float magnitude(T v)
{
    return std::fabs(static_cast<float>(v));
}

} // namespace

template <blend_scalar T>
T ease_bounce_out(float t, T b, T c, float d)
{
    return from_float<T>(bounce_out(t, static_cast<float>(b), static_cast<float>(c), d));
}

// The template bodies exist only in this source file, so other files can link just the types
// instantiated here.
template float ease_bounce_out<float>(float, float, float, float);
template short ease_bounce_out<short>(float, short, short, float);

template <blend_scalar T>
c_math_blend_value<T>::c_math_blend_value(T initial, float duration_, std::uint32_t mode_,
                                          std::uint32_t kind_)
    : mode(mode_), kind(kind_), target(initial), value(initial), duration(duration_), start(initial),
      change(static_cast<T>(initial - initial))
{
}

template <blend_scalar T>
c_math_blend_value<T>& c_math_blend_value<T>::set_target(T new_target)
{
    if (new_target == target)
    {
        return *this;
    }
    // A small shift of a float target keeps the step count, so a slowly drifting target does not
    // restart the blend again and again. For short any difference is at least 1 and restarts it.
    if (magnitude(static_cast<T>(new_target - target)) > 0.1f)
    {
        step = 0.0f;
    }
    // The new blend sets out from the current value, not the old target, so nothing jumps: at 40
    // on the way to 100, a new target of 20 gives start 40 and change -20.
    start = value;
    target = new_target;
    change = static_cast<T>(new_target - value);
    return *this;
}

template <blend_scalar T>
void c_math_blend_value<T>::update()
{
    // With duration 2 the first call only counts, the second and third evaluate steps 1 and 2, and
    // the fourth lands on the target. Steps counted up from 0 never reach the curve with a
    // duration of zero, as no step is both above 0 and within it.
    if (magnitude(change) > 0.001f && step <= duration)
    {
        if (step != 0.0f)
        {
            value = evaluate_curve(step, start, change, duration, mode, kind);
        }
        step += 1.0f;
        return;
    }
    value = target;
    start = target;
    change = static_cast<T>(target - target);
    step = 0.0f;
}

template <blend_scalar T>
bool c_math_blend_value<T>::is_blending() const
{
    // Stays true after the last curve step and turns false only with the update that lands, since
    // that one clears the change.
    return magnitude(change) > 0.001f;
}

template <blend_scalar T>
T c_math_blend_value<T>::evaluate_curve(float t, T b, T c, float d, std::uint32_t mode_,
                                        std::uint32_t kind_) const
{
    // The curve is always taken from the stored start, so the truncation of short values does not
    // add up from step to step.
    return from_float<T>(
        evaluate(t, static_cast<float>(b), static_cast<float>(c), d, mode_, kind_, overshoot, degree));
}

template class c_math_blend_value<float>;
template class c_math_blend_value<short>;

// The fields are set directly, not through set_target, so all four channels begin at rest on the
// given colour and no blend runs.
blend_color8::blend_color8(const vx_color& color, float duration)
{
    c_math_blend_value<short>* channels[4] = {&red, &green, &blue, &alpha};
    const std::uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i)
    {
        c_math_blend_value<short>& ch = *channels[i];
        ch.duration = duration;
        ch.target = bytes[i];
        ch.value = bytes[i];
        ch.start = bytes[i];
        ch.change = 0;
        ch.step = 0.0f;
    }
}

vx_color blend_color8::get() const
{
    return {static_cast<std::uint8_t>(red.value), static_cast<std::uint8_t>(green.value),
            static_cast<std::uint8_t>(blue.value), static_cast<std::uint8_t>(alpha.value)};
}
