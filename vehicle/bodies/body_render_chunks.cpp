/*
 * Turns a body's voxels into render chunks along two routes that share the same two meshers. The
 * full route meshes the occupied box into prepared lists without touching a GPU object, then the
 * upload empties both maps and fills them from those lists, so the lists must be carried from the
 * first call to the second. The short route re-meshes one chunk from its key and replaces it in
 * place. On either route a chunk without geometry gets no record and no map entry. The collect
 * functions build the key lists that the short route works through after a change.
 */
#include "vehicle/bodies/body_render_chunks.h"

#include "definitions/c_component_definition.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"

#include <algorithm>

namespace
{

using chunk_mesher_fn = void (*)(const c_scene_vehicle_body&, const vx_vec3i&, bool, body_chunk_output&,
                                 rate_limited_log*);

// Gives the block mesher the signature of chunk_mesher_fn, so that the set functions below serve
// blocks and damage alike.
void mesh_blocks(const c_scene_vehicle_body& body, const vx_vec3i& key, bool alternate,
                 body_chunk_output& out, rate_limited_log* log)
{
    mesh_block_chunk(body, key, alternate, out, log);
}

// The unnamed flag is dropped, as the damage mesher has no alternate form; callers pass false for
// it.
void mesh_damage(const c_scene_vehicle_body& body, const vx_vec3i& key, bool, body_chunk_output& out,
                 rate_limited_log* log)
{
    mesh_damage_chunk(body, key, out, log);
}

// f(key) for every key from floor16(min) to max, step 16, x outermost.
template <typename F>
void each_key(const vx_vec3i& min, const vx_vec3i& max, F&& f)
{
    // Only the start is snapped to the grid; steps of 16 keep the later keys on it. For x from -3
    // to 20 the keys are -16, 0 and 16.
    const vx_vec3i first = body_chunk_key(min);
    for (std::int32_t x = first.x; x <= max.x; x += body_chunk_size)
    {
        for (std::int32_t y = first.y; y <= max.y; y += body_chunk_size)
        {
            for (std::int32_t z = first.z; z <= max.z; z += body_chunk_size)
                f(vx_vec3i(x, y, z));
        }
    }
}

void prepare_set(c_scene_vehicle_body& body, vehicle_render_chunk_set& set,
                 body_chunk_prepared_list& prepared, chunk_mesher_fn mesher, bool alternate,
                 const vx_vec3i& min, const vx_vec3i& max, rate_limited_log* log)
{
    each_key(min, max,
             [&](const vx_vec3i& key)
             {
                 body_chunk_output output;
                 mesher(body, key, alternate, output, log);
                 if (!output.has_geometry())
                     return;
                 // The record is made during meshing, while the map entry with its GPU pieces
                 // waits for upload_set.
                 set.find_or_add_record(key);
                 prepared.push_back({key, std::move(output)});
             });
}

// Every buffer with geometry a new piece of the entry.
void add_pieces(c_vehicle_render_chunk& entry, c_resource_manager_deferred& resources,
                const body_chunk_output& output)
{
    for (const c_vehicle_chunk_mesh_set& buffer : output.buffers)
    {
        if (buffer.has_geometry())
            entry.add_item().upload(resources, buffer);
    }
}

void upload_set(vehicle_render_chunk_set& set, c_resource_manager_deferred& resources,
                body_chunk_prepared_list& prepared)
{
    // Pieces are added to whatever an entry already holds, so the map has to be emptied before
    // this runs.
    for (const body_chunk_prepared& chunk : prepared)
        add_pieces(set.map.find_or_add(chunk.key), resources, chunk.output);
    set.map.update_bounds();
    prepared.destroy();
}

void rebuild_chunk(c_scene_vehicle_body& body, vehicle_render_chunk_set& set,
                   c_resource_manager_deferred& resources, const vx_vec3i& key, chunk_mesher_fn mesher,
                   bool alternate, rate_limited_log* log)
{
    body_chunk_output output;
    mesher(body, key, alternate, output, log);
    if (!output.has_geometry())
    {
        // The record and the map entry go together, so that neither names a chunk with nothing to
        // draw.
        set.erase_record(key);
        set.map.remove(resources, key);
        return;
    }
    set.find_or_add_record(key);
    c_vehicle_render_chunk& entry = set.map.find_or_add(key);
    // add_pieces only appends, so without this release the old surface would stay beside the new
    // one.
    entry.release_items(resources);
    add_pieces(entry, resources, output);
}

void rebuild_all(c_scene_vehicle_body& body, vehicle_render_chunk_set& set,
                 c_resource_manager_deferred& resources, chunk_mesher_fn mesher, bool alternate,
                 rate_limited_log* log)
{
    // Without voxels the zeros stand, and the walk covers keys -16 and 0 on each axis: eight
    // chunks around the origin.
    vx_vec3i min(0, 0, 0);
    vx_vec3i max(0, 0, 0);
    if (!body.component_voxels.empty())
        (void)body.component_voxels.occupied_bounds(min, max);
    // The margin of one cell reaches chunks that merely border the occupied box. With an occupied
    // minimum of 16 the walk starts at key 0 rather than 16, so a bordering chunk that has just
    // lost its last voxel is cleared too.
    each_key(min - vx_vec3i(1, 1, 1), max + vx_vec3i(1, 1, 1),
             [&](const vx_vec3i& key) { rebuild_chunk(body, set, resources, key, mesher, alternate, log); });
    set.map.update_bounds();
}

} // namespace

