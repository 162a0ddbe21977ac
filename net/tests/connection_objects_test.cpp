/*
 * Runs a host object and client objects against each other over a simulated network, whose clock
 * moves only when a test steps or advances it, so timers can be checked to the millisecond. Most
 * tests build a lossy_session, let connect_all bring the clients up, queue commands on either side
 * and then step, because a queued command acts only in a later pass. Results are read from the
 * collected events, the endpoints' counts of datagrams sent per channel and the host's connection
 * table. Two tests build the network and host themselves, to reach the id table directly or to put
 * a recording service under the host. Peer ids start at 1 in the order of connecting, so a test
 * with one client addresses peer 1 without looking it up.
 */
#include "connection_test_support.h"
#include "net/testing/forwarding_p2p_service.h"

#include <gtest/gtest.h>

namespace
{

// Gives up without a word once max_ms is counted, 10 ms for each default step, so callers assert
// on the outcome themselves. It counts collected events rather than live connections, so it must
// run before host_events or a client's events are cleared.
void connect_all(lossy_session& s, std::uint32_t max_ms = 2000)
{
    for (std::uint32_t t = 0; t < max_ms; t += 10)
    {
        // Both sides are needed: a client counts as connected once it is accepted, while the host
        // reports a connection only after the client's proof, which comes later.
        bool all = s.host_events_of(e_host_event::connected).size() >= s.clients.size();
        for (auto& c : s.clients)
            all = all && c->has(e_client_event::connected);
        if (all)
            return;
        s.step();
    }
}

// Two clients share the session so that the two ways of ending can be compared: one is ended by
// the host, the other ends itself.
TEST(ConnectionObjects, ConnectExchangeBlocksAndDisconnectBothWays)
{
    lossy_session s;
    test_client& a = s.add_client();
    test_client& b = s.add_client();
    connect_all(s);
    ASSERT_TRUE(a.has(e_client_event::connected));
    ASSERT_TRUE(b.has(e_client_event::connected));

    // Peer 1 talks on channels 8 / 10 to the host and hears on 9 / 11; both events carry
    // the same two tokens and the server's own id.
    const auto accepted = s.host_events_of(e_host_event::connected);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0]->peer_id, 1);
    EXPECT_EQ(accepted[1]->peer_id, 2);
    EXPECT_EQ(accepted[0]->remote_id, a.endpoint.id());
    EXPECT_EQ(accepted[0]->host_token, a.events[0].host_token);
    EXPECT_EQ(accepted[0]->client_token, a.events[0].client_token);
    EXPECT_EQ(a.events[0].server_id, test_server_id);

    // The last argument picks the lane: 0 leaves on the connection's first channel pair and 1 on
    // the second, which for peer 1 means 9 and 11 from the host, and 8 and 10 from the client.
    s.host.send_to_peer(1, test_block(300, 1), 0);
    s.host.send_to_peer(1, test_block(5000, 2), 1);
    a.object.queue_send(test_block(700, 3), 1);
    a.object.queue_send(test_block(20, 4), 0);
    s.run(500);
    EXPECT_GT(a.endpoint.sent_on(8), 0u);
    EXPECT_GT(a.endpoint.sent_on(10), 0u);
    EXPECT_GT(s.server.sent_on(9), 0u);
    EXPECT_GT(s.server.sent_on(11), 0u);
    std::vector<const client_transport_event*> got;
    for (const auto& e : a.events)
        if (e.kind == e_client_event::message)
            got.push_back(&e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(same_bytes(got[0]->data, test_block(300, 1)));
    EXPECT_TRUE(same_bytes(got[1]->data, test_block(5000, 2)));
    const auto from_a = s.host_events_of(e_host_event::message);
    ASSERT_EQ(from_a.size(), 2u);
    EXPECT_EQ(from_a[0]->peer_id, 1);
    // The client's two messages went out on different lanes, so the test accepts either order of
    // arrival at the host.
    EXPECT_TRUE(same_bytes(from_a[0]->data, test_block(20, 4)) ||
                same_bytes(from_a[1]->data, test_block(20, 4)));

    // The server ends peer 2 (reason 6); client a ends itself (reason 0).
    s.host.disconnect_peer(2, false);
    a.object.request_disconnect();
    s.run(1500);
    EXPECT_EQ(a.reason(), client_reason_closed);
    EXPECT_EQ(b.reason(), client_reason_server_disconnected);
    // The host reports the end of both connections, whichever side asked for it, and keeps neither
    // in its table.
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 2u);
    EXPECT_EQ(s.host.connection_count(), 0u);
}

