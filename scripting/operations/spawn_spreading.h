#pragma once
// spawn_spreading: where a script's spawn goes when the spot is taken. Bodies spawned on top of
// each other make the physics' contacts grow with the square of their count; a spawn whose point
// lies within half a spacing of another record is moved, level, to the nearest free place of a
// square grid of that spacing around the point (ring by ring), and refused when the rings up to
// spawn_spread_rings hold none.

#include "engine/core/math/vx_mat_types.h"

#include <cstdint>

class c_object_registry;

inline constexpr std::int32_t spawn_spread_rings = 32;

// The spacing of a kind's grid: twice the size, within 1 to 16 m (characters are spread as size
// 0.5, objects as size 1, creatures and animals by their own size).
[[nodiscard]] double spawn_spread_spacing(float size);

// Moves `transform` to a free place; false (and `transform` as it was) when none is free.
[[nodiscard]] bool spread_spawn(const c_object_registry& objects, vx_mat4d& transform, double spacing);
