#pragma once
// c_scene_peer_session_adapter: the world container's view of the session's peers
// (c_scene_peer_session). The first list is the joined list, the second the player list; only
// joined peers have updates that the world appends its events to.
//
// A peer handed out is a view kept per list and peer id for the adapter's lifetime; each call finds
// the record afresh, so a view of a player who has left reads as not connected and without a
// character instead of dangling.

#include "server/session/c_network_session.h"
#include "world/scene/c_scene_peer_session.h"

#include <cstdint>
#include <map>
#include <memory>

class c_scene_peer_session_adapter final : public c_scene_peer_session
{
public:
    // Over the host session (its joined peers and players), or over a client's session (players only).
    explicit c_scene_peer_session_adapter(c_network_session& session);
    explicit c_scene_peer_session_adapter(c_client_session& session);
    ~c_scene_peer_session_adapter();

    [[nodiscard]] c_scene_peer* find_peer(std::uint16_t peer_id) override;
    [[nodiscard]] c_scene_peer* find_peer_alt(std::uint16_t peer_id) override;
    [[nodiscard]] std::uint32_t peer_count() const override;
    [[nodiscard]] const c_scene_peer& peer_at(std::uint32_t index) const override;
    [[nodiscard]] c_scene_peer& peer_at(std::uint32_t index) override;
    [[nodiscard]] std::uint16_t local_peer_id() const override;
    void set_local_character(c_object_record* record) override;

private:
    enum class e_list : std::uint8_t
    {
        joined,
        players,
    };
    class view;

    [[nodiscard]] view& view_of(e_list list, std::uint16_t peer_id) const;
    [[nodiscard]] const vx_ring_array<c_network_peer*>& joined() const;

    c_client_session& m_session;
    c_network_session* m_host;
    mutable std::map<std::uint32_t, std::unique_ptr<view>> m_views;
};
