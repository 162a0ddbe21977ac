#pragma once
// script_chat_sink: where script error reports go. One message reaches the update of every joined
// peer of this tick, the server's own peer 0 included; the world implements it over its session.
// The API's events to players take the same road.

#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Fills one peer's share of the events; called once for each peer reached.
using script_event_maker = std::function<void(c_server_to_client_event_list& events)>;

class script_chat_sink
{
public:
    virtual ~script_chat_sink() = default;
    virtual void send_chat(std::string_view sender, std::string_view text) = 0;
    // The events `make` puts in a list go to the update of every joined peer with an update this
    // tick (peer 0 included) whose id is `peer_id`; 65535 reaches every one. Nothing without peers.
    virtual void send_events(std::uint16_t peer_id, const script_event_maker& make)
    {
        (void)peer_id;
        (void)make;
    }
};
