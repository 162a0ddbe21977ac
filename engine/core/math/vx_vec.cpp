/*
 * Computes the vector and colour operations that need trigonometry, a square root, a table or a
 * guarded conversion. Each function works only on its arguments and constants, so there is no call
 * order to keep; normalise alone changes its object. The colour conversions share one
 * float-to-byte step that wraps modulo 256 instead of saturating, and the blend relies on that
 * wrap for falling channels.
 */
#include "engine/core/math/vx_vec.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Truncates toward zero and keeps the low byte, as a plain integer-to-byte store does.
// Values out of the 32-bit range and not-a-number give 0.
std::uint8_t truncate_to_byte(float f)
{
    // Converting an out-of-range float to an integer is undefined, so the test comes before the
    // cast; writing it negated also catches not-a-number, for which both comparisons are false.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
    {
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(f)) & 0xFFu);
}

// Clamps to [0, 1]: not greater than 0 (or not a number) gives 0, not below 1 gives 1.
float clamp_unit(float v)
{
    if (!(v > 0.0f))
    {
        return 0.0f;
    }
    if (!(v < 1.0f))
    {
        return 1.0f;
    }
    return v;
}

} // namespace

void vx_vec2::normalise()
{
    const float len = std::sqrt(length_squared());
    // A zero or not-a-number length fails this test and yields the unit vector (1, 0).
    if (len > 0.0f)
    {
        x /= len;
        y /= len;
    }
    else
    {
        x = 1.0f;
        y = 0.0f;
    }
}

float vx_vec2_signed_angle(const vx_vec2& a, const vx_vec2& b)
{
    float d = a.x * b.x + a.y * b.y;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // not-a-number.
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    const float theta = std::acos(d);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // a turned by +theta and by -theta.
    const float px = a.x * c - a.y * s;
    const float py = a.x * s + a.y * c;
    const float nx = a.x * c + a.y * s;
    const float ny = -a.x * s + a.y * c;
    const float plus_dist = std::fabs(px - b.x) + std::fabs(py - b.y);
    const float minus_dist = std::fabs(nx - b.x) + std::fabs(ny - b.y);
    // acos gives only the size of the angle, so the sign comes from whichever turned copy of a
    // lands nearer b. For a = (1, 0) and b = (0, 1), the +theta copy matches and the result is
    // +pi/2.
    return plus_dist < minus_dist ? theta : -theta;
}

vx_vec3 vx_vec3_rotate_x(const vx_vec3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x, v.y * c - v.z * s, v.z * c + v.y * s};
}

vx_vec3 vx_vec3_rotate_y(const vx_vec3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

vx_vec3i vx_vec3i_div_scalar(const vx_vec3i& v, std::int32_t k)
{
    auto div = [k](std::int32_t a) -> std::int32_t
    {
        if (k == 0)
        {
            return 0;
        }
        // The lowest 32-bit value divided by -1 overflows, so this divisor is handled as a
        // wrapping negation.
        if (k == -1)
        {
            return vx_detail::wrap_sub(0, a);
        }
        return a / k;
    };
    return {div(v.x), div(v.y), div(v.z)};
}

vx_color vx_color_lerp(const vx_color& a, const vx_color& b, float t)
{
    auto channel = [t](std::uint8_t from, std::uint8_t to) -> std::uint8_t
    {
        const float step = (static_cast<float>(to) - static_cast<float>(from)) * t;
        // A negative step works through byte wrap: from 200 to 100 at t = 0.5 the step is -50,
        // stored as 206, and 200 + 206 = 406 narrows to 150.
        return static_cast<std::uint8_t>(from + truncate_to_byte(step));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

vx_color vx_color_from_vec3(const vx_vec3& v)
{
    return {truncate_to_byte(v.x * 255.0f), truncate_to_byte(v.y * 255.0f), truncate_to_byte(v.z * 255.0f),
            255};
}

vx_color vx_color_from_hsv(float h, float s, float v)
{
    h = clamp_unit(h);
    s = clamp_unit(s);
    v = clamp_unit(v);
    constexpr float sixth = 1.0f / 6.0f;
    const float chroma = s * v;
    // Rises and falls between 0 and chroma across neighbouring sixths of the hue. With s = v = 1,
    // h = 0.25 gives x = 0.5 and the colour (127, 255, 0).
    const float x = chroma * (1.0f - std::fabs(std::fmod(h / sixth, 2.0f) - 1.0f));
    const float m = v - chroma;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    if (h < sixth)
    {
        r = chroma;
        g = x;
    }
    else if (h < 1.0f / 3.0f)
    {
        r = x;
        g = chroma;
    }
    else if (h < 1.0f / 2.0f)
    {
        g = chroma;
        b = x;
    }
    else if (h < 2.0f / 3.0f)
    {
        g = x;
        b = chroma;
    }
    else if (h < 5.0f / 6.0f)
    {
        r = x;
        b = chroma;
    }
    else
    {
        // Hue 1 also lands here with x = 0, giving the same colour as hue 0.
        r = chroma;
        b = x;
    }
    return {truncate_to_byte((m + r) * 255.0f), truncate_to_byte((m + g) * 255.0f),
            truncate_to_byte((m + b) * 255.0f), 255};
}

vx_color palette16_color(std::uint32_t index)
{
    static constexpr vx_color palette[16] = {
        {255, 241, 232, 255}, {29, 43, 83, 255},    {126, 37, 83, 255},   {0, 135, 81, 255},
        {171, 82, 54, 255},   {95, 87, 79, 255},    {194, 195, 199, 255}, {251, 36, 228, 255},
        {255, 0, 77, 255},    {255, 163, 0, 255},   {255, 255, 39, 255},  {0, 231, 86, 255},
        {41, 173, 255, 255},  {131, 118, 156, 255}, {255, 119, 168, 255}, {255, 204, 170, 255},
    };
    return palette[index & 15u];
}
