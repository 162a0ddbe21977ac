#pragma once
// sea_floor_patch: the sea floor under one 500 m quadrant of a tile. A flat stand-in: the base
// height only, with room for the 3 × 3 samples; no mesh and no physics yet.

#include <array>

struct sea_floor_patch
{
    // Rows along z, 250 m apart; used only when has_samples is set.
    std::array<float, 9> heights{};
    bool has_samples = false;
    double base_height = 0.0;

    void release() { has_samples = false; }
};
