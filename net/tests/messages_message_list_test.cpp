// The message-list block: its bytes, every kind's round trip, the add helpers, the names, and the
// rules the server applies to blocks from clients (sender ids, limits).

#include "net/messages/c_network_packet_logger.h"
#include "net/messages/network_messages.h"
#include "net/tests/message_body_filler.h"

#include "net/tests/byte_block_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Gives the whole block: a 4-byte count, then for each message its 4-byte kind and its body. The
// list is not const because the same routine fills it when the stream reads.
bytes write_message_list(c_network_message_list& list)
{
    bytes out;
    vx_binary_stream writer(vx_binary_output{out});
    serialise_message_list(list, writer);
    EXPECT_FALSE(writer.overrun());
    return out;
}

// The plain read. It keeps sender ids as they were written and applies no server limits, and the
// tests below use it as the contrast to read_from_client.
c_network_message_list read_message_list(const bytes& block)
{
    c_network_message_list list;
    vx_binary_stream reader(block);
    serialise_message_list(list, reader);
    return list;
}

// The server's read. It is told which peer the connection belongs to, and that id replaces the
// ones the message claims.
c_network_message_list read_from_client(const bytes& block, std::uint16_t sender_peer_id)
{
    c_network_message_list list;
    vx_binary_stream reader(block);
    read_client_message_list(list, reader, sender_peer_id);
    return list;
}

// The reference points into the message that the list owns, so the list has to outlive it.
template <typename Kind>
Kind& as(const vx_owned_ptr<c_network_message>& message)
{
    auto* kind = dynamic_cast<Kind*>(message.get());
    EXPECT_NE(kind, nullptr);
    return *kind;
}

TEST(MessageList, WrittenAndReadBytes)
{
    c_network_message_list empty;
    // An empty list is still a block: its count, zero, in 4 bytes.
    EXPECT_EQ(write_message_list(empty), (bytes{0, 0, 0, 0}));
    EXPECT_EQ(read_message_list(bytes{0, 0, 0, 0}).size(), 0u);

    c_network_message_list loaded;
    network_message_list_add_set_loaded(loaded);
    // A count of 1 and the kind word 2. This kind has no body, which makes it handy below for
    // building long blocks and for checking that reading goes on after another message.
    EXPECT_EQ(write_message_list(loaded), (bytes{1, 0, 0, 0, 2, 0, 0, 0}));

    // Count 2, an unknown kind 99, then kind 2: one message.
    const auto list = read_message_list(bytes{2, 0, 0, 0, 99, 0, 0, 0, 2, 0, 0, 0});
    // The unknown kind uses up its own four bytes and adds nothing, so the next word is read as a
    // kind. The list can therefore end up shorter than the count in the block.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0)->kind, 2u);

    // Reading appends to what the list holds.
    c_network_message_list more;
    network_message_list_add_set_loaded(more);
    const bytes disconnect = {1, 0, 0, 0, 5, 0, 0, 0};
    vx_binary_stream reader(disconnect);
    serialise_message_list(more, reader);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more.at(1)->kind, 5u);
}

TEST(MessageList, EveryKindComesBackWithEveryField)
{
    message_body_filler filler(99);
    c_network_message_list list;
    std::vector<bytes> bodies;
    network_messages::for_each(
        [&]<typename Kind>()
        {
            auto message = vx_make_owned<Kind>();
            filler.fill(*message);
            // The body is kept before the message is moved into the list, because the second pass
            // below compares against it by position.
            bodies.push_back(body_bytes(*message));
            list.push_back(std::move(message));
        });

    const bytes block = write_message_list(list);
    c_network_message_list back;
    vx_binary_stream reader(block);
    serialise_message_list(back, reader);
    // Both ends are checked: leftover bytes would mean that a kind read too little, and an overrun
    // that one read too much.
    EXPECT_EQ(reader.bytes_left(), 0u);
    EXPECT_FALSE(reader.overrun());
    ASSERT_EQ(back.size(), network_message_kind_count);

    std::uint32_t i = 0;
    network_messages::for_each(
        [&]<typename Kind>()
        {
            // The ids must run from 1 without a gap in the order of the type list. The lookups by
            // position depend on this, such as index 2 for kind 3 after the loop.
            EXPECT_EQ(Kind::kind_id, i + 1);
            auto& message = as<Kind>(back.at(i));
            EXPECT_EQ(body_bytes(message), bodies[i]) << Kind::label;
            EXPECT_STREQ(network_message_kind_name(Kind::kind_id), Kind::label);
            // The factory gets a stream without bytes, so the body keeps its defaults and the kind
            // must come from the id alone.
            vx_binary_stream nothing(std::span<const std::uint8_t>{});
            auto made = make_network_message(Kind::kind_id, nothing);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->kind, Kind::kind_id);
            ++i;
        });
    // The filler put two requests into kind 3: both came back.
    EXPECT_EQ(as<c_network_message_client_to_server_request>(back.at(2)).requests.size(), 2u);
}

