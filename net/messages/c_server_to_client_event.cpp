/*
 * Turns event lists into blocks and back. One table, built from the list of event classes, answers
 * both lookups by type id: making an event and finding its label. Writing puts out a count, then
 * each event's id and body; reading empties the list and rebuilds it through the table.
 */
#include "net/messages/c_server_to_client_event.h"

#include "net/messages/message_kind_table.h"
#include "net/messages/server_to_client_events.h"

namespace
{

using event_table =
    message_kind_table<c_server_to_client_event, server_to_client_events, server_to_client_event_type_count>;

} // namespace

vx_owned_ptr<c_server_to_client_event> make_server_to_client_event(std::uint32_t type_id,
                                                                   vx_binary_stream& stream)
{
    return event_table::make(type_id, stream);
}

const char* server_to_client_event_label(std::uint32_t type_id)
{
    return event_table::label(type_id);
}

void serialise_event_list(c_server_to_client_event_list& list, vx_binary_stream& stream)
{
    if (stream.is_writing())
    {
        std::uint32_t count = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : list)
        {
            // Nulls are skipped here and in the loop below; if the two disagreed, a reader would
            // expect events that were never written.
            count += event ? 1 : 0;
        }
        stream.serialise_value(count);
        for (vx_owned_ptr<c_server_to_client_event>& event : list)
        {
            if (event)
            {
                std::uint32_t type_id = event->type_id;
                stream.serialise_value(type_id);
                event->serialise(stream);
            }
        }
        return;
    }

    // Old events go first, so a block too short to hold a count leaves the list empty.
    list.destroy();
    std::uint32_t count = 0;
    stream.serialise_value(count);
    // Every turn reads a 4-byte id, so the input, not the count, bounds the loop; once fewer than
    // 4 bytes are left every further id would read as 0 and make nothing.
    for (std::uint32_t i = 0; i < count && stream.bytes_left() >= sizeof(std::uint32_t); ++i)
    {
        std::uint32_t type_id = 0;
        stream.serialise_value(type_id);
        // An unknown id gives null and adds nothing, but still uses up one turn of the count.
        if (vx_owned_ptr<c_server_to_client_event> event = make_server_to_client_event(type_id, stream))
        {
            list.push_back(std::move(event));
        }
    }
}
