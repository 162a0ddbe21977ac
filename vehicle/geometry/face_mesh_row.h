#pragma once
// Face meshes of compartments, of a set's outer surface and of opening rectangles: rows of at
// most 65,534 vertices with 16-bit indices, drawing data only.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <cstdint>

inline constexpr std::uint32_t face_mesh_row_vertex_limit = 0xFFFE;

struct face_mesh_row
{
    face_mesh_row() = default;
    face_mesh_row(const face_mesh_row&) = delete;
    face_mesh_row& operator=(const face_mesh_row&) = delete;
    // Queues the destroy of the row's geometry on the manager that made it.
    ~face_mesh_row();

    // Sends the vertices and indices to the row's geometry (made on the first upload) and sets
    // the bounds from the vertex positions. An empty row changes nothing.
    void upload(c_resource_manager_deferred& manager);

    // Empty until the first upload.
    c_resource_handle geometry;
    vx_ring_array<vx_vf_pos_clr_normal> vertices;
    // Three per triangle, counting this row's vertices from 0.
    vx_ring_array<std::uint16_t> indices;
    // Bounds of the vertex positions at the last upload.
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
};

// Faces always go to the last row.
using face_mesh_rows = vx_ring_array<vx_owned_ptr<face_mesh_row>>;

// Appends the triangles of one piece (orientation table entry at a body cell) in metres in the
// body frame, opaque white, facing against the entry's direction. A slope gives its rectangle's
// four corners, a corner cut its triangle's three. An empty list gets its first row even for an
// entry outside 0..57, which adds nothing. A piece that would take the last row past the vertex
// limit starts a new row.
void face_mesh_rows_append(face_mesh_rows& rows, const vx_vec3i& cell, std::int32_t entry);
