#pragma once
// The eight turns and tilts that make trees look different: tree n of any group uses matrix
// n mod 8 for its look, its trunk capsule and its fallen body. Drawn once per process from the C
// library generator (each matrix Rz(c) * Ry(b) * Rx(a): a and c tilts of +-0.05 rad, b a whole
// turn), so every tree manager of the process, the save thread's too, reads the same table and
// none draws it again. Machines need not agree on the values.

#include "engine/core/math/vx_mat_types.h"

#include <array>
#include <cstdint>

inline constexpr std::uint32_t tree_variation_count = 8;

// The table, drawn on the first call (std::call_once); every later call only reads it.
[[nodiscard]] const std::array<vx_mat4, tree_variation_count>& tree_variation_matrices();

// Matrix n mod 8 in double precision, no translation.
[[nodiscard]] vx_mat4d tree_variation_of(std::uint32_t tree_index);
