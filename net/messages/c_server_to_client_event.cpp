#include "net/messages/c_server_to_client_event.h"

#include "net/messages/server_to_client_events.h"

#include <array>

namespace
{

using event_maker = vx_owned_ptr<c_server_to_client_event> (*)();

struct event_row
{
    std::uint32_t type_id = 0;
    const char* label = "";
    event_maker make = nullptr;
};

using event_table = std::array<event_row, server_to_client_event_type_count + 1>;

template <typename Kind>
vx_owned_ptr<c_server_to_client_event> make_event()
{
    return vx_make_owned<Kind>();
}

// Indexed by type id; row 0 stays empty. Each id has exactly one kind.
constexpr event_table make_event_rows()
{
    event_table rows{};
    server_to_client_events::for_each(
        [&rows]<typename Kind>() {
            rows[Kind::kind_id] = {Kind::kind_id, Kind::label, &make_event<Kind>};
        });
    return rows;
}

constexpr event_table event_rows = make_event_rows();

constexpr std::size_t filled_event_rows()
{
    std::size_t filled = 0;
    for (const event_row& row : event_rows)
    {
        filled += row.type_id != 0 ? 1 : 0;
    }
    return filled;
}
// Two kinds with one id would leave a row short.
static_assert(filled_event_rows() == server_to_client_events::size, "each type id names one kind");

} // namespace

vx_owned_ptr<c_server_to_client_event> make_server_to_client_event(std::uint32_t type_id,
                                                                   vx_binary_stream& stream)
{
    if (type_id >= event_rows.size() || event_rows[type_id].make == nullptr)
    {
        return {};
    }
    vx_owned_ptr<c_server_to_client_event> event = event_rows[type_id].make();
    event->serialise(stream);
    return event;
}

const char* server_to_client_event_label(std::uint32_t type_id)
{
    return type_id < event_rows.size() ? event_rows[type_id].label : "";
}

void serialise_event_list(c_server_to_client_event_list& list, vx_binary_stream& stream)
{
    if (stream.is_writing())
    {
        std::uint32_t count = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : list)
        {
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

    list.destroy();
    std::uint32_t count = 0;
    stream.serialise_value(count);
    // Every turn reads a 4-byte id, so the input, not the count, bounds the loop; once fewer than
    // 4 bytes are left every further id would read as 0 and make nothing.
    for (std::uint32_t i = 0; i < count && stream.bytes_left() >= sizeof(std::uint32_t); ++i)
    {
        std::uint32_t type_id = 0;
        stream.serialise_value(type_id);
        if (vx_owned_ptr<c_server_to_client_event> event = make_server_to_client_event(type_id, stream))
        {
            list.push_back(std::move(event));
        }
    }
}
