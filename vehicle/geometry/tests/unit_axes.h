#pragma once
// The six unit axes of the voxel grid, shared by the geometry tests.

#include "engine/core/math/vx_vec_types.h"

namespace unit_axes
{

inline const vx_vec3i px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};

} // namespace unit_axes
