#pragma once
// Matrices and quaternions: the types with their members and operators. All matrices are
// column-major (element index = column * rows + row), vectors are columns, A * B applies B first.
// 4x4 translation lives in elements 12-14. Rotations are right-handed; Euler angles (a, b, c) mean
// Rz(c) * Ry(b) * Rx(a). The named operations (rotations, conversions, slerp) are in vx_mat.h: a
// file that holds these types needs only this header, so a change to those operations recompiles
// only the files that use them.

#include "engine/core/math/vx_vec_types.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------
// vx_mat3: 3x3 single precision.
// ---------------------------------------------------------------------------
struct vx_mat3
{
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    // Identity.
    constexpr vx_mat3() = default;

    constexpr float& operator[](int i) { return m[i]; }
    constexpr float operator[](int i) const { return m[i]; }
    constexpr float& at(int row, int col) { return m[col * 3 + row]; }
    constexpr float at(int row, int col) const { return m[col * 3 + row]; }

    constexpr vx_vec3 column(int i) const { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }
    constexpr void set_column(int i, const vx_vec3& v)
    {
        m[i * 3] = v.x;
        m[i * 3 + 1] = v.y;
        m[i * 3 + 2] = v.z;
    }

    // this = this * b.
    void multiply(const vx_mat3& b);
    // Adjugate over the determinant; a determinant of exactly 0 gives the identity.
    vx_mat3 inverse() const;
    // inverse() * v, recomputing the inverse on each call.
    vx_vec3 inverse_transform(const vx_vec3& v) const;

    friend constexpr bool operator==(const vx_mat3&, const vx_mat3&) = default;
};

vx_mat3 vx_mat3_multiply(const vx_mat3& a, const vx_mat3& b);
vx_vec3 vx_mat3_transform(const vx_mat3& m, const vx_vec3& v);

inline vx_mat3 operator*(const vx_mat3& a, const vx_mat3& b)
{
    return vx_mat3_multiply(a, b);
}
inline vx_vec3 operator*(const vx_mat3& m, const vx_vec3& v)
{
    return vx_mat3_transform(m, v);
}

// ---------------------------------------------------------------------------
// vx_mat3i: 3x3 integer, the 24 axis-aligned orientations of blocks.
// ---------------------------------------------------------------------------
struct vx_mat3i
{
    std::int32_t m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // Identity.
    constexpr vx_mat3i() = default;

    constexpr std::int32_t& operator[](int i) { return m[i]; }
    constexpr std::int32_t operator[](int i) const { return m[i]; }
    constexpr std::int32_t& at(int row, int col) { return m[col * 3 + row]; }
    constexpr std::int32_t at(int row, int col) const { return m[col * 3 + row]; }
    constexpr vx_vec3i column(int i) const { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

    vx_mat3 to_mat3() const;
    std::int32_t determinant() const;

    friend constexpr bool operator==(const vx_mat3i&, const vx_mat3i&) = default;
};

vx_vec3i vx_mat3i_transform(const vx_mat3i& m, const vx_vec3i& v);
vx_mat3i vx_mat3i_multiply(const vx_mat3i& a, const vx_mat3i& b);

inline vx_mat3i operator*(const vx_mat3i& a, const vx_mat3i& b)
{
    return vx_mat3i_multiply(a, b);
}
inline vx_vec3i operator*(const vx_mat3i& m, const vx_vec3i& v)
{
    return vx_mat3i_transform(m, v);
}

// ---------------------------------------------------------------------------
// vx_mat4_of<S>: 4x4 of a floating-point scalar. vx_mat4 (single precision, rendering) and
// vx_mat4d (double precision, world transforms) follow the same rules.
// ---------------------------------------------------------------------------
template <std::floating_point S>
struct vx_mat4_of
{
    using scalar = S;
    using vec3 = vx_vec3_of<S>;

    S m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Identity.
    constexpr vx_mat4_of() = default;

    constexpr S& operator[](int i) { return m[i]; }
    constexpr S operator[](int i) const { return m[i]; }
    constexpr S& at(int row, int col) { return m[col * 4 + row]; }
    constexpr S at(int row, int col) const { return m[col * 4 + row]; }

    void set_identity() { *this = vx_mat4_of(); }

