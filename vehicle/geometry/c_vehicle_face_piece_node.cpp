/*
 * Tests the direction of an orientation entry and keeps a cell's mask from holding a full side
 * together with its quarters.
 */
#include "vehicle/geometry/c_vehicle_face_piece_node.h"

#include "vehicle/geometry/voxel_orientation_table.h"

bool piece_entry_is_downward(std::int32_t entry)
{
    // The range tests come first so that the table is not indexed out of bounds.
    return entry >= 0 && entry < voxel_orientation_entry_count && voxel_entry_direction(entry).z < 0;
}

void c_vehicle_face_piece_node::normalise(std::int32_t entry)
{
    if (entry < 0 || entry >= 30)
    {
        return;
    }
    const std::int32_t side = entry % 6;
    const std::uint64_t quarters = piece_mask_quarters_of_side(side);
    const std::uint64_t full = piece_mask_bit(side);
    // A full side looks for quarters already there, a quarter for its full side. Adding 13 while
    // bit 1 is set clears bit 1 and sets 7, 13, 19 and 25.
    const bool resolve = entry < 6 ? (present & quarters) != 0 : (present & full) != 0;
    if (resolve)
    {
        present = (present & ~full) | quarters;
    }
}
