#pragma once
// Mirroring of block faces: face codes, surface rotations and surface shapes along one mirrored
// axis. Signs are -1 on the mirrored axis and +1 on the other two. The definition build, the
// microcontroller geometry and the vehicle editor use the same rules.

#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// Axis 0 (x), 1 (y) or 2 (z) of the first negative sign; -1 when no sign is negative.
[[nodiscard]] std::int32_t mirrored_axis(const vx_vec3i& signs);

// The face code of an axis-aligned direction; a direction along no single axis gives 0.
[[nodiscard]] std::int32_t direction_face(const vx_vec3i& direction);
// The face code whose direction is that of `face` multiplied by the signs.
[[nodiscard]] std::int32_t mirror_face(std::int32_t face, const vx_vec3i& signs);

// The surface's quarter turns 0..3 after mirroring, from its old turns (outside 0..3 counts as
// 0), its face code after mirroring, its shape and the signs. Unchanged turns when no axis is
// mirrored.
[[nodiscard]] std::int32_t mirror_surface_rotation(std::int32_t rotation, std::int32_t face,
                                                   std::int32_t shape, const vx_vec3i& signs);
// Swaps `shape` for its mirror counterpart and adds the matching quarter turns to `rotation`
// (which may then exceed 3; the caller takes it modulo 4).
void mirror_surface_shape(std::int32_t& shape, std::int32_t& rotation);

// One surface mirrored whole: position times the signs, face code, shape and quarter turns
// (modulo 4, never negative), then its matrix. The definition build and the microcontroller
// geometry both mirror through it.
void mirror_surface(c_definition_surface& surface, const vx_vec3i& signs);
