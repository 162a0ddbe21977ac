/*
 * Builds the sky's GPU resources: a scaled sphere transform, sun and moon textures, one billboard
 * quad and a field of star quads. load creates all but the sphere mesh, which load_sphere fetches
 * separately, and release gives up both. The stars come from a seeded generator whose state runs
 * on from one star to the next, so the number and order of draws decide the whole field.
 * generate_stars fills plain vectors without touching the GPU, and build_stars uploads them.
 */
#include "world/environment/c_sky.h"

#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

struct star_direction
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 1.0f;
};

star_direction draw_star_direction(sky_generator& generator)
{
    // Braced initialisers run left to right, so x, y and z take successive draws; another order
    // would give a different sky for the same seed.
    star_direction d{generator.draw() * 2.0f - 1.0f, generator.draw() * 2.0f - 1.0f,
                     generator.draw() * 2.0f - 1.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f)
        return {};
    return {d.x / length, d.y / length, d.z / length};
}

bool star_in_rejected_cap(const star_direction& d)
{
    // Straight-line distance to the pole, which for unit vectors is 2 sin(angle / 2): a limit of 1
    // would cut off 60 degrees.
    const float plus = std::sqrt(d.x * d.x + d.y * d.y + (d.z - 1.0f) * (d.z - 1.0f));
    const float minus = std::sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0f) * (d.z + 1.0f));
    return plus < c_sky::cap_plus_z || minus < c_sky::cap_minus_z;
}

// The identity basis turned about (z x d) by acos(d.z): the first two axes span the star's square,
// the third is d.
void star_rotated_basis(const star_direction& d, vx_vec3& axis_x, vx_vec3& axis_y)
{
    float ax = -d.y;
    float ay = d.x;
    const float axis_length = std::sqrt(ax * ax + ay * ay);
    // When d lies along z the cross product is 0 and gives no axis to divide by. For +z the basis
    // stays as it is; for -z it makes a half turn about x.
    if (axis_length == 0.0f)
    {
        axis_x = {1.0f, 0.0f, 0.0f};
        axis_y = {0.0f, d.z < 0.0f ? -1.0f : 1.0f, 0.0f};
        return;
    }
    ax /= axis_length;
    ay /= axis_length;
    // Rounding can leave d.z just past 1 in size, where acos gives NaN.
    const float angle = std::acos(std::clamp(d.z, -1.0f, 1.0f));
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Rodrigues with the axis (ax, ay, 0).
    axis_x = {t * ax * ax + c, t * ax * ay, -s * ay};
    // For d = (1, 0, 0) the axis is (0, 1, 0) and the angle 90 degrees, so axis_x is (0, 0, -1)
    // and axis_y (0, 1, 0).
    axis_y = {t * ax * ay, t * ay * ay + c, s * ax};
}

} // namespace

star_draw c_sky::draw_star(sky_generator& generator, std::uint32_t max_tries)
{
    // The brightness from the state two steps ahead; the colour's low byte from the step after the
    // previous state.
    const std::uint32_t previous = sky_generator::step(generator.state);
    generator.state = previous;
    const float draw = generator.draw();
    star_draw star;
    // A draw of 0 gives 0.25 and a draw of 1 gives 1; squaring favours dim stars.
    star.brightness = (0.5f + 0.5f * draw) * (0.5f + 0.5f * draw);
    const std::uint32_t low = (sky_generator::step(previous) >> 16) & 0xffu;
    const auto bright = static_cast<std::uint32_t>(std::floor(255.0f * star.brightness));
    // Brightness 0.25 puts 63 in the second byte. The upper two bytes stay 0.
    star.colour = low | (bright << 8);
    star_direction d = draw_star_direction(generator);
    star.tries = 1;
    // With max_tries 0 this repeats until a direction is clear of both caps; otherwise the last
    // draw is kept, even inside a cap. Each retry advances the generator, so the limit also
    // changes the stars that follow.
    for (; star_in_rejected_cap(d) && (max_tries == 0 || star.tries < max_tries); ++star.tries)
        d = draw_star_direction(generator);
    star.direction = {d.x, d.y, d.z};
    return star;
}

