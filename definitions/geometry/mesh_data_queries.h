#pragma once
// Operations on a loaded component mesh given as its arrays (the index list, the vertices and
// the sub-mesh ranges of one layer), so callers below the definitions can use them: the ray test
// that also names the part hit, and the append of chosen ranges with the key colours replaced.
// Both read only indices below the vertex count and ranges inside the index list.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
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

// The three colour slots that replace key colours 1-3, as vertex colour words.
struct mesh_colour_slots
{
    std::uint32_t words[3] = {};

    mesh_colour_slots(const vx_color& slot0, const vx_color& slot1, const vx_color& slot2);
};

// Appends one range of the index list (see mesh_append_recoloured); false when it is left out
// because its indices would pass 65535.
bool mesh_append_recoloured_range(std::span<const std::uint16_t> indices,
                                  std::span<const vx_vf_pos_clr_normal> vertices, std::uint32_t first_index,
                                  std::uint32_t index_count, const vx_mat4& transform, bool reverse,
                                  const mesh_colour_slots& slots,
                                  vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                                  vx_ring_array<std::uint16_t>& out_indices);
// The line for ranges left out past 65535.
void mesh_append_log_past_limit(rate_limited_log& log);

// Appends every range at `transform`, one vertex per index, key colours 1-3 replaced by the
// slots; with `reverse` each range's indices run backwards. A range is cut at the end of the
// index list; triangles with an index past the vertices are left out; a range whose indices would
// pass 65535 is not appended (one line to `log` per call when given). `sub_meshes` is any list of
// records with `first_index` and `index_count`: mesh_index_range, or a component mesh's layer.
template <typename SubMeshes>
void mesh_append_recoloured(std::span<const std::uint16_t> indices,
                            std::span<const vx_vf_pos_clr_normal> vertices, const SubMeshes& sub_meshes,
                            const vx_mat4& transform, bool reverse, const vx_color& slot0,
                            const vx_color& slot1, const vx_color& slot2,
                            vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                            vx_ring_array<std::uint16_t>& out_indices, rate_limited_log* log = nullptr)
{
    const mesh_colour_slots slots(slot0, slot1, slot2);
    bool left_out = false;
    for (const auto& sub_mesh : sub_meshes)
    {
        left_out |=
            !mesh_append_recoloured_range(indices, vertices, sub_mesh.first_index, sub_mesh.index_count,
                                          transform, reverse, slots, out_vertices, out_indices);
    }
    if (left_out && log != nullptr)
    {
        mesh_append_log_past_limit(*log);
    }
}
