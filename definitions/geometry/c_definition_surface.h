#pragma once
// One surface of a component definition: a flat face shape at one voxel of the component, in
// one orientation. Read from a "surface" element of the definition's "surfaces" or
// "buoyancy_surfaces" list.

#include "definitions/geometry/block_mesh_buffers.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstdint>

class c_definition_surface
{
public:
    // The voxel of the component that carries the surface.
    vx_vec3i position;
    // Face code 0..5 (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z).
    std::int32_t orientation = 0;
    // Quarter turns 0..3 about the face's normal.
    std::int32_t rotation = 0;
    // voxel_orientation_to_matrix(orientation, rotation), derived on reading.
    vx_mat3i matrix;
    // Shape code: 0 no face, 1 whole face, 2 half face, 3 transfer marker, 4 and 5 windowed
    // faces, 6 slope, 7 and 8 corner triangles, 9-20 partial faces, 21-66 sloped faces of cut
    // blocks, 67 a further flat code.
    std::int32_t shape = 0;
    // Transfer type of a transfer marker: 0 none, 1 torque, 2 fluid.
    std::int32_t trans_type = 0;
    // [0] the plain mesh, [1] the outlined mesh, built by build_meshes.
    std::array<block_mesh_buffers, 2> meshes;

    // The default surface: shape 0 at (0, 0, 0), identity matrix, empty meshes.
    void construct();
    // The default surface, then the element read through the archive.
    void construct_from_xml(vx_archive& archive, vx_xml_node* element);
    // "position", "orientation", "rotation", "shape", "trans_type"; reading derives the matrix.
    void serialise(vx_archive& archive, vx_xml_node* element);

    // The face normal in the component's voxel frame; (0, 1, 0) for a code outside 0..66.
    [[nodiscard]] vx_vec3 unit_normal() const;
    // The voxel steps at which the surfaces continuing this one are looked for, in the
    // component's voxel frame; at most 4.
    void neighbour_offsets(std::array<vx_vec3i, 4>& offsets, std::uint32_t& count) const;
    // Both meshes at the surface's matrix and voxel position (metres). The definition's
    // "surfaces" are single-sided, its "buoyancy_surfaces" double-sided.
    void build_meshes(bool double_sided);
};

// The unit direction of a face code (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z; any other code as 0).
[[nodiscard]] vx_vec3i face_direction(std::int32_t face);
// Codes 0-5, 9-20 and 67 lie flat on a voxel side.
[[nodiscard]] bool surface_shape_is_axis_face(const c_definition_surface& surface);
// The facing direction as whole numbers, not normalised; (0, 1, 0) for a code outside 0..66.
[[nodiscard]] vx_vec3i surface_facing_offset(const c_definition_surface& surface);
