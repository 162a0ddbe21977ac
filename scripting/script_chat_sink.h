#pragma once
// script_chat_sink: where script error reports go. One message reaches the update of every joined
// peer of this tick, the server's own peer 0 included; the world implements it over its session.

#include <cstdint>
#include <string_view>

class script_chat_sink
{
public:
    virtual ~script_chat_sink() = default;
    virtual void send_chat(std::string_view sender, std::string_view text) = 0;
    // A vehicle's flag (kind 0 editable, 1 shown on the map, 2 invulnerable) and its tooltip, to
    // every joined peer the same way.
    virtual void send_vehicle_data(std::uint32_t /*vehicle_id*/, std::uint32_t /*kind*/, bool /*flag*/) {}
    virtual void send_vehicle_tooltip(std::uint32_t /*vehicle_id*/, std::string_view /*text*/) {}
};
