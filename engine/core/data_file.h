#pragma once
// Data roots and whole-file reads below them. Results are inverted: true means failure.
//
// Location kind of a relative path: 0 = below "system/", 1 = below "rom/", 2 and 3 = the path
// unchanged, 4 = below the user data folder (resolved by the user-folder functions, not here).
// Paths of kinds 0 and 1 may come from outside and must stay below their root; kinds 2 and 3 are
// for internal callers and are used as given.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <cstdint>

enum : std::uint8_t
{
    data_location_system = 0,
    data_location_rom = 1,
    data_location_path = 2,
    data_location_rooted_path = 3,
    data_location_user = 4,
};

// out = the root of the kind followed by the path, every '\' turned into '/'. Kinds above 3 only
// turn the backslashes of out.
void resolve_data_path(std::uint8_t kind, const vx_string& path, vx_string& out);

// Under the file lock: false when the file can be opened for reading; true when it cannot, when the
// kind is above 3 or when a path of kind 0 or 1 leaves its root.
[[nodiscard]] bool data_file_missing(vx_fair_mutex& lock, std::uint8_t kind, vx_string path);

// Reads the whole file; true when it cannot be opened or read whole (out is then as it was, or, after
// a short read, holds the file's size in bytes). The caller holds the file lock.
[[nodiscard]] bool read_file_bytes(const char* path, vx_array<std::uint8_t>& out);

// Under the file lock: reads a data file whole. True on failure: an empty path, a kind above 3, a path
// of kind 0 or 1 that leaves its root, or a file that cannot be read.
[[nodiscard]] bool read_data_file(vx_fair_mutex& lock, std::uint8_t kind, vx_string path,
                                  vx_array<std::uint8_t>& out);

// read_data_file as text, byte for byte (zero bytes and a byte-order mark stay). True on failure; the
// text is then unchanged.
[[nodiscard]] bool read_data_text(vx_fair_mutex& lock, std::uint8_t kind, vx_string path, vx_string& out);
