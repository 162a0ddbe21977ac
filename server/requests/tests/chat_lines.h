#pragma once
// The chat lines a test client received so far.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"

#include <algorithm>
#include <string>
#include <vector>

namespace server_test
{

// Every chat line the client received so far, as "sender: text", in arrival order.
inline std::vector<std::string> chat_lines(c_server_test_client& client)
{
    std::vector<std::string> lines;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_chat_message::kind_id)
                continue;
            const auto& chat = static_cast<const c_server_to_client_event_chat_message&>(*event);
            lines.push_back(std::string(chat.sender_name.view()) + ": " + std::string(chat.message.view()));
        }
    }
    return lines;
}

// The number of chat lines received that equal `line`.
inline std::size_t chat_count(c_server_test_client& client, const std::string& line)
{
    const std::vector<std::string> lines = chat_lines(client);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

} // namespace server_test
