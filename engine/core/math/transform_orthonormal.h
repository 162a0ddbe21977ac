#pragma once
// A placement from outside made a pure rotation and translation: its three axes scaled to unit
// length and made square to each other (Gram-Schmidt from the first axis, the third their cross
// product), the translation kept.

#include "engine/core/math/vx_mat_types.h"

// False, the transform untouched, when an element is not finite, the first two axes are flat or
// in line, or the third points against their cross product (a mirror).
[[nodiscard]] bool transform_orthonormalise(vx_mat4d& transform);
// The axes are of unit length and square to each other within `tolerance`.
[[nodiscard]] bool transform_is_orthonormal(const vx_mat4d& transform, double tolerance = 1e-6);
