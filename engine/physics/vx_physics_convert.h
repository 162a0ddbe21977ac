#pragma once
// Conversions between the engine's value types and Bullet's (double precision).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_bullet.h"

inline btVector3 to_bt(const vx_vec3d& v)
{
    return {v.x, v.y, v.z};
}
inline btVector3 to_bt(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}
inline vx_vec3d vx_vec3d_from_bt(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline vx_vec3 vx_vec3_from_bt(const btVector3& v)
{
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

// Basis (row i, column j) = matrix (row i, column j); origin = elements 12, 13, 14.
inline btTransform mat4d_to_bt_transform(const vx_mat4d& m)
{
    const btMatrix3x3 basis(m.at(0, 0), m.at(0, 1), m.at(0, 2), m.at(1, 0), m.at(1, 1), m.at(1, 2),
                            m.at(2, 0), m.at(2, 1), m.at(2, 2));
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

// Column j holds basis column j over a 0, column 3 the origin over a 1.
inline vx_mat4d vx_mat4d_from_bt_transform(const btTransform& t)
{
    vx_mat4d m;
    const btMatrix3x3& basis = t.getBasis();
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            m.at(row, col) = basis[row][col];
        }
    }
    m.set_translation(vx_vec3d_from_bt(t.getOrigin()));
    return m;
}