// Commands for ids no connection has (past the largest too) are dropped, and sends to several
// peers mixed with them still reach each peer whole and in order.
TEST(ConnectionObjects, CommandsForUnknownPeersChangeNothing)
{
    lossy_session s;
    std::vector<test_client*> clients = {&s.add_client(), &s.add_client(), &s.add_client()};
    connect_all(s);
    ASSERT_EQ(s.host_events_of(e_host_event::connected).size(), 3u);

    s.host.send_to_peer(1, test_block(100, 1), 0);
    s.host.send_to_peer(65535, test_block(100, 9), 0);
    s.host.disconnect_peer(16383, false);
    s.host.send_to_peer(2, test_block(600, 2), 1);
    s.host.verify_peer(60000);
    s.host.admit_peer(40000);
    s.host.send_to_peer(3, test_block(300, 3), 0);
    s.host.send_to_peer(0, test_block(100, 9), 0);
    // Peer 2 is live here; it is the lane, 9, that does not exist, and this too must be dropped
    // without harm to the connection.
    s.host.send_to_peer(2, test_block(100, 9), 9);
    s.host.disconnect_peer(transport_max_peer_id, true);
    s.host.send_to_peer(1, test_block(2000, 4), 0);
    s.run(500);

    // Size and seed of each message a client should get, in order. The dropped sends all use seed
    // 9, which appears nowhere here, so one that reached a client would break the count or the
    // comparison.
    const std::vector<std::vector<std::pair<std::uint32_t, std::uint8_t>>> wanted = {
        {{100, 1}, {2000, 4}}, {{600, 2}}, {{300, 3}}};
    for (std::size_t i = 0; i < clients.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "client " << i);
        std::vector<const client_transport_event*> got;
        for (const auto& e : clients[i]->events)
            if (e.kind == e_client_event::message)
                got.push_back(&e);
        ASSERT_EQ(got.size(), wanted[i].size());
        for (std::size_t m = 0; m < got.size(); ++m)
            EXPECT_TRUE(same_bytes(got[m]->data, test_block(wanted[i][m].first, wanted[i][m].second)));
    }
    EXPECT_EQ(s.host.connection_count(), 3u);
    EXPECT_TRUE(s.host_events_of(e_host_event::disconnected).empty());
}

TEST(ConnectionObjects, LossyPipeStillDeliversInOrder)
{
    // A fifth of the datagrams are lost, doubled or held back 30 ms, on top of an uneven delay, so
    // delivery in order has to come from resends and reordering at the receiver.
    lossy_session s({}, {.drop = 0.2,
                         .duplicate = 0.2,
                         .reorder = 0.2,
                         .delay_ms = 10,
                         .jitter_ms = 20,
                         .reorder_delay_ms = 30});
    test_client& a = s.add_client();
    // Requests and accepts can be lost as well, and wait for a repeat, so connecting gets 10 s
    // instead of the default 2 s.
    connect_all(s, 10000);
    ASSERT_TRUE(a.has(e_client_event::connected));
    for (std::uint8_t i = 0; i < 10; ++i)
        s.host.send_to_peer(1, test_block(1000u + i * 400u, i), 0);
    s.run(20000);
    std::uint8_t next = 0;
    for (const auto& e : a.events)
    {
        if (e.kind == e_client_event::message)
        {
            // The running index gives both the expected size (1000 for the first, 4600 for the
            // tenth) and the seed, so a lost, doubled or swapped message fails at the place where
            // the order breaks.
            EXPECT_TRUE(same_bytes(e.data, test_block(1000u + next * 400u, next))) << int(next);
            ++next;
        }
    }
    EXPECT_EQ(next, 10);
    EXPECT_EQ(s.host_events_of(e_host_event::connected).size(), 1u);
}

