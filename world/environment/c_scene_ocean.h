#pragma once
// c_scene_ocean: the wave field, its mesh and its colours. The wave field is computed on a
// thread of its own once that is built; until then the first field is simply marked ready.

#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <array>
#include <cstdint>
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

// The rogue wave or tsunami under way, as the authority sent it.
struct ocean_wave_state
{
    float x = 0.0f;
    float z = 0.0f;
    std::int32_t duration = 0;
    std::int32_t state = 0;
    float intensity = 0.0f;
    float scale = 0.0f;
    std::uint64_t start_tick = 0;
    float value_a = 0.0f;
    float value_b = 0.0f;
    friend bool operator==(const ocean_wave_state&, const ocean_wave_state&) = default;
};

class c_scene_ocean final : public vehicle_ocean
{
public:
    // Points the ocean at the object registry, takes the parameters, makes the mesh and takes the
    // colours; the first wave field is then ready.
    void set_up(c_object_registry& objects_, const ocean_parameters& parameters_,
                c_resource_manager_deferred& resources, const std::array<float, 6>& colours_);

    // Height of the surface at the position. Until the wave field is computed the sea is flat at 0.
    [[nodiscard]] double surface_height_at(const vx_vec3d&) const { return 0.0; }
    // The surface point under the position and the water's velocity there (still until the
    // wave field is computed).
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        return {{position.x, surface_height_at(position), position.z}, {}, 0.0f};
    }
    // Scale of the waves at the position; until the wave field is computed the open sea's.
    [[nodiscard]] float wave_scale_at(const vx_vec3d&) const { return 0.3f; }
    // One step of the waves, numbered by the caller.
    void update(std::uint64_t step_number) { last_step = step_number; }

    c_object_registry* objects = nullptr;
    // The point the ocean's height value is taken at, and that value.
    vx_vec3d focus;
    float height_value = 0.0f;
    // Counts the steps of a process that is not a dedicated server.
    std::uint64_t step_counter = 0;
    std::uint64_t last_step = 0;
    ocean_parameters parameters;
    std::array<float, 6> colours{};
    c_resource_handle mesh;
    std::mutex wave_lock;
    bool wave_field_ready = false;
    ocean_wave_state wave_state;
};
