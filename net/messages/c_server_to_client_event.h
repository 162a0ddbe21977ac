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
#include "net/messages/message_body.h"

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

// A kind: `Kind` derives from c_server_to_client_event_body<Kind, id>, declares its fields as
// public members in wire order with their defaults, names them once in `fields()` and gives its
// traffic label:
//
//     class c_server_to_client_event_remove_vehicle final
//         : public c_server_to_client_event_body<c_server_to_client_event_remove_vehicle, 42>
//     {
//     public:
//         static constexpr const char* label = "remove_vehicle";
//         auto fields() { return body_fields(vehicle_id); }
//         std::uint32_t vehicle_id = 0;
//     };
template <typename Kind, std::uint32_t Id>
class c_server_to_client_event_body : public c_server_to_client_event
{
public:
    static_assert(Id >= 1 && Id <= server_to_client_event_type_count);
    static constexpr std::uint32_t kind_id = Id;

    c_server_to_client_event_body() : c_server_to_client_event(Id) {}
    // Compiled once per kind, in the file beside its declaration header (server_to_client_events_*.cpp):
    // users of a kind do not compile its field list.
    void serialise(vx_binary_stream& stream) final;
};
