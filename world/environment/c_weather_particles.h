#pragma once
// c_weather_particles: three particle lists around the viewer (rain, snow, dust) that drift with
// the wind, the third at half speed.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>

class c_resource_manager_deferred;

struct weather_particle
{
    vx_vec3 position;
};

class c_weather_particles
{
public:
    // Turns the particle frame a quarter turn about x, takes the headless flag and makes the
    // four geometries.
    void build(bool headless_, c_resource_manager_deferred& resources);

    vx_vec3 wind{-0.9f, 0.0f, 0.4f};
    float spread = 2.0f;
    float density = 0.1f;
    float fade = 0.05f;
    float last_value = -1.0f;
    std::array<vx_ring_array<weather_particle>, 3> lists;
    // Lowest and highest velocity of each list's particles.
    std::array<vx_vec3, 6> velocity_ranges{{{-0.01f, -4.64f, -0.01f},
                                            {0.01f, -8.83f, 0.01f},
                                            {-0.1f, 0.0f, -0.1f},
                                            {0.1f, -0.2f, 0.1f},
                                            {-0.02f, 0.0f, -0.02f},
                                            {0.02f, -0.01f, 0.02f}}};
    vx_mat3 frame;
    float radius = 75.0f;
    bool headless = false;
    std::array<c_resource_handle, 4> geometries;
};
