#pragma once
// world_popup: one script popup of the simulation state's list, on the screen or anchored in the
// world. The presentation makes its element and keeps it in `element`; the state never reads it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct world_popup
{
    std::int32_t ui_id = 0;
    vx_string name;
    vx_string text;
    vx_vec3d position{};
    bool shown = false;
    bool in_world = false;
    float render_distance = 0.0f;
    std::int32_t parent_vehicle = 0;
    std::int32_t parent_object = 0;
    void* element = nullptr;
    // Where the frame placed it (screen units, x scaled by the aspect) and whether it shows.
    vx_vec2 screen{};
    bool visible = false;
};
