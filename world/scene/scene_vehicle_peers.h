#pragma once
// scene_vehicle_peers: the session's peers as the vehicles' bodies and components see them: the
// authority flag and the events they hand the world for the peers of this tick.

#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"

#include <cstdint>

class c_scene_peer_session;

class scene_vehicle_peers final : public vehicle_body_network_host
{
public:
    // The session may be null (no peers): events then go nowhere. `detections` (may be null: no
    // radar events) keeps the vehicles radars saw in this tick; it is emptied here.
    scene_vehicle_peers(c_scene_peer_session* session, bool authority,
                        vx_ring_array<std::uint32_t>* detections = nullptr)
        : m_session(session), m_authority(authority), m_detections(detections)
    {
        if (m_detections != nullptr)
            m_detections->clear_keeping_storage();
    }

    [[nodiscard]] bool is_authority() const override { return m_authority; }
    [[nodiscard]] std::uint32_t peer_count() const override;
    // Every joined peer with an update this tick, the host's own client included.
    void push_to_joined_peers(const c_server_to_client_event_update_door_seal_state& event) override;
    // Every joined remote peer: the host's own client already holds the magnet's state.
    void push_to_remote_peers(const c_server_to_client_event_update_magall_state& event) override;
    // The weapons' events, to every joined peer, the host's own client included.
    void push_to_every_peer(const c_server_to_client_event_spawn_projectile& event) override;
    void push_to_every_peer(const c_server_to_client_event_spawn_impact& event) override;
    void push_to_every_peer(const c_server_to_client_event_vehicle_weapon_detonate& event) override;
    // Event 172 to every joined remote peer: the host's own client shares the authority's links.
    void push_drill_rod_constraint(std::uint32_t mode, std::uint32_t pseudo_id, std::uint32_t vehicle_id,
                                   std::uint32_t body_id, const vx_vec3i& voxel, bool invert) override;
    // Event 158 to every joined peer, the host's own client included.
    void push_play_sfx(std::int32_t sound_id, const vx_vec3d& position) override;
    // Event 145 to every joined peer, once per vehicle a tick.
    void push_radar_detection(std::uint32_t vehicle_id) override;
    // Event 27 to every joined remote peer: the host's store already holds the amount.
    void push_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                           std::int32_t amount, std::uint32_t type) override;

    // Event 132 to every joined remote peer.
    void push_transponder_locator(const vx_vec3i& voxel, std::uint32_t vehicle_id,
                                  std::uint32_t body_id) override;

private:
    c_scene_peer_session* m_session;
    bool m_authority;
    vx_ring_array<std::uint32_t>* m_detections;
};
