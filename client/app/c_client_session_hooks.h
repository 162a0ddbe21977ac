#pragma once
// c_client_session_hooks: the game application state's view of the client program's connection:
// the client tick's steps (the server's messages in, set_loaded and the request message out, the
// tick of the update being applied). The host's steps do nothing: a client hosts no peers.

#include "client/app/c_client_connection.h"
#include "game/application/c_session_hooks.h"

class c_client_session_hooks final : public c_session_hooks
{
public:
    explicit c_client_session_hooks(c_client_connection& connection) : m_connection(connection) {}

    void set_limits(std::uint32_t, const vx_string&) override {}
    void reset_host(vx_network_api&) override {}
    void start_server_session() override {}
    void take_transport_events() override {}
    void send_peer_messages() override {}
    // The program closes the connection itself, after the update thread stopped.
    void close_session() override {}
    [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
    [[nodiscard]] std::uint32_t bytes_in() const override { return 0; }
    [[nodiscard]] std::uint32_t bytes_out() const override { return 0; }
    [[nodiscard]] std::uint64_t network_tick() const override;

    void flush_local_client() override;
    void process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                 std::uint32_t now_ms) override;
    [[nodiscard]] bool has_server_connection() const override;
    void queue_client_requests(bool& set_loaded_sent, const local_request_collector& collect) override;
    void set_network_tick(std::uint32_t tick) override;

private:
    c_client_connection& m_connection;
};
