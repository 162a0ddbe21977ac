#include "net/messages/c_server_to_client_event.h"

#include "net/messages/server_to_client_event_kinds.h"

#include <array>

namespace
{

using event_maker = vx_owned_ptr<c_server_to_client_event> (*)();

struct event_row
{
    const char* label = "";
    event_maker make = nullptr;
};

template <server_to_client_event_kind T>
vx_owned_ptr<c_server_to_client_event> make_event()
{
    return vx_make_owned<T>();
}

template <server_to_client_event_kind T>
constexpr void add_row(std::array<event_row, server_to_client_event_type_count + 1>& rows, const char* label)
{
    static_assert(T::kind_id >= 1 && T::kind_id <= server_to_client_event_type_count);
    rows[T::kind_id] = {label, &make_event<T>};
}

// Indexed by type id; row 0 and the ids without a kind stay empty.
constexpr std::array<event_row, server_to_client_event_type_count + 1> make_rows()
{
    std::array<event_row, server_to_client_event_type_count + 1> rows{};
    add_row<c_server_to_client_event_chat_message>(rows, "chat_message");
    add_row<c_server_to_client_event_notify_ready_to_spawn>(rows, "notify_ready_to_spawn");
    add_row<c_server_to_client_event_remove_vehicle>(rows, "remove_vehicle");
    return rows;
}

constexpr std::array<event_row, server_to_client_event_type_count + 1> event_rows = make_rows();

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
