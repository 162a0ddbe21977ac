// The peer table: transport events, removals and the per-tick sends.

#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

namespace
{

using SessionHostEvents = HostedSession;
using SessionRemoval = HostedSession;
using SessionSends = HostedSession;

// Turns a list into the bytes a client would send, using the session's own serialiser. The check
// is EXPECT_TRUE and not ASSERT_TRUE because a fatal gtest assertion returns without a value,
// which a function that returns the block cannot do.
vx_array<std::uint8_t> block_of(c_network_message_list& list)
{
    vx_array<std::uint8_t> block;
    std::vector<std::uint8_t> scratch;
    EXPECT_TRUE(network_message_list_serialise(block, list, scratch));
    return block;
}

// Takes the block by value and moves it into the event. A caller that passes its block with
// std::move must read the size first.
host_transport_event data_event(std::uint16_t peer_id, vx_array<std::uint8_t> block)
{
    host_transport_event event;
    event.kind = e_host_event::message;
    event.peer_id = peer_id;
    event.data = std::move(block);
    return event;
}

} // namespace

// A new connection is in the peer table at once, but find_peer looks at joined peers alone.
// find_connection is the lookup that also sees a pending peer, and later tests depend on that
// difference.
TEST_F(SessionHostEvents, FirstConnectionIsAnUnnamedPendingPeerWithItsTokens)
{
    c_network_peer& peer = connect(1, 0x1111);
    EXPECT_EQ(peer.peer_id, 1);
    EXPECT_EQ(peer.name(), "unnamed client");
    EXPECT_EQ(peer.state, e_peer_state::pending);
    EXPECT_EQ(peer.steam_id, 0x1111u);
    EXPECT_EQ(peer.host_token, 0xA001u);
    EXPECT_EQ(peer.client_token, 0xB001u);
    // Peer 0 and the new one; only the server's own player has the host flag once admitted.
    EXPECT_EQ(session.peers().size(), 2u);
    EXPECT_EQ(session.find_peer(1), nullptr) << "pending peers are not joined";
}

TEST_F(SessionHostEvents, DataIsReadWithTheConnectionsOwnPeerId)
{
    c_network_peer& peer = connect(3, 0x3333);
    c_network_message_list list;
    // The request claims to come from peer 9 while its block arrives on connection 3. Decoding
    // must replace the 9 with the connection's own id.
    network_message_list_add_request(list, 9);
    network_message_list_add_set_loaded(list);
    vx_array<std::uint8_t> block = block_of(list);
    // Read before the move on the next line hands the bytes to the event; the three byte counters
    // are compared with this value.
    const std::uint32_t size = block.size();
    host_transport_event event = data_event(3, std::move(block));
    session.handle_host_event(event);
    EXPECT_TRUE(peer.incoming.empty()) << "decoded with the tick's intake, not on arrival";
    session.decode_intake();

    // Request is kind 3 and set_loaded kind 2, in the order they were added. The assertion is
    // fatal because the next check indexes the first request.
    ASSERT_EQ(kinds_of(peer.incoming), (std::vector<std::uint32_t>{3, 2}));
    EXPECT_EQ(messages_of<c_network_message_client_to_server_request>(peer.incoming)[0]->peer_id, 3)
        << "a client never speaks for another peer";
    // One block has arrived so far, so the peer's total, its last block and the session's total
    // all equal the same size.
    EXPECT_EQ(peer.bytes_received, size);
    EXPECT_EQ(peer.last_block_received, size);
    EXPECT_EQ(session.bytes_received(), size);
}

