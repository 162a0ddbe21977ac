#pragma once
// effect_quad_geometry: what the special effect sets (wakes, water effects, bubbles, strips and
// the ambient field) share. Each set keeps its particles in memory, ticks them, and per frame
// writes its quads into a fresh vertex array that goes to the deferred manager as the vertex
// update of a geometry made once, with fixed quad indices, by the set's owner.
//
// Without a deferred manager (the dedicated server) no geometry is made and builders post
// nothing; the built count still tells how many quads a frame would draw.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/random.h"
#include "engine/core/vx_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstddef>
#include <cstdint>

class c_resource_manager_deferred;

// Camera-facing quad vertex: colour word, corner value and three attributes per set.
struct effect_billboard_vertex
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    vx_vec2 corner;
    vx_vec3 attribute;
};

// A foam patch vertex of the wake trail.
struct trail_vertex
{
    vx_vec3 position;
    vx_vec2 uv;
    vx_vec3 normal;
    float age_fraction = 0.0f;
    float spare[2] = {0.0f, 0.0f};
};

static_assert(sizeof(effect_billboard_vertex) == 36 && offsetof(effect_billboard_vertex, colour) == 12 &&
              offsetof(effect_billboard_vertex, corner) == 16 &&
              offsetof(effect_billboard_vertex, attribute) == 24);
static_assert(sizeof(trail_vertex) == 44 && offsetof(trail_vertex, uv) == 12 &&
              offsetof(trail_vertex, normal) == 20 && offsetof(trail_vertex, age_fraction) == 32);

// The geometry of one set: its render object (empty until the owner makes it) and the quads the
// last build wrote. Destroying it queues the object's destroy on the manager that made it.
struct effect_quad_geometry
{
    effect_quad_geometry() = default;
    ~effect_quad_geometry() { release(); }
    effect_quad_geometry(const effect_quad_geometry&) = delete;
    effect_quad_geometry& operator=(const effect_quad_geometry&) = delete;

    // Queues the destroy of the object, when there is one; built stays.
    void release();
    [[nodiscard]] bool exists() const { return !handle.empty(); }

    c_resource_handle handle;
    std::uint32_t built = 0;
};

// Corner values of a billboard's four vertices, in order.
inline constexpr vx_vec2 effect_corner_values[4] = {
    {-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};

// The four corner offsets -k R, +k U, +k R, -k U of a camera-facing quad.
struct effect_corner_offsets
{
    effect_corner_offsets(const vx_vec3& up, const vx_vec3& right, float k);
    vx_vec3 offset[4];
};

// A uniform value in [0, 1] from the calling thread's generator.
inline float effect_random_unit()
{
    return static_cast<float>(random_next() & 0x7FFF) / 32767.0f;
}

// Makes the geometry object through the manager when absent and queues its vertex bytes
// (4 x quads vertices of `vertex_size`; empty bytes: zeroed ones) and the indices of `quads`
// quads. Nothing without a manager.
void effect_quad_geometry_create(effect_quad_geometry& geometry, c_resource_manager_deferred* manager,
                                 std::uint32_t quads, std::uint32_t vertex_size,
                                 vx_array<std::uint8_t> vertex_bytes = {});

// The posting rule: the bytes (vertex_count vertices of vertex_size) go to the manager as the
// geometry's vertex update when `post` holds, there is a manager and the geometry exists;
// otherwise they are freed.
void effect_quad_geometry_post(effect_quad_geometry& geometry, c_resource_manager_deferred* manager,
                               vx_array<std::uint8_t>& bytes, std::uint32_t vertex_count,
                               std::uint32_t vertex_size, bool post);

// Four billboard vertices at centre + offset x size, with colour, corner values and attribute.
void effect_write_billboard(effect_billboard_vertex* out, const vx_vec3& centre,
                            const effect_corner_offsets& corners, float size, std::uint32_t colour,
                            const vx_vec3& attribute);
// Four position vertices at centre + offset x size.
void effect_write_position_quad(vx_vec3* out, const vx_vec3& centre, const effect_corner_offsets& corners,
                                float size);

// Geometry of a wake particle set or a particle strip set: 1024 quads of 36-byte vertices. The
// strip form sets every colour to opaque white and the corner values.
struct wake_particle_set;
struct particle_strip_set;
void wake_particles_create_geometry(wake_particle_set& set, c_resource_manager_deferred* manager);
void particle_quads_create_geometry_1024(particle_strip_set& set, c_resource_manager_deferred* manager);

// A vertex block of `vertices` x T, as bytes, for a per-frame build.
template <typename T>
T* effect_vertex_block(vx_array<std::uint8_t>& bytes, std::uint32_t vertices)
{
    bytes.set_count(vertices * static_cast<std::uint32_t>(sizeof(T)));
    return reinterpret_cast<T*>(bytes.data());
}