TEST(MessageList, NamesOfEveryKind)
{
    // Indexed by kind, with the name for kind 0 in front. The loops below run up to and including
    // the kind count, so a new kind needs a new name here or they would read past the end.
    const char* const names[] = {"none",
                                 "client_to_server_handshake",
                                 "client_to_server_set_loaded",
                                 "client_to_server_request",
                                 "client_to_server_set_controlling_peer",
                                 "client_to_server_disconnect",
                                 "server_to_client_fail_handshake",
                                 "server_to_client_handshake",
                                 "server_to_client_update",
                                 "server_to_client_set_network_tick",
                                 "server_to_client_connected_players",
                                 "server_to_client_player_disconnected",
                                 "server_to_client_set_vehicle_data",
                                 "server_to_client_use_workbench",
                                 "client_to_server_request_spawn_vehicle"};
    for (std::uint32_t kind = 0; kind <= network_message_kind_count; ++kind)
    {
        EXPECT_STREQ(network_message_kind_name(kind), names[kind]) << kind;
    }
    // The first number past the last kind gives an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(network_message_kind_name(15), "");

    const c_network_packet_logger logger;
    for (const auto& table : logger.message_tables)
    {
        for (std::uint32_t kind = 0; kind <= network_message_kind_count; ++kind)
        {
            EXPECT_STREQ(table[kind].name, names[kind]);
            // A new logger starts with names filled in and nothing counted.
            EXPECT_EQ(table[kind].counters.count, 0u);
        }
    }
    EXPECT_STREQ(logger.requests[0].name, "none");
    EXPECT_STREQ(logger.requests[2].name, "end_chat_message");
    // A number within the table can have an empty name, just as some events have empty labels.
    EXPECT_STREQ(logger.requests[68].name, "");
    EXPECT_STREQ(logger.requests[104].name, "spawn_drill_rod_storage");
    EXPECT_STREQ(logger.events[0].name, "none");
    EXPECT_STREQ(logger.events[1].name, server_to_client_event_label(1));
}

TEST(MessageList, AddHelpers)
{
    c_network_message_list list;
    // Two handshakes, one with empty password and ticket and one with both set, so the empty texts
    // are also seen to cross the wire.
    network_message_list_add_handshake(list, "Server", "", "");
    network_message_list_add_handshake(list, "Ann", "secret", "0a1b");
    network_message_list_add_fail_handshake(list, 3);
    // The reference is kept while more messages are added. That works because the list stores
    // owning pointers: growing it can move the pointers, but not the messages they point to.
    auto& update = network_message_list_add_update(list, 500, 16);
    vx_array<std::uint8_t> data(3);
    // One byte is set and later compared. For the others the test looks at the size alone.
    data.data()[0] = 7;
    network_message_list_add_use_workbench(list, 4, {1.0, 2.0, 3.0}, 6, data);
    vx_ring_array<c_named_value_entry> components;
    components.push_back({"engine", 2});
    vx_mat4d transform;
    transform.m[13] = 8.0;
    network_message_list_add_request_spawn_vehicle(list, transform, "dock", {4.0, 5.0, 6.0}, data, components,
                                                   9, "Boat");
    auto& request = network_message_list_add_request(list, 12);
    ASSERT_EQ(list.size(), 7u);
    // Comparing addresses shows that the helper returned the message in the list and not a copy,
    // so a caller can go on filling it.
    EXPECT_EQ(&update, list.at(3).get());
    EXPECT_EQ(update.tick, 500u);
    EXPECT_EQ(update.elapsed_ms, 16u);
    EXPECT_EQ(&request, list.at(6).get());
    EXPECT_EQ(request.peer_id, 12u);
    EXPECT_EQ(request.requests.size(), 0u);

    // Written and read back, so the wire carries what the helpers set.
    const auto back = read_message_list(write_message_list(list));
    ASSERT_EQ(back.size(), 7u);
    auto& server = as<c_network_message_client_to_server_handshake>(back.at(0));
    EXPECT_EQ(server.name, "Server");
    // No caller passed a version. The helper puts it in by itself, and the same text appears in
    // the failure message as server_version.
    EXPECT_EQ(server.version, "v1.8.8");
    EXPECT_TRUE(server.password.is_empty());
    EXPECT_TRUE(server.auth_ticket.is_empty());
    auto& client = as<c_network_message_client_to_server_handshake>(back.at(1));
    EXPECT_EQ(client.password, "secret");
    EXPECT_EQ(client.auth_ticket, "0a1b");
    auto& fail = as<c_network_message_server_to_client_fail_handshake>(back.at(2));
    EXPECT_EQ(fail.reason, 3);
    EXPECT_EQ(fail.server_version, "v1.8.8");
    auto& workbench = as<c_network_message_server_to_client_use_workbench>(back.at(4));
    EXPECT_EQ(workbench.peer_id, 4u);
    EXPECT_EQ(workbench.tile_position.z, 3.0);
    EXPECT_EQ(workbench.workbench_id, 6u);
    ASSERT_EQ(workbench.workbench_data.size(), 3u);
    EXPECT_EQ(workbench.workbench_data.data()[0], 7u);
    auto& upload = as<c_network_message_client_to_server_request_spawn_vehicle>(back.at(5));
    EXPECT_EQ(upload.transform.m[13], 8.0);
    EXPECT_EQ(upload.location_name, "dock");
    EXPECT_EQ(upload.location_position.x, 4.0);
    EXPECT_EQ(upload.vehicle_data.size(), 3u);
    ASSERT_EQ(upload.components.size(), 1u);
    EXPECT_EQ(upload.components.at(0).name, "engine");
    EXPECT_EQ(upload.components.at(0).value, 2u);
    EXPECT_EQ(upload.peer_id, 9u);
    EXPECT_EQ(upload.vehicle_name, "Boat");
}

