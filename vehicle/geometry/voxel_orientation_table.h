#pragma once
// The voxel orientation table: the 58 flat pieces of surface that can bound a voxel (0-5 full
// sides, 6-29 quarter triangles, 30-41 slopes, 42-49 corner triangles, 50-57 the same seen from
// the other side), their boundary edges and the pieces that can continue each edge. Edge
// coordinates are half-voxel units about the cell centre.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

inline constexpr std::int32_t voxel_orientation_entry_count = 58;
inline constexpr std::int32_t voxel_face_edge_count = 264;

// A piece that continues the surface across an edge.
struct voxel_face_edge_link
{
    // Turning angle around the shared edge in 45 degree steps, 1 to 8 (4 is flat).
    std::int32_t turn = 0;
    // The neighbouring piece's cell relative to the edge's cell, each component -1..1.
    vx_vec3i offset;
    std::int32_t edge = 0;
    std::int32_t entry = 0;
};

// One directed boundary edge of an entry.
struct voxel_face_edge
{
    std::int32_t id = 0;
    std::int32_t entry = 0;
    vx_vec3i start;
    vx_vec3i end;
    // Ordered by turn; among equal turns a quarter triangle comes before a full side.
    vx_ring_array<voxel_face_edge_link> links;
};

struct voxel_orientation_entry
{
    std::int32_t id = 0;
    // The boundary in order, clockwise seen from the entry's direction.
    vx_ring_array<voxel_face_edge> edges;
    // Twice the mean of the polygon's vertices, in metres.
    vx_vec3 centre_offset;
};

struct voxel_orientation_table
{
    std::array<voxel_orientation_entry, voxel_orientation_entry_count> entries;
    // Points into the edge lists of `entries`.
    std::array<const voxel_face_edge*, voxel_face_edge_count> edge_by_id{};
    std::array<vx_mat3i, voxel_orientation_entry_count> matrices;
};

// The process-wide table, built on the first call (concurrent first calls wait for the one
// build); read-only afterwards.
[[nodiscard]] const voxel_orientation_table& voxel_orientation_table_get();

// Builds a table into `table`, which must be fresh (the one-time build; exposed for its
// benchmark). The table points into itself: it must not be copied afterwards.
void voxel_orientation_table_build(voxel_orientation_table& table);

// The rotation of an entry's base polygon. An entry outside 0..57 gives the identity.
[[nodiscard]] vx_mat3i voxel_orientation_entry_matrix(const std::int32_t& entry);

// Pure lookups by entry number; an entry outside 0..57 gives (0, 1, 0), (0, 1, 0), 1 and 0.
[[nodiscard]] vx_vec3i voxel_entry_direction(const std::int32_t& entry);
[[nodiscard]] vx_vec3 voxel_entry_unit_normal(const std::int32_t& entry);
[[nodiscard]] std::int32_t voxel_entry_opposite(const std::int32_t& entry);
// Area in square metres, the weight of a piece.
[[nodiscard]] float voxel_entry_area(const std::int32_t& entry);
