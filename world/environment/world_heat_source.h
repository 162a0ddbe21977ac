#pragma once
// world_heat_source: a heat source of the world layers, held by the part that warms the world.

#include "engine/core/math/vx_vec.h"

#include <cstdint>

struct world_heat_source
{
    // 0: a sphere around the position.
    std::int32_t kind = 0;
    vx_vec3d position;
    // Metres; the full warmth reaches this far.
    float radius = 0.0f;
    // 0..1 of `temperature`.
    float intensity = 0.0f;
    // Degrees added at full intensity within the radius; the warmth fades over temperature x 0.125
    // metres beyond it.
    float temperature = 40.0f;
};

// What the source adds at the position: (1 - clamp((distance - radius) / (temperature x 0.125),
// 0, 1)) x intensity x temperature; 0 for a record that is not finite or has no fade length.
[[nodiscard]] float world_heat_source_term(const world_heat_source& source, const vx_vec3d& position);
