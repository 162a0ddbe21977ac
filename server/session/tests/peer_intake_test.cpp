// Intake of peer messages by connection state, and the session's steps of the server tick.

#include "net/messages/client_to_server_requests.h"
#include "server/session/tests/intake_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Intake = IntakeSession;
using TickSteps = IntakeSession;

// A message the loop-back must hand on without writing it.
class unwritable_message final : public c_network_message
{
public:
    // Takes the kind of a real request, so the object passes for one wherever only the kind is
    // looked at.
    unwritable_message() : c_network_message(c_network_message_client_to_server_request::kind_id) {}
    // Fails the test from inside the call, wherever on the path the serialiser is reached.
    void serialise(vx_binary_stream&) override { ADD_FAILURE() << "peer 0's message was serialised"; }
};

// Makes a message by its kind number from a stream with no bytes. That suits tests that turn on
// the kind alone; a kind 14 message built this way states peer id 0, which the upload test checks.
vx_owned_ptr<c_network_message> message_of_kind(std::uint32_t kind)
{
    std::vector<std::uint8_t> empty;
    vx_binary_stream stream(std::span<const std::uint8_t>(empty.data(), empty.size()));
    return make_network_message(kind, stream);
}

// Adds up the events of one type across every update message in the outgoing list, so a test that
// wants the count of a single round must empty that list first.
std::uint32_t count_events(const c_network_peer& peer, std::uint32_t type)
{
    std::uint32_t count = 0;
    for (const auto* update : messages_of<c_network_message_server_to_client_update>(peer.outgoing))
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            count += event->type_id == type ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST_F(Intake, MessagesOutsideTheirStateChangeNothing)
{
    struct state_case
    {
        const char* name;
        e_peer_state state;
        // Holds kinds that must have no effect in this state. Pending leaves out 1, loading leaves
        // out 2, and joined leaves out 3 and 14, since those are accepted there. Kind 5, the
        // disconnect, is missing from all three because it is taken in any state.
        std::vector<std::uint32_t> kinds;
    };
    // Handshake 1, set_loaded 2, request 3, controlling peer 4, upload 14 and kinds only a
    // server sends.
    const state_case cases[] = {
        {"pending", e_peer_state::pending, {2, 3, 4, 6, 7, 8, 14}},
        {"loading", e_peer_state::loading, {1, 3, 4, 8, 14}},
        {"joined", e_peer_state::joined, {1, 2, 4, 9, 11}},
    };
    std::uint16_t peer_id = 1;
    for (const state_case& c : cases)
    {
        // Each case gets its own connection, ids 1, 2 and 3, so nothing left by one state can hide
        // a fault in the next.
        c_network_peer& peer = connect_player(peer_id++);
        // Only the joined case has to be in the session's joined list; for the other two the state
        // field is enough.
        if (c.state == e_peer_state::joined)
        {
            session.add_joined(peer);
        }
        peer.state = c.state;
        for (const std::uint32_t kind : c.kinds)
        {
            peer.incoming.push_back(message_of_kind(kind));
        }
        // Counted after the set-up and before process, so the comparison sees only what the
        // messages caused.
        const std::uint32_t joined = session.joined().size();
        process();
        EXPECT_EQ(peer.state, c.state) << c.name;
        EXPECT_TRUE(peer.outgoing.empty()) << c.name;
        EXPECT_TRUE(peer.incoming.empty()) << c.name;
        EXPECT_EQ(session.joined().size(), joined) << c.name;
        EXPECT_TRUE(rings.pending_requests.empty()) << c.name;
        EXPECT_TRUE(rings.pending_uploads.empty()) << c.name;
        EXPECT_TRUE(addons.joins.empty()) << c.name;
        EXPECT_TRUE(session.removal_queue().empty()) << c.name;
    }
}

TEST_F(Intake, LoadedPeerJoinsOnceWithItsUpdateOpen)
{
    c_network_peer& peer = connect_player(1);
    send_handshake(peer);
    process();
    // Throws away what the handshake was answered with, leaving the list to what joining puts
    // there.
    peer.outgoing.destroy();
    network_message_list_add_set_loaded(peer.incoming);
    // Both messages are handled in one intake. The first moves the peer from loading to joined;
    // the second then meets a joined peer, where set_loaded does nothing.
    network_message_list_add_set_loaded(peer.incoming);
    process();
    EXPECT_EQ(peer.state, e_peer_state::joined);
    EXPECT_EQ(session.find_peer(1), &peer);
    // Joining opens the peer's update in the same pass, so later steps of the tick already have a
    // message to add events to.
    ASSERT_NE(peer.update_message, nullptr);
    EXPECT_EQ(messages_of<c_network_message_server_to_client_update>(peer.outgoing).size(), 1u);
    EXPECT_EQ(addons.joins, (std::vector<std::uint16_t>{1})) << "a repeated set_loaded is ignored";
}

// Follows a request along the whole path: block, transport event, decode, intake, ring. The body
// says 9, the connection is 4, and 4 must come out. The peer is joined first because requests are
// ignored in other states.
TEST_F(Intake, ForgedSenderReachesTheRequestRingAsTheConnection)
{
    c_network_peer& peer = connect_player(4);
    session.add_joined(peer);
    c_network_message_list list;
    network_message_list_add_request(list, 9);
    vx_array<std::uint8_t> block;
    std::vector<std::uint8_t> scratch;
    ASSERT_TRUE(network_message_list_serialise(block, list, scratch));
    host_transport_event event;
    event.kind = e_host_event::message;
    event.peer_id = 4;
    event.data = std::move(block);
    session.handle_host_event(event);
    session.decode_intake();
    process();
    ASSERT_EQ(rings.pending_requests.size(), 1u);
    EXPECT_EQ(rings.pending_requests.at(0)->peer_id, 4);
}

TEST_F(Intake, OneUploadWaitingPerPeerAndDisconnectsFromAnyone)
{
    c_network_peer& joined = connect_player(1);
    session.add_joined(joined);
    c_network_peer& pending = connect_player(2);
    joined.incoming.push_back(message_of_kind(14));
    // The second upload is in the same intake as the first and is refused, since one from this
    // peer is already waiting in the ring.
    joined.incoming.push_back(message_of_kind(14));
    pending.incoming.push_back(message_of_kind(5));
    // Still pending at this point, so set_loaded is ignored. The handshake after it is accepted
    // although a disconnect came first, because the disconnect only queues a removal.
    network_message_list_add_set_loaded(pending.incoming);
    send_handshake(pending);
    process();
    EXPECT_EQ(rings.pending_uploads.size(), 1u);
    ASSERT_EQ(session.removal_queue().size(), 1u);
    EXPECT_EQ(session.removal_queue().at(0).peer_id, 2);
    EXPECT_TRUE(was_admitted(pending)) << "messages after a disconnect are still taken";

    // The sender is the connection; the id the body stated is kept aside.
    EXPECT_EQ(rings.pending_uploads.at(0)->peer_id, joined.peer_id);
    EXPECT_EQ(rings.pending_uploads.at(0)->stated_peer_id, 0);

    joined.incoming.push_back(message_of_kind(14));
    process();
    EXPECT_EQ(rings.pending_uploads.size(), 1u) << "refused while the first still waits";
    (void)rings.pending_uploads.pop_front();
    // The ring no longer holds an upload from this peer, so the limit is on uploads waiting and
    // not on uploads ever sent.
    joined.incoming.push_back(message_of_kind(14));
    process();
    EXPECT_EQ(rings.pending_uploads.size(), 1u) << "taken once the ring has served the first";
}

TEST_F(TickSteps, LocalClientSendsSetLoadedFirstAndRequestsFromTheNextTick)
{
    c_session_peer& local = *session.local_client();
    local.state = e_peer_state::joined;
    // The caller owns this flag and passes it to each call. The session sets it when set_loaded
    // goes out and reads it on later calls to move on to requests.
    bool set_loaded_sent = false;
    std::uint32_t collected = 0;
    // Counts its calls as well as adding a request, so the test can tell that the first call never
    // asked for requests.
    const local_request_collector collect = [&](c_client_to_server_request_queue& queue)
    {
        ++collected;
        queue.push(vx_make_owned<c_client_to_server_request_set_sleep>());
    };
    session.queue_local_client_messages(set_loaded_sent, collect);
    EXPECT_TRUE(set_loaded_sent);
    EXPECT_EQ(kinds_of(local.outgoing), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(collected, 0u);
    // Empties the list between calls so that each check sees the output of one call only.
    local.outgoing.destroy();

    session.queue_local_client_messages(set_loaded_sent, collect);
    const auto requests = messages_of<c_network_message_client_to_server_request>(local.outgoing);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->requests.size(), 1u);
    local.outgoing.destroy();

    // A collector that adds nothing must leave no empty request message behind.
    session.queue_local_client_messages(set_loaded_sent, [](c_client_to_server_request_queue&) {});
    EXPECT_TRUE(local.outgoing.empty()) << "no requests, no request message";
}

TEST_F(TickSteps, PeerZerosMessagesMoveWithoutASerialiser)
{
    c_session_peer& local = *session.local_client();
    c_network_peer& server = *session.find_connection(0);
    auto message = vx_make_owned<unwritable_message>();
    const c_network_message* sent = message.get();
    local.outgoing.push_back(std::move(message));
    session.flush_local_client();
    ASSERT_EQ(server.incoming.size(), 1u);
    EXPECT_EQ(server.incoming.at(0).get(), sent);

    // Sends the same object back the other way. Its address must survive both trips, and its
    // serialise would fail the test if either direction wrote it.
    server.outgoing.push_back(server.incoming.pop_front());
    session.send_peer_messages();
    ASSERT_EQ(local.incoming.size(), 1u);
    EXPECT_EQ(local.incoming.at(0).get(), sent);
}

TEST_F(TickSteps, StatisticsAndTransformsBetweenJoinedPeers)
{
    c_network_peer& server = *session.find_connection(0);
    session.add_joined(server);
    session.open_updates(16);
    session.broadcast(true, true, 60);
    // Peer 0 is alone, so there is one statistics event, its own, and no transform.
    EXPECT_EQ(count_events(server, c_server_to_client_event_set_net_stats::kind_id), 1u);
    EXPECT_EQ(count_events(server, c_server_to_client_event_set_peer_transform::kind_id), 0u);
    // This also destroys the update that peer 0's update_message pointed at, so open_updates has
    // to run again before the next broadcast.
    server.outgoing.destroy();

    int storage = 0;
    c_network_peer& one = connect_player(1);
    session.add_joined(one);
    // Marks the peer as having a character. The address is that of an int, so nothing on this path
    // may read a record through it.
    one.character = reinterpret_cast<c_object_record*>(&storage);
    one.transform_received = 1;
    session.open_updates(16);
    session.broadcast(true, true, 60);
    // One statistics event for each of the two joined peers, while the transform and the animation
    // state come from peer 1 alone.
    EXPECT_EQ(count_events(server, c_server_to_client_event_set_net_stats::kind_id), 2u);
    EXPECT_EQ(count_events(server, c_server_to_client_event_set_peer_transform::kind_id), 1u);
    EXPECT_EQ(count_events(server, c_server_to_client_event_set_animation_state::kind_id), 1u);
    EXPECT_EQ(count_events(one, c_server_to_client_event_set_peer_transform::kind_id), 0u)
        << "nobody hears of its own transform";
    session.clear_update_messages();
}

// The same player leaves for two reasons in one tick, an entry in the removal queue and an id in
// the failed list. Both are handled in one call, and the second must find the player already gone.
TEST_F(TickSteps, PlayerBothAuthFailedAndQueuedIsAnnouncedOnce)
{
    c_network_peer& peer = connect_player(3);
    session.add_joined(peer);
    // Copied while the record exists, since the failed list is matched by steam id and not by peer
    // id.
    const std::uint64_t id = peer.steam_id;
    session.queue_removal(3, e_peer_close::at_once);
    // The second id belongs to nobody connected and must be passed over without a leave being
    // announced.
    const std::vector<std::uint64_t> failed{id, 0x9999};
    session.remove_departed(failed, addons);
    EXPECT_EQ(addons.leaves, (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(session.find_connection(3), nullptr);
    EXPECT_TRUE(session.removal_queue().empty());
}
