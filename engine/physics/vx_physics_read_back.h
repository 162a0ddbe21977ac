#pragma once
// The copy of simulated body state into the scene objects' cached fields, made after every
// step, and the one conversion of a Bullet rotation into an engine rotation that every path
// shares.
//
// The cached transform holds the body's basis element for element (row i, column j of the
// basis is row i, column j of the matrix), so the engine rotation of a Bullet basis B is B
// itself. vx_quat_from_bt_basis reads its rows as columns; it is therefore fed the columns of B
// (vx_bt_basis_from_columns) and gives the quaternion of B, the same rotation as the cached
// transform's.

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_convert.h"

// The quaternion of a Bullet basis, equal to the rotation of vx_mat4d_from_bt_transform.
[[nodiscard]] inline vx_quat vx_quat_from_bt_rotation(const btMatrix3x3& basis)
{
    return vx_quat_from_bt_basis({{vx_vec3d_from_bt(basis.getColumn(0)), vx_vec3d_from_bt(basis.getColumn(1)),
                                   vx_vec3d_from_bt(basis.getColumn(2))}});
}

// An object with a body: the cached transform becomes the body's world transform (basis copied
// element for element, origin in elements 12 to 14), and the cached velocities the body's,
// narrowed to single precision.
template <typename Object>
void read_back_object(Object& object)
{
    if (!object.body)
    {
        return;
    }
    const btRigidBody& body = *object.body;
    object.transform = vx_mat4d_from_bt_transform(body.getWorldTransform());
    object.linear_velocity = vx_vec3_from_bt(body.getLinearVelocity());
    object.angular_velocity = vx_vec3_from_bt(body.getAngularVelocity());
}

// Each object of the list, in list order.
template <typename List>
void read_back_object_list(const List& list)
{
    for (const auto& object : list)
        read_back_object(*object);
}

// The objects [begin, end) of the list, as read_back_object_list reads them.
template <typename List>
void read_back_object_range(const List& list, std::uint32_t begin, std::uint32_t end)
{
    for (std::uint32_t i = begin; i < end; ++i)
        read_back_object(*list.at(i));
}
