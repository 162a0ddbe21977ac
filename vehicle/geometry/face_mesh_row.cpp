/*
 * Turns single voxel faces into indexed triangles and hands finished rows to the GPU.
 * face_mesh_rows_append picks a piece's corners from the orientation table, places them in metres
 * and adds them with one flat normal to the last row, opening another row before 16-bit indices
 * could run out. Appended data stays in the row's arrays until upload copies them into the
 * geometry and recomputes the bounds, so a row that grows after an upload needs another one.
 */
#include "vehicle/geometry/face_mesh_row.h"
#include "engine/core/math/vx_vec.h"

#include "vehicle/geometry/voxel_orientation_table.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

struct piece_corners
{
    std::array<vx_vec3i, 4> corner;
    std::uint32_t count = 0;
};

// The corners in table units; quads are split (0, 1, 2), (2, 3, 0).
piece_corners corners_of(std::int32_t entry)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    const auto& edges = table.entries[static_cast<std::size_t>(entry)].edges;
    if (entry <= 5)
    {
        return {{edges.at(0).start, edges.at(1).start, edges.at(2).start, edges.at(3).start}, 4};
    }
    if (entry <= 29)
    {
        return {{edges.at(0).start, edges.at(1).start, edges.at(2).start, {}}, 3};
    }
    // Entries 30 to 41 take both ends of edges 0 and 3, so two edges supply the four corners.
    if (entry <= 41)
    {
        return {{edges.at(0).start, edges.at(0).end, edges.at(3).start, edges.at(3).end}, 4};
    }
    // From entry 42 on, the corners are the starts of every other edge: 0, 2 and 4.
    return {{edges.at(0).start, edges.at(2).start, edges.at(4).start, {}}, 3};
}

vx_vec3 position(const vx_vec3i& cell, const vx_vec3i& v)
{
    // Cells are 0.25 m apart and a table unit is half of that: cell 4 with corner 1 gives 1.0 +
    // 0.125 = 1.125.
    return {static_cast<float>(cell.x) * 0.25f + static_cast<float>(v.x) * 0.125f,
            static_cast<float>(cell.y) * 0.25f + static_cast<float>(v.y) * 0.125f,
            static_cast<float>(cell.z) * 0.25f + static_cast<float>(v.z) * 0.125f};
}

} // namespace

void face_mesh_rows_append(face_mesh_rows& rows, const vx_vec3i& cell, std::int32_t entry)
{
    if (rows.empty())
    {
        rows.push_back(vx_make_owned<face_mesh_row>());
    }
    if (entry < 0 || entry >= voxel_orientation_entry_count)
    {
        return;
    }
    const piece_corners piece = corners_of(entry);
    const std::uint32_t budget = piece.count == 4 ? 6 : 3;
    // A quad reserves six places although it adds four vertices. At 65,529 vertices a quad opens a
    // new row (65,535 is past the limit), while a triangle still fits (65,532).
    if (rows.back()->vertices.size() + budget > face_mesh_row_vertex_limit)
    {
        rows.push_back(vx_make_owned<face_mesh_row>());
    }
    face_mesh_row& row = *rows.back();

    // Must be read before the vertices go in: with 100 already there, a quad's indices are 100,
    // 101, 102, 102, 103, 100.
    const auto base = static_cast<std::uint16_t>(row.vertices.size());
    const std::uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
    for (std::uint32_t i = 0; i < (piece.count == 4 ? 6u : 3u); ++i)
    {
        row.indices.push_back(static_cast<std::uint16_t>(base + triangles[i]));
    }

    std::array<vx_vec3, 4> p{};
    for (std::uint32_t i = 0; i < piece.count; ++i)
    {
        p[i] = position(cell, piece.corner[i]);
    }
    const vx_vec3d c0 = vx_vec3d_from_vec3(p[0]), c1 = vx_vec3d_from_vec3(p[1]),
                   c2 = vx_vec3d_from_vec3(p[2]);
    const vx_vec3d a = c1 - c0, b = c2 - c0;
    vx_vec3d n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const double length = n.length();
    // Corners on one line or in one point have no cross product to normalise; the x axis stands in
    // and avoids a division by zero.
    n = length > 0.0 ? n / length : vx_vec3d(1.0, 0.0, 0.0);
    const vx_vec3 normal{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    for (std::uint32_t i = 0; i < piece.count; ++i)
    {
        row.vertices.push_back({p[i], 0xFFFFFFFFu, normal});
    }
}

face_mesh_row::~face_mesh_row()
{
    if (!geometry.empty() && geometry.manager != nullptr)
    {
        geometry.manager->queue_destroy_object(geometry);
    }
}

void face_mesh_row::upload(c_resource_manager_deferred& manager)
{
    if (vertices.empty())
    {
        return;
    }
    if (geometry.empty())
    {
        manager.create_geometry(geometry);
    }
    constexpr std::uint32_t stride = sizeof(vx_vf_pos_clr_normal);
    vx_geometry_data<stride> data(vertices.size(), indices.size());
    std::uint32_t offset = 0;
    for (const vx_vf_pos_clr_normal& v : vertices)
    {
        std::memcpy(data.vertex_bytes.begin() + offset, &v, stride);
        offset += stride;
    }
    offset = 0;
    for (const std::uint16_t index : indices)
    {
        std::memcpy(data.index_bytes.begin() + offset, &index, sizeof(index));
        offset += sizeof(index);
    }
    manager.queue_update_geometry(geometry, data);

    // The box starts inside out, so the first vertex sets both corners.
    const double largest = std::numeric_limits<float>::max();
    bounds_min = vx_vec3d(largest, largest, largest);
    bounds_max = vx_vec3d(-largest, -largest, -largest);
    for (const vx_vf_pos_clr_normal& v : vertices)
    {
        const vx_vec3d p = vx_vec3d_from_vec3(v.position);
        bounds_min = vx_vec3d_min(bounds_min, p);
        bounds_max = vx_vec3d_max(bounds_max, p);
    }
}
