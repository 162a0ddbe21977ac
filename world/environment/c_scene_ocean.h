#pragma once
// c_scene_ocean: the wave field, its mesh and its colours. The wave field is computed on a
// thread of its own once that is built; until then the first field is simply marked ready.

#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <mutex>

class c_object_registry;
class c_resource_manager_deferred;

struct ocean_parameters
{
    // The wave patch in metres.
    float patch_size = 0.0f;
    float amplitude = 0.0f;
    float wind_factor = 0.0f;
    float choppiness = 0.0f;
    float direction = 0.0f;
    float depth_a = 0.0f;
    float depth_b = 0.0f;
};

class c_scene_ocean
{
public:
    // Points the ocean at the object registry, takes the parameters, makes the mesh and takes the
    // colours; the first wave field is then ready.
    void set_up(c_object_registry& objects_, const ocean_parameters& parameters_,
                c_resource_manager_deferred& resources, const std::array<float, 6>& colours_);

    c_object_registry* objects = nullptr;
    ocean_parameters parameters;
    std::array<float, 6> colours{};
    c_resource_handle mesh;
    std::mutex wave_lock;
    bool wave_field_ready = false;
};
