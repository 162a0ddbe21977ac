#pragma once
// The fourteen network message kinds, each with its fields in wire order and the defaults it
// reads short with, and the helpers that append messages to a list.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/formats/network_lists.h"
#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_network_message.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

// Container fields: the request list of kind 3, the event list of kind 8 and the two entry lists
// of kinds 10 and 14.
inline void serialise_body_field(vx_binary_stream& stream, c_client_to_server_request_queue& requests)
{
    serialise_request_list(requests, stream);
}
inline void serialise_body_field(vx_binary_stream& stream, c_server_to_client_event_list& events)
{
    serialise_event_list(events, stream);
}
inline void serialise_body_field(vx_binary_stream& stream, vx_ring_array<c_connected_player_entry>& players)
{
    serialise_connected_player_list(stream, players);
}
inline void serialise_body_field(vx_binary_stream& stream, vx_ring_array<c_named_value_entry>& components)
{
    serialise_named_value_list(stream, components);
}

// 1: a joining client introduces itself. The password travels as typed, so it stays out of every
// log, counter and error text.
class c_network_message_client_to_server_handshake final
    : public c_network_message_body<c_network_message_client_to_server_handshake, 1>
{
public:
    static constexpr const char* label = "client_to_server_handshake";
    auto fields() { return body_fields(name, version, password, auth_ticket); }

    vx_string name;
    vx_string version;
    vx_string password;
    // The platform ticket as hexadecimal text, two characters per byte.
    vx_string auth_ticket;
};

// 2: the client has loaded the world. No body.
class c_network_message_client_to_server_set_loaded final
    : public c_network_message_body<c_network_message_client_to_server_set_loaded, 2>
{
public:
    static constexpr const char* label = "client_to_server_set_loaded";
    auto fields() { return body_fields(); }
};

// 3: the requests of one client tick, in queue order. The server replaces peer_id with the
// sender's own.
class c_network_message_client_to_server_request final
    : public c_network_message_body<c_network_message_client_to_server_request, 3>
{
public:
    static constexpr const char* label = "client_to_server_request";
    auto fields() { return body_fields(peer_id, requests); }

    std::uint16_t peer_id = 0;
    c_client_to_server_request_queue requests;
};

// 4: decoded and ignored by the server. No body.
class c_network_message_client_to_server_set_controlling_peer final
    : public c_network_message_body<c_network_message_client_to_server_set_controlling_peer, 4>
{
public:
    static constexpr const char* label = "client_to_server_set_controlling_peer";
    auto fields() { return body_fields(); }
};

// 5: the client closes the session. No body.
class c_network_message_client_to_server_disconnect final
    : public c_network_message_body<c_network_message_client_to_server_disconnect, 5>
{
public:
    static constexpr const char* label = "client_to_server_disconnect";
    auto fields() { return body_fields(); }
};

// 6: the server refuses the handshake.
class c_network_message_server_to_client_fail_handshake final
    : public c_network_message_body<c_network_message_server_to_client_fail_handshake, 6>
{
public:
    static constexpr const char* label = "server_to_client_fail_handshake";
    auto fields() { return body_fields(reason, server_version); }

    std::int32_t reason = 0;
    vx_string server_version;
};

// 7: the server admits the client: its world seed, the client's peer id (low 16 bits), two
// values the client ignores and the settings written through the binary archive.
class c_network_message_server_to_client_handshake final
    : public c_network_message_body<c_network_message_server_to_client_handshake, 7>
{
public:
    static constexpr const char* label = "server_to_client_handshake";
    auto fields() { return body_fields(seed, peer_id, game_data_value, max_players, settings); }

    std::int32_t seed = 0;
    std::int32_t peer_id = 0;
    std::int32_t game_data_value = 0;
    std::int32_t max_players = 0;
    vx_array<std::uint8_t> settings;
};

// 8: one server tick: its number, the milliseconds since the previous one and its events.
class c_network_message_server_to_client_update final
    : public c_network_message_body<c_network_message_server_to_client_update, 8>
{
public:
    static constexpr const char* label = "server_to_client_update";
    auto fields() { return body_fields(tick, elapsed_ms, events); }

    std::uint32_t tick = 0;
    std::uint32_t elapsed_ms = 0;
    c_server_to_client_event_list events;
};

// 9: the server's network tick minus one and the world clock's counter.
class c_network_message_server_to_client_set_network_tick final
    : public c_network_message_body<c_network_message_server_to_client_set_network_tick, 9>
{
public:
    static constexpr const char* label = "server_to_client_set_network_tick";
    auto fields() { return body_fields(network_tick, logic_tick); }

    std::uint32_t network_tick = 0;
    std::uint32_t logic_tick = 0;
};

// 10: every other player of the session, for a joining client.
class c_network_message_server_to_client_connected_players final
    : public c_network_message_body<c_network_message_server_to_client_connected_players, 10>
{
public:
    static constexpr const char* label = "server_to_client_connected_players";
    auto fields() { return body_fields(players); }

    vx_ring_array<c_connected_player_entry> players;
};

