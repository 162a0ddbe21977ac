#pragma once
// c_voice_relay: players' voice. A packet (request 3) goes to every joined listener, the sender
// included, as one voice event that says how to play it there: as the speaker's own voice within
// 15 m, or through the radio relay of the world that carries the speaker's voice and is heard
// best at the listener. The server never reads the voice bytes. Request 4 stores whether the
// sender is talking on the sender's own character.
//
// A packet over voice_packet_bytes_limit is dropped, each sender's packets are bounded per tick
// (c_request_budget), and what each listener gets of them per second (c_fanout_budget).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

class c_client_request_handler;
class c_network_peer;
class c_client_to_server_request_send_voice_message;
class c_client_to_server_request_update_voice_state;
struct voice_relay_record;

// How far a voice is heard directly, and how far a radio held by another player is heard.
inline constexpr float voice_proximity_range = 15.0f;

// How one listener plays one packet.
struct c_voice_playback
{
    float range = voice_proximity_range;
    // The sound's source minus the listener, world axes.
    vx_vec3 offset;
    float radio_level = 0.0f;
    bool is_radio = false;

    friend bool operator==(const c_voice_playback&, const c_voice_playback&) = default;
};

class c_voice_relay
{
public:
    // The playback at the listener of the speaker's voice: directly, or through the relay
    // carrying the speaker that is heard best there when it beats the direct loudness (the
    // speaker itself always hears its best relay).
    [[nodiscard]] static c_voice_playback
    choose_playback(std::uint16_t speaker_id, const vx_vec3d& speaker, std::uint16_t listener_id,
                    const vx_vec3d& listener, const vx_ring_array<vx_shared_ptr<voice_relay_record>>& relays);

    // 3: one voice event to every joined peer with an update; nothing when the sender has no
    // character.
    static void send_voice(c_client_request_handler& handler, c_network_peer& sender,
                           const c_client_to_server_request_send_voice_message& request);
    // 4: the talking state of the sender's own character; no event.
    static void update_voice_state(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_update_voice_state& request);
};
