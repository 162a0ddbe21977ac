// The mesh cache of c_resource_manager_deferred.

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include "engine/platform/gpu/mesh_file.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <utility>

namespace
{

// A copy of the sub-mesh's vertex array and of its index range.
vx_geometry_data<28> sub_mesh_geometry(const mesh_file& mesh, const mesh_file_sub_mesh& sub_mesh)
{
    // Indices count from the start of this array, so it is copied whole even when the sub-mesh
    // uses few of its vertices.
    const vx_array<vx_vf_pos_clr_normal>& vertices = mesh.vertex_arrays.at(sub_mesh.vertex_array).vertices;
    vx_geometry_data<28> data(vertices.size(), sub_mesh.index_count);
    if (!vertices.empty())
    {
        std::memcpy(data.vertex_bytes.data(), vertices.data(), std::size_t{vertices.size()} * 28);
    }
    if (sub_mesh.index_count != 0)
    {
        // first_index counts 16-bit indices: 300 starts 600 bytes into the block, and a count of
        // 36 copies 72 bytes.
        std::memcpy(data.index_bytes.data(), mesh.indices.data() + sub_mesh.first_index,
                    std::size_t{sub_mesh.index_count} * 2);
    }
    return data;
}

} // namespace

void c_resource_manager_deferred::get_mesh(vx_fair_mutex& file_lock, vx_string file_name,
                                           vx_shared_ptr<c_resource_mesh>& handle)
{
    // A handle that already holds a mesh is left alone, even if file_name differs.
    if (handle)
    {
        return;
    }
    for (const vx_shared_ptr<c_resource_mesh>& cached : m_meshes)
    {
        if (!cached->file_name.differs(file_name))
        {
            handle.copy_from(cached);
            return;
        }
    }
    // The name is copied into the record here, as the next line moves it away.
    handle = vx_make_shared<c_resource_mesh>(file_name);
    load_mesh(file_lock, std::move(file_name), *handle);
    // Cached even when loading failed, so later requests get the same record with loaded false
    // instead of reading the file again.
    m_meshes.push_back(handle);
}

void c_resource_manager_deferred::release_mesh(vx_shared_ptr<c_resource_mesh>& handle)
{
    if (!handle)
    {
        return;
    }
    for (std::uint32_t i = 0; i < m_meshes.size(); ++i)
    {
        if (m_meshes.at(i).get() != handle.get())
        {
            continue;
        }
        handle.release();
        vx_shared_ptr<c_resource_mesh>& cached = m_meshes.at(i);
        // A count of 1 is the cache's own reference. With two users the count is 3: the first
        // release leaves 2 and the mesh stays, the second leaves 1 and it is torn down.
        if (cached.count() <= 1)
        {
            for (c_resource_mesh_part& part : cached->parts)
            {
                queue_destroy_object(part.geometry);
            }
            cached->parts.destroy();
            cached->loaded = false;
            // Ends the life of the cached reference, so nothing may use it after this.
            m_meshes.erase_at(i);
        }
        return;
    }
}

void c_resource_manager_deferred::load_mesh(vx_fair_mutex& file_lock, vx_string file_name,
                                            c_resource_mesh& mesh)
{
    mesh_file file;
    // True means failure; the record keeps loaded and its parts as they were.
    if (mesh_file_read(file, file_lock, std::move(file_name)))
    {
        return;
    }
    mesh.loaded = true;
    // Inverted start values let the first part replace both ends: parts spanning -1 to 2 and 0 to
    // 5 on an axis give -1 to 5.
    mesh.bounds.min = {DBL_MAX, DBL_MAX, DBL_MAX};
    mesh.bounds.max = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    // A record loaded again gives its old geometries up first.
    for (c_resource_mesh_part& part : mesh.parts)
    {
        queue_destroy_object(part.geometry);
    }
    mesh.parts.destroy();
    mesh.parts.set_count(file.sub_meshes.size());
    for (std::uint32_t i = 0; i < file.sub_meshes.size(); ++i)
    {
        const mesh_file_sub_mesh& sub_mesh = file.sub_meshes.at(i);
        c_resource_mesh_part& part = mesh.parts.at(i);
        part.bounds.min = vx_vec3d(sub_mesh.bounds_min.x, sub_mesh.bounds_min.y, sub_mesh.bounds_min.z);
        part.bounds.max = vx_vec3d(sub_mesh.bounds_max.x, sub_mesh.bounds_max.y, sub_mesh.bounds_max.z);
        part.layer = sub_mesh.layer;
        for (int axis = 0; axis < 3; ++axis)
        {
            mesh.bounds.min[axis] = std::min(mesh.bounds.min[axis], part.bounds.min[axis]);
            mesh.bounds.max[axis] = std::max(mesh.bounds.max[axis], part.bounds.max[axis]);
        }
        // A sub-mesh whose ranges leave the file's arrays keeps its bounds and layer, no geometry.
        if (!mesh_file_sub_mesh_valid(file, sub_mesh))
        {
            continue;
        }
        // Creation is queued before the update, which does nothing on an object without a
        // resource.
        create_geometry(part.geometry);
        part.index_count = sub_mesh.index_count;
        vx_geometry_data<28> data = sub_mesh_geometry(file, sub_mesh);
        queue_update_geometry(part.geometry, data);
    }
}
