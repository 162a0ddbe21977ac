#pragma once
// Scalar helpers: minimum, maximum, clamping and interpolation; quaternion of a physics basis.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The very same bits (a zero's sign and a NaN's payload too).
template <typename T>
[[nodiscard]] bool same_bit_pattern(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// a < b ? a : b (b when either is not a number).
constexpr float float_min(float a, float b)
{
    return a < b ? a : b;
}
// a > b ? a : b (b when either is not a number).
constexpr float float_max(float a, float b)
{
    return a > b ? a : b;
}
constexpr double double_min(double a, double b)
{
    return a < b ? a : b;
}
constexpr double double_max(double a, double b)
{
    return a > b ? a : b;
}
constexpr std::int32_t int_max(std::int32_t a, std::int32_t b)
{
    return b < a ? a : b;
}

// v = max(v, lo) then min(v, hi), stored back and returned. Not a number becomes lo; lo > hi gives hi.
constexpr float float_clamp_in_place(float& v, float lo, float hi)
{
    v = v > lo ? v : lo;
    v = v < hi ? v : hi;
    return v;
}
// The value truncated toward zero as a 32-bit integer: not a number gives 0, a value beyond the
// range gives the nearer end of it. Every float or double from outside goes through this.
constexpr std::int32_t checked_int32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}
// Unsigned clamp in place.
constexpr void u32_clamp_in_place(std::uint32_t& v, std::uint32_t lo, std::uint32_t hi)
{
    v = lo < v ? v : lo;
    v = v < hi ? v : hi;
}

// (b - a) * t + a.
constexpr float float_lerp(float a, float b, float t)
{
    return (b - a) * t + a;
}
// (b - a) * t + a in double precision.
constexpr double double_lerp(double a, double b, float t)
{
    return (b - a) * static_cast<double>(t) + a;
}
// (b - a) * t + a per component.
constexpr vx_vec3 vx_vec3_lerp(const vx_vec3& a, const vx_vec3& b, float t)
{
    return {(b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y, (b.z - a.z) * t + a.z};
}

// A 3x3 rotation basis of the physics library, as its three rows (row i, column j = row[i][j]).
struct vx_bt_basis
{
    vx_vec3d row[3];
};

// The basis of the first three columns of a transform: row i = column i of m. Converting it with
// vx_quat_from_bt_basis gives the quaternion of m's upper 3x3.
constexpr vx_bt_basis vx_bt_basis_from_columns(const vx_mat4d& m)
{
    return {{m.column3(0), m.column3(1), m.column3(2)}};
}

// Quaternion of the rotation whose COLUMNS are the basis rows (element (i, j) = basis (j, i)).
// For a basis B that rotates column vectors (v' = B v) this is the quaternion of B transposed,
// i.e. of the inverse rotation: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) give +90 degrees about z.
vx_quat vx_quat_from_bt_basis(const vx_bt_basis& basis);
