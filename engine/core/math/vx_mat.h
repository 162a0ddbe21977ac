#pragma once
// The named operations on the matrices and quaternions of vx_mat_types.h (which this includes):
// rotations, scales, quarter turns, conversions between precisions, quaternion conversions and
// slerp.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

vx_mat3 vx_mat3_rotation_x(float angle);
vx_mat3 vx_mat3_rotation_y(float angle);
vx_mat3 vx_mat3_rotation_z(float angle);
// Rz(c) * Ry(b) * Rx(a).
vx_mat3 vx_mat3_from_euler(float a, float b, float c);
// Rotation by angle about a unit axis.
vx_mat3 vx_mat3_from_axis_angle(float angle, const vx_vec3& axis);
// Rotation that turns +z onto the unit direction d.
vx_mat3 vx_mat3_rotation_z_to(const vx_vec3& d);
vx_mat3 vx_mat3_scale_uniform(float s);
vx_mat3 vx_mat3_scale(const vx_vec3& v);

// Exact cosine and sine of k quarter turns.
std::int32_t quarter_turn_cos(std::int32_t k);
std::int32_t quarter_turn_sin(std::int32_t k);
// Rx, Ry, Rz by k quarter turns, exact.
vx_mat3i vx_mat3i_rotation_x(std::int32_t k);
vx_mat3i vx_mat3i_rotation_y(std::int32_t k);
vx_mat3i vx_mat3i_rotation_z(std::int32_t k);

inline constexpr auto& vx_mat4_multiply = vx_mat4::product;
inline constexpr auto& vx_mat4_transform_point = vx_mat4::transformed_point;
inline constexpr auto& vx_mat4_view_from_axes = vx_mat4::view;

inline constexpr auto& vx_mat4d_multiply = vx_mat4d::product;
inline constexpr auto& vx_mat4d_transform_point = vx_mat4d::transformed_point;
inline constexpr auto& vx_mat4d_inverse_transform_point = vx_mat4d::inverse_transformed_point;
inline constexpr auto& vx_mat4d_sub = vx_mat4d::difference;
inline constexpr auto& vx_mat4d_view_from_axes = vx_mat4d::view;

// Copies the upper 3x3 of src into dst.
void vx_mat4_copy_rotation(vx_mat4& dst, const vx_mat4& src);
vx_mat4 vx_mat4_from_mat4d(const vx_mat4d& m);
vx_mat4d vx_mat4d_from_mat4(const vx_mat4& m);

// Quaternion of a rotation matrix (not renormalised).
vx_quat vx_quat_from_mat3(const vx_mat3& m);
// Quaternion of the upper 3x3.
vx_quat vx_quat_from_mat4(const vx_mat4& m);
// Spherical interpolation along the shorter arc; plain linear weights when the two are within 1e-4.
vx_quat vx_quat_slerp(const vx_quat& a, const vx_quat& b, float t);
