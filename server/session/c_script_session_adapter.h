#pragma once
// c_script_session_adapter: the add-on scripts' view of the host session (script_chat_sink). The
// peer list is the session's list of every record (pending, loading and joined, peer 0
// included); events and chat go to the joined peers' updates of this tick; the administration is
// the session's own; requests go on the outgoing queue of the server's own player.

#include "engine/core/rate_limited_log.h"
#include "server/session/c_network_session.h"
#include "world/scene/script_chat_sink.h"

#include <cstdint>
#include <functional>
#include <string_view>

class c_script_session_adapter final : public script_chat_sink
{
public:
    // `requests` may be null: the scripts then queue no requests.
    c_script_session_adapter(c_network_session& session, c_client_to_server_request_queue* requests);
    ~c_script_session_adapter() override = default;
    c_script_session_adapter(const c_script_session_adapter&) = delete;
    c_script_session_adapter& operator=(const c_script_session_adapter&) = delete;

    void send_chat(std::string_view sender, std::string_view text) override;
    [[nodiscard]] std::uint32_t peer_count() const override;
    [[nodiscard]] script_peer peer_at(std::uint32_t index) const override;
    void visit_joined_updates(const update_visit& visit) override;
    void kick_peer(std::uint16_t peer_id) override;
    void ban_peer(vx_fair_mutex& file_lock, std::uint16_t peer_id) override;
    void add_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) override;
    void remove_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) override;
    void add_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) override;
    void remove_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) override;
    // Twenty lines every ten seconds; the rest are counted by the log.
    void console_line(std::string_view line) override;
    [[nodiscard]] c_client_to_server_request_queue* own_requests() override { return m_requests; }
    // Through the save set below; false without one.
    bool queue_script_save(std::string_view name) override;
    // How a script's save reaches the world's saves (the game state's save request).
    void set_script_save(std::function<void(const vx_string&)> save) { m_save = std::move(save); }

private:
    c_network_session& m_session;
    c_client_to_server_request_queue* m_requests;
    rate_limited_log m_console;
    std::function<void(const vx_string&)> m_save;
};