void c_sky::generate_stars(std::uint32_t seed, std::vector<vx_vf_pos_clr>& vertices,
                           std::vector<std::uint16_t>& indices, std::uint32_t max_tries)
{
    vertices.resize(star_count * 4);
    indices.resize(star_count * 6);
    sky_generator generator{seed};
    for (std::uint32_t i = 0; i < star_count; ++i)
    {
        const star_draw star = draw_star(generator, max_tries);
        const star_direction d{star.direction.x, star.direction.y, star.direction.z};
        const float b = star.brightness;
        const std::uint32_t colour = star.colour;
        vx_vec3 axis_x;
        vx_vec3 axis_y;
        star_rotated_basis(d, axis_x, axis_y);

        // Half the side of the square: brightness 1 gives 40 units across, 0.25 gives 10.
        const float h = 20.0f * b;
        const std::array<std::array<float, 2>, 4> corners{{{-h, -h}, {h, -h}, {h, h}, {-h, h}}};
        const vx_vec3 centre{d.x * star_distance, d.y * star_distance, d.z * star_distance};
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            vx_vf_pos_clr& v = vertices[i * 4 + k];
            v.position = centre + axis_x * corners[k][0] + axis_y * corners[k][1];
            v.colour = colour;
        }
        // Sixteen-bit indices reach 65536 vertices, or 16384 stars; beyond that a base would wrap
        // onto earlier stars. Star 2 has base 8 and gets 9, 8, 11 and 11, 10, 9.
        const auto base = static_cast<std::uint16_t>((i * 4) & 0xffffu);
        const std::array<std::uint16_t, 6> quad{1, 0, 3, 3, 2, 1};
        for (std::uint32_t k = 0; k < 6; ++k)
            indices[i * 6 + k] = static_cast<std::uint16_t>(base + quad[k]);
    }
}

void c_sky::build_stars(c_resource_manager_deferred& resources, std::uint32_t seed)
{
    std::vector<vx_vf_pos_clr> vertices;
    std::vector<std::uint16_t> indices;
    generate_stars(seed, vertices, indices);
    // A vertex takes 16 bytes, three floats and a packed colour. The copies take their length from
    // the vectors, so these counts must match the sizes generate_stars sets.
    vx_geometry_data<16> data(star_count * 4, star_count * 6);
    std::memcpy(data.vertex_bytes.data(), vertices.data(), vertices.size() * sizeof(vx_vf_pos_clr));
    std::memcpy(data.index_bytes.data(), indices.data(), indices.size() * sizeof(std::uint16_t));
    resources.create_geometry(stars);
    resources.queue_update_geometry(stars, data);
}

void c_sky::load(c_resource_manager_deferred& resources, const vx_vec3& colour_1, const vx_vec3& colour_2,
                 std::uint32_t seed)
{
    sphere_transform = vx_mat4d();
    sphere_transform.m[0] = 20000.0;
    sphere_transform.m[5] = 20000.0;
    sphere_transform.m[10] = 20000.0;
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        const std::string n = std::to_string(i);
        resources.create_texture(vx_string(("graphics/effects/sun_" + n + ".txtr").c_str()), sun_textures[i],
                                 1);
        resources.create_texture(vx_string(("graphics/effects/moon_" + n + ".txtr").c_str()),
                                 moon_textures[i], 1);
    }
    colours = {colour_1, colour_2};
    // Here a vertex takes 24 bytes, as texture coordinates are added. The quad is 9600 units a
    // side.
    vx_geometry_data<24> quad(4, 6);
    const std::array<vx_vf_pos_uv_clr, 4> corners{{{{-4800.0f, -4800.0f, 0.0f}, 0xffffffffu, {0.0f, 0.0f}},
                                                   {{-4800.0f, 4800.0f, 0.0f}, 0xffffffffu, {0.0f, 1.0f}},
                                                   {{4800.0f, 4800.0f, 0.0f}, 0xffffffffu, {1.0f, 1.0f}},
                                                   {{4800.0f, -4800.0f, 0.0f}, 0xffffffffu, {1.0f, 0.0f}}}};
    std::memcpy(quad.vertex_bytes.data(), corners.data(), sizeof(corners));
    const std::array<std::uint16_t, 6> quad_indices{1, 0, 3, 3, 2, 1};
    std::memcpy(quad.index_bytes.data(), quad_indices.data(), sizeof(quad_indices));
    resources.create_geometry(billboard);
    resources.queue_update_geometry(billboard, quad);
    build_stars(resources, seed);
    // Says nothing about sphere_mesh, since load_sphere does not touch this flag.
    loaded = true;
}

void c_sky::load_sphere(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources)
{
    // The mesh cache reads below "rom/"; the meshes lie below its data folder.
    resources.get_mesh(file_lock, vx_string("data/meshes/sky_sphere.mesh"), sphere_mesh);
}

// The mesh came from get_mesh and goes back through release_mesh, while the objects created in
// load are queued for destruction.
void c_sky::release(c_resource_manager_deferred& resources)
{
    resources.release_mesh(sphere_mesh);
    for (c_resource_handle& texture : sun_textures)
        resources.queue_destroy_object(texture);
    for (c_resource_handle& texture : moon_textures)
        resources.queue_destroy_object(texture);
    resources.queue_destroy_object(billboard);
    resources.queue_destroy_object(stars);
    loaded = false;
}
