#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{

constexpr vx_aabbd inverted_box{{DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX}};

void widen_box(vx_aabbd& box, const vx_aabbd& other)
{
    box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y),
               std::min(box.min.z, other.min.z)};
    box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y),
               std::max(box.max.z, other.max.z)};
}

vx_vec3d position_of(const vehicle_chunk_vertex& vertex)
{
    float xyz[3];
    std::memcpy(xyz, vertex.bytes.data(), sizeof(xyz));
    return {xyz[0], xyz[1], xyz[2]};
}

} // namespace

void c_vehicle_render_chunk_item::upload(vehicle_render_resources& resources,
                                         const c_vehicle_chunk_mesh_set& meshes)
{
    if (meshes.vertices[0].empty() || meshes.indices[0].empty())
        return;
    for (std::size_t mesh = 0; mesh < 3; ++mesh)
    {
        const vx_ring_array<vehicle_chunk_vertex>& vertices = meshes.vertices[mesh];
        const vx_ring_array<std::uint16_t>& indices = meshes.indices[mesh];
        if (vertices.empty() || indices.empty())
            continue;
        if (geometry[mesh] == 0)
            geometry[mesh] = resources.create_geometry();
        vx_ring_array<vehicle_chunk_vertex> vertex_copy;
        vx_ring_array<std::uint16_t> index_copy;
        for (const vehicle_chunk_vertex& vertex : vertices)
            vertex_copy.push_back(vertex);
        for (const std::uint16_t index : indices)
            index_copy.push_back(index);
        if (mesh == 0)
        {
            bounds = {position_of(vertices.at(0)), position_of(vertices.at(0))};
            for (const vehicle_chunk_vertex& vertex : vertices)
                widen_box(bounds, {position_of(vertex), position_of(vertex)});
        }
        resources.queue_update_geometry(geometry[mesh], std::move(vertex_copy), std::move(index_copy));
    }
}

c_vehicle_render_chunk_item& c_vehicle_render_chunk::add_item()
{
    return items.push_back({});
}

void c_vehicle_render_chunk::release_items(vehicle_render_resources& resources)
{
    for (c_vehicle_render_chunk_item& item : items)
    {
        for (vehicle_geometry_handle& handle : item.geometry)
        {
            if (handle != 0)
                resources.queue_destroy_object(handle);
            handle = 0;
        }
    }
    items.destroy();
}

c_vehicle_render_chunk& c_vehicle_render_chunk_list::find_or_add(const vx_vec3i& key)
{
    for (c_vehicle_render_chunk& chunk : chunks)
    {
        if (chunk.key == key)
            return chunk;
    }
    c_vehicle_render_chunk& added = chunks.push_back({});
    added.key = key;
    return added;
}

void c_vehicle_render_chunk_list::remove(vehicle_render_resources& resources, const vx_vec3i& key)
{
    for (std::uint32_t i = 0; i < chunks.size(); ++i)
    {
        if (chunks.at(i).key != key)
            continue;
        chunks.at(i).release_items(resources);
        (void)chunks.erase_at(i);
        if (chunks.empty())
            chunks.destroy();
        return;
    }
}

void c_vehicle_render_chunk_list::release(vehicle_render_resources& resources)
{
    for (c_vehicle_render_chunk& chunk : chunks)
        chunk.release_items(resources);
    chunks.destroy();
}

void c_vehicle_render_chunk_list::update_bounds()
{
    bounds = inverted_box;
    for (c_vehicle_render_chunk& chunk : chunks)
    {
        chunk.bounds = inverted_box;
        for (const c_vehicle_render_chunk_item& item : chunk.items)
            widen_box(chunk.bounds, item.bounds);
        widen_box(bounds, chunk.bounds);
    }
}
