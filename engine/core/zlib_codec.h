#pragma once
// One-call zlib-format compression (RFC 1950 around deflate, default level) and inflation into a
// block of a known size. Depends on nothing but zlib, so that every compressed format can share it.

#include "engine/core/vx_array.h"

#include <cstdint>
#include <span>

// Deflate cannot expand data by more than this factor (a 258-byte match in two bits).
inline constexpr std::uint64_t zlib_max_expansion = 1032;

// The zlib stream of the input. False (and an empty output) when zlib fails or the stream would
// not fit a u32 length together with `reserve_front` bytes, which are left at the front of the
// output for the caller's header.
[[nodiscard]] bool zlib_deflate(std::span<const std::uint8_t> input, vx_array<std::uint8_t>& output,
                                std::uint32_t reserve_front = 0);

// Inflates a whole zlib stream that must give exactly `size` bytes and end at the input's last
// byte. A size that the input could not possibly produce is refused before anything is allocated.
// False (and an empty output) for any damage: a bad or short stream, bytes after its end, or a
// different length.
[[nodiscard]] bool zlib_inflate_exact(std::span<const std::uint8_t> input, std::uint32_t size,
                                      vx_array<std::uint8_t>& output);