// A long session over a lossy pipe: more messages than the 16-bit packet ids count, both ways, a
// few each step as a server's updates and a client's requests go; every one arrives whole and in
// order, and the connection stays.
TEST(ConnectionObjects, MessagesKeepFlowingPastTheWrapOfThePacketIds)
{
    lossy_session s({}, {.drop = 0.02, .delay_ms = 2, .jitter_ms = 4});
    test_client& a = s.add_client();
    connect_all(s);
    ASSERT_TRUE(a.has(e_client_event::connected));
    // 16 bits count 65536 values, so 70000 messages each way pass the wrap by 4464 even if each
    // takes a single packet id.
    constexpr std::uint32_t total = 70000;
    std::uint32_t sent = 0;
    std::uint32_t to_client = 0;
    std::uint32_t to_host = 0;
    // Goes on after the last send until both directions have delivered everything. Eight messages
    // each way per 16 ms step make 8750 sending steps, about 140 s of simulated time.
    while (sent < total || (to_client < total || to_host < total))
    {
        for (std::uint32_t i = 0; i < 8 && sent < total; ++i, ++sent)
        {
            s.host.send_to_peer(1, test_block(40, static_cast<std::uint8_t>(sent)), 0);
            a.object.queue_send(test_block(30, static_cast<std::uint8_t>(sent)), 0);
        }
        const std::uint32_t before = to_client + to_host;
        s.step(16);
        for (const auto& e : a.events)
        {
            if (e.kind == e_client_event::message)
            {
                // The seed is the low byte of the message's number, so it repeats every 256
                // messages; a gap or a swap shows at once because neighbouring messages differ.
                ASSERT_TRUE(same_bytes(e.data, test_block(40, static_cast<std::uint8_t>(to_client))))
                    << to_client;
                ++to_client;
            }
        }
        // Events are cleared after each step so that none is counted twice and the scan stays
        // short over 70000 messages.
        a.events.clear();
        for (const host_transport_event* e : s.host_events_of(e_host_event::message))
        {
            ASSERT_TRUE(same_bytes(e->data, test_block(30, static_cast<std::uint8_t>(to_host)))) << to_host;
            ++to_host;
        }
        s.host_events.clear();
        // A step without progress is normal while a lost packet waits for its resend. Only if
        // nothing arrives in the long run below is it a stall; what does arrive there stays in the
        // event lists and is counted in the next turn of the loop.
        if (sent == total && to_client + to_host == before)
        {
            // Past three resends of a packet lost three times.
            s.run(8000);
            ASSERT_TRUE(!a.events.empty() || !s.host_events.empty())
                << "stalled at " << to_client << " to the client and " << to_host << " to the host";
        }
    }
    EXPECT_EQ(to_client, total);
    EXPECT_EQ(to_host, total);
    EXPECT_EQ(s.host.connection_count(), 1u);
}

// Silence of exactly 60000 ms keeps a connection, 60001 ms ends it.
TEST(ConnectionObjects, TimeOutBounds)
{
    // The extra millisecond is also the expected number of disconnects: 0 at 60000 ms, 1 at 60001
    // ms.
    for (const std::uint32_t extra : {0u, 1u})
    {
        // Host side: the client falls silent.
        {
            lossy_session s;
            test_client& a = s.add_client();
            connect_all(s);
            s.run(1500);
            a.endpoint.set_muted(true);
            // Time after muting lets answers already under way arrive, so the last answer time
            // read next no longer changes.
            s.run(1500);
            const std::uint32_t last = s.host.find_connection(1)->last_answer_time;
            // Moves the clock so that exactly 60000 + extra ms separate it from the last answer;
            // if 2000 ms of silence have passed already, it advances 58000 + extra. The step of 0
            // then makes one pass at that time without moving the clock.
            s.net.advance(last + 60000u + extra - s.net.now());
            s.step(0);
            EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), extra) << extra;
        }
        // Client side: the server falls silent (reason 5).
        {
            lossy_session s;
            test_client& a = s.add_client();
            connect_all(s);
            s.run(1500);
            s.server.set_muted(true);
            s.run(1500);
            s.net.advance(a.object.time_mark() + 60000u + extra - s.net.now());
            s.step(0);
            // 0xFFFFFFFF is what reason() is expected to give while the client has not been
            // disconnected.
            EXPECT_EQ(a.reason(), extra == 0 ? 0xFFFFFFFFu : client_reason_timed_out) << extra;
        }
        // No accept at all (reason 4).
        {
            lossy_session s;
            s.server.set_muted(true);
            test_client& a = s.add_client();
            // The client takes its connect command in this pass, so the time mark read next is the
            // start of the attempt.
            s.step(0);
            const std::uint32_t start = a.object.time_mark();
            // Steps of at most 1000 ms let the client repeat its requests on the way, and the
            // minimum makes the last one land on the bound: with extra 1, sixty steps of 1000 and
            // one of 1.
            while (s.net.now() - start < 60000u + extra)
                s.step(std::min<std::uint32_t>(1000, 60000u + extra - (s.net.now() - start)));
            s.step(0);
            EXPECT_EQ(a.reason(), extra == 0 ? 0xFFFFFFFFu : client_reason_no_accept) << extra;
        }
    }
}

