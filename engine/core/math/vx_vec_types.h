/*
 * Plain value types for geometry, colour and flags, nearly all usable in constant expressions.
 * Compound operators on the three-component types change the object through a named member such as
 * add or scale, while the free binary operators build a new value and leave their operands alone.
 * Integer vectors add and subtract through the vx_detail helpers, so overflow wraps instead of
 * being undefined; the floating-point operators make no range or zero checks. The assertions at
 * the end stop the build if a size or copy property changes.
 */
#pragma once
// Small value types: single, integer and double precision vectors, RGBA colour, flag word, with
// their members and arithmetic operators. Layouts are fixed (raw copies go into buffers and vertex
// records). The named operations on them are in vx_vec.h: a file that holds these types needs
// only this header, so a change to those operations recompiles only the files that use them.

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
    // The initialisers make a default-constructed vector (0, 0), not indeterminate. The type stays
    // trivially copyable, which raw copies need, though it is not trivially default constructible.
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

constexpr vx_vec2 operator+(const vx_vec2& a, const vx_vec2& b)
{
    return {a.x + b.x, a.y + b.y};
}
constexpr vx_vec2 operator-(const vx_vec2& a, const vx_vec2& b)
{
    return {a.x - b.x, a.y - b.y};
}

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
    // Unsigned arithmetic is modulo 2^32 and the cast back keeps the same bits, so 2147483647 + 1
    // gives -2147483648. Adding the signed values directly would be undefined on overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b)
{
    // Keeps the low 32 bits of the product, which are the same for signed and unsigned operands:
    // 65536 * 65536 gives 0, and -3 * 5 still gives -15.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
} // namespace vx_detail

constexpr vx_vec2i operator+(const vx_vec2i& a, const vx_vec2i& b)
{
    return {vx_detail::wrap_add(a.x, b.x), vx_detail::wrap_add(a.y, b.y)};
}
constexpr vx_vec2i operator-(const vx_vec2i& a, const vx_vec2i& b)
{
    return {vx_detail::wrap_sub(a.x, b.x), vx_detail::wrap_sub(a.y, b.y)};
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

    // An index other than 0 or 1 selects z, so 3 or -1 gives z as well as 2. Choosing members by
    // name, rather than stepping a pointer on from x, keeps this valid in constant expressions.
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
        // s is a copy, so v.scale(v.x) multiplies all three components by the old x: (2, 3, 4)
        // becomes (4, 6, 8). Taken by reference, it would change after this line.
        x *= s;
        y *= s;
        z *= s;
    }
    constexpr void divide(S s)
    {
        // There is no test for zero: under IEEE arithmetic a zero divisor gives infinities, or
        // not-a-number for a component that is itself 0. normalise tests its length before calling
        // this.
        x /= s;
        y /= s;
        z /= s;
    }

    // std::sqrt is not constexpr in C++20, so neither are this, distance and normalise. To find
    // the longer of two vectors, length_squared is enough and saves the root.
    S length() const { return std::sqrt(length_squared()); }
    constexpr S length_squared() const { return x * x + y * y + z * z; }
    // Subtracts in S before squaring, so two double-precision points close together but far from
    // the origin keep their precision. (1, 2, 3) to (4, 6, 3) is sqrt(9 + 16 + 0) = 5.
    S distance(const vx_vec3_of& p) const { return vx_vec3_of(x - p.x, y - p.y, z - p.z).length(); }
    constexpr S dot(const vx_vec3_of& v) const { return x * v.x + y * v.y + z * v.z; }
    // Unit length in place; a zero (or not-a-number) length gives (1, 0, 0).
    void normalise()
    {
        const S len = length();
        // A comparison with not-a-number is false, so this one test sends both bad lengths to the
        // fallback.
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
        // With x = 2 and b.x = 10, t = 0.25 gives 4 and t = 1.5 runs on to 14. At t = 1 rounding
        // can leave the result slightly off b, so an exact comparison with b may fail.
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
    // Exact comparison per component, with no tolerance: 0 equals -0, and a vector holding
    // not-a-number is not equal even to itself.
    friend constexpr bool operator==(const vx_vec3_of&, const vx_vec3_of&) = default;
};

using vx_vec3 = vx_vec3_of<float>;
using vx_vec3d = vx_vec3_of<double>;

