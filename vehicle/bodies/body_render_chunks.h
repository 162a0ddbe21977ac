#pragma once
// The operations on a body's two chunk sets (block surfaces and damaged components): the whole
// rebuild into prepared outputs on the loading worker, their upload through the deferred resource
// manager on the simulation thread, and the rebuild of single chunks after an edit or a hit.
// GPU objects change only through the manager's queue.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/body_chunk_meshing.h"

#include <span>

class c_resource_manager_deferred;
class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class rate_limited_log;

// One chunk's mesher output prepared for the upload.
struct body_chunk_prepared
{
    vx_vec3i key;
    body_chunk_output output;
};
using body_chunk_prepared_list = vx_ring_array<body_chunk_prepared>;

// One chunk of one body to rebuild.
struct body_chunk_key_entry
{
    vx_vec3i key;
    c_scene_vehicle_body* body = nullptr;
};
using body_chunk_key_list = vx_ring_array<body_chunk_key_entry>;

// Empties both record lists and meshes every chunk from the occupied minimum's key to the
// occupied maximum (x outermost, then y, then z) into the prepared lists, keeping a record and an
// output only for a chunk that produced geometry.
void rebuild_render_chunks(c_scene_vehicle_body& body, body_chunk_prepared_list& blocks,
                           body_chunk_prepared_list& damage, bool alternate, rate_limited_log* log = nullptr);
// Both maps release their geometry; every prepared buffer with geometry becomes a render piece of
// its key's map entry; the maps' bounds are recomputed. The prepared lists are emptied.
void upload_render_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                          body_chunk_prepared_list& blocks, body_chunk_prepared_list& damage);
// Re-meshes one chunk of the set: its pieces replaced, or record and map entry removed when it
// holds nothing now.
void rebuild_block_chunk(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                         const vx_vec3i& key, bool alternate, rate_limited_log* log = nullptr);
void rebuild_damage_chunk(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                          const vx_vec3i& key, rate_limited_log* log = nullptr);
// Every chunk from the key of (occupied minimum - 1) to occupied maximum + 1, then the bounds.
void rebuild_all_block_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                              bool alternate, rate_limited_log* log = nullptr);
void rebuild_all_damage_chunks(c_scene_vehicle_body& body, c_resource_manager_deferred& resources,
                               rate_limited_log* log = nullptr);
// Appends {key, body} for every chunk meeting the inclusive voxel box that the list does not hold
// for that body yet.
void collect_chunk_keys(const vx_vec3i& min, const vx_vec3i& max, c_scene_vehicle_body* body,
                        body_chunk_key_list& keys);
// The chunks of the component's box (definition voxels turned and placed) widened by 1.
void collect_render_chunks(const c_scene_vehicle_component_base& component, c_scene_vehicle_body* body,
                           body_chunk_key_list& keys);
// rebuild_block_chunk for every listed entry whose body is among `bodies`.
void rebuild_listed_block_chunks(const body_chunk_key_list& keys, c_resource_manager_deferred& resources,
                                 std::span<c_scene_vehicle_body* const> bodies, bool alternate);