// Peer 1 is a bystander: three kinds of event name peer 7, which never connected, and none of them
// may create a peer, queue a removal or count bytes.
TEST_F(SessionHostEvents, EventsForUnknownPeersAreDropped)
{
    connect(1, 0x1111);
    c_network_message_list list;
    network_message_list_add_set_loaded(list);
    host_transport_event data = data_event(7, block_of(list));
    session.handle_host_event(data);
    host_transport_event gone;
    gone.kind = e_host_event::disconnected;
    gone.peer_id = 7;
    session.handle_host_event(gone);
    host_transport_event round_trip;
    round_trip.kind = e_host_event::round_trip;
    round_trip.peer_id = 7;
    round_trip.round_trip_ms = 50;
    session.handle_host_event(round_trip);

    EXPECT_EQ(session.bytes_received(), 0u);
    EXPECT_EQ(session.peers().size(), 2u);
    EXPECT_TRUE(session.removal_queue().empty());
    EXPECT_TRUE(session.find_connection(1)->incoming.empty());
}

// A disconnect takes two steps. The event only queues the removal, and remove_queued_peers later
// drops the record and issues the transport command, so the connection can still be found in
// between.
TEST_F(SessionHostEvents, DisconnectQueuesARemovalThatClosesAtOnce)
{
    connect(2, 0x2222);
    host_transport_event round_trip;
    round_trip.kind = e_host_event::round_trip;
    round_trip.peer_id = 2;
    round_trip.round_trip_ms = 42;
    // Peer 2 is still pending here, so round trips are recorded for connections that have not
    // joined.
    session.handle_host_event(round_trip);
    EXPECT_EQ(session.find_connection(2)->round_trip, 42u);

    host_transport_event gone;
    gone.kind = e_host_event::disconnected;
    gone.peer_id = 2;
    session.handle_host_event(gone);
    ASSERT_EQ(session.removal_queue().size(), 1u);
    EXPECT_EQ(session.removal_queue().at(0).peer_id, 2);
    EXPECT_EQ(session.removal_queue().at(0).close, e_peer_close::at_once);
    EXPECT_NE(session.find_connection(2), nullptr) << "removals wait for the removal step";

    session.remove_queued_peers();
    EXPECT_EQ(session.find_connection(2), nullptr);
    const std::vector<host_send_command> commands = sent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, e_host_command::disconnect);
    // The close mode at_once becomes a disconnect command with after_pending_data false; nothing
    // is sent ahead of it.
    EXPECT_FALSE(commands[0].after_pending_data);
}

// Peer 0 is there without any connect call: it is already joined in state, marked local, and has
// the local client's handshake waiting in its incoming list.
TEST_F(SessionHostEvents, ServerSessionStartsWithPeerZeroAndItsHandshake)
{
    c_network_peer* server = session.find_connection(0);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->local_flag, 1);
    EXPECT_EQ(server->state, e_peer_state::joined);
    EXPECT_EQ(session.local_peer(), server);
    ASSERT_NE(session.local_client(), nullptr);
    EXPECT_EQ(session.local_client()->name(), "host");
    const auto handshakes = messages_of<c_network_message_client_to_server_handshake>(server->incoming);
    ASSERT_EQ(handshakes.size(), 1u);
    // The handshake carries "Server", while the local client's own record is named "host". The two
    // names are separate values.
    EXPECT_EQ(handshakes[0]->name, "Server");
    EXPECT_EQ(session.state(), e_session_state::active);
    EXPECT_EQ(session.count_remote_connections(), 1u)
        << "peer 0 counts until its handshake sets the host flag";
    // With the flag set peer 0 drops out of the count and the newly connected, still pending peer
    // 1 takes its place, so the result is 1 before and after.
    server->host_flag = 1;
    connect(1, 0x1111);
    EXPECT_EQ(session.count_remote_connections(), 1u);
}

