#pragma once
// c_sky: the sky sphere, the sun and moon images and billboard, and the star field drawn from the
// world seed (the same on every machine). Built at scene set-up on every process; the GPU work goes
// through the deferred manager, which the server discards.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <array>
#include <cstdint>
#include <vector>

class c_resource_manager_deferred;
class vx_fair_mutex;

// The star field's generator: s = s * 214013 + 2531011 (32-bit), a draw is ((s >> 16) & 0x7fff) / 32767.
struct sky_generator
{
    std::uint32_t state = 0;

    static constexpr std::uint32_t step(std::uint32_t s) { return s * 214013u + 2531011u; }
    float draw()
    {
        state = step(state);
        return static_cast<float>((state >> 16) & 0x7fffu) / 32767.0f;
    }
};

// One star's draws: brightness (0.25 to 1), colour bytes, direction, and the direction draws used.
struct star_draw
{
    float brightness = 0.0f;
    std::uint32_t colour = 0;
    vx_vec3 direction;
    std::uint32_t tries = 0;
};

class c_sky
{
public:
    static constexpr std::uint32_t star_count = 10000;
    static constexpr float star_distance = 19000.0f;
    // Chord distances around +z and -z of the generation frame where no star is placed.
    static constexpr float cap_plus_z = 0.24f;
    static constexpr float cap_minus_z = 0.32f;
    // Redraws of one star's direction before the last draw is kept (never reached for real seeds).
    static constexpr std::uint32_t max_direction_tries = 1000;

    // At scene set-up: the sphere's scale, the ten body images, the billboard and the stars.
    void load(c_resource_manager_deferred& resources, const vx_vec3& colour_1, const vx_vec3& colour_2,
              std::uint32_t seed);
    // The sphere's mesh through the mesh cache (the render asset set's record), on a drawing
    // process only.
    void load_sphere(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources);
    // The star field's vertices and indices, handed to the geometry.
    void build_stars(c_resource_manager_deferred& resources, std::uint32_t seed);
    // Releases every handle through the deferred manager.
    void release(c_resource_manager_deferred& resources);

    // The next star's draws; max_tries bounds the cap redraws (0 is unbounded).
    static star_draw draw_star(sky_generator& generator, std::uint32_t max_tries);
    // Fills 4 vertices per star (10000 stars) and 60000 indices; max_tries bounds the cap redraws
    // (0 is unbounded, for tests).
    static void generate_stars(std::uint32_t seed, std::vector<vx_vf_pos_clr>& vertices,
                               std::vector<std::uint16_t>& indices,
                               std::uint32_t max_tries = max_direction_tries);

    vx_mat4d sphere_transform;
    // "meshes/sky_sphere.mesh" below the data folder; empty on the server.
    vx_shared_ptr<c_resource_mesh> sphere_mesh;
    std::array<c_resource_handle, 5> sun_textures;
    std::array<c_resource_handle, 5> moon_textures;
    c_resource_handle billboard;
    std::array<vx_vec3, 2> colours{};
    c_resource_handle stars;
    bool loaded = false;
};
