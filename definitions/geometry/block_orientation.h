#pragma once
// Block orientations: a face code (the direction the block's up axis is turned onto: 0 +x, 1 -x,
// 2 +y upright, 3 -y, 4 +z, 5 -z) and 0 to 3 quarter turns about the block's own up axis,
// applied before the tilt.

#include "engine/core/math/vx_mat_types.h"

#include <cstdint>

// T(face) * Ry(turns * 90 degrees). A face code outside 0..5 counts as 2, a turn count outside
// 0..3 as 0. Face code 3 is the half turn about z.
void voxel_orientation_to_matrix(std::int32_t face, std::int32_t turns, vx_mat3i& out);

// The tilt alone, as coupling points use it. Face code 3 is the half turn about x,
// diag(1, -1, -1), unlike voxel_orientation_to_matrix.
[[nodiscard]] vx_mat3i face_orientation_to_matrix(std::int32_t face);
