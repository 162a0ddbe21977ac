/*
 * Looks records up by a linear search on the minimum corner; adding or erasing a record leaves the
 * piece map alone, and clear empties both.
 */
#include "vehicle/geometry/vehicle_render_chunk_set.h"

vehicle_render_chunk* vehicle_render_chunk_set::find_record(const vx_vec3i& key)
{
    for (vehicle_render_chunk& chunk : chunks)
    {
        if (chunk.min == key)
            return &chunk;
    }
    return nullptr;
}

vehicle_render_chunk& vehicle_render_chunk_set::find_or_add_record(const vx_vec3i& key)
{
    if (vehicle_render_chunk* found = find_record(key))
        return *found;
    // Key (16, 0, -16) gives the maximum (32, 16, 0).
    return chunks.push_back({key, key + vx_vec3i(16, 16, 16)});
}

void vehicle_render_chunk_set::erase_record(const vx_vec3i& key)
{
    for (std::uint32_t i = 0; i < chunks.size(); ++i)
    {
        if (chunks.at(i).min == key)
        {
            (void)chunks.erase_at(i);
            // One hit is enough, since find_or_add_record adds no key twice.
            return;
        }
    }
}

void vehicle_render_chunk_set::clear(c_resource_manager_deferred* resources)
{
    if (resources != nullptr)
        map.release(*resources);
    else
        map.chunks.destroy();
    chunks.destroy();
}
