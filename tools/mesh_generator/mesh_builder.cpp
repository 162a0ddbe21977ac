/*
 * Collects vertices and triangle indices part by part, then flattens them into one mesh record and
 * writes it to disk. Calls that add geometry act on the newest part, and opening one is optional
 * because the first vertex or triangle creates it. Indices count from zero within their part and
 * stay so in the output, where each sub-mesh names its vertex array and its range in the shared
 * index list. Writing builds the record, checks it for faults, encodes it and only then opens the
 * file.
 */
#include "tools/mesh_generator/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

// Normalises the cross product of the edges a to b and a to c, so the order of the points sets the
// direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the last two gives (0,0,-1).
vx_vec3 mesh_face_normal(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c)
{
    const vx_vec3 u{b.x - a.x, b.y - a.y, b.z - a.z};
    const vx_vec3 v{c.x - a.x, c.y - a.y, c.z - a.z};
    const vx_vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The negated test also catches a NaN length, which `length <= 0.0f` would let through to the
    // division.
    if (!(length > 0.0f))
    {
        return {0.0f, 0.0f, 0.0f};
    }
    return {n.x / length, n.y / length, n.z / length};
}

void mesh_builder::begin_part(std::uint16_t layer)
{
    m_parts.push_back({layer, {}, {}});
}

std::uint16_t mesh_builder::vertex(const vx_vec3& position, std::uint32_t colour, const vx_vec3& normal)
{
    if (m_parts.empty())
    {
        begin_part();
    }
    std::vector<vx_vf_pos_clr_normal>& vertices = m_parts.back().vertices;
    vertices.push_back({position, colour, normal});
    return static_cast<std::uint16_t>(vertices.size() - 1);
}

void mesh_builder::triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    if (m_parts.empty())
    {
        begin_part();
    }
    m_parts.back().indices.insert(m_parts.back().indices.end(), {a, b, c});
}

void mesh_builder::flat_triangle(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c, std::uint32_t colour)
{
    const vx_vec3 normal = mesh_face_normal(a, b, c);
    // The three vertices are appended back to back, so the first index gives the other two.
    const std::uint16_t i = vertex(a, colour, normal);
    vertex(b, colour, normal);
    vertex(c, colour, normal);
    triangle(i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2));
}

void mesh_builder::flat_quad(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c, const vx_vec3& d,
                             std::uint32_t colour)
{
    // The normal comes from a, b and c alone, so d must lie in their plane for the shading to fit.
    // The quad is split along a to c.
    const vx_vec3 normal = mesh_face_normal(a, b, c);
    const std::uint16_t i = vertex(a, colour, normal);
    vertex(b, colour, normal);
    vertex(c, colour, normal);
    vertex(d, colour, normal);
    triangle(i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2));
    triangle(i, static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 3));
}

// Stored normals are left as they are; only the index order changes.
void mesh_builder::reverse_winding()
{
    for (part& p : m_parts)
    {
        // Adding to i, rather than subtracting from the unsigned size, keeps an empty part from
        // wrapping round.
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
        {
            std::swap(p.indices[i + 1], p.indices[i + 2]);
        }
    }
}

mesh_file mesh_builder::finish() const
{
    mesh_file file;
    std::uint32_t index_total = 0;
    for (const part& p : m_parts)
    {
        index_total += static_cast<std::uint32_t>(p.indices.size());
    }
    file.indices.set_count(index_total);
    std::uint32_t first = 0;
    for (std::uint32_t k = 0; k < m_parts.size(); ++k)
    {
        const part& p = m_parts[k];
        mesh_file_vertex_array& array = file.vertex_arrays.emplace_back();
        array.format_tag = mesh_file_vertex_format_tag;
        array.vertices.set_count(static_cast<std::uint32_t>(p.vertices.size()));
        std::copy(p.vertices.begin(), p.vertices.end(), array.vertices.data());
        // Indices are copied without an offset. With parts of 36 and 12 indices, `first` is 0,
        // then 36.
        std::copy(p.indices.begin(), p.indices.end(), file.indices.data() + first);

        mesh_file_sub_mesh& sub_mesh = file.sub_meshes.emplace_back();
        sub_mesh.first_index = first;
        sub_mesh.index_count = static_cast<std::uint32_t>(p.indices.size());
        sub_mesh.vertex_array = static_cast<std::uint16_t>(k);
        sub_mesh.layer = p.layer;
        // Starting from a real vertex keeps the origin out of the box when the part lies away from
        // it.
        sub_mesh.bounds_min = p.vertices.empty() ? vx_vec3{} : p.vertices.front().position;
        sub_mesh.bounds_max = sub_mesh.bounds_min;
        for (const vx_vf_pos_clr_normal& v : p.vertices)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                sub_mesh.bounds_min[axis] = std::min(sub_mesh.bounds_min[axis], v.position[axis]);
                sub_mesh.bounds_max[axis] = std::max(sub_mesh.bounds_max[axis], v.position[axis]);
            }
        }
        first += static_cast<std::uint32_t>(p.indices.size());
    }
    return file;
}

bool mesh_builder::write(const std::string& path) const
{
    const mesh_file mesh = finish();
    const std::string fault = mesh_file_fault(mesh);
    if (!fault.empty())
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), fault.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // A failed encode stops here, before opening the file would truncate it.
    return !mesh_file_encode(mesh, bytes) && mesh_builder_write_bytes(path, bytes);
}

bool mesh_builder_write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also shows here, since the stream keeps its error state.
    return static_cast<bool>(out);
}
