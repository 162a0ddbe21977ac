#pragma once
// c_scene_ocean: the wave field, its mesh and its colours. At world start the ocean samples its
// spectrum from the world seed and computes the field for time 0 on the calling thread (the wave
// thread and the ocean tick come later); until the surface queries read the field, the sea under
// vehicles stays flat.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/environment/ocean_wave_field.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class c_object_registry;
class c_resource_manager_deferred;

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
    c_scene_ocean();
    ~c_scene_ocean() override;
    c_scene_ocean(const c_scene_ocean&) = delete;
    c_scene_ocean& operator=(const c_scene_ocean&) = delete;

    // Points the ocean at the object registry and makes the mesh; the first wave field is then
    // ready.
    void set_up(c_object_registry& objects_, c_resource_manager_deferred& resources);

    // The world's ocean: the spectrum values of a new world, the water colours, the Gaussian
    // numbers from a copy of the world seed and the spectrum (reset), then the field at time 0 into
    // grid 1. The vertices, the two grids and the computation are allocated by the first start, so
    // a scene that never starts an ocean pays nothing for them.
    void start(std::uint32_t world_seed);
    [[nodiscard]] bool started() const { return wave_thread != nullptr; }
    // Fills the two Gaussian pairs of every vertex from the generator state, advanced in place.
    void generate_gaussians(std::uint32_t& seed);
    // h0 and conj(h0(-k)) of every vertex from the Gaussians and the spectrum values; with reset
    // also the rest positions, upright normals and no foam.
    void build_spectrum(bool reset);
    // ocean_field_checksum of the vertices; 0 before they exist.
    [[nodiscard]] std::uint32_t field_checksum() const;
    [[nodiscard]] std::span<ocean_vertex, ocean_vertex_count> vertex_array();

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
    // The spectrum: g, amplitude A, the factor on the horizontal displacement, the wind (m/s) and
    // the side of the patch, and the values the spectrum was last built with.
    float gravity = ocean_gravity;
    float amplitude = 0.0f;
    float built_amplitude = 0.0f;
    float choppiness = 0.0f;
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    float built_wind_x = 0.0f;
    float built_wind_z = 0.0f;
    float patch_size = 0.0f;
    // World ticks.
    std::uint32_t ocean_time = 0;
    // Empty until the first start, then 65 x 65.
    std::vector<ocean_vertex> vertices;
    std::unique_ptr<ocean_lookup_grid> grid_0;
    std::unique_ptr<ocean_lookup_grid> grid_1;
    // The grid the surface queries read.
    ocean_lookup_grid* current_grid = nullptr;
    std::unique_ptr<c_scene_ocean_wave_update_thread_object> wave_thread;
    // Two water colours (red, green, blue each) for the renderer.
    std::array<float, 6> colours{};
    c_resource_handle mesh;
    std::mutex wave_lock;
    bool wave_field_ready = false;
    ocean_wave_state wave_state;
};
