#pragma once
// ambient_particle_field: 512 points drifting in a unit cube, drawn tiled around the camera in
// cells of 5 m (specks in the water and air). One per scene; the scene ticks it, a client's
// collector builds it.

#include "effects_audio/effects/effect_quad_geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"

#include <cstdint>

class c_resource_manager_deferred;

struct ambient_point
{
    // Each coordinate in [0, 1].
    vx_vec3d position;
    // Added each tick.
    vx_vec3 drift;
};

struct ambient_particle_field
{
    static constexpr std::uint32_t point_count = 512;

    vx_array<ambient_point> points;
    effect_quad_geometry geometry;
    std::uint32_t colour = 0xFFFFFFFFu;
    float cell_size = 5.0f;
    float drift_range = 0.0002f;
    // Only a process that draws the field moves its points (nothing else reads them).
    bool drawn = true;
};

// The geometry (with a manager) and 512 fresh random points and drifts; the array is kept when
// it already holds 512.
void ambient_particle_field_create(ambient_particle_field& field, c_resource_manager_deferred* manager);
// One tick: every point drifts and wraps into [0, 1]; an undrawn field stays as it is.
void ambient_particle_field_tick(ambient_particle_field& field);
// The frame's quads: each point once in the cell centred on the camera.
void ambient_particle_field_build_vertices(ambient_particle_field& field,
                                           c_resource_manager_deferred* manager, const vx_vec3d& camera,
                                           const vx_vec3& up, const vx_vec3& right, std::uint32_t colour);