    // The i-th column: four writable values.
    constexpr S* column(int i) { return m + i * 4; }
    constexpr const S* column(int i) const { return m + i * 4; }
    // The first three values of column i.
    constexpr vec3 column3(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2]}; }
    // Elements 12-14.
    constexpr vec3 translation() const { return {m[12], m[13], m[14]}; }
    constexpr void set_translation(const vec3& t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    // The setters below write only the upper-left 3x3.
    vx_mat3 to_mat3() const;
    void set_rotation(const vx_mat3& r);
    // Upper 3x3 = s * r, the product in single precision.
    void set_rotation_scaled(const vx_mat3& r, float s);
    // vx_mat3_from_euler of the angles in single precision.
    void set_rotation_euler(float a, float b, float c);
    void set_rotation_axis_angle(S angle, const vec3& axis);
    void set_rotation_x(S angle);
    void set_rotation_y(S angle);
    void set_rotation_z(S angle);
    // vx_mat3_rotation_z_to in single precision.
    void set_rotation_z_to(const vx_vec3& d);
    void set_scale(S x, S y, S z);
    void set_scale_uniform(S s);

    vec3 transform_point(const vec3& p) const
    {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Upper 3x3 * v, without translation.
    vec3 transform_direction(const vec3& v) const
    {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    // Full inverse by cofactors; a singular matrix gives infinite or not-a-number elements.
    vx_mat4_of inverse() const;
    // True when any element differs; a not-a-number element always differs.
    bool differs(const vx_mat4_of& b) const;

    // a * b.
    static vx_mat4_of product(const vx_mat4_of& a, const vx_mat4_of& b);
    // m * (p, 1).
    static vec3 transformed_point(const vx_mat4_of& m, const vec3& p);
    // inverse(m) * (p, 1), recomputing the inverse on each call.
    static vec3 inverse_transformed_point(const vx_mat4_of& m, const vec3& p);
    // Element-wise a - b.
    static vx_mat4_of difference(const vx_mat4_of& a, const vx_mat4_of& b);
    // View matrix: rows right, up, -forward; maps world points into a camera space looking
    // along -z.
    static vx_mat4_of view(const vec3& eye, const vec3& forward, const vec3& up, const vec3& right);

    friend constexpr bool operator==(const vx_mat4_of&, const vx_mat4_of&) = default;
};

extern template struct vx_mat4_of<float>;
extern template struct vx_mat4_of<double>;

using vx_mat4 = vx_mat4_of<float>;
using vx_mat4d = vx_mat4_of<double>;

// True when every element is a finite number.
template <typename S>
bool transform_is_finite(const vx_mat4_of<S>& t)
{
    for (const S v : t.m)
    {
        if (!std::isfinite(v))
        {
            return false;
        }
    }
    return true;
}

// True when every element is a finite number and the upper 3x3 can be inverted (its determinant,
// in double precision, is at least 1e-9 in size): a transform a body or a vehicle may take.
template <typename S>
bool transform_is_usable(const vx_mat4_of<S>& t)
{
    if (!transform_is_finite(t))
    {
        return false;
    }
    const auto e = [&](int row, int col) { return static_cast<double>(t.at(row, col)); };
    const double det = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                       e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                       e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
    return det >= 1e-9 || det <= -1e-9;
}

template <typename S>
vx_mat4_of<S> operator*(const vx_mat4_of<S>& a, const vx_mat4_of<S>& b)
{
    return vx_mat4_of<S>::product(a, b);
}

// ---------------------------------------------------------------------------
// vx_quat: {x, y, z, w}, identity (0, 0, 0, 1).
// ---------------------------------------------------------------------------
struct vx_quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Identity.
    constexpr vx_quat() = default;
    constexpr vx_quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr float dot(const vx_quat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

    // Rotation matrix of a unit quaternion (computed in single precision).
    vx_mat3 to_mat3() const;
    void to_mat4_rotation(vx_mat4& out) const;
    void to_mat4d_rotation(vx_mat4d& out) const;

    friend constexpr bool operator==(const vx_quat&, const vx_quat&) = default;
};

static_assert(sizeof(vx_mat3) == 36 && std::is_trivially_copyable_v<vx_mat3>);
static_assert(sizeof(vx_mat3i) == 36 && std::is_trivially_copyable_v<vx_mat3i>);
static_assert(sizeof(vx_mat4) == 64 && std::is_trivially_copyable_v<vx_mat4>);
static_assert(sizeof(vx_mat4d) == 128 && std::is_trivially_copyable_v<vx_mat4d>);
static_assert(sizeof(vx_quat) == 16 && std::is_trivially_copyable_v<vx_quat>);
