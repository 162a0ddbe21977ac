#pragma once
// The file names of a character's worn meshes by their mesh values:
// "meshes/survivor_" + "male" or "female" + "_" + item + ".anim". The value alone fixes the
// gender. Each function gives an empty string for 0, a negative value or one past its table.

#include "engine/core/vx_string.h"

#include <cstdint>
#include <string>
#include <vector>

[[nodiscard]] vx_string character_glasses_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_mask_mesh_path(std::int32_t value);
// hat_mesh and hat_mesh_override.
[[nodiscard]] vx_string character_hat_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_hair_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_eyebrows_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_moustache_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_beard_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_clothing_mesh_path(std::int32_t value);
[[nodiscard]] vx_string character_special_outfit_mesh_path(std::int32_t value);
// Every file a character may wear or be, each once: the two bodies first, then the tables' files.
[[nodiscard]] std::vector<std::string> character_mesh_paths_all();
