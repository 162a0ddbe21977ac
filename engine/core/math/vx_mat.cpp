// Optimised under the sanitizers: the hull walks transform every sample point every tick.
#include "engine/core/math/vx_mat.h"

#include "engine/core/math/vx_quat_slerp_inline.h"

#include <cmath>

namespace
{

// Column-major 4x4 product a * b.
template <typename T>
void multiply4(const T* a, const T* b, T* out)
{
    // out must not overlap a or b, because elements are stored while later ones still read both
    // inputs.
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            out[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] +
                                 a[8 + row] * b[col * 4 + 2] + a[12 + row] * b[col * 4 + 3];
        }
    }
}

// General 4x4 inverse by cofactors with shared 2x2 minors. The determinant is expanded along the
// first column (elements 0-3) with their cofactors and inverted once. No singular test.
// Works on the transpose a[i][j] = m[4i + j]: inverting it in row-major terms writes the inverse of m
// in column-major terms.
template <typename T>
void inverse4(const T* m, T* out)
{
    // All sixteen elements are read before out is written, so out may be the same array as m.
    const T a00 = m[0], a01 = m[1], a02 = m[2], a03 = m[3];
    const T a10 = m[4], a11 = m[5], a12 = m[6], a13 = m[7];
    const T a20 = m[8], a21 = m[9], a22 = m[10], a23 = m[11];
    const T a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];

    // s0 to s5 are the 2x2 minors of rows 0 and 1 of a, c0 to c5 those of rows 2 and 3, both over
    // the column pairs 01, 02, 03, 12, 13, 23. A cofactor of an element in one half combines
    // minors of the other half.
    const T s0 = a00 * a11 - a10 * a01;
    const T s1 = a00 * a12 - a10 * a02;
    const T s2 = a00 * a13 - a10 * a03;
    const T s3 = a01 * a12 - a11 * a02;
    const T s4 = a01 * a13 - a11 * a03;
    const T s5 = a02 * a13 - a12 * a03;
    const T c5 = a22 * a33 - a32 * a23;
    const T c4 = a21 * a33 - a31 * a23;
    const T c3 = a21 * a32 - a31 * a22;
    const T c2 = a20 * a33 - a30 * a23;
    const T c1 = a20 * a32 - a30 * a22;
    const T c0 = a20 * a31 - a30 * a21;

    T adj[16];
    adj[0] = a11 * c5 - a12 * c4 + a13 * c3;
    adj[1] = -a01 * c5 + a02 * c4 - a03 * c3;
    adj[2] = a31 * s5 - a32 * s4 + a33 * s3;
    adj[3] = -a21 * s5 + a22 * s4 - a23 * s3;
    adj[4] = -a10 * c5 + a12 * c2 - a13 * c1;
    adj[5] = a00 * c5 - a02 * c2 + a03 * c1;
    adj[6] = -a30 * s5 + a32 * s2 - a33 * s1;
    adj[7] = a20 * s5 - a22 * s2 + a23 * s1;
    adj[8] = a10 * c4 - a11 * c2 + a13 * c0;
    adj[9] = -a00 * c4 + a01 * c2 - a03 * c0;
    adj[10] = a30 * s4 - a31 * s2 + a33 * s0;
    adj[11] = -a20 * s4 + a21 * s2 - a23 * s0;
    adj[12] = -a10 * c3 + a11 * c1 - a12 * c0;
    adj[13] = a00 * c3 - a01 * c1 + a02 * c0;
    adj[14] = -a30 * s3 + a31 * s1 - a32 * s0;
    adj[15] = a20 * s3 - a21 * s1 + a22 * s0;

    // Elements 0-3 (the first column) times their cofactors.
    const T det = a00 * adj[0] + a01 * adj[4] + a02 * adj[8] + a03 * adj[12];
    const T inv_det = T(1) / det;
    for (int i = 0; i < 16; ++i)
    {
        out[i] = adj[i] * inv_det;
    }
}

