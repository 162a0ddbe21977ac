#pragma once
// Declarations of the matrix, quaternion and box types, for headers that name them only by
// reference or pointer: such a header recompiles with neither vx_mat_types.h nor geometry.h.

#include <concepts>

template <std::floating_point S>
struct vx_mat4_of;
using vx_mat4 = vx_mat4_of<float>;
using vx_mat4d = vx_mat4_of<double>;
struct vx_mat3;
struct vx_mat3i;
struct vx_quat;
struct vx_aabbd;