TEST(ConnectionObjects, PingCadenceAndRoundTrip)
{
    lossy_session s({}, {.delay_ms = 20});
    test_client& a = s.add_client();
    connect_all(s);
    ASSERT_TRUE(a.has(e_client_event::connected));
    s.host_events.clear();
    // Passes of 5 ms set the upper bound below: 20 ms each way make 40, and each of the two ends
    // may notice a datagram up to one pass late, which gives 50.
    s.run(10000, 5);
    const auto trips = s.host_events_of(e_host_event::round_trip);
    EXPECT_GE(trips.size(), 9u);
    EXPECT_LE(trips.size(), 10u);
    for (const auto* e : trips)
    {
        EXPECT_GE(e->round_trip_ms, 40u);
        EXPECT_LE(e->round_trip_ms, 50u);
    }
}

TEST(ConnectionObjects, ClockWrapKeepsPinging)
{
    // The clock starts 4096 ms before its 32-bit wrap, so the wrap falls early in the 70 s run.
    // The run also outlasts the 60 s silence limit, so pings or answers that stopped at the wrap
    // would show as a disconnect.
    lossy_session s({}, {}, 0xFFFFF000u);
    test_client& a = s.add_client();
    connect_all(s);
    s.run(70000, 50);
    // About one ping a second: neither stopped nor sent every pass across the wrap.
    EXPECT_GE(s.host_events_of(e_host_event::round_trip).size(), 60u);
    EXPECT_LE(s.host_events_of(e_host_event::round_trip).size(), 72u);
    EXPECT_TRUE(s.host_events_of(e_host_event::disconnected).empty());
    EXPECT_FALSE(a.has(e_client_event::disconnected));
}

TEST(ConnectionObjects, ShutdownReportsConnectionsBeforeClose)
{
    lossy_session s;
    s.add_client();
    connect_all(s);
    s.host.request_shutdown();
    s.run(500);
    EXPECT_FALSE(s.host_alive);
    ASSERT_GE(s.host_events.size(), 2u);
    // The order matters to whoever reads the events: each connection's end comes before the closed
    // event, after which the host is gone.
    EXPECT_EQ(s.host_events[s.host_events.size() - 2].kind, e_host_event::disconnected);
    EXPECT_EQ(s.host_events.back().kind, e_host_event::closed);
    EXPECT_EQ(s.clients[0]->reason(), client_reason_server_disconnected);

    // Nobody connected: event 4 in the following pass, and no event 1.
    lossy_session empty;
    empty.step();
    empty.host.request_shutdown();
    empty.step();
    EXPECT_TRUE(empty.host_alive);
    EXPECT_TRUE(empty.host_events.empty());
    empty.step();
    EXPECT_FALSE(empty.host_alive);
    ASSERT_EQ(empty.host_events.size(), 1u);
    EXPECT_EQ(empty.host_events[0].kind, e_host_event::closed);
}

TEST(ConnectionObjects, DisconnectWaitsWhileConnectingAndRepeatedRequestsReuseTheConnection)
{
    lossy_session s;
    // Muting loses only what the server sends. The client's requests still arrive, which is why
    // the host holds an unproven connection while the client goes on connecting.
    s.server.set_muted(true); // accepts are lost
    test_client& a = s.add_client();
    s.step();
    a.object.request_disconnect();
    s.run(3500);
    EXPECT_EQ(a.object.state(), vx_network_object_client::e_state::connecting);
    EXPECT_FALSE(a.has(e_client_event::disconnected));
    // The requests were repeated, and every repeat met the same unproven connection.
    EXPECT_GE(a.endpoint.sent_on(0), 4u);
    EXPECT_EQ(s.host.unproven_count(), 1u);
    EXPECT_EQ(s.host.connection_count(), 0u);

    s.server.set_muted(false);
    // The first accept to get through completes the connection, and the disconnect asked for
    // earlier is carried out only then, so the client sees connected first and closed after it.
    s.run(2500);
    EXPECT_TRUE(a.has(e_client_event::connected));
    EXPECT_EQ(a.reason(), client_reason_closed);
    EXPECT_EQ(s.host_events_of(e_host_event::connected).size(), 1u);
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 1u);
}

