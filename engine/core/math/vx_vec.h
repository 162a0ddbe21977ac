#pragma once
// The named operations on the small value types of vx_vec_types.h (which this includes):
// component-wise arithmetic by name, rotations, conversions between precisions, colours, flag words.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cmath>
#include <cstdint>

// vx_vec2
constexpr vx_vec2 vx_vec2_add(const vx_vec2& a, const vx_vec2& b)
{
    return a + b;
}
constexpr vx_vec2 vx_vec2_sub(const vx_vec2& a, const vx_vec2& b)
{
    return a - b;
}

// Signed angle (radians) from unit vector a to unit vector b, in [-pi, pi]. Ties (0 and a half
// turn) give the negative angle.
float vx_vec2_signed_angle(const vx_vec2& a, const vx_vec2& b);

// vx_vec2i
constexpr vx_vec2i vx_vec2i_add(const vx_vec2i& a, const vx_vec2i& b)
{
    return a + b;
}
constexpr vx_vec2i vx_vec2i_sub(const vx_vec2i& a, const vx_vec2i& b)
{
    return a - b;
}

// vx_vec3 and vx_vec3d
// The operations of both precisions; each is named for its precision below.
namespace vx_vec3_ops
{
template <typename S>
constexpr vx_vec3_of<S> add(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return a + b;
}
template <typename S>
constexpr vx_vec3_of<S> sub(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return a - b;
}
template <typename S>
constexpr vx_vec3_of<S> mul(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
template <typename S>
constexpr vx_vec3_of<S> scale(const vx_vec3_of<S>& v, S s)
{
    return v * s;
}
template <typename S>
constexpr vx_vec3_of<S> scale_by(S s, const vx_vec3_of<S>& v)
{
    return s * v;
}
template <typename S>
constexpr vx_vec3_of<S> div_scalar(const vx_vec3_of<S>& v, S s)
{
    return v / s;
}
template <typename S>
constexpr vx_vec3_of<S> negate(const vx_vec3_of<S>& v)
{
    return -v;
}
template <typename S>
constexpr vx_vec3_of<S> cross(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename S>
constexpr S distance_squared(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return (a - b).length_squared();
}
// Component-wise a < b ? a : b (b's component when a's is not a number).
template <typename S>
constexpr vx_vec3_of<S> min(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
// Component-wise a > b ? a : b (b's component when a's is not a number).
template <typename S>
constexpr vx_vec3_of<S> max(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
} // namespace vx_vec3_ops

// True when every component is a finite number.
template <typename S>
bool vx_vec3_is_finite(const vx_vec3_of<S>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline constexpr auto& vx_vec3_add = vx_vec3_ops::add<float>;
inline constexpr auto& vx_vec3_sub = vx_vec3_ops::sub<float>;
inline constexpr auto& vx_vec3_mul = vx_vec3_ops::mul<float>;
inline constexpr auto& vx_vec3_scale = vx_vec3_ops::scale<float>;
inline constexpr auto& vx_vec3_scale_by = vx_vec3_ops::scale_by<float>;
inline constexpr auto& vx_vec3_div_scalar = vx_vec3_ops::div_scalar<float>;
inline constexpr auto& vx_vec3_cross = vx_vec3_ops::cross<float>;

inline constexpr auto& vx_vec3d_add = vx_vec3_ops::add<double>;
inline constexpr auto& vx_vec3d_sub = vx_vec3_ops::sub<double>;
inline constexpr auto& vx_vec3d_scale = vx_vec3_ops::scale<double>;
inline constexpr auto& vx_vec3d_div_scalar = vx_vec3_ops::div_scalar<double>;
inline constexpr auto& vx_vec3d_negate = vx_vec3_ops::negate<double>;
inline constexpr auto& vx_vec3d_cross = vx_vec3_ops::cross<double>;
inline constexpr auto& vx_vec3d_distance_squared = vx_vec3_ops::distance_squared<double>;
inline constexpr auto& vx_vec3d_min = vx_vec3_ops::min<double>;
inline constexpr auto& vx_vec3d_max = vx_vec3_ops::max<double>;

// x unchanged; y' = y cos - z sin; z' = z cos + y sin.
vx_vec3 vx_vec3_rotate_x(const vx_vec3& v, float angle);
// y unchanged; x' = x cos + z sin; z' = z cos - x sin.
vx_vec3 vx_vec3_rotate_y(const vx_vec3& v, float angle);

// vx_vec3i
constexpr vx_vec3i vx_vec3i_add(const vx_vec3i& a, const vx_vec3i& b)
{
    return a + b;
}
constexpr vx_vec3i vx_vec3i_sub(const vx_vec3i& a, const vx_vec3i& b)
{
    return a - b;
}
constexpr vx_vec3i vx_vec3i_mul(const vx_vec3i& a, const vx_vec3i& b)
{
    return {vx_detail::wrap_mul(a.x, b.x), vx_detail::wrap_mul(a.y, b.y), vx_detail::wrap_mul(a.z, b.z)};
}
// Each component divided by k, truncating toward zero. A divisor of 0 gives (0, 0, 0);
// the lowest value divided by -1 wraps to itself.
vx_vec3i vx_vec3i_div_scalar(const vx_vec3i& v, std::int32_t k);
// Each component with its top bit flipped, so that unsigned order of the result equals signed order
// of the input: the sort and hash key of grid coordinates.
constexpr std::array<std::uint32_t, 3> vx_vec3i_to_offset_binary(const vx_vec3i& v)
{
    return {static_cast<std::uint32_t>(v.x) ^ 0x80000000u, static_cast<std::uint32_t>(v.y) ^ 0x80000000u,
            static_cast<std::uint32_t>(v.z) ^ 0x80000000u};
}

constexpr vx_vec3d vx_vec3d_from_vec3(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}
// Narrows each component, rounding to nearest.
constexpr vx_vec3 vx_vec3_from_vec3d(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// vx_color
// Per byte: a + truncate((b - a) * t), in single precision.
vx_color vx_color_lerp(const vx_color& a, const vx_color& b, float t);
// Channels truncate(component * 255) of components in 0..1; alpha 255.
vx_color vx_color_from_vec3(const vx_vec3& v);
// Hue, saturation and value, each clamped to [0, 1]; alpha 255.
vx_color vx_color_from_hsv(float h, float s, float v);
// One of 16 fixed opaque colours, chosen by index & 15.
vx_color palette16_color(std::uint32_t index);

// mask32
constexpr mask32 mask32_construct(std::uint32_t value)
{
    return mask32(value);
}
constexpr bool mask32_test_bit(const mask32& m, std::uint32_t n)
{
    return m.test_bit(n);
}
constexpr void mask32_set_bit(mask32& m, std::uint32_t n, bool on)
{
    m.set_bit(n, on);
}
