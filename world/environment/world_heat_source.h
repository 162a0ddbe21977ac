#pragma once
// world_heat_source: a source of heat in the world layers (a heater, a burner). Its owner keeps
// the counted handle that add_heat_source returned and moves and re-strengthens it through it;
// the world layers drop it at the first tick after the owner lets go.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

enum class e_world_heat_source_kind : std::int32_t
{
    point = 0,
    box = 1,
};

struct world_heat_source
{
    e_world_heat_source_kind kind = e_world_heat_source_kind::point;
    vx_vec3d position;
    // 0 until the owner sets it.
    float radius = 0.0f;
    float intensity = 0.0f;
    float temperature = 40.0f;
};

// What the source adds at the position: (1 - clamp((distance - radius) / (temperature x 0.125),
// 0, 1)) x intensity x temperature; 0 for a record that is not finite or has no fade length.
[[nodiscard]] float world_heat_source_term(const world_heat_source& source, const vx_vec3d& position);
