#pragma once
// The face pieces a definition surface stands for: the orientation table entries that a surface
// of a shape kind covers for an integer normal.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// Shape 1, 4, 5: the full side facing `normal`; 2: two quarter triangles of that side, the pair
// chosen by the surface orientation; 6: the slope, 7: the corner triangle 42-49, 8: the corner
// triangle 50-57 facing `normal`. Gives the count (0, 1 or 2); a normal that matches nothing
// gives 0.
std::int32_t surface_face_entries(const vx_mat3i& orientation, std::int32_t shape, const vx_vec3i& normal,
                                  std::int32_t& first, std::int32_t& second);

// The full side entry (0..5) facing a unit axis, or -1.
[[nodiscard]] std::int32_t full_side_entry(const vx_vec3i& direction);