// View matrix: rows right, up, -forward; translation -(row . eye).
template <typename M, typename V>
M view_from_axes(const V& eye, const V& forward, const V& up, const V& right)
{
    // The axes are used as given, so they must be unit length and square to each other for the
    // result to be a rigid view.
    M out;
    out.m[0] = right.x;
    out.m[4] = right.y;
    out.m[8] = right.z;
    out.m[1] = up.x;
    out.m[5] = up.y;
    out.m[9] = up.z;
    out.m[2] = -forward.x;
    out.m[6] = -forward.y;
    out.m[10] = -forward.z;
    // Runs after the upper 3x3 is filled, since it reads those rows. It subtracts from the fourth
    // column that the default constructor left, which is why the column is not assigned above.
    for (int i = 0; i < 4; ++i)
    {
        out.m[12 + i] -= out.m[i] * eye.x + out.m[4 + i] * eye.y + out.m[8 + i] * eye.z;
    }
    return out;
}

// Column-major 4x4 times the point (p, 1).
template <typename V, typename T>
V transform_point4(const T* m, const V& p)
{
    // The bottom row is not read and there is no divide by w, so this suits affine transforms and
    // not perspective ones.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Copies from columns three apart to columns four apart; the fourth row and the translation keep
// their values.
template <typename T>
void set_upper3(T* m4, const vx_mat3& r)
{
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            m4[col * 4 + row] = static_cast<T>(r.m[col * 3 + row]);
        }
    }
}

template <typename T>
vx_mat3 get_upper3(const T* m4)
{
    vx_mat3 r;
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            r.m[col * 3 + row] = static_cast<float>(m4[col * 4 + row]);
        }
    }
    return r;
}

// Clears the upper 3x3 before writing the diagonal, so an earlier rotation is replaced and not
// scaled. The translation stays.
template <typename T>
void set_diag3(T* m4, T x, T y, T z)
{
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            m4[col * 4 + row] = T(0);
        }
    }
    m4[0] = x;
    m4[5] = y;
    m4[10] = z;
}

// The rotation about one axis (0 = x, 1 = y, 2 = z) by an angle of cosine c and sine s, as
// the upper 3x3 of a column-major matrix whose columns are `stride` apart. With (u, v) the
// next two axes in turn, column u gets +s in row v and column v gets -s in row u: Rx, Ry
// and Rz alike.
template <typename T>
void write_axis_rotation(T* m, int stride, int axis, T c, T s)
{
    // Starts from the identity because the row and column of the turning axis are not written
    // again below.
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            m[col * stride + row] = T(col == row ? 1 : 0);
        }
    }
    // For axis 1, u is 2 and v is 0: column 2 gets +s in row 0 and column 0 gets -s in row 2, the
    // usual signs of a y rotation.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    m[u * stride + u] = c;
    m[v * stride + v] = c;
    m[u * stride + v] = s;
    m[v * stride + u] = -s;
}

vx_mat3 mat3_about(int axis, float angle)
{
    vx_mat3 r;
    write_axis_rotation(r.m, 3, axis, std::cos(angle), std::sin(angle));
    return r;
}

// Cosine and sine of quarter turns are whole numbers, so the matrix is exact and repeated turns
// gather no rounding error.
vx_mat3i mat3i_about(int axis, std::int32_t k)
{
    vx_mat3i r;
    write_axis_rotation(r.m, 3, axis, quarter_turn_cos(k), quarter_turn_sin(k));
    return r;
}

// The remainder takes the sign of k (-1 gives -1, not 3), so the callers test both the positive
// and the negative form of a turn.
std::int32_t quarter_turn_rem(std::int32_t k)
{
    return k % 4;
}

} // namespace

// ---------------------------------------------------------------------------
// vx_mat3
// ---------------------------------------------------------------------------
void vx_mat3::multiply(const vx_mat3& b)
{
    *this = vx_mat3_multiply(*this, b);
}