TEST(MessageList, ShortAndDefaultBodies)
{
    // Kind 11 ending after its peer id.
    const auto left = read_message_list(bytes{1, 0, 0, 0, 11, 0, 0, 0, 7, 0});
    ASSERT_EQ(left.size(), 1u);
    auto& disconnected = as<c_network_message_server_to_client_player_disconnected>(left.at(0));
    EXPECT_EQ(disconnected.peer_id, 7u);
    EXPECT_EQ(disconnected.reason, 0u);

    // A vehicle upload whose name was never set carries "Error"; its reserved words are stepped
    // over, so the message after it reads.
    c_network_message_list list;
    // The message is made directly and not through its helper, because the helper takes a name and
    // would replace the default this test is about.
    list.push_back(vx_make_owned<c_network_message_client_to_server_request_spawn_vehicle>());
    network_message_list_add_set_loaded(list);
    bytes block = write_message_list(list);
    const auto back = read_message_list(block);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(as<c_network_message_client_to_server_request_spawn_vehicle>(back.at(0)).vehicle_name, "Error");
    EXPECT_EQ(back.at(1)->kind, 2u);

    // Cut before the name: a text the input does not hold reads empty, as the stream reads it.
    // Kind word, transform 40, bytes 4, text 2, position 24, list 2, peer id 2.
    block.resize(4 + 4 + 40 + 4 + 2 + 24 + 2 + 2);
    const auto cut = read_message_list(block);
    ASSERT_EQ(cut.size(), 1u);
    // Texts differ from numbers and rotations here: a text beyond the end of the input becomes
    // empty and does not keep its default, so "Error" is gone.
    EXPECT_TRUE(
        as<c_network_message_client_to_server_request_spawn_vehicle>(cut.at(0)).vehicle_name.is_empty());
}

// What a client claims for itself, and where the server puts the connection's own id.
struct sender_case
{
    const char* name;
    // Plain function pointers are enough, since the lambdas in the table capture nothing.
    void (*add)(c_network_message_list&);
    // Returned as 32 bits, so one signature serves each of the places where an id is kept.
    std::uint32_t (*claimed)(const c_network_message_list&);
};

const sender_case sender_cases[] = {
    {"request message", [](c_network_message_list& list) { network_message_list_add_request(list, 0); },
     [](const c_network_message_list& list) -> std::uint32_t
     { return as<c_network_message_client_to_server_request>(list.at(0)).peer_id; }},
    {"vehicle upload",
     [](c_network_message_list& list)
     { list.push_back(vx_make_owned<c_network_message_client_to_server_request_spawn_vehicle>()); },
     [](const c_network_message_list& list) -> std::uint32_t
     { return as<c_network_message_client_to_server_request_spawn_vehicle>(list.at(0)).peer_id; }},
    {"set_master_data",
     [](c_network_message_list& list)
     {
         auto& message = network_message_list_add_request(list, 0);
         // The request of interest is put second, behind one of another kind. This shows that the
         // server goes through the queue and does not look at its first entry alone.
         message.requests.push(vx_make_owned<c_client_to_server_request_get_vehicle_data>());
         message.requests.push(vx_make_owned<c_client_to_server_request_set_master_data>());
     },
     [](const c_network_message_list& list) -> std::uint32_t
     {
         // The list is const but the message it points to is not, so the pops below really take
         // requests out. This can be called once for each list that was read.
         auto& requests = as<c_network_message_client_to_server_request>(list.at(0)).requests;
         vx_owned_ptr<c_client_to_server_request> holder;
         EXPECT_TRUE(requests.pop(holder));
         // The second pop replaces the first request in holder, which leaves set_master_data
         // there. The cast to a reference throws if the order was changed.
         EXPECT_TRUE(requests.pop(holder));
         return dynamic_cast<c_client_to_server_request_set_master_data&>(*holder).peer_id;
     }},
};

