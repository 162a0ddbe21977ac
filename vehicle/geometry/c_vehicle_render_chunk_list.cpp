/*
 * Keeps a body's uploaded geometry in chunks found by an integer key, each holding items with one
 * geometry handle per mesh part. Creation, filling and destruction of geometry all go through the
 * deferred resource manager, so chunks have to be dropped through remove or release, which queue
 * their handles first. Bounds are not maintained along the way: update_bounds rebuilds them from
 * the items and has to run again after items are uploaded or removed.
 */
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"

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

// The part's arrays copied once into the geometry data the manager takes.
void copy_part(const c_vehicle_chunk_mesh_part& part, vx_geometry_data<28>& data)
{
    data.construct(part.vertices.size(), part.indices.size());
    std::uint8_t* vertex_out = data.vertex_bytes.data();
    for (const vx_vf_pos_clr_normal& vertex : part.vertices)
    {
        std::memcpy(vertex_out, &vertex, sizeof(vertex));
        vertex_out += sizeof(vertex);
    }
    std::uint8_t* index_out = data.index_bytes.data();
    for (const std::uint16_t index : part.indices)
    {
        std::memcpy(index_out, &index, sizeof(index));
        index_out += sizeof(index);
    }
}

} // namespace

// Parts lacking vertices or indices are skipped and their handles left as they were, which is why
// geometry_count tests each handle.
void c_vehicle_render_chunk_item::upload(c_resource_manager_deferred& resources,
                                         const c_vehicle_chunk_mesh_set& meshes)
{
    if (!meshes.has_geometry())
        return;
    for (std::size_t part = 0; part < vehicle_chunk_mesh_parts; ++part)
    {
        const c_vehicle_chunk_mesh_part& source = meshes.parts[part];
        if (source.vertices.empty() || source.indices.empty())
            continue;
        // Only part 0 shapes the item's bounds; the other parts add nothing, and if part 0 is
        // skipped the bounds keep their previous value.
        if (part == 0)
        {
            const vx_vec3& first = source.vertices.at(0).position;
            // Starting from a real vertex keeps whatever the bounds held before out of the result.
            bounds = {vx_vec3d_from_vec3(first), vx_vec3d_from_vec3(first)};
            for (const vx_vf_pos_clr_normal& vertex : source.vertices)
                widen_box(bounds, {vx_vec3d_from_vec3(vertex.position), vx_vec3d_from_vec3(vertex.position)});
        }
        // The handle has to be created before an update can be queued against it.
        resources.create_geometry(geometry[part]);
        vx_geometry_data<28> data;
        copy_part(source, data);
        resources.queue_update_geometry(geometry[part], data);
    }
}

c_vehicle_render_chunk_item& c_vehicle_render_chunk::add_item()
{
    return items.push_back({});
}

// Queues every handle of every item, including those of parts that upload skipped, then drops the
// items, since the handles live inside them.
void c_vehicle_render_chunk::release_items(c_resource_manager_deferred& resources)
{
    for (c_vehicle_render_chunk_item& item : items)
    {
        for (c_resource_handle& handle : item.geometry)
            resources.queue_destroy_object(handle);
    }
    items.destroy();
}

// The search before the insertion keeps keys unique, which find and remove rely on when they stop
// at the first match.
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

const c_vehicle_render_chunk* c_vehicle_render_chunk_list::find(const vx_vec3i& key) const
{
    for (const c_vehicle_render_chunk& chunk : chunks)
    {
        if (chunk.key == key)
            return &chunk;
    }
    return nullptr;
}

void c_vehicle_render_chunk_list::remove(c_resource_manager_deferred& resources, const vx_vec3i& key)
{
    for (std::uint32_t i = 0; i < chunks.size(); ++i)
    {
        if (chunks.at(i).key != key)
            continue;
        // Handles are queued before the erase, which would otherwise discard them with the chunk.
        // The erase shifts later indices, which does no harm because the loop ends here.
        chunks.at(i).release_items(resources);
        (void)chunks.erase_at(i);
        if (chunks.empty())
            chunks.destroy();
        return;
    }
}

void c_vehicle_render_chunk_list::release(c_resource_manager_deferred& resources)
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
        // A chunk without items keeps the inverted box, and widening the list's box by that
        // changes nothing. With no items at all, the list's own bounds stay inverted, min above
        // max, so readers must expect that.
        chunk.bounds = inverted_box;
        for (const c_vehicle_render_chunk_item& item : chunk.items)
            widen_box(chunk.bounds, item.bounds);
        widen_box(bounds, chunk.bounds);
    }
}

// Counts created geometries rather than items: an item with two filled parts adds 2.
std::uint32_t c_vehicle_render_chunk_list::geometry_count() const
{
    std::uint32_t count = 0;
    for (const c_vehicle_render_chunk& chunk : chunks)
    {
        for (const c_vehicle_render_chunk_item& item : chunk.items)
            count += static_cast<std::uint32_t>(std::count_if(item.geometry.begin(), item.geometry.end(),
                                                              [](const c_resource_handle& h)
                                                              { return !h.empty(); }));
    }
    return count;
}
