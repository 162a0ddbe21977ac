#pragma once
// scene_handheld_world: what the handheld equipment reaches of the world container: its loose
// items (records 65 and 66), the world layers' transponders, the world clock and the session's peers.
// Radiation is the world layers' level at the position. Hand-held radios keep their records in
// the world layers; a listening radio's voices are relayed around its holder. Whistle calls reach the live
// creatures that obey them; each changed state goes to every peer as event 166. Hose and
// extinguisher sprays are strips of the scene's spray set, one per holder; a hose draws through the
// fluid port of the hook its rope end is tied to.

#include "effects_audio/effects/particle_strip_set.h"
#include "game/logic/handheld/handheld_equipment.h"
#include "world/scene/voice_relay_record.h"

#include <vector>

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
    [[nodiscard]] float radiation_at(const vx_vec3d& position) override;
    bool take_waiting_rope(c_scene_object_character& character) override;
    [[nodiscard]] vx_shared_ptr<radio_record> add_radio_transmitter() override;
    [[nodiscard]] vx_shared_ptr<radio_record> add_radio_receiver() override;
    // A listening radio's voices become a voice relay of the world held for its holder (a player's
    // radio is heard by its player as a radio, by others near it as a sound there).
    void begin_radio_voices() override;
    void radio_voices(std::uint32_t holder_object_id, std::uint16_t holder_peer_id, const vx_vec3d& position,
                      const vx_ring_array<std::uint32_t>& voices) override;
    void end_radio_voices() override;
    void begin_sprays() override;
    void spray(std::uint32_t holder_object_id, const vx_vec3d& nozzle, const vx_vec3& velocity) override;
    void end_sprays() override;
    [[nodiscard]] hose_draw draw_hose(c_scene_object_character& character, const vx_vec3d& nozzle) override;
    [[nodiscard]] c_component_definition* remote_seat_definition() override;
    // The world layers' noise points.
    [[nodiscard]] bool heard_sounds_empty() override;
    void add_heard_sound(const vx_vec3d& position, float reach) override;

    // Holders spraying now (for tests and the benchmark).
    [[nodiscard]] std::size_t spray_count() const { return m_sprays.size(); }

private:
    struct holder_spray
    {
        std::uint32_t holder_object_id = 0;
        particle_strip_handle strip;
        bool is_named = false;
    };

    struct radio_voice_relay
    {
        std::uint32_t holder_object_id = 0;
        vx_shared_ptr<voice_relay_record> relay;
        bool is_named = false;
    };

    c_scene& m_scene;
    c_scene_peer_session* m_session;
    std::vector<radio_voice_relay> m_radio_relays;
    std::vector<holder_spray> m_sprays;
};
