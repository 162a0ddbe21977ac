#pragma once
// Compressed text files below the user data folder: the name followed by ".bin" holds
//   16 bytes  MD5 digest of the compressed stream (bytes 20 to the end)
//    4 bytes  uncompressed size, u32 little-endian
//   the rest  zlib stream (deflate data with its Adler-32 trailer), default level.
// The plain file of the name itself is read when no compressed file exists. Results: false for failure.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <cstdint>

// Largest uncompressed size a reader accepts.
inline constexpr std::uint32_t bin_file_max_size = 256u * 1024u * 1024u;

// Writes the compressed file (atomically, creating missing folders); when that succeeded, deletes the
// plain file. Gives the write's result.
[[nodiscard]] bool write_user_file_compressed(vx_fair_mutex& lock, const vx_string& name,
                                              const vx_string& text);

// Reads the compressed file and checks its digest, size and stream; any damage gives false with the
// text unchanged. Only when the compressed file is missing or empty is the plain file read instead: the
// text then receives its bytes (the empty text when it cannot be read) and the result is that read's.
// A text declared longer than `max_size` (a plain file longer than it) gives false without inflating.
[[nodiscard]] bool read_user_file_compressed(vx_fair_mutex& lock, const vx_string& name, vx_string& text,
                                             std::uint32_t max_size = bin_file_max_size);
