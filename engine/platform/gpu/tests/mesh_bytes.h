/*
 * Values are appended to a byte vector in the order the mesh reader expects: header, vertex
 * arrays, index block, then sub-mesh records. make_mesh writes the counts from the description, so
 * its files agree with themselves. Tests that need a wrong count or an early end call the put
 * functions directly or cut the finished bytes.
 */
#pragma once
// Builds ".mesh" file bytes for tests: whole files from a description, and the raw fields for
// files that are cut or lie about their counts.

#include "engine/platform/gpu/vertex_formats.h"

#include <cstdint>
#include <string>
#include <vector>

using mesh_bytes = std::vector<std::uint8_t>;

// Copies the object's memory as it stands, in the byte order of the machine. T must therefore be a
// plain value without padding or pointers.
template <typename T>
void put(mesh_bytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

inline void put_string(mesh_bytes& out, const std::string& text)
{
    // The length takes 2 bytes and no terminator follows, so text must stay below 65536
    // characters.
    put(out, static_cast<std::uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

struct mesh_sub_mesh_fields
{
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    std::uint16_t vertex_array = 0;
    std::uint16_t layer = 0;
    float bounds[6] = {-1, -2, -3, 1, 2, 3};
    std::string material = "metal";
    std::string name = "part";
};

struct mesh_fields
{
    std::vector<std::vector<vx_vf_pos_clr_normal>> arrays;
    std::vector<std::uint16_t> indices;
    std::vector<mesh_sub_mesh_fields> sub_meshes;
};

inline void put_header(mesh_bytes& out, std::uint16_t array_count)
{
    // The header is 8 bytes: 4 for the mark, 2 for the version and 2 for the array count.
    out.insert(out.end(), {'m', 'e', 's', 'h'});
    put(out, std::uint16_t{1});
    put(out, array_count);
}

inline void put_vertex_array(mesh_bytes& out, const std::vector<vx_vf_pos_clr_normal>& vertices)
{
    // Each array costs 6 bytes plus 28 per vertex, so four vertices take 118.
    put(out, static_cast<std::uint16_t>(vertices.size()));
    put(out, std::uint32_t{19});
    for (const vx_vf_pos_clr_normal& v : vertices)
    {
        put(out, v);
    }
}

inline void put_sub_mesh(mesh_bytes& out, const mesh_sub_mesh_fields& s)
{
    // The fixed fields up to the bounds take 36 bytes. With the default strings, 7 and 6 bytes,
    // and the closing 12, a record is 61 bytes long.
    put(out, s.first_index);
    put(out, s.index_count);
    put(out, s.vertex_array);
    put(out, s.layer);
    for (float f : s.bounds)
    {
        put(out, f);
    }
    put_string(out, s.material);
    put_string(out, s.name);
    put(out, std::uint32_t{1});
    put(out, std::uint32_t{2});
    put(out, std::uint32_t{3});
}

inline mesh_bytes make_mesh(const mesh_fields& m)
{
    mesh_bytes out;
    put_header(out, static_cast<std::uint16_t>(m.arrays.size()));
    for (const auto& array : m.arrays)
    {
        put_vertex_array(out, array);
    }
    put(out, static_cast<std::uint32_t>(m.indices.size()));
    for (std::uint16_t i : m.indices)
    {
        put(out, i);
    }
    put(out, static_cast<std::uint16_t>(m.sub_meshes.size()));
    for (const auto& s : m.sub_meshes)
    {
        put_sub_mesh(out, s);
    }
    return out;
}

// n vertices at (i, 2i, 3i), colour i, normal up.
inline std::vector<vx_vf_pos_clr_normal> numbered_vertices(std::uint32_t n)
{
    std::vector<vx_vf_pos_clr_normal> out;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const float f = static_cast<float>(i);
        out.push_back({{f, 2 * f, 3 * f}, i, {0, 1, 0}});
    }
    return out;
}

// Two arrays (4 and 3 vertices), six indices, two sub-meshes: the first uses array 0 with indices
// 0..2, the second array 1 with indices 3..5.
inline mesh_fields two_part_mesh()
{
    mesh_fields m;
    m.arrays = {numbered_vertices(4), numbered_vertices(3)};
    m.indices = {0, 1, 3, 2, 1, 0};
    mesh_sub_mesh_fields a;
    a.index_count = 3;
    a.layer = 1;
    // Bounds hold the minimum in 0..2 and the maximum in 3..5, so this lowers the minimum x, and
    // index 4 below raises the maximum y.
    a.bounds[0] = -5;
    mesh_sub_mesh_fields b;
    b.first_index = 3;
    b.index_count = 3;
    b.vertex_array = 1;
    b.layer = 2;
    b.bounds[4] = 7;
    m.sub_meshes = {a, b};
    return m;
}
