#pragma once
// bird_animation_slot: one of a bird's six animations: the clip it names in the bird's mesh, how
// fast it plays and where it is.

#include "engine/core/vx_string.h"

#include <cstdint>

struct bird_animation_slot
{
    // The slots, in order.
    static constexpr std::int32_t sitting_idle = 0;
    static constexpr std::int32_t preening_idle = 1;
    static constexpr std::int32_t taking_off = 2;
    static constexpr std::int32_t flapping = 3;
    static constexpr std::int32_t gliding = 4;
    static constexpr std::int32_t landing = 5;
    static constexpr std::int32_t count = 6;

    // The clip of the mesh whose name matches; -1 until the names are looked up.
    std::int32_t animation_index = -1;
    float rate = 0.0f;
    vx_string name;
    // Clip time; a loop ends when it wraps.
    std::uint16_t time = 0;
    std::int32_t loop_count = 0;
    std::int32_t event_index = -1;
};