TEST(ConnectionObjects, DuplicatedDatagramsMakeOneConnection)
{
    // Every datagram arrives twice, the connect request and the proof included. The second request
    // must meet the entry the first one made, and the second proof must not make another
    // connection or event.
    lossy_session s({}, {.duplicate = 1.0});
    test_client& a = s.add_client();
    connect_all(s);
    s.run(300);
    EXPECT_TRUE(a.has(e_client_event::connected));
    EXPECT_EQ(s.host.connection_count(), 1u);
    EXPECT_EQ(s.host_events_of(e_host_event::connected).size(), 1u);
}

TEST(ConnectionObjects, PeerIdsWrapSkipLiveIdsAndNeverGiveZero)
{
    lossy_p2p_network net(1, {});
    lossy_p2p_endpoint& ep = net.add_endpoint(1);
    // Connections are added straight to the table, without datagrams. The cap of 20000 lies above
    // the number of ids, so it is the ids that run out and not the slots.
    vx_network_object_host host(ep, [&net] { return net.now(); }, {.max_connections = 20000});
    for (std::uint32_t i = 1; i <= transport_max_peer_id; ++i)
        ASSERT_EQ(host.add_connection({100 + i, 100 + i}, i, 0).peer_id, i);
    const auto* last = host.find_connection(transport_max_peer_id);
    // Peer 1 has channels 8 to 11, so four channels per id from id * 4 + 4 on fit both values:
    // 65532 belongs to id 16382, whose fourth channel is 65535, the largest 16-bit number.
    EXPECT_EQ(last->receive_channel, 65532);
    EXPECT_EQ(last->send_channel, 65533);
    // Frees 1 and 3 but leaves 2, so the next two ids show both the wrap past 0 and the skip of a
    // live id. The same remote and token are added twice on purpose: add_connection gives each
    // call its own id.
    host.remove_connection(1);
    host.remove_connection(3);
    EXPECT_EQ(host.add_connection({9, 9}, 9, 0).peer_id, 1); // wraps to 1
    EXPECT_EQ(host.add_connection({9, 9}, 9, 0).peer_id, 3); // skips 2, still live
}

TEST(ConnectionObjects, LiveCapCountsProvenConnectionsOnly)
{
    // Clients 1 and 2 take the two slots; client 3 is accepted but its proof is not taken, so it
    // never becomes a connection. Many clients behind one address all get in.
    struct row
    {
        // The second row sets a limit of 2 per address yet lets three clients of address 7 in:
        // each has proven itself before the next one asks, and proven connections no longer count
        // towards that limit.
        host_settings settings;
        std::vector<std::uint64_t> addresses;
        std::vector<bool> joined;
    };
    const row rows[] = {
        {{.max_connections = 2}, {1, 2, 3}, {true, true, false}},
        {{.max_connections = 8, .max_per_address = 2}, {7, 7, 7, 8}, {true, true, true, true}},
    };
    for (const row& r : rows)
    {
        lossy_session s(r.settings);
        for (const std::uint64_t address : r.addresses)
        {
            s.add_client(address);
            s.run(200); // in turn, so the order of arrival is known
        }
        // Gives a client left without a slot time to try again; it must still not have joined.
        s.run(1500);
        std::vector<bool> joined(r.addresses.size(), false);
        for (const host_transport_event* e : s.host_events_of(e_host_event::connected))
            for (std::size_t i = 0; i < s.clients.size(); ++i)
                joined[i] = joined[i] || e->remote_id == s.clients[i]->endpoint.id();
        EXPECT_EQ(joined, r.joined);
    }
}

