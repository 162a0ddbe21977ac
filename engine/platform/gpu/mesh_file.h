#pragma once
// ".mesh" model files (little-endian, packed):
//
//   header        4 bytes tag, u16 (neither checked), u16 vertex array count A
//   A arrays      u16 vertex count n, u32 format tag (19), n x 28 bytes of vx_vf_pos_clr_normal
//   index block   u32 index count m, m x u16 indices shared by every sub-mesh
//   sub-meshes    u16 count s, then per record:
//                   u32 first index, u32 index count, u16 vertex array, u16 layer,
//                   6 x f32 bounds (min xyz, max xyz),
//                   two strings (u16 length k, k bytes), three 4-byte values
//
// Every array is read as 28-byte vertices whatever its tag says. A sub-mesh's indices address the
// vertices of its own vertex array; they are not rebased.
//
// The reader never lets a count drive an allocation or a loop beyond the bytes that are there:
// - a header field cut by the end of the file reads as 0;
// - a vertex array or an index block whose bytes are not all there ends the parse: it and
//   everything after it are left empty;
// - a sub-mesh record is kept when its first 36 bytes (up to the bounds) are there; its strings
//   and last 12 bytes are stepped over by their lengths (their content is not kept), and a record
//   cut inside them is the last one read.
// Whether a sub-mesh's ranges lie inside the file's arrays is for the caller to ask
// (mesh_file_sub_mesh_valid).
//
// mesh_file_encode writes the same layout with the tag "MESH", version 0, empty strings and zero
// last values, so what it writes parses back to the same arrays and records.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t mesh_file_vertex_format_tag = 19;

struct mesh_file_vertex_array
{
    std::uint32_t format_tag = 0;
    vx_array<vx_vf_pos_clr_normal> vertices;
};

struct mesh_file_sub_mesh
{
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    std::uint16_t vertex_array = 0;
    std::uint16_t layer = 0;
    vx_vec3 bounds_min;
    vx_vec3 bounds_max;
};

struct mesh_file
{
    vx_ring_array<mesh_file_vertex_array> vertex_arrays;
    vx_array<std::uint16_t> indices;
    vx_ring_array<mesh_file_sub_mesh> sub_meshes;
};

// Decodes the bytes of a whole file, replacing what the mesh held. Never fails: what the bytes do
// not hold stays empty (see above).
void mesh_file_parse(mesh_file& mesh, std::span<const std::uint8_t> bytes);

// Reads the file below "rom/" under the file lock and decodes it. True when the file cannot be read
// (the mesh is then unchanged).
[[nodiscard]] bool mesh_file_read(mesh_file& mesh, vx_fair_mutex& file_lock, vx_string path);

// Encodes the mesh, replacing `out`. True when it cannot be written: more than 65,535 vertex
// arrays, sub-meshes or vertices in one array (`out` is then empty).
[[nodiscard]] bool mesh_file_encode(const mesh_file& mesh, std::vector<std::uint8_t>& out);

// The first fault that makes a mesh unfit to write, or empty: no sub-mesh, a sub-mesh whose ranges
// leave the arrays (mesh_file_sub_mesh_valid) or whose index count is not whole triangles, a
// position, normal or bound that is not finite, or a vertex a sub-mesh draws outside its bounds.
[[nodiscard]] std::string mesh_file_fault(const mesh_file& mesh);

// True when the sub-mesh's index range lies inside the index block, its vertex array exists and
// every one of its indices is below that array's vertex count.
[[nodiscard]] bool mesh_file_sub_mesh_valid(const mesh_file& mesh, const mesh_file_sub_mesh& sub_mesh);
