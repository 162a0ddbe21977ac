#pragma once
// The name of a world save as a player or the configuration gives it: one folder name below the
// saves folder.

#include <cstdint>
#include <string_view>

// Longest accepted save name, in bytes.
inline constexpr std::uint32_t save_name_max_bytes = 64;

// True when the name is one path component that stays below its folder and does not name the
// folder itself, of at most save_name_max_bytes bytes.
[[nodiscard]] bool check_save_name(std::string_view name);
