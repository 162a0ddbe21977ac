/*
 * Turns message lists into blocks and back. A compile-time table maps each kind id to its name and
 * a maker: reading looks the kind up there, builds a default message and lets it take its body
 * from the stream, while writing walks the list and needs no table. Both list readers share one
 * loop and differ in the rules handed to it; the one for client blocks caps the counts and
 * overwrites stated peer ids. The add helpers at the end append one message and fill in its
 * fields.
 */
#include "net/messages/c_network_message.h"

#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{

using message_maker = vx_owned_ptr<c_network_message> (*)();

// A null maker marks a row that cannot be built, which is how kind 0 has a name but never gives a
// message.
struct message_row
{
    // Stays 0 in a row that no class filled; every_kind_filled relies on that.
    std::uint32_t kind = 0;
    const char* name = "";
    message_maker make = nullptr;
};

using message_table = std::array<message_row, network_message_kind_count + 1>;

// Gives every kind the same function signature, so that a plain function pointer fits in a row.
template <typename Kind>
vx_owned_ptr<c_network_message> make_message()
{
    return vx_make_owned<Kind>();
}

// Indexed by kind; row 0 is "none". Each kind id has exactly one class.
constexpr message_table make_message_rows()
{
    message_table rows{};
    rows[0].name = "none";
    // Each class writes the row of its own id, so the order of the class list does not matter.
    network_messages::for_each(
        [&rows]<typename Kind>() {
            rows[Kind::kind_id] = {Kind::kind_id, Kind::label, &make_message<Kind>};
        });
    return rows;
}

constexpr message_table message_rows = make_message_rows();

// Together with the size check below this also rules out duplicate ids: if two of 14 classes
// claimed kind 5, some other row would be left at 0 and the build would stop.
constexpr bool every_kind_filled()
{
    for (std::uint32_t kind = 1; kind < message_rows.size(); ++kind)
    {
        if (message_rows[kind].kind != kind)
        {
            return false;
        }
    }
    return true;
}
static_assert(network_messages::size == network_message_kind_count && every_kind_filled(),
              "each kind id names one class");

// Who reads a block, and what it may keep.
struct read_rules
{
    // The default never cuts a list short, since the count on the wire is a 32-bit value too.
    std::uint32_t message_limit = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t request_limit = std::numeric_limits<std::uint32_t>::max();
    // The connection's peer id, written over what a client states about itself.
    bool from_client = false;
    // Used only when from_client is set.
    std::uint16_t sender_peer_id = 0;
};

// Works on requests already read, so the body has taken its stated id off the stream before it is
// replaced. The cast rests on the type id naming exactly one class. Entries are dereferenced
// unchecked, so the queue must hold no null request.
void stamp_sender(c_client_to_server_request_queue& requests, std::uint16_t sender_peer_id)
{
    requests.visit_items(
        [sender_peer_id](vx_ring_array<vx_owned_ptr<c_client_to_server_request>>& list)
        {
            for (vx_owned_ptr<c_client_to_server_request>& request : list)
            {
                if (request->type == c_client_to_server_request_set_master_data::kind_id)
                {
                    static_cast<c_client_to_server_request_set_master_data&>(*request).peer_id =
                        sender_peer_id;
                }
            }
        });
}

// Reads the body of a message of a known kind. False when the rest of the block is to be
// dropped.
bool read_body(c_network_message& message, vx_binary_stream& stream, const read_rules& rules)
{
    // Without client rules the stated peer ids stay as they are and no request limit applies.
    if (!rules.from_client)
    {
        message.serialise(stream);
        return true;
    }
    switch (message.kind)
    {
    case c_network_message_client_to_server_request::kind_id:
    {
        // Read field by field instead of through serialise, so that the request limit reaches the
        // list reader. The order, peer id and then requests, has to match what the sender wrote.
        auto& request_message = static_cast<c_network_message_client_to_server_request&>(message);
        stream.serialise_value(request_message.peer_id);
        request_message.peer_id = rules.sender_peer_id;
        const bool whole = read_request_list(request_message.requests, stream, rules.request_limit);
        // Done even when the list was cut at its limit, because the requests read so far are kept.
        stamp_sender(request_message.requests, rules.sender_peer_id);
        return whole;
    }
    case c_network_message_client_to_server_request_spawn_vehicle::kind_id:
    {
        message.serialise(stream);
        // The id the body states is kept aside for the upload's own check.
        auto& upload = static_cast<c_network_message_client_to_server_request_spawn_vehicle&>(message);
        // Must come before the next line, which overwrites the stated id.
        upload.stated_peer_id = upload.peer_id;
        upload.peer_id = rules.sender_peer_id;
        return true;
    }
    default:
        message.serialise(stream);
        return true;
    }
}

// Appends to whatever the list already holds. An unknown kind uses up a turn without adding
// anything, so message_limit bounds the kinds read and not just the messages kept: a count of 3
// with kinds 1, 99 and 8 takes three turns and adds two messages.
void read_messages(c_network_message_list& list, vx_binary_stream& stream, const read_rules& rules)
{
    // Stays 0 when the block is too short to hold a count, and the loop then makes no turn.
    std::uint32_t count = 0;
    stream.serialise_value(count);
    // Every turn reads a 4-byte kind, so the input, not the count, bounds the loop.
    for (std::uint32_t i = 0;
         i < count && i < rules.message_limit && stream.bytes_left() >= sizeof(std::uint32_t); ++i)
    {
        std::uint32_t kind = 0;
        stream.serialise_value(kind);
        // Catches 0, whose row has no maker, and everything above 14. The size test has to come
        // first, since it guards the indexing.
        if (kind >= message_rows.size() || message_rows[kind].make == nullptr)
        {
            continue;
        }
        vx_owned_ptr<c_network_message> message = message_rows[kind].make();
        const bool go_on = read_body(*message, stream, rules);
        // Appended before go_on is looked at, so a request message that passed its limit still
        // arrives with the requests it kept.
        list.push_back(std::move(message));
        if (!go_on)
        {
            return;
        }
    }
}

