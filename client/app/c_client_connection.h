#pragma once
// c_client_connection: the client program's connection to a server: the UDP stand-in and the
// network api under the client half of the session (c_client_session), the same code the
// protocol tests connect with. The handshake carries the player's signed ticket. The game's
// client tick drives it through c_client_session_hooks (on the update thread once the
// simulation runs): step takes the transport's events in and the server's messages into the
// game's rings; the tick sends set_loaded and the request message. The state and the failure
// text are read by the main thread. It ends with a disconnect message.

#include "engine/core/vx_log_output.h"
#include "game/application/c_game_message_rings.h"
#include "game/application/c_session_hooks.h"
#include "game/session/c_client_session.h"
#include "net/transport/auth_identity.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

#include "engine/core/vx_fair_mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

enum class e_client_connection_state : std::uint32_t
{
    idle,
    connecting,
    joined,
    refused,
    lost,
};

class c_client_connection
{
public:
    c_client_connection() = default;
    ~c_client_connection();
    c_client_connection(const c_client_connection&) = delete;
    c_client_connection& operator=(const c_client_connection&) = delete;

    // Starts connecting to the IPv4 address and port (the identity must outlive the connection).
    // False when no local socket could be opened.
    bool connect(std::uint32_t address, std::uint16_t port, const std::string& name,
                 const std::string& password, const auth_identity& identity);
    // Transport events in and the server's messages processed into `rings`; the handshake goes out
    // until the join. On the thread of the client tick.
    void step(c_game_message_rings& rings, c_client_world_hooks& world, std::uint32_t now_ms);
    [[nodiscard]] c_client_session* session() { return m_session.get(); }
    [[nodiscard]] const c_client_session* session() const { return m_session.get(); }
    // Sends the disconnect and lets the transport close (waits up to `wait_ms` for it).
    void close(std::uint32_t wait_ms = 2000);

    [[nodiscard]] e_client_connection_state state() const { return m_state.load(); }
    // Refused or lost: the text the player reads.
    [[nodiscard]] std::string failure_text() const;
    [[nodiscard]] std::uint16_t peer_id() const { return m_peer_id.load(); }

private:
    // The connection's state from the session's after its messages were processed.
    void follow_session();
    void fail(e_client_connection_state state, const char* text);

    std::unique_ptr<udp_p2p_service> m_service;
    std::unique_ptr<vx_network_api> m_api;
    console_log_output m_log;
    std::unique_ptr<c_client_session> m_session;
    std::atomic<e_client_connection_state> m_state{e_client_connection_state::idle};
    mutable vx_fair_mutex m_failure_lock;
    std::string m_failure;
    std::atomic<std::uint16_t> m_peer_id{0};
};
