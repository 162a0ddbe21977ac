#pragma once
// c_client_logic_peers: the game logic's view of a client's session: its network tick, and no
// joined peers (those are the host's).

#include "game/logic/c_logic_peer_session.h"
#include "game/session/c_client_session.h"

#include <cstdint>
#include <stdexcept>

class c_client_logic_peers final : public c_logic_peer_session
{
public:
    explicit c_client_logic_peers(c_client_session& session) : m_session(session) {}
    ~c_client_logic_peers() = default;

    [[nodiscard]] std::uint64_t network_tick() const override { return m_session.network_tick; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
    [[nodiscard]] c_logic_peer& peer_at(std::uint32_t) override
    {
        throw std::out_of_range("a client's session has no joined peers");
    }

private:
    c_client_session& m_session;
};
