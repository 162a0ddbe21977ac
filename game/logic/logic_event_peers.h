#pragma once
// The peers that take the logic's world events this tick: those with an update, in the session's
// order. Peer 0 is the server's own client.

#include "engine/core/vx_owned_ptr.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

class logic_event_peers
{
public:
    [[nodiscard]] virtual std::uint32_t peer_count() = 0;
    [[nodiscard]] virtual std::uint16_t peer_id(std::uint32_t index) = 0;
    virtual void send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event) = 0;

protected:
    ~logic_event_peers() = default;
};

// A new event of `Kind`, filled by `fill`, to every listed peer (peer 0 only when `with_host`).
template <typename Kind, typename Fill>
void logic_broadcast(logic_event_peers& peers, bool with_host, Fill&& fill)
{
    for (std::uint32_t i = 0; i < peers.peer_count(); ++i)
    {
        if (!with_host && peers.peer_id(i) == 0)
            continue;
        vx_owned_ptr<Kind> event = vx_make_owned<Kind>();
        fill(*event);
        peers.send(i, std::move(event));
    }
}