// 11: a player left, and why.
class c_network_message_server_to_client_player_disconnected final
    : public c_network_message_body<c_network_message_server_to_client_player_disconnected, 11>
{
public:
    static constexpr const char* label = "server_to_client_player_disconnected";
    auto fields() { return body_fields(peer_id, reason); }

    std::uint16_t peer_id = 0;
    std::uint32_t reason = 0;
};

// 12: a vehicle's data (compressed) and full state, in answer to get_vehicle_data.
class c_network_message_server_to_client_set_vehicle_data final
    : public c_network_message_body<c_network_message_server_to_client_set_vehicle_data, 12>
{
public:
    static constexpr const char* label = "server_to_client_set_vehicle_data";
    auto fields() { return body_fields(vehicle_id, load_flag_a, load_flag_b, vehicle_data, vehicle_state); }

    std::uint32_t vehicle_id = 0;
    bool load_flag_a = false;
    bool load_flag_b = false;
    vx_array<std::uint8_t> vehicle_data;
    vx_array<std::uint8_t> vehicle_state;
};

// 13: the contents (compressed) of the workbench a peer opened.
class c_network_message_server_to_client_use_workbench final
    : public c_network_message_body<c_network_message_server_to_client_use_workbench, 13>
{
public:
    static constexpr const char* label = "server_to_client_use_workbench";
    auto fields() { return body_fields(peer_id, tile_position, workbench_id, workbench_data); }

    std::uint16_t peer_id = 0;
    vx_vec3d tile_position;
    std::uint32_t workbench_id = 0;
    vx_array<std::uint8_t> workbench_data;
};

// 14: a vehicle uploaded to be spawned, with its bill of components. The server replaces peer_id
// with the sender's own. Four reserved words end the body.
class c_network_message_client_to_server_request_spawn_vehicle final
    : public c_network_message_body<c_network_message_client_to_server_request_spawn_vehicle, 14>
{
public:
    static constexpr const char* label = "client_to_server_request_spawn_vehicle";
    auto fields()
    {
        return body_fields(as_transform(transform), vehicle_data, location_name, location_position,
                           components, peer_id, vehicle_name, body_reserved_words<4>{});
    }

    vx_mat4d transform;
    vx_array<std::uint8_t> vehicle_data;
    vx_string location_name;
    vx_vec3d location_position;
    vx_ring_array<c_named_value_entry> components;
    std::uint16_t peer_id = 0;
    vx_string vehicle_name = "Error";
    // Not on the wire: the peer id the body stated, kept by the server's intake, which sets
    // `peer_id` to the sender's.
    std::uint16_t stated_peer_id = 0;
};

// All kinds, in kind order.
using network_messages = message_kind_list<
    c_network_message_client_to_server_handshake, c_network_message_client_to_server_set_loaded,
    c_network_message_client_to_server_request, c_network_message_client_to_server_set_controlling_peer,
    c_network_message_client_to_server_disconnect, c_network_message_server_to_client_fail_handshake,
    c_network_message_server_to_client_handshake, c_network_message_server_to_client_update,
    c_network_message_server_to_client_set_network_tick, c_network_message_server_to_client_connected_players,
    c_network_message_server_to_client_player_disconnected,
    c_network_message_server_to_client_set_vehicle_data, c_network_message_server_to_client_use_workbench,
    c_network_message_client_to_server_request_spawn_vehicle>;

// ---- add helpers: each appends a message with its defaults and the given fields ----------------

// Kind 1 with the version text. Peer 0 passes an empty ticket; other clients their signed one.
void network_message_list_add_handshake(c_network_message_list& list, const vx_string& name,
                                        const vx_string& password, const vx_string& auth_ticket);
// Kind 2.
void network_message_list_add_set_loaded(c_network_message_list& list);
// Kind 3 with no requests yet; the caller fills its list.
c_network_message_client_to_server_request& network_message_list_add_request(c_network_message_list& list,
                                                                             std::uint16_t peer_id);
// Kind 6 with the version text.
void network_message_list_add_fail_handshake(c_network_message_list& list, std::int32_t reason);
// Kind 8 with no events yet; the tick's event pushes fill it.
c_network_message_server_to_client_update&
network_message_list_add_update(c_network_message_list& list, std::uint32_t tick, std::uint32_t elapsed_ms);
// Kind 13; the bytes are copied.
void network_message_list_add_use_workbench(c_network_message_list& list, std::uint16_t peer_id,
                                            const vx_vec3d& tile_position, std::uint32_t workbench_id,
                                            const vx_array<std::uint8_t>& workbench_data);
// Kind 14; the matrix, bytes, texts and every component entry are copied.
void network_message_list_add_request_spawn_vehicle(c_network_message_list& list, const vx_mat4d& transform,
                                                    const vx_string& location_name,
                                                    const vx_vec3d& location_position,
                                                    const vx_array<std::uint8_t>& vehicle_data,
                                                    const vx_ring_array<c_named_value_entry>& components,
                                                    std::uint16_t peer_id, const vx_string& vehicle_name);