void rebuild_render_chunks(c_scene_vehicle_body& body, body_chunk_prepared_list& blocks,
                           body_chunk_prepared_list& damage, bool alternate, rate_limited_log* log)
{
    // The records go before the test for voxels, so an emptied body ends up with none. The
    // prepared lists are appended to, not cleared, and should come in empty.
    body.block_chunks.chunks.destroy();
    body.damage_chunks.chunks.destroy();
    vx_vec3i min;
    vx_vec3i max;
    if (body.component_voxels.empty() || !body.component_voxels.occupied_bounds(min, max))
        return;
    prepare_set(body, body.block_chunks, blocks, mesh_blocks, alternate, min, max, log);
    prepare_set(body, body.damage_chunks, damage, mesh_damage, false, min, max, log);
}

void upload_render_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                          body_chunk_prepared_list& blocks, body_chunk_prepared_list& damage)
{
    body.block_chunks.map.release(resources);
    body.damage_chunks.map.release(resources);
    // A sign's own render objects are made again beside its new pixel quads.
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (auto* sign = dynamic_cast<c_scene_vehicle_component_sign*>(component); sign != nullptr)
        {
            sign->release_render_resources(resources);
            sign->create_render_resources(resources, 0);
        }
    }
    upload_set(body.block_chunks, resources, blocks);
    upload_set(body.damage_chunks, resources, damage);
}

void rebuild_block_chunk(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                         const vx_vec3i& key, bool alternate, rate_limited_log* log)
{
    rebuild_chunk(body, body.block_chunks, resources, key, mesh_blocks, alternate, log);
}

void rebuild_damage_chunk(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                          const vx_vec3i& key, rate_limited_log* log)
{
    rebuild_chunk(body, body.damage_chunks, resources, key, mesh_damage, false, log);
}

void rebuild_all_block_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                              bool alternate, rate_limited_log* log)
{
    rebuild_all(body, body.block_chunks, resources, mesh_blocks, alternate, log);
}

void rebuild_all_damage_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                               rate_limited_log* log)
{
    rebuild_all(body, body.damage_chunks, resources, mesh_damage, false, log);
}

void collect_chunk_keys(const vx_vec3i& min, const vx_vec3i& max, c_scene_vehicle_body* body,
                        body_chunk_key_list& keys)
{
    each_key(min, max,
             [&](const vx_vec3i& key)
             {
                 // The key and the body are compared together, since two bodies can each have a
                 // chunk with the same key. The search is linear over the list for each key.
                 const bool held = std::any_of(keys.begin(), keys.end(),
                                               [&](const body_chunk_key_entry& entry)
                                               { return entry.body == body && entry.key == key; });
                 if (!held)
                     keys.push_back({key, body});
             });
}

void collect_render_chunks(const c_scene_vehicle_component_base& component, c_scene_vehicle_body* body,
                           body_chunk_key_list& keys)
{
    if (component.definition == nullptr)
        return;
    // A turn can swap the two corners along an axis, so the lower and upper ends are sorted again
    // below. A half turn about y takes x from 0..3 to 0..-3, which becomes -3..0 and, widened,
    // -4..1. Two corners are enough as long as the orientation maps axes onto axes.
    const vx_vec3i a = component.orientation * component.definition->voxel_min;
    const vx_vec3i b = component.orientation * component.definition->voxel_max;
    const vx_vec3i one(1, 1, 1);
    const vx_vec3i min = vx_vec3i(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - one;
    const vx_vec3i max = vx_vec3i(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + one;
    collect_chunk_keys(min + component.voxel_position, max + component.voxel_position, body, keys);
}

void rebuild_listed_block_chunks(const body_chunk_key_list& keys, c_resource_manager_deferred& resources,
                                 std::span<c_scene_vehicle_body* const> bodies, bool alternate)
{
    for (const body_chunk_key_entry& entry : keys)
    {
        // The stored pointer is only compared until it is found among the given bodies; an entry
        // for a body that is not there is skipped without being followed.
        if (std::find(bodies.begin(), bodies.end(), entry.body) != bodies.end())
            rebuild_block_chunk(*entry.body, resources, entry.key, alternate);
    }
}
