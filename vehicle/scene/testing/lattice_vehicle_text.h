#pragma once
// A vehicle of about the most compartments the load limits accept: a lattice of the game's plain
// blocks, (2n + 1)^3 voxels with a closed one-voxel cell at every voxel whose coordinates are all
// odd, walled by a block at each voxel with exactly one even coordinate (n = 30: 83,700 blocks of
// the 131,072 the memory budget lets in, 27,000 cells, a 4.3 MB file). Grid coordinate g of
// 0..2n is voxel g - n.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <string>

namespace lattice_vehicle
{

inline std::string text(std::int32_t n)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" "
                       "bodies_id=\"1\"><bodies><body unique_id=\"1\"><components>";
    const std::int32_t side = 2 * n + 1;
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t z = 0; z < side; ++z)
            {
                // The walls of the cells only: voxels with exactly one even coordinate.
                if ((x & 1) + (y & 1) + (z & 1) != 2)
                    continue;
                text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x - n) + "\" y=\"" +
                        std::to_string(y - n) + "\" z=\"" + std::to_string(z - n) + "\"/></o></c>";
            }
    return text + "</components></body></bodies></vehicle>";
}

// Calls `cell` with the voxel of every closed cell.
template <typename F>
void for_each_cell(std::int32_t n, F&& cell)
{
    const std::int32_t side = 2 * n + 1;
    for (std::int32_t x = 1; x < side; x += 2)
        for (std::int32_t y = 1; y < side; y += 2)
            for (std::int32_t z = 1; z < side; z += 2)
                cell(vx_vec3i(x - n, y - n, z - n));
}

} // namespace lattice_vehicle
