#pragma once
// script_chat_sink: where script error reports go. One message reaches the update of every joined
// peer of this tick, the server's own peer 0 included; the world implements it over its session.

#include <string_view>

class script_chat_sink
{
public:
    virtual ~script_chat_sink() = default;
    virtual void send_chat(std::string_view sender, std::string_view text) = 0;
};
