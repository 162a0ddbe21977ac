// Fuzz target: ".mesh" decoding and the mesh cache's use of it. Any input must decode without
// crashing or reading past its bytes; what is kept never outgrows the input, and a sub-mesh that is
// found valid has its index range inside the index block and every index below its array's vertex
// count.

#include "engine/platform/gpu/mesh_file.h"
#include "cmake/fuzz_require.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mesh_file mesh;
    mesh_file_parse(mesh, std::span<const std::uint8_t>(data, size));

    std::uint64_t kept = std::uint64_t{mesh.indices.size()} * 2;
    for (const mesh_file_vertex_array& array : mesh.vertex_arrays)
    {
        kept += std::uint64_t{array.vertices.size()} * 28;
    }
    fuzz_require(kept <= size);
    fuzz_require(std::uint64_t{mesh.vertex_arrays.size()} * 6 <= size);
    fuzz_require(std::uint64_t{mesh.sub_meshes.size()} * 36 <= size);

    for (const mesh_file_sub_mesh& sub_mesh : mesh.sub_meshes)
    {
        if (!mesh_file_sub_mesh_valid(mesh, sub_mesh))
        {
            continue;
        }
        const auto& vertices = mesh.vertex_arrays.at(sub_mesh.vertex_array).vertices;
        for (std::uint32_t i = 0; i < sub_mesh.index_count; ++i)
        {
            fuzz_require(mesh.indices.at(sub_mesh.first_index + i) < vertices.size());
        }
    }
    return 0;
}