// std::copy overwrites existing elements and cannot grow the target, so the count is set first.
void copy_bytes(vx_array<std::uint8_t>& target, const vx_array<std::uint8_t>& source)
{
    target.set_count(source.size());
    std::copy(source.begin(), source.end(), target.begin());
}

// The reference is taken before the pointer is moved away. It refers to the message itself, not to
// the list's slot, so it holds for as long as the list keeps that message.
template <typename Kind>
Kind& append(c_network_message_list& list)
{
    auto message = vx_make_owned<Kind>();
    Kind& added = *message;
    list.push_back(std::move(message));
    return added;
}

} // namespace

void serialise_message_list(c_network_message_list& list, vx_binary_stream& stream)
{
    if (!stream.is_writing())
    {
        read_messages(list, stream, read_rules{});
        return;
    }
    // Null entries are left out here and in the loop below, and the two must agree: a list of
    // three with one null writes a count of 2 and two messages.
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_network_message>& message : list)
    {
        count += message ? 1 : 0;
    }
    stream.serialise_value(count);
    for (vx_owned_ptr<c_network_message>& message : list)
    {
        if (message)
        {
            // A copy, because serialise_value can also read into its argument and the member is
            // const.
            std::uint32_t kind = message->kind;
            stream.serialise_value(kind);
            message->serialise(stream);
        }
    }
}

// Goes straight to the read loop without looking at the stream's direction, so the stream must be
// a reading one.
void read_client_message_list(c_network_message_list& list, vx_binary_stream& stream,
                              std::uint16_t sender_peer_id)
{
    read_rules rules;
    rules.message_limit = server_message_list_limit;
    rules.request_limit = server_request_list_limit;
    rules.from_client = true;
    rules.sender_peer_id = sender_peer_id;
    read_messages(list, stream, rules);
}

// Expects the kind to be off the stream already and reads just the body. No client rules apply
// here, so peer ids stay as stated.
vx_owned_ptr<c_network_message> make_network_message(std::uint32_t kind, vx_binary_stream& stream)
{
    if (kind >= message_rows.size() || message_rows[kind].make == nullptr)
    {
        return {};
    }
    vx_owned_ptr<c_network_message> message = message_rows[kind].make();
    message->serialise(stream);
    return message;
}

const char* network_message_kind_name(std::uint32_t kind)
{
    return kind < message_rows.size() ? message_rows[kind].name : "";
}

// ---- add helpers -------------------------------------------------------------------------------

void network_message_list_add_handshake(c_network_message_list& list, const vx_string& name,
                                        const vx_string& password, const vx_string& auth_ticket)
{
    auto& message = append<c_network_message_client_to_server_handshake>(list);
    message.name = name;
    message.version = network_version_text;
    message.password = password;
    message.auth_ticket = auth_ticket;
}

void network_message_list_add_set_loaded(c_network_message_list& list)
{
    append<c_network_message_client_to_server_set_loaded>(list);
}

// The message is already in the list when it is returned, so requests pushed through the reference
// go out with that list.
c_network_message_client_to_server_request& network_message_list_add_request(c_network_message_list& list,
                                                                             std::uint16_t peer_id)
{
    auto& message = append<c_network_message_client_to_server_request>(list);
    message.peer_id = peer_id;
    return message;
}

void network_message_list_add_fail_handshake(c_network_message_list& list, std::int32_t reason)
{
    auto& message = append<c_network_message_server_to_client_fail_handshake>(list);
    message.reason = reason;
    message.server_version = network_version_text;
}

c_network_message_server_to_client_update&
network_message_list_add_update(c_network_message_list& list, std::uint32_t tick, std::uint32_t elapsed_ms)
{
    auto& message = append<c_network_message_server_to_client_update>(list);
    message.tick = tick;
    message.elapsed_ms = elapsed_ms;
    return message;
}

void network_message_list_add_use_workbench(c_network_message_list& list, std::uint16_t peer_id,
                                            const vx_vec3d& tile_position, std::uint32_t workbench_id,
                                            const vx_array<std::uint8_t>& workbench_data)
{
    auto& message = append<c_network_message_server_to_client_use_workbench>(list);
    message.peer_id = peer_id;
    message.tile_position = tile_position;
    message.workbench_id = workbench_id;
    copy_bytes(message.workbench_data, workbench_data);
}

void network_message_list_add_request_spawn_vehicle(c_network_message_list& list, const vx_mat4d& transform,
                                                    const vx_string& location_name,
                                                    const vx_vec3d& location_position,
                                                    const vx_array<std::uint8_t>& vehicle_data,
                                                    const vx_ring_array<c_named_value_entry>& components,
                                                    std::uint16_t peer_id, const vx_string& vehicle_name)
{
    auto& message = append<c_network_message_client_to_server_request_spawn_vehicle>(list);
    message.transform = transform;
    message.location_name = location_name;
    message.location_position = location_position;
    copy_bytes(message.vehicle_data, vehicle_data);
    message.components = components;
    // On a server that reads this with read_client_message_list, the value ends up in
    // stated_peer_id and the connection's own id takes its place.
    message.peer_id = peer_id;
    message.vehicle_name = vehicle_name;
}