// The adjugate divided by the determinant. An exactly zero determinant gives a default-constructed
// matrix instead of a division by zero; a tiny non-zero one is still inverted.
vx_mat3 vx_mat3::inverse() const
{
    const float a00 = at(0, 0), a01 = at(0, 1), a02 = at(0, 2);
    const float a10 = at(1, 0), a11 = at(1, 1), a12 = at(1, 2);
    const float a20 = at(2, 0), a21 = at(2, 1), a22 = at(2, 2);
    // Rule of Sarrus.
    const float det = a00 * a11 * a22 + a01 * a12 * a20 + a02 * a10 * a21 - a02 * a11 * a20 -
                      a00 * a12 * a21 - a01 * a10 * a22;
    vx_mat3 out;
    if (det == 0.0f)
    {
        return out;
    }
    const float k = 1.0f / det;
    out.at(0, 0) = (a11 * a22 - a12 * a21) * k;
    out.at(0, 1) = (a02 * a21 - a01 * a22) * k;
    out.at(0, 2) = (a01 * a12 - a02 * a11) * k;
    out.at(1, 0) = (a12 * a20 - a10 * a22) * k;
    out.at(1, 1) = (a00 * a22 - a02 * a20) * k;
    out.at(1, 2) = (a02 * a10 - a00 * a12) * k;
    out.at(2, 0) = (a10 * a21 - a11 * a20) * k;
    out.at(2, 1) = (a01 * a20 - a00 * a21) * k;
    out.at(2, 2) = (a00 * a11 - a01 * a10) * k;
    return out;
}

// Inverts the matrix on each call; for many vectors it is cheaper to keep inverse() and use
// vx_mat3_transform.
vx_vec3 vx_mat3::inverse_transform(const vx_vec3& v) const
{
    return vx_mat3_transform(inverse(), v);
}

// Applies b first, then a, to a column vector. The result is built in a separate matrix, which
// lets vx_mat3::multiply pass *this as a and then assign over it.
vx_mat3 vx_mat3_multiply(const vx_mat3& a, const vx_mat3& b)
{
    vx_mat3 out;
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            out.m[col * 3 + row] =
                a.m[row] * b.m[col * 3] + a.m[3 + row] * b.m[col * 3 + 1] + a.m[6 + row] * b.m[col * 3 + 2];
        }
    }
    return out;
}

vx_vec3 vx_mat3_transform(const vx_mat3& m, const vx_vec3& v)
{
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

vx_mat3 vx_mat3_rotation_x(float angle)
{
    return mat3_about(0, angle);
}

vx_mat3 vx_mat3_rotation_y(float angle)
{
    return mat3_about(1, angle);
}

vx_mat3 vx_mat3_rotation_z(float angle)
{
    return mat3_about(2, angle);
}

// Turns about x by a, then y by b, then z by c, all in radians about fixed axes. With a and c at
// 90 degrees and b at 0, (0, 1, 0) goes to (0, 0, 1) and stays there; the reverse order would give
// (-1, 0, 0).
vx_mat3 vx_mat3_from_euler(float a, float b, float c)
{
    return vx_mat3_multiply(vx_mat3_rotation_z(c),
                            vx_mat3_multiply(vx_mat3_rotation_y(b), vx_mat3_rotation_x(a)));
}

// The axis must be unit length, as it is not normalised here. A half turn about (2, 0, 0) would
// give 2 * 4 - 1 = 7 in the first element instead of 1.
vx_mat3 vx_mat3_from_axis_angle(float angle, const vx_vec3& axis)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    vx_mat3 r;
    r.set_column(0, {t * x * x + c, t * x * y + s * z, t * x * z - s * y});
    r.set_column(1, {t * y * x - s * z, t * y * y + c, t * y * z + s * x});
    r.set_column(2, {t * z * x + s * y, t * z * y - s * x, t * z * z + c});
    return r;
}

// The rotation that carries +z onto d, which must be unit length. For d = (1, 0, 0) the axis is
// (0, 1, 0) and the angle acos(0) = 90 degrees, so the third column comes out as (1, 0, 0).
vx_mat3 vx_mat3_rotation_z_to(const vx_vec3& d)
{
    const float k = d.z;
    // When d lies on the z axis the cross product below is zero and names no axis, so both
    // directions are answered first. A half turn about y takes +z to -z.
    if (k == 1.0f)
    {
        return vx_mat3();
    }
    if (k == -1.0f)
    {
        return vx_mat3_rotation_y(3.1415927f);
    }
    // The cross product of +z and d, square to both. Its length is the sine of the angle, hence
    // the normalising.
    vx_vec3 axis(-d.y, d.x, 0.0f);
    axis.normalise();
    // Rounding can leave d.z just outside -1..1, where acos gives not a number.
    const float clamped = k < -1.0f ? -1.0f : (k > 1.0f ? 1.0f : k);
    return vx_mat3_from_axis_angle(std::acos(clamped), axis);
}

