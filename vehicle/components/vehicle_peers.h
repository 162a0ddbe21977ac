#pragma once
// The session's peers as components see them; the world implements it over the session.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_server_to_client_event_update_magall_state;
class c_server_to_client_event_spawn_projectile;
class c_server_to_client_event_spawn_impact;
class c_server_to_client_event_vehicle_weapon_detonate;

class vehicle_peers
{
public:
    virtual ~vehicle_peers() = default;
    // True where this process decides impulses, couplings and explosions.
    [[nodiscard]] virtual bool is_authority() const = 0;
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    // Appends a copy of the magnet's event to the update of every joined peer except the host's
    // own client. Nothing where there are no peers.
    virtual void push_to_remote_peers(const c_server_to_client_event_update_magall_state& event)
    {
        (void)event;
    }
    // Copies of the weapons' events to every joined peer, the host's own client included.
    virtual void push_to_every_peer(const c_server_to_client_event_spawn_projectile& event) { (void)event; }
    virtual void push_to_every_peer(const c_server_to_client_event_spawn_impact& event) { (void)event; }
    virtual void push_to_every_peer(const c_server_to_client_event_vehicle_weapon_detonate& event)
    {
        (void)event;
    }
    // An oil rig takes (mode 1) or lets go of (mode 2) a drill-rod string: event 172 for every
    // joined peer except the host's own client, which applied it already.
    virtual void push_drill_rod_constraint(std::uint32_t mode, std::uint32_t pseudo_id,
                                           std::uint32_t vehicle_id, std::uint32_t body_id,
                                           const vx_vec3i& voxel, bool invert)
    {
        (void)mode;
        (void)pseudo_id;
        (void)vehicle_id;
        (void)body_id;
        (void)voxel;
        (void)invert;
    }
    // A sound effect at the point (event 158 with the values 5, 30, 1, 1, 1) for every joined peer.
    virtual void push_play_sfx(std::int32_t sound_id, const vx_vec3d& position)
    {
        (void)sound_id;
        (void)position;
    }
    // A radar sees the vehicle: event 145 for every joined peer, at most once per vehicle a tick
    // however many radars see it. Nothing where there are no peers.
    virtual void push_radar_detection(std::uint32_t vehicle_id) { (void)vehicle_id; }
    // A transponder locator pulsed (event 132) for every joined peer except the host's own client.
    // Nothing where there are no peers.
    virtual void push_transponder_locator(const vx_vec3i& voxel, std::uint32_t vehicle_id,
                                          std::uint32_t body_id)
    {
        (void)voxel;
        (void)vehicle_id;
        (void)body_id;
    }
    // An ore store's new amount of one type (event 27) for every joined peer except the host's
    // own client, whose store already holds it. Nothing where there are no peers.
    virtual void push_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                                   std::int32_t amount, std::uint32_t type)
    {
        (void)vehicle_id;
        (void)body_index;
        (void)voxel;
        (void)amount;
        (void)type;
    }
};
