#include "world/environment/c_scene_ocean.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

void c_scene_ocean::set_up(c_object_registry& objects_, const ocean_parameters& parameters_,
                           c_resource_manager_deferred& resources, const std::array<float, 6>& colours_)
{
    objects = &objects_;
    parameters = parameters_;
    resources.create_geometry(mesh);
    colours = colours_;
    std::lock_guard lock(wave_lock);
    wave_field_ready = true;
}
