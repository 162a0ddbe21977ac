#pragma once
// c_client_scene_peers: the world container's view of a client's session. A client has no joined
// peers (the first list is empty); the second list is the players the server told it of, each
// read afresh by id, so a view of a player who has left reads as not connected.

#include "game/session/c_client_session.h"
#include "world/scene/c_scene_peer_session.h"

#include <cstdint>
#include <map>
#include <memory>

class c_client_scene_peers final : public c_scene_peer_session
{
public:
    explicit c_client_scene_peers(c_client_session& session);
    ~c_client_scene_peers();

    [[nodiscard]] c_scene_peer* find_peer(std::uint16_t peer_id) override;
    [[nodiscard]] c_scene_peer* find_peer_alt(std::uint16_t peer_id) override;
    [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
    [[nodiscard]] const c_scene_peer& peer_at(std::uint32_t index) const override;
    [[nodiscard]] c_scene_peer& peer_at(std::uint32_t index) override;
    [[nodiscard]] std::uint16_t local_peer_id() const override;
    void set_local_character(c_object_record* record) override;

private:
    class view;

    c_client_session& m_session;
    std::map<std::uint16_t, std::unique_ptr<view>> m_views;
};
