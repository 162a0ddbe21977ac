#pragma once
// fish_school: one school of the scene's fish-school list, drawn by the client as the animated
// herring at its frame. Nothing in the simulation adds schools yet; the list starts empty.

#include "engine/core/math/vx_mat.h"

#include <cstdint>

struct fish_school
{
    vx_mat4d transform;
    // The herring clip's time, in the clip's ticks.
    std::uint16_t frame = 0;
};
