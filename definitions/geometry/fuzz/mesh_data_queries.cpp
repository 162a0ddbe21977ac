// Fuzz target: the two mesh ray tests and the recoloured append over arbitrary index, vertex and
// range arrays. Nothing may read past an array; the append never gives an index past its vertices.

#include "definitions/geometry/mesh_data_queries.h"
#include "cmake/fuzz_require.h"
#include "definitions/geometry/block_mesh_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Takes up to `count` records of T from the input.
template <typename T>
std::vector<T> take(const std::uint8_t*& data, std::size_t& size, std::size_t count)
{
    // Dividing by the record size keeps whole records only: with 7 bytes left, a request for 5
    // two-byte indices yields 3 and leaves 1 byte.
    count = std::min(count, size / sizeof(T));
    std::vector<T> out(count);
    // An empty vector may hand out a null pointer, which memcpy should not be given even for zero
    // bytes.
    if (count != 0)
    {
        std::memcpy(out.data(), data, count * sizeof(T));
    }
    data += count * sizeof(T);
    size -= count * sizeof(T);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
    {
        return 0;
    }
    // Small counts let a short input still fill the arrays: at most 255 indices, 31 vertices and 7
    // ranges.
    const std::size_t index_count = data[0];
    const std::size_t vertex_count = data[1] % 32;
    const std::size_t range_count = data[2] % 8;
    const bool reverse = (data[3] & 1) != 0;
    data += 4;
    size -= 4;
    const std::vector<std::uint16_t> raw_indices = take<std::uint16_t>(data, size, index_count);
    std::vector<std::uint16_t> indices = raw_indices;
    // With 6 vertices the values run from 0 to 7, and 6 and 7 are past the end. The added 2 also
    // keeps the divisor above zero when there are no vertices.
    for (std::uint16_t& index : indices)
    {
        // Mostly valid indices, some past the end.
        index = static_cast<std::uint16_t>(index % (vertex_count + 2));
    }
    // Comes back shorter than vertex_count when the input runs out, which puts more of the indices
    // past the end.
    const std::vector<vx_vf_pos_clr_normal> vertices = take<vx_vf_pos_clr_normal>(data, size, vertex_count);
    // The range fields stay raw 32-bit values, so starts past the list and huge counts occur.
    const std::vector<mesh_index_range> ranges = take<mesh_index_range>(data, size, range_count);

    const vx_ray ray({0.0, 10.0, 0.0}, {0.0f, -1.0f, 0.0f});
    float distance = 0.0f;
    std::uint32_t tag = 0;
    (void)mesh_data_raycast_first_hit(indices, vertices, ray, vx_mat4d(), distance, reverse, tag);
    (void)mesh_data_raycast_first_hit(raw_indices, vertices, ray, vx_mat4d(), distance, reverse, tag);

    block_mesh_buffers buffers;
    for (const std::uint16_t index : raw_indices)
    {
        buffers.indices.emplace_back(index);
    }
    for (const vx_vf_pos_clr_normal& v : vertices)
    {
        buffers.vertices.emplace_back(v);
    }
    (void)buffers.raycast_first_hit(ray, vx_mat4d(), distance);

    vx_ring_array<vx_vf_pos_clr_normal> out_vertices;
    vx_ring_array<std::uint16_t> out_indices;
    const vx_color slot(1, 2, 3, 4);
    // Both passes append to the same arrays, so the second starts from a base above zero whenever
    // the first added something.
    for (const bool which : {false, true})
    {
        mesh_append_recoloured(which ? raw_indices : indices, vertices, ranges, vx_mat4(), reverse, slot,
                               slot, slot, out_vertices, out_indices);
    }
    fuzz_require(out_indices.size() == out_vertices.size());
    for (const std::uint16_t index : out_indices)
    {
        fuzz_require(index < out_vertices.size());
    }
    return 0;
}
