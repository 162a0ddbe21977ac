#pragma once
// The face pieces present at one cell of a compartment's face map: a piece mask over the 58
// orientation table entries (bit k: entry k).

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// The mask bit of an entry; 0 for a number outside 0..57.
[[nodiscard]] constexpr std::uint64_t piece_mask_bit(std::int32_t entry)
{
    return entry >= 0 && entry < 58 ? std::uint64_t{1} << entry : 0;
}

// The full side s (0..5) and its four quarter triangles 6 + s, 12 + s, 18 + s, 24 + s.
[[nodiscard]] constexpr std::uint64_t piece_mask_quarters_of_side(std::int32_t side)
{
    return piece_mask_bit(6 + side) | piece_mask_bit(12 + side) | piece_mask_bit(18 + side) |
           piece_mask_bit(24 + side);
}

// True for the entries whose direction has a negative z component.
[[nodiscard]] bool piece_entry_is_downward(std::int32_t entry);

struct c_vehicle_face_piece_node
{
    // Bit k: entry k is present at the cell.
    std::uint64_t present = 0;
    // Bit k: entry k has been taken by a surface walk.
    std::uint64_t claimed = 0;
    vx_vec3i cell;

    // After bit `entry` has been set: a full side never stays beside a quarter of the same side;
    // the full side gives way to its four quarters. Entries 30 and above, and numbers outside
    // 0..57, change nothing.
    void normalise(std::int32_t entry);

    // Sets the entry's bit, then normalises.
    void add(std::int32_t entry)
    {
        present |= piece_mask_bit(entry);
        normalise(entry);
    }
};
