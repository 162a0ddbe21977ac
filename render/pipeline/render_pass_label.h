#pragma once
// render_pass_label: the name of one pass of the frame, kept for the renderer's life. The frame does
// not time or update it.

#include "engine/core/vx_string.h"

#include <cstdint>

struct render_pass_label
{
    std::uint64_t value = 0;
    vx_string name;
    std::uint64_t second_value = 0;
};
