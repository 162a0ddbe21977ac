#pragma once
// scene_held_things_world: what the handle forces reach of the world container: the handles the
// characters' hands hold (through the vehicle container), the character's and the vehicle bodies'
// physics objects, the movable object a character carries, and the session's peers.

#include "game/logic/handle_forces.h"

#include "game/logic/scene_peer_list.h"

class c_scene;
class c_scene_peer_session;
class character_attachment_ops;
class vx_physics_scene_object;

class scene_held_things_world final : public with_scene_peers<held_things_world>
{
public:
    scene_held_things_world(c_scene& scene, c_scene_peer_session* session,
                            character_attachment_ops& attachments)
        : m_scene(scene), m_session(session), m_attachments(attachments)
    {
    }

    // Lists the peers with an update for this tick's pass.
    void list_peers();

    [[nodiscard]] std::optional<held_movable> held_object(c_scene_object_character& character) override;
    void drop_held_object(c_scene_object_character& character) override;
    [[nodiscard]] std::optional<held_handle> held_handle_of(c_scene_object_character& character,
                                                            std::uint32_t hand) override;
    void release_hand(c_scene_object_character& character, std::uint32_t hand) override;
    void impulse_character(c_scene_object_character& character, const vx_vec3& impulse, const vx_vec3& point,
                           float limit) override;
    void impulse_object(const held_movable& object, const vx_vec3& impulse, const vx_vec3& point, float limit,
                        std::optional<float> divisor) override;
    void set_object_spin(const held_movable& object, const vx_vec3& angular_velocity) override;
    void impulse_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3& impulse,
                              const vx_vec3& point, float limit) override;

private:
    c_scene& m_scene;
    c_scene_peer_session* m_session;
    character_attachment_ops& m_attachments;
};

// The body's mass plus half the mass of every object joined to it by a joint (each joint once).
[[nodiscard]] float held_effective_mass(const vx_physics_scene_object& body);
