#pragma once
// c_session_hooks: what the server needs of the host session (the peer table and the per-tick
// sends). The session plugs in here; until it does, c_session_stand_in keeps the host object,
// counts the server's own peer 0 and the bytes that arrive, and drops every transport event.
//
// The byte counters and the peer count are read by the main loop while the ticks (on the update
// thread) change them: they are atomics.

#include "engine/core/vx_string.h"
#include "net/transport/vx_network_api.h"

#include <atomic>
#include <cstdint>

class c_session_hooks
{
public:
    virtual ~c_session_hooks() = default;

    // Start-up: the configured player limit and password.
    virtual void set_limits(std::uint32_t max_players, const vx_string& password) = 0;
    // A new host object of the api becomes the session's host; the network tick and both byte
    // counters are zeroed and the peer list is emptied.
    virtual void reset_host(vx_network_api& api) = 0;
    // Starts the session with the server's own local client, peer 0.
    virtual void start_server_session() = 0;
    // Server tick: the host's transport events (connects, disconnects, data), then one more
    // network tick.
    virtual void take_transport_events() = 0;
    // Server tick, last: each peer's outgoing messages.
    virtual void send_peer_messages() = 0;
    // Ends the session and lets go of the host object, which then shuts down (its clients are
    // told) and is freed by the api.
    virtual void close_session() = 0;

    // Peers in the list, peer 0 included.
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    [[nodiscard]] virtual std::uint32_t bytes_in() const = 0;
    [[nodiscard]] virtual std::uint32_t bytes_out() const = 0;
    [[nodiscard]] virtual std::uint64_t network_tick() const = 0;
};

class c_session_stand_in final : public c_session_hooks
{
public:
    void set_limits(std::uint32_t max_players, const vx_string& password) override;
    void reset_host(vx_network_api& api) override;
    void start_server_session() override;
    void take_transport_events() override;
    void send_peer_messages() override {}
    void close_session() override;

    [[nodiscard]] std::uint32_t peer_count() const override { return m_peer_count.load(); }
    [[nodiscard]] std::uint32_t bytes_in() const override { return m_bytes_in.load(); }
    [[nodiscard]] std::uint32_t bytes_out() const override { return m_bytes_out.load(); }
    [[nodiscard]] std::uint64_t network_tick() const override { return m_network_tick.load(); }

    [[nodiscard]] const vx_network_api::host_handle& host() const { return m_host; }
    [[nodiscard]] std::uint32_t max_players() const { return m_max_players; }

private:
    vx_network_api::host_handle m_host;
    std::uint32_t m_max_players = 0;
    vx_string m_password;
    std::atomic<std::uint32_t> m_peer_count{0};
    std::atomic<std::uint32_t> m_bytes_in{0};
    std::atomic<std::uint32_t> m_bytes_out{0};
    std::atomic<std::uint64_t> m_network_tick{0};
};
