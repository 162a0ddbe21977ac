#pragma once
// The meshers of one body chunk (16 x 16 x 16 voxels): the block mesher gives every visible
// surface of the components in the chunk with its paint colour, sign faces as 9 x 9 pixel quads
// and the components' own meshes; the damage mesher gives the surfaces of damaged components with
// the damage level in each vertex's first colour byte. Both fill mesh buffers of at most 65,534
// vertices for 16-bit indices. CPU only: the loading worker and the simulation thread call them.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <cstdint>

class c_scene_vehicle_body;
class rate_limited_log;

inline constexpr std::int32_t body_chunk_size = 16;

// The chunk's output: its mesh buffers in order.
struct body_chunk_output
{
    vx_ring_array<c_vehicle_chunk_mesh_set> buffers;

    // Whether the mesher produced something: a buffer whose first part holds vertices.
    [[nodiscard]] bool has_geometry() const { return !buffers.empty() && buffers.at(0).has_geometry(); }
};

// The floor of a voxel coordinate to a multiple of 16 (-1 gives -16).
[[nodiscard]] constexpr std::int32_t body_chunk_floor(std::int32_t v)
{
    return v >= 0 ? v - v % body_chunk_size
                  : -(((-v) + body_chunk_size - 1) / body_chunk_size) * body_chunk_size;
}
// The key of the chunk holding the voxel: its minimum corner.
[[nodiscard]] constexpr vx_vec3i body_chunk_key(const vx_vec3i& voxel)
{
    return {body_chunk_floor(voxel.x), body_chunk_floor(voxel.y), body_chunk_floor(voxel.z)};
}

// Whether vertex `vertex` of a surface of the shape keeps its own colour rather than taking the
// paint colour, in the block mesher's plain view or, with `alternate`, its alternate view. A shape
// outside 0-66 keeps none.
[[nodiscard]] bool body_surface_vertex_keeps_colour(std::int32_t shape, std::uint32_t vertex, bool alternate);

// What a mesher run counted beside its output.
struct body_chunk_mesh_stats
{
    // Surfaces meshed (culled ones and sign faces not counted) and sign faces drawn as pixels.
    std::uint32_t surfaces = 0;
    std::uint32_t sign_faces = 0;
    // Component meshes left out because they alone would pass the vertex limit.
    std::uint32_t skipped_meshes = 0;
    // Triangles of component meshes left out for an index past their mesh's vertices.
    std::uint32_t dropped_triangles = 0;
};

// The block mesher of the chunk keyed `key` into `out` (appended to). `log` takes the rate-limited
// line of a component mesh left out.
void mesh_block_chunk(const c_scene_vehicle_body& body, const vx_vec3i& key, bool alternate,
                      body_chunk_output& out, rate_limited_log* log = nullptr,
                      body_chunk_mesh_stats* stats = nullptr);
// The damage mesher of the chunk keyed `key` into `out`.
void mesh_damage_chunk(const c_scene_vehicle_body& body, const vx_vec3i& key, body_chunk_output& out,
                       rate_limited_log* log = nullptr, body_chunk_mesh_stats* stats = nullptr);
