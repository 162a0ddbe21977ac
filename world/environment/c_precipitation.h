#pragma once
// c_precipitation: rain and snow particles in a box around the camera, and the splashes at its
// foot. Stepped on every process (the server centres it on its viewer); the four geometries are
// only queued through the deferred manager. Where nothing draws (a dedicated server) the particles
// stay where they are: only the splashes step, so the shared generator advances as on a client.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>
#include <vector>

class c_resource_manager_deferred;

struct precipitation_particle
{
    vx_vec3d position;
    vx_vec3 velocity;
};

struct splash_droplet
{
    std::uint8_t life = 20;
    std::uint8_t total_life = 20;
    vx_vec3d offset;
    vx_vec3 velocity;
};

struct splash_group
{
    std::array<splash_droplet, 16> droplets{};
    vx_vec3d origin;
    std::uint32_t live = 16;
};

// A splash vertex: the quad corner around the droplet, and the group's origin.
struct splash_vertex
{
    vx_vec3 corner;
    vx_vec3 origin;
};

struct precipitation_velocity_range
{
    vx_vec3 minimum;
    vx_vec3 maximum;
};

class c_precipitation
{
public:
    static constexpr std::array<std::uint32_t, 3> set_sizes{4000, 16000, 16000};
    static constexpr float default_box_size = 75.0f;
    static constexpr std::uint32_t max_splash_groups = 1024;

    // Fills the three sets in the box around the origin (A and B from the seed, C from rand()).
    void init(std::uint32_t seed);
    // Makes the four geometries and hands them their indices; nothing is drawn on the server.
    void create_geometries(c_resource_manager_deferred& resources);
    void release(c_resource_manager_deferred& resources);
    void tick(const vx_vec3d& camera);

    // The value moved by whole box sizes until it lies within half a size of the centre. A size
    // that is not finite or not above 0 reads 75.
    static double wrap_to_camera(double value, double centre, float size);

    // Index layouts: set A streaks (6 vertices, 24 indices each) and quads of 4 vertices.
    static void build_streak_indices(std::uint32_t count, std::vector<std::uint16_t>& out);
    static void build_quad_indices_b(std::uint32_t count, std::vector<std::uint16_t>& out);
    static void build_quad_indices_c(std::uint32_t count, std::vector<std::uint16_t>& out);
    static void build_splash_geometry(std::uint32_t droplets, std::vector<std::uint16_t>& out);
    // Four vertices per live droplet; returns the number of droplets written.
    std::uint32_t fill_splash_vertices(std::vector<splash_vertex>& out) const;

    [[nodiscard]] float box() const;

private:
    static double wrap_near(double value, double centre, float size);

public:
    vx_vec3 wind;
    float splash_rate = 0.0f;
    std::array<vx_array<precipitation_particle>, 3> sets;
    // How many of each set the weather shows (the rest are still stepped).
    std::array<std::uint32_t, 3> shown{0, 0, 0};
    std::array<precipitation_velocity_range, 3> velocity_ranges{
        {{{-0.01f, -0.6f, -0.01f}, {0.01f, -0.8f, 0.01f}},
         {{-0.01f, -0.6f, -0.01f}, {0.01f, -0.8f, 0.01f}},
         {{-0.02f, -0.02f, -0.02f}, {0.02f, -0.05f, 0.02f}}}};
    float box_size = default_box_size;
    // Whether anything draws the particles; when not, tick leaves them where they are.
    bool drawn = true;
    vx_mat3 camera_basis;
    float splash_accumulator = 0.0f;
    std::vector<splash_group> splashes;
    std::uint32_t splash_cap_hits = 0;
    std::array<c_resource_handle, 4> geometries;
};
