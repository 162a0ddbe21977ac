#pragma once
// island_floor_entry: a placed island tile as the sea floor sees it: its tile key, its place on
// the 250 m lattice (tile coordinates x 4) and its "sea_floor_height". The grid keeps one per
// island tile and copies the list into each tile load task.

#include <cstdint>

struct island_floor_entry
{
    std::uint64_t key = 0;
    float x4 = 0.0f;
    float z4 = 0.0f;
    float sea_floor_height = -10.0f;
};
