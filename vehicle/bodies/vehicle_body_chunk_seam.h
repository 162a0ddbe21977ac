#pragma once
// vehicle_body_chunk_seam: the client's drawing seam for a body's chunk meshes. The build meshes
// both chunk sets on the loading worker into the load data, the attach uploads them through the
// deferred resource manager, a damage rebuild re-meshes and uploads its chunk on the simulation
// thread, and the release of the body's resources queues the destroy of every chunk geometry.
// The server passes no seam: its bodies mesh nothing and queue nothing.

#include "vehicle/bodies/vehicle_body_build_seams.h"

class c_resource_manager_deferred;
class rate_limited_log;

class vehicle_body_chunk_seam : public vehicle_body_render_seam
{
public:
    explicit vehicle_body_chunk_seam(c_resource_manager_deferred& resources, rate_limited_log* log = nullptr)
        : m_resources(&resources), m_log(log)
    {
    }

    void rebuild_render_chunks(c_scene_vehicle_body& body, vehicle_body_load_data& load) override;
    void upload_render_chunks(c_scene_vehicle_body& body, vehicle_body_load_data& load) override;
    void release_body_resources(c_scene_vehicle_body& body) override;
    void rebuild_damage_chunk(c_scene_vehicle_body& body, const vx_vec3i& key) override;
    void rebuild_all_damage_chunks(c_scene_vehicle_body& body) override;

    [[nodiscard]] c_resource_manager_deferred& resources() const { return *m_resources; }

private:
    c_resource_manager_deferred* m_resources;
    rate_limited_log* m_log;
};
