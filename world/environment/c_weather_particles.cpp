/*
 * Sets the particle frame, the headless flag and the geometry handles; the geometries are created
 * whether or not headless is set.
 */
#include "world/environment/c_weather_particles.h"
#include "engine/core/math/vx_mat.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <numbers>

void c_weather_particles::build(bool headless_, c_resource_manager_deferred& resources)
{
    frame = vx_mat3_rotation_x(std::numbers::pi_v<float> / 2.0f);
    headless = headless_;
    for (c_resource_handle& geometry : geometries)
        resources.create_geometry(geometry);
}
