#pragma once
// Block surface meshes: one surface shape as a small triangle list at a transform, plain or with
// a thin dark outline, optionally double-sided. Every process builds them when definitions load
// (the authority tests rays against them); only the shape geometry set makes GPU geometry.
//
// Winding: seen from the side a triangle's normal points to, its corners run clockwise.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <cstdint>

inline constexpr std::uint32_t surface_colour_white = 0xFFFFFFFFu;
inline constexpr std::uint32_t surface_colour_outline = 0xFF282828u;
inline constexpr std::uint32_t surface_colour_marker = 0xFF404040u;
inline constexpr std::uint32_t surface_colour_window = 0xFF969696u;

// The ring colour of a transfer marker of the given transfer type.
[[nodiscard]] std::uint32_t surface_marker_colour(std::int32_t trans_type);

struct block_mesh_buffers
{
    // Three per triangle, counting from the first vertex of this record.
    vx_ring_array<std::uint16_t> indices;
    vx_ring_array<vx_vf_pos_clr_normal> vertices;
    // The transform and shape code of the last build.
    vx_mat4 transform;
    std::uint32_t shape = 0;

    // Frees both arrays.
    void destroy();

    // The first triangle in index order that the one-sided ray test hits with the mesh placed at
    // `placement`; `distance` is written only on a hit. Triangles with an index past the vertices
    // are skipped.
    [[nodiscard]] bool raycast_first_hit(const vx_ray& ray, const vx_mat4d& placement, float& distance) const;
};

// The plain mesh of shape code `shape` (0-66; anything else builds nothing but is stored).
void surface_mesh_build(block_mesh_buffers& buffers, std::uint32_t shape, std::int32_t trans_type,
                        const vx_mat4& transform, bool double_sided);
// The outlined mesh: the same face with a dark rim 0.004518 m wide.
void surface_mesh_build_outlined(block_mesh_buffers& buffers, std::uint32_t shape, std::int32_t trans_type,
                                 const vx_mat4& transform, bool double_sided);
