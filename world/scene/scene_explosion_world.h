/*
 * Gives explosion code one interface to a single c_scene, which is only forward declared here, so
 * users of this header need not pull in the scene's own definition. Queries hand results back
 * through out references or return values, while the send methods carry the outcomes that other
 * peers may need to hear of. All of them work from the same scene reference, optional session and
 * authority flag, set once in the constructor.
 */
#pragma once
// scene_explosion_world: what the explosions and blast waves reach of one scene: its physics
// scene and owner records, vehicles, registry, fish, peers, sea, particles, wildlife and trees.

#include "world/projectiles/explosions/explosion_world.h"

class c_scene;
class c_scene_peer_session;

class scene_explosion_world final : public explosion_world
{
public:
    // `session` null: nobody is told anything.
    scene_explosion_world(c_scene& scene, c_scene_peer_session* session, bool authority)
        : m_scene(scene), m_session(session), m_authority(authority)
    {
    }

    bool resolve(vx_physics_scene_object* object, const vx_vec3d& point, explosion_target& out) override;
    // The list holds bare pointers, which keep nothing alive, so it must not be kept past a step
    // that may destroy objects.
    void overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& out) override;
    void apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse,
                       const vx_vec3& point) override;
    bool vehicle_engulfed(std::uint32_t vehicle_id, const vx_vec3d& point, float reach) override;
    void remove_vehicle(std::uint32_t vehicle_id) override;
    bool bomb_may_detonate(std::uint32_t object_id) override;
    void send_vehicle_contact(const explosion_vehicle_contact& contact) override;
    void send_damage_character(std::uint32_t object_id, float amount, bool part, bool area,
                               const vx_vec3& local_point) override;
    void send_damage_fish(std::uint32_t uid, float amount, bool destroy, const vx_vec3& local_point,
                          const vx_vec3& direction) override;
    void send_detonate_bomb(std::uint32_t object_id, std::uint16_t value) override;
    [[nodiscard]] double surface_height(const vx_vec3d& point) override;
    void emit(std::uint32_t definition, const vx_vec3d& position, const vx_vec3& scale,
              float amount) override;
    void add_light(const vx_vec3d& position, const vx_vec3& colour, float range,
                   std::uint32_t ticks) override;
    void add_scare(const vx_vec3d& position, float radius) override;
    void registered_objects(vx_ring_array<vx_physics_scene_object*>& out) override;
    bool object_state(vx_physics_scene_object* object, vx_vec3d& position, float& mass) override;
    void trees_explosion(const vx_vec3d& position, float radius, float magnitude) override;

private:
    // The owner pointer is untyped, so kind must be the one that belongs to it: among the contact
    // owner records, 5 marks a contact_piece_owner, while 4 and 12 both mark a
    // contact_object_owner.
    bool resolve_vehicle(const void* owner, std::int32_t kind, vx_physics_scene_object* object,
                         const vx_vec3d& point, explosion_target& out);
    bool resolve_record(const void* owner, std::int32_t kind, vx_physics_scene_object* object,
                        const vx_vec3d& point, explosion_target& out);

    // Held by reference, so the scene must outlive this object.
    c_scene& m_scene;
    // Not owned, and may be null; a non-null session must stay alive as long as this object uses
    // it.
    c_scene_peer_session* m_session;
    bool m_authority;
};