TEST(ConnectionObjects, DisconnectAfterPendingData)
{
    const vx_array<std::uint8_t> notice = test_block(100 * 1024, 9);
    // The block queued before the command arrives whole, then the connection ends.
    {
        lossy_session s({}, {.drop = 0.05, .delay_ms = 15});
        test_client& a = s.add_client();
        connect_all(s);
        s.host.send_to_peer(1, test_block(100 * 1024, 9), 1);
        s.host.disconnect_peer(1, true);
        s.host.send_to_peer(1, test_block(10, 1), 0); // too late: dropped
        s.run(10000);
        std::uint32_t messages = 0;
        for (const auto& e : a.events)
        {
            if (e.kind == e_client_event::message)
            {
                EXPECT_TRUE(same_bytes(e.data, notice));
                ++messages;
            }
        }
        EXPECT_EQ(messages, 1u);
        EXPECT_EQ(a.reason(), client_reason_server_disconnected);
        EXPECT_EQ(s.host.connection_count(), 0u);
    }
    // A silent client: the connection starts closing only after 3000 ms.
    {
        lossy_session s;
        test_client& a = s.add_client();
        connect_all(s);
        a.endpoint.set_muted(true);
        s.host.send_to_peer(1, test_block(100 * 1024, 9), 1);
        s.host.disconnect_peer(1, true);
        // Makes the host take both commands at the present time, so the start read next is also
        // when the wait for pending data begins.
        s.step(0);
        const std::uint32_t start = s.net.now();
        while (s.host.find_connection(1) != nullptr && s.host.find_connection(1)->closing == 0)
            s.step(10);
        EXPECT_GT(s.net.now() - start, transport_pending_data_ms);
        // The limit must be exceeded before closing starts, and with 10 ms steps the clock can be
        // one step past it when a pass notices and another step on when the loop looks, hence 20.
        EXPECT_LE(s.net.now() - start, transport_pending_data_ms + 20);
    }
    // The plain form drops what is queued.
    {
        lossy_session s;
        test_client& a = s.add_client();
        connect_all(s);
        s.host.send_to_peer(1, test_block(100 * 1024, 9), 1);
        // Both commands are queued before any pass runs, so the block has not begun to leave when
        // the disconnect discards it.
        s.host.disconnect_peer(1, false);
        s.run(3000);
        EXPECT_FALSE(a.has(e_client_event::message));
        EXPECT_EQ(a.reason(), client_reason_server_disconnected);
    }
}

// The host leaves a connection alone between its timers: with the client silent, a message is
// still resent at 500, 1000 and 2000 ms intervals to the millisecond, and the connection starts
// closing the millisecond its data has waited longer than the backlog limit.
TEST(ConnectionObjects, ConnectionLeftAloneStillResendsAndClosesOnTime)
{
    host_settings settings;
    settings.send_backlog_ms = 6000;
    lossy_session s(settings);
    test_client& a = s.add_client();
    connect_all(s);
    s.run(200);
    a.endpoint.set_muted(true);
    // Lane 1 leaves two channels above the connection's send channel, 11 for peer 1. Counting only
    // there keeps the host's pings on the other channel out of the record.
    const std::uint32_t data_channel = s.host.find_connection(1)->send_channel + 2u;
    std::uint32_t seen = s.server.sent_on(data_channel);
    s.host.send_to_peer(1, test_block(100, 3), 1);
    std::vector<std::uint32_t> sends;
    std::uint32_t first = 0;
    std::uint32_t closed = 0;
    for (std::uint32_t pass = 0; pass < 9000; ++pass)
    {
        const std::uint32_t now = s.net.now();
        s.step(1);
        if (s.server.sent_on(data_channel) != seen)
        {
            seen = s.server.sent_on(data_channel);
            // Times are kept relative to the first send, so the pass in which the command was
            // taken does not matter.
            first = sends.empty() ? now : first;
            sends.push_back(now - first);
        }
        // Once the start of closing is recorded, the first test stops the lookup, so the result of
        // find_connection is no longer followed when the connection may be gone.
        if (closed == 0 && s.host.find_connection(1)->closing != 0)
        {
            closed = now - first;
        }
    }
    // Each resend needs more than its interval to pass: 0 + 501, 501 + 1001 and 1502 + 2001 give
    // 501, 1502 and 3503. The backlog limit works the same way, so 6000 ms closes at 6001.
    EXPECT_EQ(sends, (std::vector<std::uint32_t>{0, 501, 1502, 3503}));
    EXPECT_EQ(closed, 6001u);
}