TEST_F(SessionRemoval, OtherJoinedPeersHearOfAJoinedPeerLeaving)
{
    // Peer 0 has the joined state from the start, but this test adds it to the joined list itself
    // so that it is among those who hear the notice.
    session.add_joined(*session.find_connection(0));
    join(1, 0x1111, "One");
    c_network_peer& two = join(2, 0x2222, "Two");
    join(3, 0x3333, "Three");
    int storage = 0;
    two.character = fake_character(storage);

    auth_identity identity;
    identity.generate();
    // The record takes the generated identity's id so that the ticket, the auth session and the
    // peer all name the same player. The check after the removal looks the session up by that id.
    two.steam_id = identity.id();
    ASSERT_EQ(session.auth_sessions().begin_auth_session(
                  identity.make_auth_ticket(two.host_token, two.client_token).view(), two.steam_id,
                  two.host_token, two.client_token, two.peer_id),
              e_auth_result::ok);

    // Unlike queue_removal this acts at once. The checks below use the id and the address kept by
    // the test, not the reference to the removed record.
    session.remove_peer(2, peer_left_reason);

    EXPECT_EQ(session.find_connection(2), nullptr);
    EXPECT_FALSE(session.auth_sessions().is_active(identity.id())) << "removal ends the auth session";
    // The character pointer outlives its peer's record: removal hands it to departed_characters.
    ASSERT_EQ(session.departed_characters.size(), 1u);
    EXPECT_EQ(session.departed_characters.at(0), fake_character(storage));
    // The joined list keeps its order; the peer list swap-removes.
    ASSERT_EQ(session.joined().size(), 3u);
    EXPECT_EQ(session.joined().at(0)->peer_id, 0);
    EXPECT_EQ(session.joined().at(1)->peer_id, 1);
    EXPECT_EQ(session.joined().at(2)->peer_id, 3);
    // The joined list went from 0, 1, 2, 3 to 0, 1, 3, and each of the three left must hold
    // exactly one notice naming peer 2.
    for (c_network_peer* other : session.joined())
    {
        const auto notices =
            messages_of<c_network_message_server_to_client_player_disconnected>(other->outgoing);
        ASSERT_EQ(notices.size(), 1u) << other->peer_id;
        EXPECT_EQ(notices[0]->peer_id, 2);
        EXPECT_EQ(notices[0]->reason, peer_left_reason);
    }
}

// Peer 1 is joined and would receive a notice, so its empty outgoing list shows that the departure
// of a peer that never joined is not announced.
TEST_F(SessionRemoval, PendingPeerLeavesSilently)
{
    join(1, 0x1111, "One");
    connect(2, 0x2222);
    session.remove_peer(2, peer_auth_failed_reason);
    EXPECT_EQ(session.find_connection(2), nullptr);
    EXPECT_TRUE(session.find_peer(1)->outgoing.empty());
}

TEST_F(SessionRemoval, DeliveringRemovalSendsThePendingListBeforeItsDisconnect)
{
    c_network_peer& peer = join(4, 0x4444, "Four");
    // Opening the updates puts an update message, kind 8, at the head of the outgoing list. That
    // is why the block below reads 8, then 6 for the failed handshake.
    open_updates();
    network_message_list_add_fail_handshake(peer.outgoing, 3);
    // With after_pending_data the removal itself flushes the peer's list. The send has to come
    // before the disconnect, or the reason would never reach the client.
    session.remove_peer(4, peer_left_reason, e_peer_close::after_pending_data);

    const std::vector<host_send_command> commands = sent();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, e_host_command::send);
    EXPECT_EQ(commands[0].peer_id, 4);
    EXPECT_EQ(commands[0].sub_channel, 0u);
    EXPECT_EQ(kinds_of(read_block(commands[0].data)), (std::vector<std::uint32_t>{8, 6}));
    EXPECT_EQ(commands[1].kind, e_host_command::disconnect);
    EXPECT_EQ(commands[1].peer_id, 4);
    EXPECT_TRUE(commands[1].after_pending_data);
}

