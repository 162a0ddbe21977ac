#pragma once
// Client-to-server requests: what a client asks the authority to do (its input, a chat line, an
// interaction, a purchase, a debug or admin action). A client pushes them onto a request queue;
// each client tick sends the queued ones inside one request message.
//
// Wire form of a request list: u32 count, then per request its u32 type id and its body. A body
// has no length of its own, and an unknown type id makes nothing and skips nothing (the next u32
// is read as the next id).

#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/message_body.h"

#include <cstdint>

// Type ids run from 1 to this; 0 names no kind.
inline constexpr std::uint32_t client_to_server_request_type_count = 104;

class c_client_to_server_request
{
public:
    explicit c_client_to_server_request(std::uint32_t type_id) : type(type_id) {}
    virtual ~c_client_to_server_request() = default;
    c_client_to_server_request(const c_client_to_server_request&) = delete;
    c_client_to_server_request& operator=(const c_client_to_server_request&) = delete;

    // Writes the body or reads it into the members, by the stream's direction. A field whose
    // bytes do not fit is skipped (reading keeps its value).
    virtual void serialise(vx_binary_stream& stream) = 0;

    // The kind, 1 to 104.
    const std::uint32_t type;
};

// Owns its requests; any thread may push. The request list of a request message is one too, so
// the game side can push into it while it is being filled.
using c_client_to_server_request_queue = vx_event_queue<c_client_to_server_request>;

// Writing: the count and every request, in queue order. Reading appends the requests of the
// block to the queue; it stops once fewer than 4 bytes are left, whatever the count says.
void serialise_request_list(c_client_to_server_request_queue& queue, vx_binary_stream& stream);

// Reading as the server does it: like serialise_request_list, but keeps at most `limit`
// requests. Gives false when the block held more: the rest stays unread, so nothing after the
// list can be found any more.
[[nodiscard]] bool read_request_list(c_client_to_server_request_queue& queue, vx_binary_stream& stream,
                                     std::uint32_t limit);

// For a type id 1 to 104: the request with its defaults, its body read from the stream. Any
// other id gives null and reads nothing.
[[nodiscard]] vx_owned_ptr<c_client_to_server_request>
make_client_to_server_request(std::uint32_t type_id, vx_binary_stream& stream);

// The traffic name of a type id ("get_vehicle_data"); empty for an id without one.
[[nodiscard]] const char* client_to_server_request_name(std::uint32_t type_id);

// A reserved 32-bit word: written as 0; a reader steps over its bytes and keeps nothing.
struct body_reserved_word
{
};
inline void serialise_body_field(vx_binary_stream& stream, body_reserved_word)
{
    std::uint32_t zero = 0;
    stream.serialise_value(zero);
}
// Several reserved words.
template <std::uint32_t Words>
struct body_reserved_words
{
};
template <std::uint32_t Words>
void serialise_body_field(vx_binary_stream& stream, body_reserved_words<Words>)
{
    for (std::uint32_t i = 0; i < Words; ++i)
    {
        serialise_body_field(stream, body_reserved_word{});
    }
}

// A kind: `Kind` derives from c_client_to_server_request_body<Kind, id>, declares its fields as
// public members in wire order with their defaults, names them once in `fields()` and gives its
// traffic name:
//
//     class c_client_to_server_request_get_vehicle_data final
//         : public c_client_to_server_request_body<c_client_to_server_request_get_vehicle_data, 25>
//     {
//     public:
//         static constexpr const char* label = "get_vehicle_data";
//         auto fields() { return body_fields(vehicle_id); }
//         std::uint32_t vehicle_id = 0;
//     };
template <typename Kind, std::uint32_t Id>
class c_client_to_server_request_body : public c_client_to_server_request
{
public:
    static_assert(Id >= 1 && Id <= client_to_server_request_type_count);
    static constexpr std::uint32_t kind_id = Id;

    c_client_to_server_request_body() : c_client_to_server_request(Id) {}
    // Compiled once per kind, in the file beside its declaration header (client_to_server_requests_*.cpp):
    // users of a kind do not compile its field list.
    void serialise(vx_binary_stream& stream) final;
};