// A disconnect ends a connection only on the control channel.
TEST(ConnectionObjects, OnlyControlChannelDisconnectsCount)
{
    for (const std::uint8_t channel : {std::uint8_t{3}, transport_control_channel})
    {
        lossy_session s;
        test_client& a = s.add_client();
        connect_all(s);
        // A datagram from a connected client leads with the host's token, so the hand-made one
        // must carry it to count as this connection's.
        const std::uint64_t token = s.host_events_of(e_host_event::connected)[0]->host_token;
        transport_datagram datagram;
        vx_binary_stream stream(vx_binary_output{datagram, transport_datagram_size});
        std::uint64_t lead = token;
        stream.serialise_value(lead);
        transport_packet disconnect;
        disconnect.kind = static_cast<std::uint8_t>(e_transport_packet_kind::disconnect);
        disconnect.channel = channel;
        disconnect.id = 0;
        ASSERT_TRUE(disconnect.write(stream));
        // Channel 8 is where the host hears peer 1, and the span ends at the stream's position so
        // that only the bytes written are sent.
        a.endpoint.send(8, std::span(datagram.data(), stream.position()), {test_server_id, test_server_id});
        s.run(200);
        EXPECT_EQ(s.host.connection_count(), channel == transport_control_channel ? 0u : 1u) << int(channel);
    }
}

} // namespace

// Acknowledgements alone leave a connection to its timers, except the ones a draining
// connection waits for: it starts closing within a few passes of its last acknowledgement,
// not at its next ping or at the 3000 ms limit. One fragment, and a block over the window.
TEST(ConnectionObjects, DrainingConnectionClosesSoonAfterItsLastAcknowledgement)
{
    for (const std::uint32_t size : {100u, 100u * 1024u})
    {
        SCOPED_TRACE(size);
        lossy_session s;
        test_client& a = s.add_client();
        connect_all(s);
        s.run(200);
        s.host.send_to_peer(1, test_block(size, 5), 1);
        s.host.disconnect_peer(1, true);
        const std::uint32_t start = s.net.now();
        // The time bound ends the loop even if closing never starts, so a failure shows in the
        // check below instead of hanging the test.
        while (s.host.find_connection(1) != nullptr && s.host.find_connection(1)->closing == 0 &&
               s.net.now() - start < transport_pending_data_ms)
        {
            s.step(1);
        }
        // 100 ms is far below both the ping interval and the 3000 ms limit, so neither of those
        // timers can have caused the closing.
        EXPECT_LT(s.net.now() - start, 100u);
        s.run(1000);
        EXPECT_TRUE(a.has(e_client_event::message));
        EXPECT_EQ(a.reason(), client_reason_server_disconnected);
    }
}

namespace
{

// The lossy endpoint with a record of how a host's sends fall into batches.
class batch_recording_service final : public forwarding_p2p_service
{
public:
    explicit batch_recording_service(lossy_p2p_endpoint& inner) : forwarding_p2p_service(inner) {}

    // Counts before forwarding: a send with no batch open is recorded as outside, and the datagram
    // goes on to the wrapped endpoint either way.
    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) override
    {
        m_sends_outside += m_open ? 0 : 1;
        ++m_sends;
        forwarding_p2p_service::send(channel, bytes, to);
    }
    // Opening a batch while one is still open counts as nested. Neither batch call is passed on,
    // so the wrapped endpoint sees plain sends.
    void begin_send_batch() override
    {
        m_nested += m_open ? 1 : 0;
        m_open = true;
        ++m_batches;
    }
    void end_send_batch() override { m_open = false; }

    bool m_open = false;
    std::uint32_t m_batches = 0;
    std::uint32_t m_nested = 0;
    std::uint32_t m_sends = 0;
    std::uint32_t m_sends_outside = 0;
};

} // namespace

