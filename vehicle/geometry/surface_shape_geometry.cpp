/*
 * Turns shape codes into GPU geometry: the mesh of a code is built on the CPU at the identity
 * transform, repacked into one block of vertex bytes and 16-bit indices, and queued on the
 * resource manager. The set builder runs the single-shape builder three times per code, so one
 * array of handles holds the three lists end to end.
 */
#include "vehicle/geometry/surface_shape_geometry.h"

#include "definitions/geometry/block_mesh_buffers.h"
#include "definitions/geometry/surface_shape_polygon.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <cstring>

void surface_shape_geometry_create(c_resource_handle& handle, c_resource_manager_deferred& manager,
                                   std::uint32_t shape, bool outlined, bool double_sided)
{
    block_mesh_buffers buffers;
    if (outlined)
    {
        surface_mesh_build_outlined(buffers, shape, 0, vx_mat4(), double_sided);
    }
    else
    {
        surface_mesh_build(buffers, shape, 0, vx_mat4(), double_sided);
    }
    // Tested before create_geometry, so that a code without a mesh leaves the handle as it came
    // in.
    if (buffers.indices.empty())
    {
        return;
    }
    manager.create_geometry(handle);
    vx_geometry_data<sizeof(vx_vf_pos_clr_normal)> data(buffers.vertices.size(), buffers.indices.size());
    std::uint16_t* indices = data.indices();
    // Indices are 16 bits wide, so no mesh may use more than 65536 vertices.
    for (std::uint32_t i = 0; i < buffers.indices.size(); ++i)
    {
        indices[i] = buffers.indices.at(i);
    }
    for (std::uint32_t i = 0; i < buffers.vertices.size(); ++i)
    {
        std::memcpy(data.vertex_bytes.data() + static_cast<std::size_t>(i) * sizeof(vx_vf_pos_clr_normal),
                    &buffers.vertices.at(i), sizeof(vx_vf_pos_clr_normal));
    }
    manager.queue_update_geometry(handle, data);
    data.destroy();
    buffers.destroy();
}

void surface_shape_geometries_create(std::array<c_resource_handle, surface_shape_geometry_count>& handles,
                                     c_resource_manager_deferred& manager)
{
    constexpr auto per_list = static_cast<std::uint32_t>(surface_shape_table_size);
    for (std::uint32_t shape = 0; shape < per_list; ++shape)
    {
        // With 67 codes, shape 3 fills handles 3, 70 and 137.
        surface_shape_geometry_create(handles[shape], manager, shape, false, false);
        surface_shape_geometry_create(handles[per_list + shape], manager, shape, true, false);
        surface_shape_geometry_create(handles[2 * per_list + shape], manager, shape, false, true);
    }
}
