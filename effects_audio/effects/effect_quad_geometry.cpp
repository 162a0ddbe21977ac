/*
 * Creates, fills, posts and releases the quad geometry shared by the effect sets. Creation queues
 * blank or prepared vertices together with a fixed index pattern, so later frames only replace
 * vertex bytes. The write helpers fill four vertices per quad in the order those indices expect,
 * and the post step hands the finished block to the manager. An empty handle means no geometry,
 * and posting and releasing both check for it.
 */
#include "effects_audio/effects/effect_quad_geometry.h"

#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/wake_particles.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <cstring>

// Clearing the handle makes a second call harmless, so an explicit release followed by the
// destructor queues only one destroy.
void effect_quad_geometry::release()
{
    if (handle.manager != nullptr && !handle.empty())
    {
        handle.manager->queue_destroy_object(handle);
    }
    handle.clear();
}

// The offsets point left, up, right and down, so the quad is a diamond around its centre, with k
// the distance to each corner for unit vectors.
effect_corner_offsets::effect_corner_offsets(const vx_vec3& up, const vx_vec3& right, float k)
    : offset{right * -k, up * k, right * k, up * -k}
{
}

void effect_quad_geometry_create(effect_quad_geometry& geometry, c_resource_manager_deferred* manager,
                                 std::uint32_t quads, std::uint32_t vertex_size,
                                 vx_array<std::uint8_t> vertex_bytes)
{
    if (manager == nullptr)
    {
        return;
    }
    manager->create_geometry(geometry.handle);
    const std::uint32_t vertices = 4 * quads;
    // Bytes of any wrong size, not just empty ones, are replaced by a zeroed block.
    if (vertex_bytes.size() != vertices * vertex_size)
    {
        vertex_bytes.set_count(vertices * vertex_size);
        std::memset(vertex_bytes.data(), 0, vertex_bytes.size());
    }
    vx_array<std::uint8_t> index_bytes(6 * quads * 2);
    auto* indices = reinterpret_cast<std::uint16_t*>(index_bytes.data());
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        // Indices are 16 bits wide, so quads must not exceed 16384. Quad 1 starts at vertex 4 and
        // yields 5, 4, 7 and 7, 6, 5: two triangles sharing the 5 to 7 diagonal.
        const auto a = static_cast<std::uint16_t>(4 * q);
        const std::uint16_t six[6] = {static_cast<std::uint16_t>(a + 1), a,
                                      static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 3),
                                      static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1)};
        std::memcpy(indices + 6 * q, six, sizeof six);
    }
    manager->queue_update_geometry_vertex_bytes(geometry.handle, vertex_bytes, vertices, vertex_size);
    manager->queue_update_geometry_indices(geometry.handle, index_bytes, 6 * quads);
}

void effect_quad_geometry_post(effect_quad_geometry& geometry, c_resource_manager_deferred* manager,
                               vx_array<std::uint8_t>& bytes, std::uint32_t vertex_count,
                               std::uint32_t vertex_size, bool post)
{
    if (post && manager != nullptr && geometry.exists())
    {
        manager->queue_update_geometry_vertex_bytes(geometry.handle, bytes, vertex_count, vertex_size);
    }
    // Runs on both paths, so the caller's array is empty afterwards and the next build needs a new
    // block.
    bytes.destroy();
}

void effect_write_billboard(effect_billboard_vertex* out, const vx_vec3& centre,
                            const effect_corner_offsets& corners, float size, std::uint32_t colour,
                            const vx_vec3& attribute)
{
    for (int c = 0; c < 4; ++c)
    {
        out[c].position = centre + corners.offset[c] * size;
        out[c].colour = colour;
        out[c].corner = effect_corner_values[c];
        out[c].attribute = attribute;
    }
}

void effect_write_position_quad(vx_vec3* out, const vx_vec3& centre, const effect_corner_offsets& corners,
                                float size)
{
    for (int c = 0; c < 4; ++c)
    {
        out[c] = centre + corners.offset[c] * size;
    }
}

void wake_particles_create_geometry(wake_particle_set& set, c_resource_manager_deferred* manager)
{
    // Keeps repeated calls from overwriting a live handle, which would lose the object it refers
    // to.
    if (set.geometry.exists())
    {
        return;
    }
    effect_quad_geometry_create(set.geometry, manager, 1024, sizeof(effect_billboard_vertex));
}

void particle_quads_create_geometry_1024(particle_strip_set& set, c_resource_manager_deferred* manager)
{
    if (manager == nullptr || set.geometry.exists())
    {
        return;
    }
    constexpr std::uint32_t quads = 1024;
    vx_array<std::uint8_t> bytes;
    effect_billboard_vertex* vertices = effect_vertex_block<effect_billboard_vertex>(bytes, 4 * quads);
    // Zeroes positions and attributes; the loop then sets just colour and corner.
    std::memset(bytes.data(), 0, bytes.size());
    for (std::uint32_t v = 0; v < 4 * quads; ++v)
    {
        vertices[v].colour = 0xFFFFFFFFu;
        vertices[v].corner = effect_corner_values[v % 4];
    }
    // The block is 4096 x 36 bytes, exactly the size the create step checks for, so the prepared
    // colours and corners are kept.
    effect_quad_geometry_create(set.geometry, manager, quads, sizeof(effect_billboard_vertex),
                                std::move(bytes));
}
