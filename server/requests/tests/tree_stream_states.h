#pragma once
// The tree states of a saved or sent tree stream ("tree_state.bin", event 59) of the new world's
// one group: the island's three trees and the grove of 400 in the cell of key 0.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace server_test
{

inline constexpr std::uint32_t island_tree_count = 403;

// The states of the stream's one group of key 0; empty when the stream is not that.
inline std::vector<std::uint16_t> island_tree_states(const std::string& stream)
{
    std::uint32_t groups = 0;
    std::uint64_t key = 1;
    std::uint32_t count = 0;
    if (stream.size() < 16)
        return {};
    std::memcpy(&groups, stream.data(), 4);
    std::memcpy(&key, stream.data() + 4, 8);
    std::memcpy(&count, stream.data() + 12, 4);
    if (groups != 1 || key != 0 || stream.size() != 16 + 2 * std::size_t{count})
        return {};
    std::vector<std::uint16_t> states(count);
    std::memcpy(states.data(), stream.data() + 16, 2 * std::size_t{count});
    return states;
}

// The bytes of the first tree stream (event 59) the client was sent; empty before one came.
inline std::string tree_stream_sent(c_server_test_client& client)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_load_tree_states::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_load_tree_states&>(*event);
            return std::string(e.tree_states.begin(), e.tree_states.end());
        }
    }
    return {};
}

} // namespace server_test
