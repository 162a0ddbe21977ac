#pragma once
// lightning_record: lightning meshes, sounds and the counters of the flash sequence.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>

struct lightning_record
{
    vx_ring_array<c_resource_handle> meshes;
    vx_ring_array<vx_string> sounds;
    c_resource_handle quads;
    std::int32_t flash_ticks = 0;
    std::int32_t flash_count = 0;

    // The flash sequence of the last strike: a step counter running up to its total.
    std::int32_t step_counter = 0;
    std::int32_t step_total = 0;
    // Brightness values of the flash: the first, then three further ones.
    std::array<float, 4> values{};
    std::int32_t variant = 0;
    vx_mat3 rotation;
    float fade = 0.0f;
    // Both set while a flash shows; cleared once it has faded out.
    bool active = false;
    bool visible = false;

    // The strike light of the last strike event, and where it struck (now and before).
    vx_vec3d strike_light_position;
    bool is_strike = false;
    bool is_flash = false;
    float strike_intensity = 0.0f;
    std::int32_t strike_timer = 0;
    vx_vec3d strike_position;
    vx_vec3d previous_strike_position;

    [[nodiscard]] bool fading() const { return active || visible; }
};
