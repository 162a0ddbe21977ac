#pragma once
// Run delta between two byte arrays of equal length: the elements
//   kind (1 byte: 0 unchanged run, 1 changed run), length (u32 little-endian), and for a
//   changed run its `length` new bytes,
// from position 0 onwards, unchanged and changed runs alternating, with no header or terminator.

#include "engine/core/vx_array.h"

#include <cstdint>
#include <span>

// Largest delta the encoder makes (1 MiB).
inline constexpr std::uint32_t byte_array_delta_limit = 0x100000;

// The destination becomes the delta that turns previous into current, sized exactly. False (and
// an empty destination) when the arrays differ in length or the delta would exceed 1 MiB: the
// caller then sends the whole array. No element is ever written in part.
[[nodiscard]] bool byte_array_delta_encode(std::span<const std::uint8_t> previous,
                                           std::span<const std::uint8_t> current,
                                           vx_array<std::uint8_t>& destination);
[[nodiscard]] inline bool byte_array_delta_encode(const vx_array<std::uint8_t>& previous,
                                                  const vx_array<std::uint8_t>& current,
                                                  vx_array<std::uint8_t>& destination)
{
    return byte_array_delta_encode(std::span<const std::uint8_t>(previous.data(), previous.size()),
                                   std::span<const std::uint8_t>(current.data(), current.size()),
                                   destination);
}

// The destination becomes a copy of previous with the delta's changed runs written over it.
// Elements are read while at least 5 bytes are left; a changed run whose bytes are missing is not
// applied; runs are cut at the end of the array, so the result always has previous's length.
void byte_array_delta_apply(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> delta,
                            vx_array<std::uint8_t>& destination);
inline void byte_array_delta_apply(const vx_array<std::uint8_t>& previous,
                                   std::span<const std::uint8_t> delta, vx_array<std::uint8_t>& destination)
{
    byte_array_delta_apply(std::span<const std::uint8_t>(previous.data(), previous.size()), delta,
                           destination);
}
