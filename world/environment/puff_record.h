#pragma once
// puff_record: one cloud or smoke puff: where it is, how big, how old, its colours and the values
// its own kind steps.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>

struct puff_record
{
    // Rebuilds the transform from rotation, scale and position.
    void rebuild_transform();

    // Its translation is the puff's position.
    vx_mat4d transform;
    vx_mat4d previous_transform;
    vx_mat4 rotation;
    vx_mat4 scale_matrix;
    vx_vec3d position;
    std::array<float, 3> scale{};
    // Full size for a cloud, first size for a smoke puff.
    std::array<float, 3> target_scale{};
    float lifetime = 1.0f;
    float age = 0.0f;
    std::uint32_t colour_1 = 0;
    std::uint32_t colour_2 = 0;
    // Smoke: drift x, rise, drift z. Clouds leave them 0.
    std::array<float, 3> values{};
    // Clouds only.
    float heading = 0.0f;
    float tilt = 0.0f;
    float spin_angle = 0.0f;
    float spin_rate = 0.0f;
    std::uint32_t mesh_index = 0;
};

inline void puff_record::rebuild_transform()
{
    vx_mat4d m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m[c * 4 + r] = static_cast<double>(rotation.m[c * 4 + r]) * static_cast<double>(scale[c]);
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    transform = m;
    for (int i = 0; i < 3; ++i)
        scale_matrix.m[i * 5] = scale[i];
}