// S is deduced from both operands and must agree, so adding a vx_vec3 to a vx_vec3d does not
// compile; one has to be converted explicitly first.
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
// type_identity_t keeps s out of deduction: S comes from the vector alone and the scalar converts
// to it. Without it, vx_vec3 * 0.5 would deduce both float and double and fail to compile.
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
        // float holds every integer up to 2^24 in magnitude; beyond that the cast rounds, so
        // 16777217 becomes 16777216.
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr vx_vec3i& operator+=(const vx_vec3i& v)
    {
        add(v);
        return *this;
    }
    // C++20 derives != from this operator, so != and differs give the same answer.
    friend constexpr bool operator==(const vx_vec3i& a, const vx_vec3i& b) { return a.equals(b); }
};

constexpr vx_vec3i operator+(const vx_vec3i& a, const vx_vec3i& b)
{
    return {vx_detail::wrap_add(a.x, b.x), vx_detail::wrap_add(a.y, b.y), vx_detail::wrap_add(a.z, b.z)};
}
constexpr vx_vec3i operator-(const vx_vec3i& a, const vx_vec3i& b)
{
    return {vx_detail::wrap_sub(a.x, b.x), vx_detail::wrap_sub(a.y, b.y), vx_detail::wrap_sub(a.z, b.z)};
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
    // Drops w without dividing by it, so a homogeneous point needs that division done separately.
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
    // Alpha starts at 0 like the rest, so a default colour does not have full alpha.
    std::uint8_t a = 0;

    constexpr vx_color() = default;
    constexpr vx_color(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_)
    {
    }

    constexpr bool differs(const vx_color& c) const { return r != c.r || g != c.g || b != c.b || a != c.a; }
    friend constexpr bool operator==(const vx_color&, const vx_color&) = default;
};

// ---------------------------------------------------------------------------
// mask32: a 32-bit flag word. Bit numbers are taken & 31.
// ---------------------------------------------------------------------------
struct mask32
{
    std::uint32_t bits = 0;

    constexpr mask32() = default;
    // explicit, so a plain integer is not silently taken as a flag word in a call. Assigning one
    // is allowed through the operator below, which replaces all 32 bits.
    constexpr explicit mask32(std::uint32_t value) : bits(value) {}
    constexpr mask32& operator=(std::uint32_t value)
    {
        bits = value;
        return *this;
    }

    // The & 31 keeps the shift below 32, since a longer one is undefined. With bits = 6, n = 1
    // gives true, and so does n = 33, which names the same bit.
    constexpr bool test_bit(std::uint32_t n) const { return ((bits >> (n & 31u)) & 1u) != 0; }
    constexpr void set_bit(std::uint32_t n, bool on)
    {
        const std::uint32_t bit = 1u << (n & 31u);
        // Either case leaves the other bits alone: from bits = 5, setting bit 1 gives 7 and
        // clearing bit 0 gives 4.
        bits = on ? (bits | bit) : (bits & ~bit);
    }

    friend constexpr bool operator==(const mask32&, const mask32&) = default;
};

// Layout contract.
static_assert(sizeof(vx_vec2) == 8 && std::is_trivially_copyable_v<vx_vec2>);
static_assert(sizeof(vx_vec2i) == 8 && std::is_trivially_copyable_v<vx_vec2i>);
static_assert(sizeof(vx_vec3) == 12 && std::is_trivially_copyable_v<vx_vec3>);
static_assert(sizeof(vx_vec3i) == 12 && std::is_trivially_copyable_v<vx_vec3i>);
// Three doubles without padding, twice the size of vx_vec3, so a raw copy cannot stand in for a
// conversion between the two.
static_assert(sizeof(vx_vec3d) == 24 && std::is_trivially_copyable_v<vx_vec3d>);
static_assert(sizeof(vx_vec4) == 16 && std::is_trivially_copyable_v<vx_vec4>);
static_assert(sizeof(vx_color) == 4 && std::is_trivially_copyable_v<vx_color>);
static_assert(sizeof(mask32) == 4 && std::is_trivially_copyable_v<mask32>);
// Standard layout puts the first member at the object's own address and the rest in declaration
// order, so offsetof and byte offsets into these types are dependable.
static_assert(std::is_standard_layout_v<vx_vec3> && std::is_standard_layout_v<vx_vec3d> &&
              std::is_standard_layout_v<vx_color>);
