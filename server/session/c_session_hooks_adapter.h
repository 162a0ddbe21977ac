#pragma once
// c_session_hooks_adapter: the server process's view of the session (c_session_hooks) over the
// peer table. It owns the session. The counters the main loop reads are copied into atomics after
// every call that changes them.
//
// The hooks know no removal step of their own: send_peer_messages runs the queued removals, clears
// the tick's update references and then sends, which is the order the end of a server tick takes.

#include "game/application/c_session_hooks.h"
#include "server/session/c_network_session.h"

#include <atomic>
#include <cstdint>

class c_session_hooks_adapter final : public c_session_hooks
{
public:
    c_session_hooks_adapter(c_server_config& config, vx_log_output& log) : m_session(config, log) {}

    void set_limits(std::uint32_t max_players, const vx_string& password) override;
    void reset_host(vx_network_api& api) override;
    void start_server_session() override;
    void take_transport_events() override;
    void send_peer_messages() override;
    void close_session() override;

    [[nodiscard]] std::uint32_t peer_count() const override { return m_peer_count.load(); }
    [[nodiscard]] std::uint32_t bytes_in() const override { return m_bytes_in.load(); }
    [[nodiscard]] std::uint32_t bytes_out() const override { return m_bytes_out.load(); }
    [[nodiscard]] std::uint64_t network_tick() const override { return m_network_tick.load(); }

    [[nodiscard]] c_network_session& session() { return m_session; }

    // The tick steps (c_session_hooks_adapter_tick.cpp).
    void queue_local_client_messages(bool& set_loaded_sent, const local_request_collector& collect) override;
    void flush_local_client() override;
    void open_updates(std::uint32_t interval_ms) override;
    void update_peer_positions(const body_transform_lookup& lookup) override;
    void process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                 std::uint32_t now_ms) override;
    void process_peer_messages(c_game_message_rings& rings, const c_handshake_world& world,
                               c_addon_notifications& addons, std::uint32_t now_ms) override;
    void broadcast(bool statistics, bool transforms, std::uint32_t measured_tick_rate) override;
    void remove_departed(std::span<const std::uint64_t> auth_failed, c_addon_notifications& addons) override;
    void clear_update_messages() override;
    void take_departed_characters(const std::function<void(c_object_record&)>& settle) override;
    [[nodiscard]] bool has_server_connection() const override;
    void queue_client_requests(bool& set_loaded_sent, const local_request_collector& collect) override;
    void set_network_tick(std::uint32_t tick) override;

private:
    void publish();

    c_network_session m_session;
    std::atomic<std::uint32_t> m_peer_count{0};
    std::atomic<std::uint32_t> m_bytes_in{0};
    std::atomic<std::uint32_t> m_bytes_out{0};
    std::atomic<std::uint64_t> m_network_tick{0};
};
