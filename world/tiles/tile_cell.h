#pragma once
// Tile cells: the 64-bit key of a cell and the cell of a world position.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <optional>

// The tile cell packed in 64 bits: x in the low 32 bits, z in the high 32 bits.
[[nodiscard]] constexpr std::uint64_t make_tile_key(std::int32_t x, std::int32_t z)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 32);
}
[[nodiscard]] constexpr std::int32_t tile_key_x(std::uint64_t key)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
}
[[nodiscard]] constexpr std::int32_t tile_key_z(std::uint64_t key)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
}

// The cell of a world position; none for a non-finite coordinate or a cell beyond 32 bits.
[[nodiscard]] std::optional<vx_vec2i> tile_cell_at(const vx_vec3d& position);
