#pragma once
// scene_handheld_world: what the handheld equipment reaches of the world container: its loose
// items (records 65 and 66), the world layers' transponders, the world clock and the session's peers.
// Radiation reads 0 until the world keeps radiation fields. Whistle calls reach the live creatures
// that obey them; each changed state goes to every peer as event 166.

#include "game/logic/handheld_equipment.h"

class c_scene;
class c_scene_peer_session;

class scene_handheld_world final : public handheld_world
{
public:
    scene_handheld_world(c_scene& scene, c_scene_peer_session* session) : m_scene(scene), m_session(session)
    {
    }

    void for_each_loose_item(const std::function<void(c_object_record&)>& visit) override;
    void call_whistle_creatures(c_scene_object_character& whistler, e_whistle_call call,
                                bool is_authority) override;
    [[nodiscard]] float transponder_strength(const vx_vec3d& position) override;
    [[nodiscard]] std::int32_t clock_ticks() override;
    void send_locator_pulse(std::uint16_t holder_peer_id) override;
    [[nodiscard]] vx_shared_ptr<transponder_record> add_transponder(std::uint32_t object_id) override;
    void release_transponder(vx_shared_ptr<transponder_record>& handle) override;
    [[nodiscard]] float radiation_at(const vx_vec3d&) override { return 0.0f; }

private:
    c_scene& m_scene;
    c_scene_peer_session* m_session;
};
