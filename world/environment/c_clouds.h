#pragma once
// c_clouds: the clouds around the observer. Drawn from their own seeded generator so that every
// process that steps the same ticks holds the same clouds (the authority picks lightning among
// them); they drift with the wind and swirl round tornadoes.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "world/environment/puff_record.h"

#include <array>
#include <cstdint>
#include <span>

class c_resource_manager_deferred;
class vx_fair_mutex;

using cloud_record = puff_record;

// What a cloud needs of a tornado: its top and its intensity.
struct cloud_swirl_source
{
    vx_vec3d top;
    float intensity = 0.0f;
};

class c_clouds
{
public:
    static constexpr std::uint32_t mesh_total = 7;
    static constexpr std::uint32_t max_clouds = 256;
    static constexpr float default_radius = 3000.0f;

    // The target count, the seed as generator state and the clouds at random ages, full size.
    void init(std::uint32_t seed, std::uint32_t target);
    // Fills a record with a new cloud around the centre.
    void spawn_cloud(cloud_record& cloud);
    // The cloud meshes through the mesh cache, on a drawing process only.
    void load_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources);
    void release_meshes(c_resource_manager_deferred& resources);
    // One tick at the clock's rate (not finite reads 1).
    void tick(float rate, std::span<const cloud_swirl_source> tornadoes, const vx_vec3d& observer);

    std::uint32_t draw_raw()
    {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7fffu;
    }
    float draw() { return static_cast<float>(draw_raw()) / 32767.0f; }

    float wind_x = 1.0f;
    float wind_z = 1.0f;
    vx_ring_array<cloud_record> clouds;
    // "meshes/cloud_02.mesh" .. "meshes/cloud_08.mesh", below the data folder.
    std::array<vx_string, mesh_total> mesh_names;
    // Empty on the server.
    std::array<vx_shared_ptr<c_resource_mesh>, mesh_total> meshes;
    std::uint32_t mesh_count = mesh_total;
    float radius = default_radius;
    vx_vec3d centre;
    std::uint32_t target_count = 0;
    std::uint32_t state = 0;
    bool built = false;
    // Only a process that draws rebuilds each cloud's transform every tick; elsewhere the
    // transforms stay as made and a cloud's place is its position (the transform's translation).
    bool drawn = true;

private:
    void drift(cloud_record& cloud, float rate, std::span<const cloud_swirl_source> tornadoes);
    void resize(cloud_record& cloud);
};