// Every datagram of a pass leaves inside one send batch that is closed when the pass ends, and
// a pass that sends nothing opens none.
TEST(ConnectionObjects, PassSendsInOneClosedBatchAndIdlePassesOpenNone)
{
    lossy_p2p_network net(7, {}, 0);
    batch_recording_service service(net.add_endpoint(test_server_id));
    vx_network_object_host host(service, [&net] { return net.now(); });
    host.push_command(make_host_command(e_host_command::start_listening));
    test_client client(net, 0x1000, 0);
    client.object.push_command(make_client_command(e_client_command::connect, test_server_id));
    std::uint32_t idle_passes = 0;
    for (std::uint32_t pass = 0; pass < 3000; ++pass)
    {
        // By these passes the client is connected as peer 1. The 4000-byte blocks give passes with
        // data to send, besides those that only connect or ping.
        if (pass == 500 || pass == 1500)
        {
            host.send_to_peer(1, test_block(4000, 2), 1);
        }
        const std::uint32_t sends = service.m_sends;
        const std::uint32_t batches = service.m_batches;
        host.update();
        EXPECT_FALSE(service.m_open) << "pass " << pass;
        // Compares the counters from just before the pass: exactly one batch if anything was sent,
        // none if nothing was.
        EXPECT_EQ(service.m_batches - batches, service.m_sends == sends ? 0u : 1u) << "pass " << pass;
        idle_passes += service.m_sends == sends ? 1 : 0;
        vx_owned_ptr<host_transport_event> event;
        while (host.pop_transport_event(event))
        {
            if (event->kind == e_host_event::connected)
            {
                // With no session here, the test admits the peer itself, as a connection left
                // unadmitted is closed after a time.
                host.admit_peer(event->peer_id);
            }
        }
        client.object.update();
        vx_owned_ptr<client_transport_event> ce;
        while (client.object.pop_transport_event(ce))
        {
            client.events.push_back(std::move(*ce));
        }
        // The token and channel for the proof are known only after the accept, so it waits for the
        // connected state, and it is sent once.
        if (!client.proven && client.object.state() == vx_network_object_client::e_state::connected)
        {
            client.proven = true;
            const transport_datagram proof = transport_proof_datagram(client.object.remote_token());
            client.endpoint.send(client.object.send_channel(), proof, {test_server_id, test_server_id});
        }
        net.advance(1);
    }
    EXPECT_TRUE(client.has(e_client_event::message));
    EXPECT_GT(service.m_sends, 0u);
    EXPECT_EQ(service.m_sends_outside, 0u);
    EXPECT_EQ(service.m_nested, 0u);
    // Shows that idle passes really occurred, since the check that they open no batch would
    // otherwise prove little.
    EXPECT_GT(idle_passes, 2000u);
}

TEST(ConnectionObjects, QuietObjectsSleepUntilTheirFirstTimerAndNoLonger)
{
    lossy_session s;
    test_client& a = s.add_client();
    connect_all(s);
    ASSERT_TRUE(a.has(e_client_event::connected));
    s.run(300);
    const auto connected = s.host_events_of(e_host_event::connected);
    ASSERT_EQ(connected.size(), 1u);
    const vx_network_object_host::host_connection* c = s.host.find_connection(connected[0]->peer_id);
    ASSERT_NE(c, nullptr);
    // Adds up the host's two send channels to this peer, so a ping or data sent on either one is
    // noticed.
    auto sent = [&] { return s.server.sent_on(c->send_channel) + s.server.sent_on(c->send_channel + 2u); };
    // Three ping cycles: the host sleeps until its ping is due, sends nothing a millisecond
    // before and the ping at the time it gave.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE(cycle);
        // Finishes any work already due, so the wait asked for next is the time to the first
        // timer. It may be one more than the ping interval because a ping goes only once its
        // interval is exceeded.
        s.host.update();
        const std::uint32_t wait = s.host.wait_ms(s.net.now(), 100000);
        EXPECT_GT(wait, 1u);
        EXPECT_LE(wait, transport_ping_interval_ms + 1);
        EXPECT_GT(a.object.wait_ms(s.net.now(), 100000), 1u);
        const std::uint32_t before = sent();
        // Stops one millisecond short: an update there must send nothing, and the next millisecond
        // must bring the ping. This shows the wait given is neither too long nor too short.
        s.net.advance(wait - 1);
        s.host.update();
        EXPECT_EQ(sent(), before);
        s.net.advance(1);
        s.host.update();
        EXPECT_GT(sent(), before);
        // The client answers the ping.
        s.run(100);
    }
    // A command ends the sleep at once.
    s.host.send_to_peer(c->peer_id, vx_array<std::uint8_t>(10), 0);
    // 1 is the shortest wait expected here, even with a command pending; the earlier checks for
    // more than 1 mean that nothing was waiting.
    EXPECT_EQ(s.host.wait_ms(s.net.now(), 100000), 1u);
}
