#pragma once
// Operations on a loaded component mesh given as its arrays (the index list, the vertices and
// the sub-mesh ranges of one layer), so callers below the definitions can use them: the ray test
// that also names the part hit, and the append of chosen ranges with the key colours replaced.
// Both read only indices below the vertex count and ranges inside the index list.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <cstdint>
#include <span>

class rate_limited_log;

// One sub-mesh: a range of the mesh's index list.
struct mesh_index_range
{
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
};

// The first triangle in index order that the one-sided ray test hits (vertices taken backwards
// when `reverse`, for mirrored placements). On a hit writes the distance and, as `tag`, the
// colour word of the triangle's first vertex. Triangles with an index past the vertices are
// skipped.
[[nodiscard]] bool mesh_data_raycast_first_hit(std::span<const std::uint16_t> indices,
                                               std::span<const vx_vf_pos_clr_normal> vertices,
                                               const vx_ray& ray, const vx_mat4d& placement, float& distance,
                                               bool reverse, std::uint32_t& tag);

// True when the colour word's r, g and b each lie within 2 of the key's.
[[nodiscard]] bool mesh_key_colour_matches(std::uint32_t colour, const vx_color& key);

// Appends every range at `transform`, one vertex per index, key colours 1-3 replaced by the
// slots; with `reverse` each range's indices run backwards. A range is cut at the end of the
// index list; triangles with an index past the vertices are left out; a range whose indices would
// pass 65535 is not appended (one line to `log` per call when given).
void mesh_append_recoloured(std::span<const std::uint16_t> indices,
                            std::span<const vx_vf_pos_clr_normal> vertices,
                            std::span<const mesh_index_range> sub_meshes, const vx_mat4& transform,
                            bool reverse, const vx_color& slot0, const vx_color& slot1, const vx_color& slot2,
                            vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                            vx_ring_array<std::uint16_t>& out_indices, rate_limited_log* log = nullptr);