TEST_F(SessionRemoval, RemovalsOfGoneOrOwnPeersChangeNothing)
{
    join(1, 0x1111, "One");
    session.queue_removal(1, e_peer_close::at_once);
    session.queue_removal(1, e_peer_close::after_pending_data);
    session.queue_removal(9, e_peer_close::at_once);
    session.remove_queued_peers();
    // One disconnect: the second removal of 1 and the unknown 9 reach nothing that could now
    // belong to another connection.
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_TRUE(session.removal_queue().empty());

    // Peer 0 is refused inside remove_peer, which logs the refusal and leaves the record in place.
    session.remove_peer(0, peer_left_reason);
    EXPECT_NE(session.find_connection(0), nullptr) << "the server's own player stays";
    EXPECT_NE(log.text().find("cannot be removed"), std::string::npos);
}

TEST_F(SessionSends, RemoteListIsOneBlockAndEachLargeMessageItsOwn)
{
    c_network_peer& peer = join(1, 0x1111, "One");
    connect(2, 0x2222);
    open_updates();
    network_message_list_add_fail_handshake(peer.outgoing, 1);
    // Builds a message with 5000 elements of vehicle data and an id by which the test can
    // recognise its block later.
    auto large = [](std::uint32_t id)
    {
        auto message = vx_make_owned<c_network_message_server_to_client_set_vehicle_data>();
        message->vehicle_id = id;
        message->vehicle_data.set_count(5000);
        return message;
    };
    peer.large_outgoing.push_back(large(10));
    peer.large_outgoing.push_back(large(11));
    // A pending peer's list goes out too.
    network_message_list_add_fail_handshake(session.find_connection(2)->outgoing, 2);

    // Each update_message points at an object held by the outgoing list. Sending empties that
    // list, so the pointers are cleared first and none is left on a message the peer no longer
    // holds.
    session.clear_update_messages();
    session.send_peer_messages();
    const std::vector<host_send_command> commands = sent();
    // Peer 1 gives three blocks, its list and the two large messages, and peer 2 gives one.
    ASSERT_EQ(commands.size(), 4u);
    std::uint32_t total = 0;
    for (const host_send_command& command : commands)
    {
        EXPECT_EQ(command.kind, e_host_command::send);
        total += command.data.size();
    }
    EXPECT_EQ(commands[0].peer_id, 1);
    EXPECT_EQ(commands[0].sub_channel, 0u);
    EXPECT_EQ(kinds_of(read_block(commands[0].data)), (std::vector<std::uint32_t>{8, 6}));
    for (std::uint32_t i : {1u, 2u})
    {
        // Large messages travel on sub-channel 1, apart from the ordinary list on sub-channel 0.
        EXPECT_EQ(commands[i].sub_channel, 1u);
        const c_network_message_list list = read_block(commands[i].data);
        const auto vehicle = messages_of<c_network_message_server_to_client_set_vehicle_data>(list);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(vehicle.size(), 1u);
        // Blocks 1 and 2 must carry vehicles 10 and 11, so large messages keep the order they were
        // queued in.
        EXPECT_EQ(vehicle[0]->vehicle_id, 9 + i);
    }
    EXPECT_EQ(commands[3].peer_id, 2);
    EXPECT_TRUE(peer.outgoing.empty());
    EXPECT_TRUE(peer.large_outgoing.empty());
    // last_block_sent holds the size of the latest block alone, here the one for vehicle 11, while
    // the session's counter adds up all four.
    EXPECT_EQ(peer.last_block_sent, commands[2].data.size());
    EXPECT_EQ(session.bytes_sent(), total);
}

