/*
 * Rebuilds the upper 3x3 of a placement as a right-handed orthonormal basis, or tests whether it
 * already is one. Columns are copied out as axes, and the results go back only after the last
 * refusal, so a false return leaves the matrix as it was. The fourth column and bottom row are not
 * written.
 */
#include "engine/core/math/transform_orthonormal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

using axis = std::array<double, 3>;

double dot(const axis& a, const axis& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The axis at unit length; false when it has none. Scaled down first, so that axes of 1e200
// do not overflow on the way.
bool normalise(axis& a)
{
    const double largest = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])});
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    for (double& v : a)
        v /= largest;
    // The largest component is now 1 in size: (0, 3e200, 4e200) became (0, 0.75, 1), whose length
    // 1.25 gives (0, 0.6, 0.8).
    const double length = std::sqrt(dot(a, a));
    if (length < 1e-9)
        return false;
    for (double& v : a)
        v /= length;
    return true;
}

axis column(const vx_mat4d& t, int c)
{
    return {t.at(0, c), t.at(1, c), t.at(2, c)};
}

axis cross(const axis& a, const axis& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

bool transform_orthonormalise(vx_mat4d& transform)
{
    if (!transform_is_finite(transform))
        return false;
    axis x = column(transform, 0);
    axis y = column(transform, 1);
    const axis z_given = column(transform, 2);
    if (!normalise(x) || !normalise(y))
        return false;
    // x must be unit length here, so that along * x is y's part along x: (0.6, 0.8, 0) against (1,
    // 0, 0) leaves (0, 0.8, 0).
    const double along = dot(x, y);
    for (int i = 0; i < 3; ++i)
        y[i] -= along * x[i];
    if (!normalise(y))
        return false;
    const axis z = cross(x, y);
    // A mirrored placement is no rotation.
    axis given = z_given;
    // A zero third axis skips the mirror test and is replaced by the cross product.
    if (normalise(given) && dot(z, given) < 0.0)
        return false;
    for (int r = 0; r < 3; ++r)
    {
        transform.at(r, 0) = x[r];
        transform.at(r, 1) = y[r];
        transform.at(r, 2) = z[r];
    }
    return true;
}

bool transform_is_orthonormal(const vx_mat4d& transform, double tolerance)
{
    if (!transform_is_finite(transform))
        return false;
    const axis x = column(transform, 0);
    const axis y = column(transform, 1);
    const axis z = column(transform, 2);
    // Squared lengths are compared, and handedness is not tested: a mirrored basis passes.
    return std::fabs(dot(x, x) - 1.0) <= tolerance && std::fabs(dot(y, y) - 1.0) <= tolerance &&
           std::fabs(dot(z, z) - 1.0) <= tolerance && std::fabs(dot(x, y)) <= tolerance &&
           std::fabs(dot(x, z)) <= tolerance && std::fabs(dot(y, z)) <= tolerance;
}
