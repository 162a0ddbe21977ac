#pragma once
// What the motion-state broadcasts need of the network session: its tick, its peers with their
// reported positions, and the event list of each peer's update of this tick. The session
// implements it over its peer table.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "net/messages/c_network_message.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

class c_object_record;
class c_peer_sent_state;

// The vehicle body a peer's character rides on, and its position there.
struct logic_peer_ride
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3d local_position;
};

class c_logic_peer
{
public:
    [[nodiscard]] virtual std::uint16_t peer_id() const = 0;
    // The server's own client, peer 0.
    [[nodiscard]] virtual bool is_host() const = 0;
    // Its character's or camera's position as the peer last sent it.
    [[nodiscard]] virtual vx_vec3d reported_position() const = 0;
    // True, with the ride filled in, while its character is attached to a vehicle body.
    [[nodiscard]] virtual bool ride(logic_peer_ride& ride) const = 0;
    // How many position claims the peer has had stored; each new one places its character's proxy.
    [[nodiscard]] virtual std::uint32_t claim_count() const { return 0; }
    // The event list of the peer's update of this tick; null when the peer gets no update (not
    // yet joined).
    [[nodiscard]] virtual c_server_to_client_event_list* update_events() = 0;
    // The peer's character record; null while it has none.
    [[nodiscard]] virtual c_object_record* character_record() { return nullptr; }
    // The authority moved the peer's character to the position: the peer's reported transform is
    // that place until its client answers from there.
    virtual void set_teleported(const vx_vec3d& /*position*/) {}
    // The player's rights as the session holds them.
    [[nodiscard]] virtual bool is_admin() const { return false; }
    [[nodiscard]] virtual bool is_authorised() const { return false; }
    // The player's name and account id, for the add-ons.
    [[nodiscard]] virtual vx_string name() const { return {}; }
    [[nodiscard]] virtual std::uint64_t steam_id() const { return 0; }
    // The peer's list of large messages (12, 13), each sent as a block of its own; null when it
    // gets none.
    [[nodiscard]] virtual c_network_message_list* large_messages() { return nullptr; }
    // What was already sent to the peer (its vehicle states); null when nothing is kept.
    [[nodiscard]] virtual c_peer_sent_state* sent_state() { return nullptr; }

protected:
    ~c_logic_peer() = default;
};

class c_logic_peer_session
{
public:
    [[nodiscard]] virtual std::uint64_t network_tick() const = 0;
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    [[nodiscard]] virtual c_logic_peer& peer_at(std::uint32_t index) = 0;

protected:
    ~c_logic_peer_session() = default;
};
