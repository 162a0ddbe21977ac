#pragma once
// Cells of the hull sample trees' cube as keys in the trees' walk order: the cell's offsets in
// the cube (0 .. 1023 on each axis), interleaved from the top bit down as x, y, z, so that the
// three bits of a level are the child index there. Sorting keys sorts cells into walk order.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/geometry/hull_sample_nodes.h"

#include <cstdint>

inline constexpr std::int32_t hull_sample_levels = 10;
inline constexpr std::int32_t hull_sample_cube_half = static_cast<std::int32_t>(hull_sample_tree_half);
static_assert(hull_sample_tree_size == 1u << hull_sample_levels, "one key bit per level and axis");

// Whether the trees store the cell.
[[nodiscard]] inline bool hull_sample_cell_inside(const vx_vec3i& cell)
{
    const auto inside = [](std::int32_t v)
    { return v >= -hull_sample_cube_half && v < hull_sample_cube_half; };
    return inside(cell.x) && inside(cell.y) && inside(cell.z);
}

// The key of a cell inside the cube (30 bits).
[[nodiscard]] inline std::uint32_t hull_sample_key(const vx_vec3i& cell)
{
    const auto ox = static_cast<std::uint32_t>(cell.x + hull_sample_cube_half);
    const auto oy = static_cast<std::uint32_t>(cell.y + hull_sample_cube_half);
    const auto oz = static_cast<std::uint32_t>(cell.z + hull_sample_cube_half);
    std::uint32_t key = 0;
    for (std::int32_t b = 0; b < hull_sample_levels; ++b)
    {
        key |= (((ox >> b) & 1u) << (3 * b + 2)) | (((oy >> b) & 1u) << (3 * b + 1)) |
               (((oz >> b) & 1u) << (3 * b));
    }
    return key;
}

[[nodiscard]] inline vx_vec3i hull_sample_cell(std::uint32_t key)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    for (std::int32_t b = 0; b < hull_sample_levels; ++b)
    {
        x |= static_cast<std::int32_t>((key >> (3 * b + 2)) & 1u) << b;
        y |= static_cast<std::int32_t>((key >> (3 * b + 1)) & 1u) << b;
        z |= static_cast<std::int32_t>((key >> (3 * b)) & 1u) << b;
    }
    return {x - hull_sample_cube_half, y - hull_sample_cube_half, z - hull_sample_cube_half};
}