vx_mat3 vx_mat3_scale_uniform(float s)
{
    return vx_mat3_scale({s, s, s});
}

vx_mat3 vx_mat3_scale(const vx_vec3& v)
{
    vx_mat3 r;
    r.m[0] = v.x;
    r.m[4] = v.y;
    r.m[8] = v.z;
    return r;
}

// ---------------------------------------------------------------------------
// vx_mat3i
// ---------------------------------------------------------------------------
vx_mat3 vx_mat3i::to_mat3() const
{
    vx_mat3 r;
    for (int i = 0; i < 9; ++i)
    {
        r.m[i] = static_cast<float>(m[i]);
    }
    return r;
}

// Expanded along the first row: 1 for a quarter-turn rotation, -1 for one with an axis mirrored.
// This is plain 32-bit arithmetic, so the entries must be small enough for the products and sums
// to fit.
std::int32_t vx_mat3i::determinant() const
{
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

vx_vec3i vx_mat3i_transform(const vx_mat3i& m, const vx_vec3i& v)
{
    using vx_detail::wrap_add;
    using vx_detail::wrap_mul;
    // Uses the vx_detail helpers in place of + and *, since overflow of the plain signed operators
    // would be undefined.
    auto row = [&](int r) {
        return wrap_add(wrap_add(wrap_mul(m.m[r], v.x), wrap_mul(m.m[3 + r], v.y)),
                        wrap_mul(m.m[6 + r], v.z));
    };
    return {row(0), row(1), row(2)};
}

// Each column of the product is a applied to that column of b, so overflow is handled just as in
// vx_mat3i_transform.
vx_mat3i vx_mat3i_multiply(const vx_mat3i& a, const vx_mat3i& b)
{
    vx_mat3i out;
    for (int col = 0; col < 3; ++col)
    {
        const vx_vec3i c = vx_mat3i_transform(a, b.column(col));
        out.m[col * 3] = c.x;
        out.m[col * 3 + 1] = c.y;
        out.m[col * 3 + 2] = c.z;
    }
    return out;
}

// k counts quarter turns, so 0, 1, 2, 3 give 1, 0, -1, 0. Negative counts work too: -6 leaves
// remainder -2 and gives -1, the cosine of a half turn.
std::int32_t quarter_turn_cos(std::int32_t k)
{
    const std::int32_t r = quarter_turn_rem(k);
    if (r == 0)
    {
        return 1;
    }
    if (r == 2 || r == -2)
    {
        return -1;
    }
    return 0;
}

// The sequence for 0, 1, 2, 3 is 0, 1, 0, -1. A k of -3 is the same turn as 1 and gives 1; 7
// leaves 3 and gives -1.
std::int32_t quarter_turn_sin(std::int32_t k)
{
    const std::int32_t r = quarter_turn_rem(k);
    if (r == 1 || r == -3)
    {
        return 1;
    }
    if (r == 3 || r == -1)
    {
        return -1;
    }
    return 0;
}

// One positive step takes +y to +z.
vx_mat3i vx_mat3i_rotation_x(std::int32_t k)
{
    return mat3i_about(0, k);
}

// One positive step takes +z to +x.
vx_mat3i vx_mat3i_rotation_y(std::int32_t k)
{
    return mat3i_about(1, k);
}

// One positive step takes +x to +y.
vx_mat3i vx_mat3i_rotation_z(std::int32_t k)
{
    return mat3i_about(2, k);
}

// ---------------------------------------------------------------------------
// vx_mat4_of
// ---------------------------------------------------------------------------
template <std::floating_point S>
vx_mat3 vx_mat4_of<S>::to_mat3() const
{
    return get_upper3(m);
}

template <std::floating_point S>
void vx_mat4_of<S>::set_rotation(const vx_mat3& r)
{
    set_upper3(m, r);
}

// The scaling is done in float before the copy, so a double matrix gains no precision here. A
// scale already in the matrix is overwritten, not multiplied.
template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_scaled(const vx_mat3& r, float s)
{
    vx_mat3 scaled;
    for (int i = 0; i < 9; ++i)
    {
        scaled.m[i] = s * r.m[i];
    }
    set_upper3(m, scaled);
}

template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_euler(float a, float b, float c)
{
    set_upper3(m, vx_mat3_from_euler(a, b, c));
}

// Computes in S throughout, unlike the Euler and z-to setters, which pass through a float vx_mat3;
// a double matrix therefore keeps double precision. The axis must be unit length. Elements 3, 7,
// 11 and 12 to 15 are left alone.
template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_axis_angle(S angle, const vec3& axis)
{
    const S c = std::cos(angle);
    const S s = std::sin(angle);
    const S t = 1 - c;
    const S x = axis.x;
    const S y = axis.y;
    const S z = axis.z;
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * y * x - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * z * x + s * y;
    m[9] = t * z * y - s * x;
    m[10] = t * z * z + c;
}

// Replaces the upper 3x3 and does not turn what is already there; for that, multiply by a rotation
// matrix.
template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_x(S angle)
{
    write_axis_rotation(m, 4, 0, std::cos(angle), std::sin(angle));
}

template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_y(S angle)
{
    write_axis_rotation(m, 4, 1, std::cos(angle), std::sin(angle));
}

template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_z(S angle)
{
    write_axis_rotation(m, 4, 2, std::cos(angle), std::sin(angle));
}

template <std::floating_point S>
void vx_mat4_of<S>::set_rotation_z_to(const vx_vec3& d)
{
    set_upper3(m, vx_mat3_rotation_z_to(d));
}

template <std::floating_point S>
void vx_mat4_of<S>::set_scale(S x, S y, S z)
{
    set_diag3(m, x, y, z);
}

template <std::floating_point S>
void vx_mat4_of<S>::set_scale_uniform(S s)
{
    set_diag3(m, s, s, s);
}

template <std::floating_point S>
vx_mat4_of<S> vx_mat4_of<S>::inverse() const
{
    vx_mat4_of out;
    inverse4(m, out.m);
    return out;
}

// Exact comparison, written as a negated == so that a not-a-number element counts as different,
// even from itself. Zeros of opposite sign count as equal.
template <std::floating_point S>
bool vx_mat4_of<S>::differs(const vx_mat4_of& b) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(m[i] == b.m[i]))
        {
            return true;
        }
    }
    return false;
}

