#pragma once
// c_client_session: what a client runs of the session. A client object of the network api connects
// to the server; once connected the handshake carries the player's name, the password and the
// ticket signed with the player's identity. The server's messages are read into the local client
// record and processed in order (the handshake reply or its refusal, updates, the network tick, the
// player list, departures and the client's own disconnect); then set_loaded once and one request
// message per client tick go out, with the large messages queued for the server.
//
// The host's session (server/session) builds on this class: the local client record is then peer
// 0's view of the session, fed in memory, and the player records are the host's too.
//
// Everything runs on the game side. The pending large messages are a locked queue because the
// presentation side pushes into it while the ticks drain it.

#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "game/application/c_game_message_rings.h"
#include "game/application/c_session_hooks.h"
#include "game/session/c_network_player.h"
#include "game/session/c_session_peer.h"
#include "game/session/network_message_list_serialise.h"
#include "game/session/session_texts.h"
#include "net/transport/auth_identity.h"
#include "net/transport/vx_network_api.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class e_session_state : std::uint32_t
{
    none = 0,
    // Hosting, or connected and receiving.
    active = 2,
    // Transport connected, handshake sent.
    connecting = 3,
    // Connection failed or lost; the connect error text says why.
    failed = 4,
};

class c_client_session
{
public:
    using player_list = vx_ring_array<vx_owned_ptr<c_network_player>>;

    // The log takes the session's lines.
    explicit c_client_session(vx_log_output& log);
    c_client_session(const c_client_session&) = delete;
    c_client_session& operator=(const c_client_session&) = delete;
    // Deletes every record without sending anything.
    virtual ~c_client_session();

    // ---- client ---------------------------------------------------------------------------------

    // The name and identity a client's handshake carries; without an identity the ticket is empty.
    void set_client_identity(std::string_view persona_name, const auth_identity* identity);
    // Starts a client session: the api's new client object connects to the server.
    void connect_to_server(vx_network_api& api, std::uint64_t server_id) noexcept;
    // Drains the client object's events, then lets the api collect closed objects.
    void update_client() noexcept;
    void handle_client_event(client_transport_event& event) noexcept;
    // The local client's received messages, in order; the list is emptied.
    void process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                 std::uint32_t now_ms) noexcept;
    // Client tick: set_loaded once, then one request message, then the pending large messages.
    void queue_client_requests(bool& set_loaded_sent, const local_request_collector& collect) noexcept;
    // The local client's outgoing messages, through the client object.
    virtual void flush_local_client() noexcept;
    // Ends the session: a client's disconnect still goes out, then every record is deleted and the
    // transport objects are let go.
    virtual void close_session() noexcept;
    [[nodiscard]] bool has_server_connection() const { return !m_is_authority && m_client && m_local_client; }
    // The reason of the last refused handshake and its text; none while nothing was refused.
    [[nodiscard]] std::optional<std::int32_t> last_refusal() const { return m_last_refusal; }
    [[nodiscard]] const vx_string& last_refusal_text() const { return m_last_refusal_text; }

    // ---- player records -------------------------------------------------------------------------

    // Replaces the local client record (peer id 0, name "host").
    void create_local_client() noexcept;
    // The first player-list entry with the id, or null.
    [[nodiscard]] c_network_player* find_player(std::uint16_t peer_id) const;
    // The entry with the id: an existing one unchanged, else a new one with these values.
    c_network_player& add_player(std::uint16_t peer_id, std::string_view name, bool host_flag,
                                 bool admin_flag, bool authorised_flag) noexcept;
    // Deletes the first entry with the id; the last entry takes its place.
    void remove_player(std::uint16_t peer_id) noexcept;

    // ---- state ----------------------------------------------------------------------------------

    vx_string password;
    // Queued by the presentation side for the local client; moved to its large list by the ticks.
    vx_event_queue<c_network_message> pending_large_messages;
    std::uint32_t network_tick = 0;

    [[nodiscard]] bool is_authority() const { return m_is_authority; }
    [[nodiscard]] bool session_active() const { return m_session_active; }
    [[nodiscard]] e_session_state state() const { return m_state; }
    [[nodiscard]] const vx_string& connect_error() const { return m_connect_error; }
    [[nodiscard]] std::uint32_t bytes_sent() const { return m_bytes_sent; }
    [[nodiscard]] std::uint32_t bytes_received() const { return m_bytes_received; }
    [[nodiscard]] std::uint16_t local_peer_id() const { return m_local_peer_id; }
    void set_local_peer_id(std::uint16_t peer_id) { m_local_peer_id = peer_id; }
    [[nodiscard]] const player_list& players() const { return m_players; }
    // On the authority peer 0's record; on a client its own player-list entry (set by the client
    // when its handshake is answered).
    [[nodiscard]] c_network_player* local_peer() const { return m_local_peer; }
    void set_local_peer(c_network_player* player) { m_local_peer = player; }
    [[nodiscard]] c_session_peer* local_client() const { return m_local_client.get(); }
    [[nodiscard]] const vx_network_api::client_handle& client() const { return m_client; }
    [[nodiscard]] vx_log_output& log() const { return m_log; }

protected:
    // Deletes the first record with the id; the last record takes its place. The local player
    // pointer to it is cleared.
    template <typename Record>
    void swap_remove_first(vx_ring_array<vx_owned_ptr<Record>>& list, std::uint16_t peer_id)
    {
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            if (list.at(i)->peer_id == peer_id)
            {
                if (m_local_peer == list.at(i).get())
                {
                    m_local_peer = nullptr;
                }
                list.erase_swap_last(i);
                return;
            }
        }
    }
    // Counts a block received from or over a record; the stream reads it.
    vx_binary_stream count_received(c_session_peer& peer, const vx_array<std::uint8_t>& block);
    // Counts a block sent to or over a record.
    void count_sent(c_session_peer& peer, std::uint32_t size);
    void log_cut_block(std::uint16_t peer_id);
    // Moves the messages of both outgoing lists of `from` to the back of `to`'s incoming list.
    static void move_in_memory(c_session_peer& from, c_session_peer& to);
    // The client's records: the pending large messages, the local client and the player list.
    void delete_client_tables() noexcept;

    vx_log_output& m_log;
    vx_network_api* m_api = nullptr;
    vx_network_api::client_handle m_client;
    bool m_is_authority = false;
    bool m_session_active = false;
    e_session_state m_state = e_session_state::none;
    std::uint32_t m_bytes_sent = 0;
    std::uint32_t m_bytes_received = 0;
    vx_owned_ptr<c_session_peer> m_local_client;
    player_list m_players;
    c_network_player* m_local_peer = nullptr;
    std::uint16_t m_local_peer_id = 0;
    vx_string m_connect_error;
    // Reused by every serialisation; grows to the largest block written so far.
    std::vector<std::uint8_t> m_scratch;

private:
    vx_string m_persona_name;
    const auth_identity* m_identity = nullptr;
    std::optional<std::int32_t> m_last_refusal;
    vx_string m_last_refusal_text;
};