// Messages for the server's own player change owner in memory. Comparing addresses before and
// after proves that the very same objects arrive, which equal contents would not.
TEST_F(SessionSends, PeerZeroGetsTheSameObjectsNeverSerialised)
{
    c_network_peer& server = *session.find_connection(0);
    session.add_joined(server);
    // Drops the handshake that waits there from the start, so the size check near the end counts
    // only what flush_local_client brings.
    server.incoming.destroy();
    open_updates();
    const c_network_message* update = server.update_message;
    auto large = vx_make_owned<c_network_message_server_to_client_set_vehicle_data>();
    const c_network_message* large_address = large.get();
    server.large_outgoing.push_back(std::move(large));
    session.clear_update_messages();
    session.send_peer_messages();

    EXPECT_TRUE(sent().empty());
    c_session_peer& local = *session.local_client();
    // The ordinary list comes first and the large message after it, the same order a remote peer
    // gets.
    ASSERT_EQ(local.incoming.size(), 2u);
    EXPECT_EQ(local.incoming.at(0).get(), update);
    EXPECT_EQ(local.incoming.at(1).get(), large_address);
    // Nothing was serialised, so peer 0's traffic adds nothing to the byte count.
    EXPECT_EQ(session.bytes_sent(), 0u);

    // And back: the local client's messages reach peer 0's incoming list in memory.
    network_message_list_add_set_loaded(local.outgoing);
    const c_network_message* loaded = local.outgoing.at(0).get();
    session.flush_local_client();
    ASSERT_EQ(server.incoming.size(), 1u);
    EXPECT_EQ(server.incoming.at(0).get(), loaded);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SessionSends, ListOverTheBlockIsNeverSentCut)
{
    c_network_peer& big = join(1, 0x1111, "Big");
    join(2, 0x2222, "Small");
    network_message_list_add_fail_handshake(session.find_peer(2)->outgoing, 1);
    // The data alone is as long as the whole block limit, so the fields written around it push the
    // list over.
    vx_array<std::uint8_t> data(network_block_limit);
    network_message_list_add_use_workbench(big.outgoing, 1, vx_vec3d{}, 1, data);

    session.send_peer_messages();
    const std::vector<host_send_command> commands = sent();
    ASSERT_EQ(commands.size(), 1u) << "only the peer whose list fits gets a block";
    EXPECT_EQ(commands[0].peer_id, 2);
    // The oversized list is discarded and its peer is queued for removal, while peer 2's send in
    // the same call goes ahead.
    EXPECT_TRUE(big.outgoing.empty());
    EXPECT_NE(log.text().find("exceed the 10485760-byte block"), std::string::npos);
    ASSERT_EQ(session.removal_queue().size(), 1u);
    EXPECT_EQ(session.removal_queue().at(0).peer_id, 1);

    // Peer 2's list was emptied by the send above, so the one notice found below comes from this
    // removal.
    session.remove_queued_peers();
    EXPECT_EQ(session.find_connection(1), nullptr);
    const auto notices =
        messages_of<c_network_message_server_to_client_player_disconnected>(session.find_peer(2)->outgoing);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->reason, peer_left_reason);
}

// Needs no session: the serialiser works on a list, an output block and a scratch buffer that the
// caller keeps between calls.
TEST(SessionSerialise, BlockIsExactlyTheBytesWrittenAndTheScratchIsReused)
{
    c_network_message_list list;
    network_message_list_add_set_loaded(list);
    network_message_list_add_fail_handshake(list, 2);
    std::vector<std::uint8_t> scratch;
    vx_array<std::uint8_t> block;
    ASSERT_TRUE(network_message_list_serialise(block, list, scratch));
    // count, kind 2, kind 6 with its reason and the version text.
    EXPECT_EQ(block.size(), 4u + 4u + 4u + 4u + 2u + 6u);
    // Writing the same list again needs no more room, so neither the buffer's address nor its
    // capacity may change. A changed address would mean an allocation on each call.
    const std::size_t capacity = scratch.capacity();
    const std::uint8_t* storage = scratch.data();
    ASSERT_TRUE(network_message_list_serialise(block, list, scratch));
    EXPECT_EQ(scratch.data(), storage);
    EXPECT_EQ(scratch.capacity(), capacity);

    c_network_message_list empty;
    ASSERT_TRUE(network_message_list_serialise(block, empty, scratch));
    // An empty list is still a valid block holding just its 4-byte count. The size falls from 24
    // to 4, which shows that the output is replaced and not appended to.
    EXPECT_EQ(block.size(), 4u);
}
