#include "world/environment/c_scene_ocean.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

namespace
{

// The spectrum of a new world.
constexpr float start_amplitude = 0.00005f;
constexpr float start_choppiness = 1.0f;
constexpr float start_wind_x = 0.0f;
constexpr float start_wind_z = 5.0f;
constexpr std::array<float, 6> start_colours{3.0f / 255.0f, 5.0f / 255.0f, 6.0f / 255.0f,
                                             2.0f / 255.0f, 0.0f,          3.0f / 255.0f};

} // namespace

c_scene_ocean::c_scene_ocean() = default;
c_scene_ocean::~c_scene_ocean() = default;

void c_scene_ocean::set_up(c_object_registry& objects_, c_resource_manager_deferred& resources)
{
    objects = &objects_;
    resources.create_geometry(mesh);
    std::lock_guard lock(wave_lock);
    wave_field_ready = true;
}

std::span<ocean_vertex, ocean_vertex_count> c_scene_ocean::vertex_array()
{
    if (vertices.size() != ocean_vertex_count)
        vertices.assign(ocean_vertex_count, ocean_vertex{});
    return std::span<ocean_vertex, ocean_vertex_count>(vertices.data(), ocean_vertex_count);
}

void c_scene_ocean::start(std::uint32_t world_seed)
{
    ocean_time = 0;
    patch_size = ocean_patch_size;
    amplitude = start_amplitude;
    built_amplitude = start_amplitude;
    choppiness = start_choppiness;
    wind_x = start_wind_x;
    built_wind_x = start_wind_x;
    wind_z = start_wind_z;
    built_wind_z = start_wind_z;
    colours = start_colours;

    std::uint32_t seed = world_seed;
    generate_gaussians(seed);
    build_spectrum(true);

    if (!grid_0)
        grid_0 = std::make_unique<ocean_lookup_grid>();
    if (!grid_1)
        grid_1 = std::make_unique<ocean_lookup_grid>();
    current_grid = grid_0.get();
    // A new computation: no velocities from a world before.
    wave_thread =
        std::make_unique<c_scene_ocean_wave_update_thread_object>(choppiness, vertex_array(), *grid_1);
    wave_thread->compute_field(0.0f);
    wave_thread->keep_previous_vertices();
}

std::uint32_t c_scene_ocean::field_checksum() const
{
    if (vertices.size() != ocean_vertex_count)
        return 0;
    return ocean_field_checksum(vertices);
}
