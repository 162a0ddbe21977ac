#pragma once
// c_logic_peer_session_adapter: the game logic's view of the host session: its network tick and
// its joined peers, each with its reported position, the vehicle body it rides and the event list
// of its update of this tick.

#include "game/logic/c_logic_peer_session.h"
#include "server/session/c_network_session.h"

#include <cstdint>
#include <deque>

class c_logic_peer_session_adapter final : public c_logic_peer_session
{
public:
    // Over the host session, or over a client's session (no joined peers).
    explicit c_logic_peer_session_adapter(c_network_session& session) : m_session(session), m_host(&session)
    {
    }
    explicit c_logic_peer_session_adapter(c_client_session& session) : m_session(session), m_host(nullptr) {}
    ~c_logic_peer_session_adapter() = default;

    [[nodiscard]] std::uint64_t network_tick() const override { return m_session.network_tick; }
    [[nodiscard]] std::uint32_t peer_count() const override
    {
        return m_host != nullptr ? m_host->joined().size() : 0;
    }
    // The index-th joined peer; valid until the joined list changes.
    [[nodiscard]] c_logic_peer& peer_at(std::uint32_t index) override;

private:
    class peer_view final : public c_logic_peer
    {
    public:
        [[nodiscard]] std::uint16_t peer_id() const override { return peer->peer_id; }
        [[nodiscard]] bool is_host() const override { return peer->peer_id == 0; }
        [[nodiscard]] vx_vec3d reported_position() const override { return peer->reported_world_position; }
        [[nodiscard]] bool ride(logic_peer_ride& ride) const override;
        [[nodiscard]] std::uint32_t claim_count() const override { return peer->claim_count; }
        [[nodiscard]] c_server_to_client_event_list* update_events() override;
        [[nodiscard]] c_object_record* character_record() override { return peer->character; }
        void set_teleported(const vx_vec3d& position) override;
        [[nodiscard]] bool is_admin() const override { return peer->admin_flag != 0; }
        [[nodiscard]] bool is_authorised() const override { return peer->authorised_flag != 0; }
        [[nodiscard]] vx_string name() const override { return peer->name(); }
        [[nodiscard]] std::uint64_t steam_id() const override { return peer->steam_id; }
        [[nodiscard]] c_network_message_list* large_messages() override { return &peer->large_outgoing; }
        [[nodiscard]] c_peer_sent_state* sent_state() override { return peer; }

        c_network_peer* peer = nullptr;
        std::uint32_t network_tick = 0;
    };

    c_client_session& m_session;
    c_network_session* m_host;
    // Views keep their addresses while more are added.
    std::deque<peer_view> m_views;
};
