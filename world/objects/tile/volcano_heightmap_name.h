#pragma once
// The height map names a volcano accepts from tile files, saves, peers and the marker's panel:
// below "graphics/", ending in ".txtr", at most volcano_heightmap_name_max bytes, and staying
// below the data root once joined to it.

#include "engine/core/safe_path.h"

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t volcano_heightmap_name_max = 128;

[[nodiscard]] inline bool volcano_heightmap_name_usable(std::string_view name)
{
    constexpr std::string_view folder = "graphics/";
    constexpr std::string_view extension = ".txtr";
    return name.size() <= volcano_heightmap_name_max && name.size() > folder.size() + extension.size() &&
           name.starts_with(folder) && name.ends_with(extension) && is_safe_relative_path(name);
}