// For column vectors b acts first, then a. The separate result keeps the inputs intact for
// multiply4, so assigning the product back to either operand works.
template <std::floating_point S>
vx_mat4_of<S> vx_mat4_of<S>::product(const vx_mat4_of& a, const vx_mat4_of& b)
{
    vx_mat4_of out;
    multiply4(a.m, b.m, out.m);
    return out;
}

template <std::floating_point S>
typename vx_mat4_of<S>::vec3 vx_mat4_of<S>::transformed_point(const vx_mat4_of& m, const vec3& p)
{
    return transform_point4(m.m, p);
}

// Builds a full inverse for each point; for a batch, invert once and use transformed_point. The
// matrix must be invertible, as inverse4 divides by the determinant untested.
template <std::floating_point S>
typename vx_mat4_of<S>::vec3 vx_mat4_of<S>::inverse_transformed_point(const vx_mat4_of& m, const vec3& p)
{
    return transform_point4(m.inverse().m, p);
}

template <std::floating_point S>
vx_mat4_of<S> vx_mat4_of<S>::difference(const vx_mat4_of& a, const vx_mat4_of& b)
{
    vx_mat4_of out;
    for (int i = 0; i < 16; ++i)
    {
        out.m[i] = a.m[i] - b.m[i];
    }
    return out;
}

template <std::floating_point S>
vx_mat4_of<S> vx_mat4_of<S>::view(const vec3& eye, const vec3& forward, const vec3& up, const vec3& right)
{
    return view_from_axes<vx_mat4_of>(eye, forward, up, right);
}

// The member templates are defined in a source file, so other translation units link against these
// two instantiations; another scalar type would need its own line here.
template struct vx_mat4_of<float>;
template struct vx_mat4_of<double>;