TEST(MessageList, ServerTakesTheSenderFromTheConnection)
{
    for (const sender_case& c : sender_cases)
    {
        c_network_message_list list;
        c.add(list);
        // The block is written once and read in two ways, so the two results differ because of the
        // reading alone.
        const bytes block = write_message_list(list);

        const auto on_server = read_from_client(block, 5);
        ASSERT_EQ(on_server.size(), 1u) << c.name;
        // The ids were written as 0 and the connection is peer 5, so a 5 here can have come only
        // from the connection.
        EXPECT_EQ(c.claimed(on_server), 5u) << c.name;

        // A plain read keeps what the sender wrote.
        const auto plain = read_message_list(block);
        ASSERT_EQ(plain.size(), 1u) << c.name;
        EXPECT_EQ(c.claimed(plain), 0u) << c.name;
    }
}

TEST(MessageList, ServerKeepsAtMostItsLimits)
{
    // More set-loaded messages than the server keeps.
    bytes many;
    // The count in the block is honest: it matches the number of kind words that follow. The
    // shorter result on the server therefore comes from its limit and not from the end of the
    // input.
    add_u32(many, server_message_list_limit + 10);
    for (std::uint32_t i = 0; i < server_message_list_limit + 10; ++i)
    {
        add_u32(many, 2);
    }
    EXPECT_EQ(read_from_client(many, 1).size(), server_message_list_limit);
    // The same block read plainly gives all the messages, so the limit belongs to the server's
    // read and not to the format.
    EXPECT_EQ(read_message_list(many).size(), server_message_list_limit + 10);

    // A request message with more empty requests than the server keeps, then a set-loaded: the
    // list is cut at the limit and the rest of the block is dropped.
    const std::uint32_t requests = server_request_list_limit + 100;
    bytes flood;
    // The block claims two messages. The first is of kind 3, sent by peer 1, with its own 4-byte
    // request count after the peer id.
    add_u32(flood, 2);
    add_u32(flood, 3);
    flood.push_back(1);
    flood.push_back(0);
    add_u32(flood, requests);
    for (std::uint32_t i = 0; i < requests; ++i)
    {
        add_u32(flood, 20);
    }
    // This message stands behind the requests. The server stops in the middle of them, so it has
    // no way to find where this one begins, and its list ends with one message.
    add_u32(flood, 2);

    const auto on_server = read_from_client(flood, 1);
    ASSERT_EQ(on_server.size(), 1u);
    EXPECT_EQ(as<c_network_message_client_to_server_request>(on_server.at(0)).requests.size(),
              server_request_list_limit);
    const auto plain = read_message_list(flood);
    // Without the limit all requests are read, the stream is then at the right place, and the
    // set-loaded message follows.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(as<c_network_message_client_to_server_request>(plain.at(0)).requests.size(), requests);
}

TEST(MessageList, HugeCountOnAShortBlockStopsAtTheEnd)
{
    bytes block;
    // The count claims 4294967295 messages. Reading must be bounded by the bytes present and must
    // not loop or reserve memory by this number.
    add_u32(block, 0xFFFFFFFFu);
    add_u32(block, 2);
    // A single byte is too short for another kind word, so the list ends after the one whole
    // message.
    block.push_back(0);
    EXPECT_EQ(read_message_list(block).size(), 1u);
    EXPECT_EQ(read_from_client(block, 3).size(), 1u);

    // The same inside a request message.
    bytes requests = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    add_u32(requests, 0xFFFFFFFFu);
    add_u32(requests, 31);
    const auto list = read_from_client(requests, 3);
    ASSERT_EQ(list.size(), 1u);
    // One request kind was in the block, so one request is kept, and the message around it is kept
    // too.
    EXPECT_EQ(as<c_network_message_client_to_server_request>(list.at(0)).requests.size(), 1u);
}

} // namespace
