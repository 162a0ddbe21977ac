#pragma once
// Small value types: single, integer and double precision vectors, RGBA colour, flag word.
// Layouts are fixed (raw copies go into buffers and vertex records).

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------
// vx_vec2
// ---------------------------------------------------------------------------
struct vx_vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr vx_vec2() = default;
    constexpr vx_vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr float length_squared() const { return x * x + y * y; }
    // Unit length in place; a zero (or not-a-number) length gives (1, 0).
    void normalise();

    constexpr vx_vec2& operator+=(const vx_vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr vx_vec2& operator-=(const vx_vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    friend constexpr bool operator==(const vx_vec2&, const vx_vec2&) = default;
};

constexpr vx_vec2 vx_vec2_add(const vx_vec2& a, const vx_vec2& b)
{
    return {a.x + b.x, a.y + b.y};
}
constexpr vx_vec2 vx_vec2_sub(const vx_vec2& a, const vx_vec2& b)
{
    return {a.x - b.x, a.y - b.y};
}
constexpr vx_vec2 operator+(const vx_vec2& a, const vx_vec2& b)
{
    return vx_vec2_add(a, b);
}
constexpr vx_vec2 operator-(const vx_vec2& a, const vx_vec2& b)
{
    return vx_vec2_sub(a, b);
}

// Signed angle (radians) from unit vector a to unit vector b, in [-pi, pi]. Ties (0 and a half
// turn) give the negative angle.
float vx_vec2_signed_angle(const vx_vec2& a, const vx_vec2& b);

// ---------------------------------------------------------------------------
// vx_vec2i
// ---------------------------------------------------------------------------
struct vx_vec2i
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr vx_vec2i() = default;
    constexpr vx_vec2i(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(const vx_vec2i&, const vx_vec2i&) = default;
};

namespace vx_detail
{
// 32-bit wrap-around integer arithmetic without signed overflow.
constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
} // namespace vx_detail

constexpr vx_vec2i vx_vec2i_add(const vx_vec2i& a, const vx_vec2i& b)
{
    return {vx_detail::wrap_add(a.x, b.x), vx_detail::wrap_add(a.y, b.y)};
}
constexpr vx_vec2i vx_vec2i_sub(const vx_vec2i& a, const vx_vec2i& b)
{
    return {vx_detail::wrap_sub(a.x, b.x), vx_detail::wrap_sub(a.y, b.y)};
}
constexpr vx_vec2i operator+(const vx_vec2i& a, const vx_vec2i& b)
{
    return vx_vec2i_add(a, b);
}
constexpr vx_vec2i operator-(const vx_vec2i& a, const vx_vec2i& b)
{
    return vx_vec2i_sub(a, b);
}

// ---------------------------------------------------------------------------
// vx_vec3_of<S>: three components of a floating-point scalar. vx_vec3 (single precision:
// local positions, directions, colours) and vx_vec3d (double precision: world positions)
// follow the same rules.
// ---------------------------------------------------------------------------
template <std::floating_point S>
struct vx_vec3_of
{
    using scalar = S;

    S x = 0;
    S y = 0;
    S z = 0;

    constexpr vx_vec3_of() = default;
    constexpr vx_vec3_of(S x_, S y_, S z_) : x(x_), y(y_), z(z_) {}

    constexpr S& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr S operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr void add(const vx_vec3_of& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    constexpr void subtract(const vx_vec3_of& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    constexpr void scale(S s)
    {
        x *= s;
        y *= s;
        z *= s;
    }
    constexpr void divide(S s)
    {
        x /= s;
        y /= s;
        z /= s;
    }

    S length() const { return std::sqrt(length_squared()); }
    constexpr S length_squared() const { return x * x + y * y + z * z; }
    S distance(const vx_vec3_of& p) const { return vx_vec3_of(x - p.x, y - p.y, z - p.z).length(); }
    constexpr S dot(const vx_vec3_of& v) const { return x * v.x + y * v.y + z * v.z; }
    // Unit length in place; a zero (or not-a-number) length gives (1, 0, 0).
    void normalise()
    {
        const S len = length();
        if (len > 0)
        {
            divide(len);
        }
        else
        {
            *this = vx_vec3_of(1, 0, 0);
        }
    }
    // Projection onto the horizontal plane: (x, z).
    constexpr vx_vec2 xz() const requires std::same_as<S, float> { return {x, z}; }
    // a + (b - a) * t per component; t is not clamped.
    constexpr vx_vec3_of lerp(const vx_vec3_of& b, S t) const
    {
        return {x + (b.x - x) * t, y + (b.y - y) * t, z + (b.z - z) * t};
    }

    constexpr vx_vec3_of& operator+=(const vx_vec3_of& v)
    {
        add(v);
        return *this;
    }
    constexpr vx_vec3_of& operator-=(const vx_vec3_of& v)
    {
        subtract(v);
        return *this;
    }
    constexpr vx_vec3_of& operator*=(S s)
    {
        scale(s);
        return *this;
    }
    constexpr vx_vec3_of& operator/=(S s)
    {
        divide(s);
        return *this;
    }
    friend constexpr bool operator==(const vx_vec3_of&, const vx_vec3_of&) = default;
};

using vx_vec3 = vx_vec3_of<float>;
using vx_vec3d = vx_vec3_of<double>;

template <typename S>
constexpr vx_vec3_of<S> operator+(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename S>
constexpr vx_vec3_of<S> operator-(const vx_vec3_of<S>& a, const vx_vec3_of<S>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Flips each sign bit: a zero component becomes -0.
template <typename S>
constexpr vx_vec3_of<S> operator-(const vx_vec3_of<S>& v)
{
    return {-v.x, -v.y, -v.z};
}
template <typename S>
constexpr vx_vec3_of<S> operator*(const vx_vec3_of<S>& v, std::type_identity_t<S> s)
{
    return {v.x * s, v.y * s, v.z * s};
}
template <typename S>
constexpr vx_vec3_of<S> operator*(std::type_identity_t<S> s, const vx_vec3_of<S>& v)
{
    return {s * v.x, s * v.y, s * v.z};
}
template <typename S>
constexpr vx_vec3_of<S> operator/(const vx_vec3_of<S>& v, std::type_identity_t<S> s)
{
    return {v.x / s, v.y / s, v.z / s};
}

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

// ---------------------------------------------------------------------------
// vx_vec3i
// ---------------------------------------------------------------------------
struct vx_vec3i
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    constexpr vx_vec3i() = default;
    constexpr vx_vec3i(std::int32_t x_, std::int32_t y_, std::int32_t z_) : x(x_), y(y_), z(z_) {}

    constexpr void add(const vx_vec3i& v)
    {
        x = vx_detail::wrap_add(x, v.x);
        y = vx_detail::wrap_add(y, v.y);
        z = vx_detail::wrap_add(z, v.z);
    }
    constexpr bool equals(const vx_vec3i& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool differs(const vx_vec3i& v) const { return x != v.x || y != v.y || z != v.z; }
    constexpr vx_vec3 to_vec3() const
    {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr vx_vec3i& operator+=(const vx_vec3i& v)
    {
        add(v);
        return *this;
    }
    friend constexpr bool operator==(const vx_vec3i& a, const vx_vec3i& b) { return a.equals(b); }
};

constexpr vx_vec3i vx_vec3i_add(const vx_vec3i& a, const vx_vec3i& b)
{
    return {vx_detail::wrap_add(a.x, b.x), vx_detail::wrap_add(a.y, b.y), vx_detail::wrap_add(a.z, b.z)};
}
constexpr vx_vec3i vx_vec3i_sub(const vx_vec3i& a, const vx_vec3i& b)
{
    return {vx_detail::wrap_sub(a.x, b.x), vx_detail::wrap_sub(a.y, b.y), vx_detail::wrap_sub(a.z, b.z)};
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

constexpr vx_vec3i operator+(const vx_vec3i& a, const vx_vec3i& b)
{
    return vx_vec3i_add(a, b);
}
constexpr vx_vec3i operator-(const vx_vec3i& a, const vx_vec3i& b)
{
    return vx_vec3i_sub(a, b);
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

// ---------------------------------------------------------------------------
// vx_vec4
// ---------------------------------------------------------------------------
struct vx_vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr vx_vec4() = default;
    constexpr vx_vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr vx_vec2 xy() const { return {x, y}; }
    constexpr vx_vec3 xyz() const { return {x, y, z}; }

    friend constexpr bool operator==(const vx_vec4&, const vx_vec4&) = default;
};

// ---------------------------------------------------------------------------
// vx_color: 8-bit RGBA, r first in memory.
// ---------------------------------------------------------------------------
struct vx_color
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr vx_color() = default;
    constexpr vx_color(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_)
    {
    }

    constexpr bool differs(const vx_color& c) const { return r != c.r || g != c.g || b != c.b || a != c.a; }
    friend constexpr bool operator==(const vx_color&, const vx_color&) = default;
};

// Per byte: a + truncate((b - a) * t), in single precision.
vx_color vx_color_lerp(const vx_color& a, const vx_color& b, float t);
// Channels truncate(component * 255) of components in 0..1; alpha 255.
vx_color vx_color_from_vec3(const vx_vec3& v);
// Hue, saturation and value, each clamped to [0, 1]; alpha 255.
vx_color vx_color_from_hsv(float h, float s, float v);
// One of 16 fixed opaque colours, chosen by index & 15.
vx_color palette16_color(std::uint32_t index);

// ---------------------------------------------------------------------------
// mask32: a 32-bit flag word. Bit numbers are taken & 31.
// ---------------------------------------------------------------------------
struct mask32
{
    std::uint32_t bits = 0;

    constexpr mask32() = default;
    constexpr explicit mask32(std::uint32_t value) : bits(value) {}
    constexpr mask32& operator=(std::uint32_t value)
    {
        bits = value;
        return *this;
    }

    constexpr bool test_bit(std::uint32_t n) const { return ((bits >> (n & 31u)) & 1u) != 0; }
    constexpr void set_bit(std::uint32_t n, bool on)
    {
        const std::uint32_t bit = 1u << (n & 31u);
        bits = on ? (bits | bit) : (bits & ~bit);
    }

    friend constexpr bool operator==(const mask32&, const mask32&) = default;
};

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

// Layout contract.
static_assert(sizeof(vx_vec2) == 8 && std::is_trivially_copyable_v<vx_vec2>);
static_assert(sizeof(vx_vec2i) == 8 && std::is_trivially_copyable_v<vx_vec2i>);
static_assert(sizeof(vx_vec3) == 12 && std::is_trivially_copyable_v<vx_vec3>);
static_assert(sizeof(vx_vec3i) == 12 && std::is_trivially_copyable_v<vx_vec3i>);
static_assert(sizeof(vx_vec3d) == 24 && std::is_trivially_copyable_v<vx_vec3d>);
static_assert(sizeof(vx_vec4) == 16 && std::is_trivially_copyable_v<vx_vec4>);
static_assert(sizeof(vx_color) == 4 && std::is_trivially_copyable_v<vx_color>);
static_assert(sizeof(mask32) == 4 && std::is_trivially_copyable_v<mask32>);
static_assert(std::is_standard_layout_v<vx_vec3> && std::is_standard_layout_v<vx_vec3d> &&
              std::is_standard_layout_v<vx_color>);
