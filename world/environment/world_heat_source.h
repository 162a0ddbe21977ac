#pragma once
// world_heat_source: a source of heat in the world layers (a heater, a burner). Its owner keeps
// the counted handle that add_heat_source returned and moves and re-strengthens it through it;
// the world layers drop it at the first tick after the owner lets go.

#include "engine/core/math/vx_mat_types.h"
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
    // The centre of a sphere.
    vx_vec3d position;
    // A sphere's extent; 0 until the owner sets it.
    float radius = 0.0f;
    // The strength: the heat at or inside the shape.
    float intensity = 0.0f;
    // The falloff: the heat is gone falloff / 8 metres outside the shape.
    float temperature = 40.0f;
    // A box: its world transform (the translation is its centre), the inverse, and its three edge
    // lengths. world_heat_source_set_box keeps the three together.
    vx_mat4d transform;
    vx_mat4d inverse_transform;
    vx_vec3 extents;
};

// Makes the source a box with that transform and those edge lengths.
void world_heat_source_set_box(world_heat_source& source, const vx_mat4d& transform, const vx_vec3& extents);

// The heat the source gives at the point: the strength at or inside the shape, falling linearly to
// 0 at falloff / 8 metres outside. A falloff that is not a positive finite number gives the
// strength at or inside and 0 outside; a strength, point or shape that is not finite gives 0.
[[nodiscard]] float heat_source_distance_falloff(const world_heat_source& source, const vx_vec3d& point);

// One heat source's strength at the position (the falloff above).
[[nodiscard]] inline float heat_source_strength_at(const world_heat_source& source, const vx_vec3d& position)
{
    return heat_source_distance_falloff(source, position);
}

// What the source adds at the position: the falloff times the source's `temperature`.
[[nodiscard]] float world_heat_source_term(const world_heat_source& source, const vx_vec3d& position);
