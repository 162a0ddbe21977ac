#pragma once
// c_client_connection: the client program's connection to a server over the project's transport: a
// client connection object on the UDP stand-in, the handshake with the player's signed ticket,
// then, once admitted, set_loaded and one request message every 16 ms, while the server's messages
// are read and its updates counted. It ends with a disconnect message.
//
// The session code a game client runs (message processing, the player records) lives with the
// server's session today; this is the part of it the program needs to join, built on the same
// transport and message formats.

#include "net/messages/c_network_message.h"
#include "net/transport/auth_identity.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Transport events in, the server's messages read, the handshake or the request message out.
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
    void handle_event(client_transport_event& event);
    void read_messages(const vx_array<std::uint8_t>& block);
    void send(c_network_message_list& list);
    void fail(e_client_connection_state state, std::string text);

    std::unique_ptr<udp_p2p_service> m_service;
    std::unique_ptr<vx_network_api> m_api;
    vx_network_api::client_handle m_client;
    const auth_identity* m_identity = nullptr;
    vx_string m_name;
    vx_string m_password;
    e_client_connection_state m_state = e_client_connection_state::idle;
    std::string m_failure;
    std::uint16_t m_peer_id = 0;
    std::uint64_t m_updates = 0;
    std::uint64_t m_requests_sent = 0;
    bool m_set_loaded_sent = false;
    bool m_has_last_request = false;
    std::uint32_t m_last_request_ms = 0;
    std::vector<std::uint8_t> m_scratch;
};

// What the player reads when the transport fails or closes with this reason.
[[nodiscard]] const char* client_connect_error_text(std::uint32_t reason);
// What the player reads when the server refuses the handshake with this reason.
[[nodiscard]] const char* client_refusal_text(std::int32_t reason);
