#pragma once
// scene_peer_list: the session's peers that take world events this tick (joined, with an update),
// listed once for a pass of the logic.

#include "engine/core/vx_owned_ptr.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <utility>
#include <vector>

class c_scene_peer;
class c_scene_peer_session;

class scene_peer_list
{
public:
    // Lists them again; none without a session.
    void list(c_scene_peer_session* session);
    void clear() { m_peers.clear(); }
    [[nodiscard]] std::uint32_t count() const { return static_cast<std::uint32_t>(m_peers.size()); }
    [[nodiscard]] std::uint16_t id(std::uint32_t index) const;
    void send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event);

private:
    std::vector<c_scene_peer*> m_peers;
};

// A logic world whose event peers are the scene's listed peers.
template <typename World>
class with_scene_peers : public World
{
public:
    [[nodiscard]] std::uint32_t peer_count() override { return m_peers.count(); }
    [[nodiscard]] std::uint16_t peer_id(std::uint32_t index) override { return m_peers.id(index); }
    void send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event) override
    {
        m_peers.send(index, std::move(event));
    }

protected:
    scene_peer_list m_peers;
};
