#pragma once
// c_client_connection: the client program's connection to a server: the UDP stand-in and the
// network api under the client half of the session (c_client_session), the same code the
// protocol tests connect with. The handshake carries the player's signed ticket; once admitted,
// set_loaded and one request message go out every 16 ms while the server's messages are processed
// and its updates counted and consumed. It ends with a disconnect message.

#include "engine/core/vx_log_output.h"
#include "game/application/c_game_message_rings.h"
#include "game/application/c_session_hooks.h"
#include "game/session/c_client_session.h"
#include "net/transport/auth_identity.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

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
    static constexpr std::uint32_t request_interval_ms = 16;

    c_client_connection() = default;
    ~c_client_connection();
    c_client_connection(const c_client_connection&) = delete;
    c_client_connection& operator=(const c_client_connection&) = delete;

    // Starts connecting to the IPv4 address and port (the identity must outlive the connection).
    // False when no local socket could be opened.
    bool connect(std::uint32_t address, std::uint16_t port, const std::string& name,
                 const std::string& password, const auth_identity& identity);
    // Transport events in, the server's messages processed, the handshake or the request message
    // out.
    void pump(std::uint32_t now_ms);
    // Sends the disconnect and lets the transport close (waits up to `wait_ms` for it).
    void close(std::uint32_t wait_ms = 2000);

    [[nodiscard]] e_client_connection_state state() const { return m_state; }
    // Refused or lost: the text the player reads.
    [[nodiscard]] const std::string& failure_text() const { return m_failure; }
    [[nodiscard]] std::uint16_t peer_id() const { return m_peer_id; }
    [[nodiscard]] std::uint64_t updates_received() const { return m_updates; }
    [[nodiscard]] std::uint64_t request_messages_sent() const { return m_requests_sent; }

private:
    // The connection's state from the session's after its messages were processed.
    void follow_session();
    // What the program does not use yet is consumed here: the updates are counted.
    void consume_messages();
    void fail(e_client_connection_state state, const char* text);

    std::unique_ptr<udp_p2p_service> m_service;
    std::unique_ptr<vx_network_api> m_api;
    console_log_output m_log;
    std::unique_ptr<c_client_session> m_session;
    c_game_message_rings m_rings;
    c_client_world_hooks m_world;
    e_client_connection_state m_state = e_client_connection_state::idle;
    std::string m_failure;
    std::uint16_t m_peer_id = 0;
    std::uint64_t m_updates = 0;
    std::uint64_t m_requests_sent = 0;
    bool m_set_loaded_sent = false;
    bool m_has_last_request = false;
    std::uint32_t m_last_request_ms = 0;
};
