/*
 * Passes meshing and uploading on to free functions, adding the resource manager and log the seam
 * holds. The meshes wait in the load data in between, so the rebuild has to run before the upload.
 */
#include "vehicle/bodies/vehicle_body_chunk_seam.h"

#include "vehicle/bodies/body_render_chunks.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

void vehicle_body_chunk_seam::rebuild_render_chunks(c_scene_vehicle_body& body, vehicle_body_load_data& load)
{
    // Meshes left from an earlier build are dropped first, so that a repeated build starts from
    // empty lists.
    load.block_meshes.destroy();
    load.damage_meshes.destroy();
    ::rebuild_render_chunks(body, load.block_meshes, load.damage_meshes, false, m_log);
}

void vehicle_body_chunk_seam::upload_render_chunks(c_scene_vehicle_body& body, vehicle_body_load_data& load)
{
    ::upload_render_chunks(body, *m_resources, load.block_meshes, load.damage_meshes);
}

void vehicle_body_chunk_seam::release_body_resources(c_scene_vehicle_body& body)
{
    body.block_chunks.clear(m_resources);
    body.damage_chunks.clear(m_resources);
}

void vehicle_body_chunk_seam::rebuild_damage_chunk(c_scene_vehicle_body& body, const vx_vec3i& key)
{
    ::rebuild_damage_chunk(body, *m_resources, key, m_log);
    body.damage_chunks.map.update_bounds();
}

void vehicle_body_chunk_seam::rebuild_all_damage_chunks(c_scene_vehicle_body& body)
{
    ::rebuild_all_damage_chunks(body, *m_resources, m_log);
}
