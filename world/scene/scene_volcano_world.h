#pragma once
// scene_volcano_world: what a volcano's eruption reaches of one scene: its physics scene, its
// vehicles and owner records, and its peers.

#include "vehicle/scene/c_scene_vehicle.h"
#include "world/environment/volcanoes/volcano_world.h"

class c_scene;
class c_scene_peer_session;

class scene_volcano_world final : public volcano_world
{
public:
    // `session` null: nobody is told anything.
    scene_volcano_world(c_scene& scene, c_scene_peer_session* session) : m_scene(scene), m_session(session) {}

    void overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& out) override;
    void apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse) override;
    void strike_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index) override;
    void burn(vx_physics_scene_object* object) override;

private:
    c_scene& m_scene;
    c_scene_peer_session* m_session;
    vx_ring_array<vehicle_voxel_hit> m_hits;
    vehicle_voxel_cast_scratch m_scratch;
};