// The translation and bottom row of dst are kept. Any scale in the upper 3x3 of src comes along
// with its rotation.
void vx_mat4_copy_rotation(vx_mat4& dst, const vx_mat4& src)
{
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            dst.m[col * 4 + row] = src.m[col * 4 + row];
        }
    }
}

// Rounds each element to float, which bites first in large translations: 16777217 becomes
// 16777216.
vx_mat4 vx_mat4_from_mat4d(const vx_mat4d& m)
{
    vx_mat4 out;
    for (int i = 0; i < 16; ++i)
    {
        out.m[i] = static_cast<float>(m.m[i]);
    }
    return out;
}

// Each float has an exact double value, so converting there and back returns the same matrix.
vx_mat4d vx_mat4d_from_mat4(const vx_mat4& m)
{
    vx_mat4d out;
    for (int i = 0; i < 16; ++i)
    {
        out.m[i] = m.m[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// vx_quat
// ---------------------------------------------------------------------------
vx_mat3 vx_quat::to_mat3() const
{
    // Holds for a unit quaternion; nothing here normalises it. About z by +90 degrees, z and w are
    // both 0.7071, and the first column becomes (1 - 2 * 0.5, 2 * 0.5, 0) = (0, 1, 0).
    vx_mat3 r;
    r.set_column(0, {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)});
    r.set_column(1, {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)});
    r.set_column(2, {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)});
    return r;
}

void vx_quat::to_mat4_rotation(vx_mat4& out) const
{
    out.set_rotation(to_mat3());
}
// The rotation is worked out in float and then widened, so the double matrix holds float precision
// in its upper 3x3.
void vx_quat::to_mat4d_rotation(vx_mat4d& out) const
{
    out.set_rotation(to_mat3());
}

// The matrix must be a pure rotation, as scale is not divided out. Of q and -q, which mean the
// same rotation, this returns the one whose picked component is positive.
vx_quat vx_quat_from_mat3(const vx_mat3& m)
{
    const float m00 = m.at(0, 0), m01 = m.at(0, 1), m02 = m.at(0, 2);
    const float m10 = m.at(1, 0), m11 = m.at(1, 1), m12 = m.at(1, 2);
    const float m20 = m.at(2, 0), m21 = m.at(2, 1), m22 = m.at(2, 2);
    // For a rotation these are 4w² - 1, 4x² - 1, 4y² - 1 and 4z² - 1. At least one squared
    // component is 1/4 or more, so taking the largest keeps g at about 0.5 or above and the
    // division by it well conditioned.
    const float t[4] = {m00 + m11 + m22, m00 - m11 - m22, m11 - m00 - m22, m22 - m00 - m11};
    int pick = 0;
    for (int i = 1; i < 4; ++i)
    {
        if (t[i] > t[pick])
        {
            pick = i;
        }
    }
    // g is the picked component and h is 1 / (4g), which turns sums and differences of mirrored
    // elements into the other three. For +90 degrees about z, t is (1, -1, -1, 1) and the tie
    // keeps pick 0: g = 0.7071, h = 0.3536, and z = (1 - -1) * h = 0.7071.
    const float g = std::sqrt(t[pick] + 1.0f) / 2.0f;
    const float h = 0.25f / g;
    switch (pick)
    {
    case 0:
        return {(m21 - m12) * h, (m02 - m20) * h, (m10 - m01) * h, g};
    case 1:
        return {g, (m01 + m10) * h, (m02 + m20) * h, (m21 - m12) * h};
    case 2:
        return {(m01 + m10) * h, g, (m12 + m21) * h, (m02 - m20) * h};
    default:
        return {(m02 + m20) * h, (m12 + m21) * h, g, (m10 - m01) * h};
    }
}

// Reads the upper 3x3 alone, which must be free of scale; the translation plays no part.
vx_quat vx_quat_from_mat4(const vx_mat4& m)
{
    return vx_quat_from_mat3(m.to_mat3());
}

// An ordinary callable form of the inline version, so a change to the blend belongs in
// vx_quat_slerp_inline and reaches both.
vx_quat vx_quat_slerp(const vx_quat& a, const vx_quat& b, float t)
{
    return vx_quat_slerp_inline(a, b, t);
}
