#pragma once
// Server-to-client events: small typed records the authority appends to each peer's update and
// every client applies in list order.
//
// Wire form of an event list: u32 count, then per event its u32 type id and its body. A body has
// no length of its own: a reader finds the next event only by reading the body completely, and
// an unknown type id makes nothing and skips nothing (the next u32 is read as the next id).

#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

// Type ids run from 1 to this; 0 names no kind.
inline constexpr std::uint32_t server_to_client_event_type_count = 173;

class c_server_to_client_event
{
public:
    explicit c_server_to_client_event(std::uint32_t type) : type_id(type) {}
    virtual ~c_server_to_client_event() = default;
    c_server_to_client_event(const c_server_to_client_event&) = delete;
    c_server_to_client_event& operator=(const c_server_to_client_event&) = delete;

    // Writes the body or reads it into the members, by the stream's direction; the field order is
    // the same both ways. A field whose bytes do not fit is skipped (reading keeps its value).
    virtual void serialise(vx_binary_stream& stream) = 0;

    // The kind, 1 to 173.
    const std::uint32_t type_id;
};

// Owns its events; destroying the list destroys each event through its own type.
using c_server_to_client_event_list = vx_ring_array<vx_owned_ptr<c_server_to_client_event>>;

// Writing: the count and every event. Reading replaces the list with the events of the block;
// it stops once fewer than 4 bytes are left, whatever the count says.
void serialise_event_list(c_server_to_client_event_list& list, vx_binary_stream& stream);

// For a type id 1 to 173 with a kind: the event with its defaults, its body read from the stream.
// Any other id gives null and reads nothing.
[[nodiscard]] vx_owned_ptr<c_server_to_client_event> make_server_to_client_event(std::uint32_t type_id,
                                                                                 vx_binary_stream& stream);

// The traffic label of a type id ("chat_message"); empty for an id without one.
[[nodiscard]] const char* server_to_client_event_label(std::uint32_t type_id);

// ---- body fields ----------------------------------------------------------------------------
// Each field by its primitive, in the order given: numbers and vectors as raw little-endian
// values, bools as one byte (true only for 1), strings as u16 length and bytes, byte arrays as
// u32 length and bytes.
inline void serialise_event_field(vx_binary_stream& stream, vx_string& value)
{
    stream.serialise_string(value);
}
inline void serialise_event_field(vx_binary_stream& stream, bool& value)
{
    stream.serialise_bool(value);
}
inline void serialise_event_field(vx_binary_stream& stream, vx_array<std::uint8_t>& value)
{
    stream.serialise_bytes(value);
}
template <vx_raw_value T>
void serialise_event_field(vx_binary_stream& stream, T& value)
{
    stream.serialise_value(value);
}

template <typename... Fields>
void serialise_event_fields(vx_binary_stream& stream, Fields&... fields)
{
    (serialise_event_field(stream, fields), ...);
}
