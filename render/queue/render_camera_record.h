#pragma once
// render_camera_record: the view's camera as the render queue keeps it, copied in by the scene
// collector from the view description it is given.

#include "engine/core/math/vx_mat_types.h"

#include <array>
#include <cstdint>

struct render_camera_record
{
    // The camera's world transform; its translation is the view position.
    vx_mat4d transform;
    vx_mat4d transform_2;
    // Copied into the perspective cameras built from this record.
    float field_of_view = 0.0f;
    std::uint32_t value_2 = 0;
    std::array<std::uint8_t, 7> flags{};
    std::array<std::uint32_t, 3> values{};
    float scale = 1.0f;
};

// Both matrices identity, flags and values 0, scale 1; the field of view and the value after it
// are left for the copy of the view's record.
void render_camera_record_init(render_camera_record& record);
