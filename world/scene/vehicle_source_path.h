#pragma once
// The one check of a vehicle file path before a registry record reads it: kind 1 below "data/" of
// "rom/", kind 4 below "data/" of the user data folder, kinds 2 and 3 only as "rom/data/..." (read
// as kind 1). Every path must also pass check_relative_path; anything else is refused.

#include "engine/core/vx_string.h"

#include <cstdint>
#include <string_view>

struct vehicle_source_path
{
    // Null when accepted; else a short reason for the console.
    const char* refusal = nullptr;
    // The kind and path to read with when accepted ('\' turned into '/').
    std::uint8_t kind = 0;
    vx_string path;

    [[nodiscard]] bool accepted() const { return refusal == nullptr; }
};

[[nodiscard]] vehicle_source_path check_vehicle_source_path(std::uint8_t kind, std::string_view path);

// The size on disk of the vehicle file (for kind 4 the compressed ".bin" form when it exists, else
// the plain file); false when neither can be found. Taken before a file is read, so that one over
// the size limit is refused without being read whole.
[[nodiscard]] bool vehicle_file_size(std::uint8_t kind, const vx_string& path, std::uint64_t& size);
