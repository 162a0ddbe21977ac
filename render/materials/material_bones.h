#pragma once
// Bone palettes of the skinned materials: at most 64 matrices reach a shader (its arrays hold 64).

#include "engine/core/math/vx_mat_types.h"
#include "engine/platform/gpu/vx_resource_program.h"

#include <cstdint>
#include <optional>

inline constexpr std::uint32_t material_max_bones = 64;

// The count to upload: a count above 64 is cut to 64 (logged, rate-limited); nothing (no upload, no
// draw) when a palette is null while the count is above 0.
[[nodiscard]] std::optional<std::uint32_t>
material_bone_count(const vx_mat4* bones, const vx_mat4* bones_previous, std::uint32_t count);

// Both arrays, `count` matrices each (count from material_bone_count); nothing for 0.
void material_upload_bones(const vx_program_binding* current, const vx_program_binding* previous,
                           const vx_mat4* bones, const vx_mat4* bones_previous, std::uint32_t count);
