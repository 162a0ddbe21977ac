/*
 * Turns a voxel into a phase of 0..29 and runs a caller-owned counter against it, so lightly
 * damaged neighbours can flicker out of step.
 */
#include "vehicle/components/component_flicker.h"

std::uint32_t component_flicker_phase(const vx_vec3i& voxel)
{
    const auto x = static_cast<std::uint32_t>(voxel.x);
    const auto y = static_cast<std::uint32_t>(voxel.y);
    const auto z = static_cast<std::uint32_t>(voxel.z);
    return (7u * x + 11u * y + 13u * z + 31744u) % 30u;
}

bool component_flicker_step(std::uint32_t damage, std::uint32_t& counter, std::uint32_t phase)
{
    if (damage == 0)
        return false;
    if (damage > 1)
        return true;
    ++counter;
    // Taken before the reset: with phase 7, counts 1..12 are on and 13..28 off, then the counter
    // returns to 0.
    const bool off = counter > phase + 5;
    if (counter > phase + 5 * (phase % 5) + 10)
        counter = 0;
    return off;
}
