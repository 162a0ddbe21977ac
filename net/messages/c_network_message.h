#pragma once
// Network messages: everything a client and the authority say to each other travels as a
// message list, written into one block per send.
//
// Block: u32 count, then per message its u32 kind and its body. A reader stops once fewer than
// 4 bytes are left; an unknown kind makes nothing and skips nothing (the next u32 is read as the
// next kind). Kind 3 carries a request list, kind 8 an event list.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/message_body.h"

#include <cstdint>

// Kinds run from 1 to this; 0 names no kind.
inline constexpr std::uint32_t network_message_kind_count = 14;

// The version text both ends put in their handshakes.
inline constexpr const char* network_version_text = "v1.8.8";

// What the server keeps of one block from a client; the rest is dropped. One client tick sends
// one request message with a few dozen requests at most.
inline constexpr std::uint32_t server_message_list_limit = 64;
inline constexpr std::uint32_t server_request_list_limit = 1024;

class c_network_message
{
public:
    explicit c_network_message(std::uint32_t kind_id) : kind(kind_id) {}
    virtual ~c_network_message() = default;
    c_network_message(const c_network_message&) = delete;
    c_network_message& operator=(const c_network_message&) = delete;

    // Writes the body or reads it into the members, by the stream's direction. A field whose
    // bytes do not fit is skipped (reading keeps its value).
    virtual void serialise(vx_binary_stream& stream) = 0;

    // 1 to 14.
    const std::uint32_t kind;
};

// Oldest first; owns its messages and everything they own.
using c_network_message_list = vx_ring_array<vx_owned_ptr<c_network_message>>;

// Writing: the count and every message. Reading appends the messages of the block to the list,
// which may already hold some.
void serialise_message_list(c_network_message_list& list, vx_binary_stream& stream);

// Reading a block received from a client on the server. Like serialise_message_list, with two
// differences:
// - the peer ids a client states about itself (request messages, vehicle uploads, request 64)
//   are replaced by `sender_peer_id`, the connection's own;
// - at most server_message_list_limit messages and server_request_list_limit requests per
//   request message are kept. Once a request list passes its limit the rest of the block is
//   dropped, since the end of that list can no longer be found.
void read_client_message_list(c_network_message_list& list, vx_binary_stream& stream,
                              std::uint16_t sender_peer_id);

// For a kind 1 to 14: the message with its defaults, its body read from the stream. Any other
// kind gives null and reads nothing.
[[nodiscard]] vx_owned_ptr<c_network_message> make_network_message(std::uint32_t kind,
                                                                   vx_binary_stream& stream);

// The traffic name of a kind ("client_to_server_handshake"); "none" for 0, empty past 14.
[[nodiscard]] const char* network_message_kind_name(std::uint32_t kind);

// A kind: `Kind` derives from c_network_message_body<Kind, id>, declares its fields as public
// members in wire order with their defaults, names them once in `fields()` and gives its traffic
// name as `label`.
template <typename Kind, std::uint32_t Id>
class c_network_message_body : public c_network_message
{
public:
    static_assert(Id >= 1 && Id <= network_message_kind_count);
    static constexpr std::uint32_t kind_id = Id;

    c_network_message_body() : c_network_message(Id) {}
    // Compiled once per kind, in the file beside its declaration header (network_messages.cpp):
    // users of a kind do not compile its field list.
    void serialise(vx_binary_stream& stream) final;
};
