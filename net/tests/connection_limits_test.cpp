// What a host gives a peer before and after it proves itself, and the caps on what one
// connection may make it hold.
#include "connection_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace
{

class collected_log final : public vx_log_output
{
public:
    void write(const char* text) override { all += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string all;
};

// Counts what the host sends to one endpoint, by datagram and byte.
struct counted_spoofer
{
    lossy_p2p_endpoint& endpoint;
    std::uint64_t requests = 0;
    std::uint64_t request_bytes = 0;

    void request(std::uint64_t client_token)
    {
        const transport_datagram d = transport_connect_request_datagram(client_token);
        endpoint.send(0, d, {test_server_id, test_server_id});
        ++requests;
        request_bytes += d.size();
    }
};

TEST(UnprovenConnection, GetsOneAcceptPerRequestNoPingsAndNoSlot)
{
    lossy_session s({.max_connections = 1});
    counted_spoofer spoofer{s.net.add_endpoint(0x9000)};
    for (int i = 0; i < 5; ++i)
    {
        spoofer.request(1234);
        s.run(1000);
    }
    // Five requests, five accepts of the same connection, nothing else: no ping, no resend.
    EXPECT_EQ(s.server.sent_on(1), 5u);
    std::uint64_t other = 0;
    for (std::uint32_t channel = 2; channel < 64; ++channel)
        other += s.server.sent_on(channel);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(s.host.unproven_count(), 1u);
    EXPECT_TRUE(s.host_events.empty());

    // It holds no slot: a real client takes the only one.
    test_client& player = s.add_client();
    s.run(300);
    EXPECT_TRUE(player.has(e_client_event::connected));
    EXPECT_EQ(s.host.connection_count(), 1u);

    // Unanswered, it is gone 10 s after it came.
    s.run(6000);
    EXPECT_EQ(s.host.unproven_count(), 0u);
}

TEST(UnprovenConnection, AnswerIsAtMostTwoBytesLongerThanTheRequest)
{
    lossy_session s;
    lossy_p2p_endpoint& spoofer = s.net.add_endpoint(0x9001);
    const transport_datagram request = transport_connect_request_datagram(99);
    spoofer.send(0, request, {test_server_id, test_server_id});
    s.run(50);
    transport_datagram answer;
    p2p_peer from;
    ASSERT_TRUE(spoofer.read(1, answer, from));
    EXPECT_EQ(answer.size(), request.size() + 2);
    EXPECT_FALSE(spoofer.read(1, answer, from));
}

TEST(UnprovenConnection, FloodOfRequestsStillLetsARealPlayerIn)
{
    // 16 addresses, 16 requests each, all live while the player connects.
    lossy_session s({.max_unproven = 64, .max_per_address = 16});
    std::vector<counted_spoofer> spoofers;
    for (std::uint64_t a = 0; a < 16; ++a)
        for (std::uint64_t k = 0; k < 16; ++k)
            spoofers.push_back({s.net.add_endpoint(0xA000 + a * 16 + k, 0xB000 + a)});
    for (std::uint64_t i = 0; i < spoofers.size(); ++i)
        spoofers[i].request(i + 1);
    s.run(50);
    EXPECT_EQ(s.host.unproven_count(), 64u);
    test_client& player = s.add_client();
    s.run(300);
    EXPECT_TRUE(player.has(e_client_event::connected));
    EXPECT_EQ(s.host.connection_count(), 1u);
}

TEST(UnprovenConnection, OneAddressKeepsToItsShare)
{
    lossy_session s({.max_unproven = 64, .max_per_address = 4});
    for (std::uint64_t k = 0; k < 20; ++k)
        counted_spoofer{s.net.add_endpoint(0xC000 + k, 0xD000)}.request(k + 1);
    s.run(50);
    EXPECT_EQ(s.host.unproven_count(), 4u);
}

// Clients that prove their address and then never get their handshake admitted.
class UnadmittedConnection : public ::testing::Test
{
protected:
    collected_log sink;
    rate_limited_log log{sink};

    [[nodiscard]] host_settings with_log(host_settings settings)
    {
        settings.log = &log;
        return settings;
    }
    // `count` clients from `addresses` addresses, in turn, each proving itself.
    static void add_clients(lossy_session& s, std::uint32_t count, std::uint32_t addresses,
                            std::uint64_t first)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            s.add_client(first + i % addresses);
    }
    [[nodiscard]] static std::uint32_t unadmitted(const lossy_session& s)
    {
        std::uint32_t n = 0;
        for (std::uint16_t id = 1; id <= transport_max_peer_id; ++id)
            if (const auto* c = s.host.find_connection(id); c != nullptr && !c->admitted)
                ++n;
        return n;
    }
};

TEST_F(UnadmittedConnection, IsFreedTenSecondsAfterItsProof)
{
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    test_client& idle = s.add_client(0x7700);
    s.run(100);
    ASSERT_EQ(s.host.connection_count(), 1u);
    s.run(9800);
    EXPECT_EQ(s.host.connection_count(), 1u);
    s.run(200);
    EXPECT_EQ(s.host.connection_count(), 0u) << "freed at once, not closing for the time-out";
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 1u);
    EXPECT_NE(sink.all.find("Closed peer 1 (endpoint 4096): no handshake admitted within 10 s"),
              std::string::npos)
        << sink.all;
    // The client hears of it from the one disconnect sent.
    s.run(100);
    EXPECT_EQ(idle.reason(), client_reason_server_disconnected);

    // An admitted connection is not held to it.
    s.admit_on_connect = true;
    s.add_client(0x7701);
    s.run(15000);
    EXPECT_EQ(s.host.connection_count(), 1u);
}

TEST_F(UnadmittedConnection, SeveralFreedInOnePassAreForgottenByTheirIds)
{
    lossy_session s;
    s.admit_on_connect = false;
    for (std::uint64_t a = 0; a < 4; ++a)
        s.add_client(0x7900 + a);
    s.run(100);
    test_client& player = s.add_client(0x7910);
    s.run(100);
    ASSERT_EQ(s.host_events_of(e_host_event::connected).size(), 5u);
    const std::uint16_t player_id = s.host_events_of(e_host_event::connected).back()->peer_id;
    s.host.admit_peer(player_id);
    s.run(10000);
    EXPECT_EQ(s.host.connection_count(), 1u);
    // The session's commands for the freed ids find nothing; the player's still finds its own.
    for (const host_transport_event* e : s.host_events_of(e_host_event::connected))
    {
        if (e->peer_id != player_id)
        {
            EXPECT_EQ(s.host.find_connection(e->peer_id), nullptr);
            s.host.disconnect_peer(e->peer_id, false);
        }
    }
    s.host.send_to_peer(player_id, test_block(10, 1), 0);
    s.run(100);
    ASSERT_NE(s.host.find_connection(player_id), nullptr);
    EXPECT_EQ(player.events.back().kind, e_client_event::message);
}

// As the session refuses a handshake: the refusal, then a disconnect after pending data.
void refuse(lossy_session& s, std::uint16_t peer_id, std::uint8_t seed)
{
    s.host.send_to_peer(peer_id, test_block(40, seed), 0);
    s.host.disconnect_peer(peer_id, true);
}

void send_from(test_client& c, std::uint8_t seed)
{
    client_send_command command = make_client_command(e_client_command::send);
    command.data = test_block(30, seed);
    c.object.push_command(std::move(command));
}

TEST_F(UnadmittedConnection, RefusedConnectionIsFreedOnceItsRefusalIsAcknowledged)
{
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    test_client& refused = s.add_client();
    s.run(100);
    ASSERT_EQ(s.host.connection_count(), 1u);
    refuse(s, 1, 9);
    s.step();
    EXPECT_EQ(s.host.connection_count(), 1u) << "held until the client has the refusal";
    s.run(100);
    EXPECT_EQ(s.host.connection_count(), 0u) << "freed once acknowledged";
    // The refusal arrived, and before the disconnect was told.
    ASSERT_GE(refused.events.size(), 3u);
    EXPECT_EQ(refused.events[1].kind, e_client_event::message);
    EXPECT_TRUE(same_bytes(refused.events[1].data, test_block(40, 9)));
    EXPECT_EQ(refused.reason(), client_reason_server_disconnected);
}

TEST_F(UnadmittedConnection, RefusalThatIsNeverAcknowledgedIsFreedTwoSecondsLater)
{
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    test_client& refused = s.add_client();
    s.run(100);
    refused.endpoint.set_muted(true);
    refuse(s, 1, 9);
    s.run(1900);
    EXPECT_EQ(s.host.connection_count(), 1u);
    s.run(200);
    EXPECT_EQ(s.host.connection_count(), 0u);
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 1u);
}

TEST_F(UnadmittedConnection, AnotherHandshakeBeforeTheFreeIsJudgedLikeTheFirst)
{
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    test_client& player = s.add_client();
    s.run(100);
    refuse(s, 1, 9);
    // The player tries again at once: its second message leaves with the refusal's acknowledgement.
    send_from(player, 1);
    s.run(100);
    ASSERT_EQ(s.host_events_of(e_host_event::message).size(), 1u);
    EXPECT_EQ(s.host.connection_count(), 1u) << "the second handshake waits for its answer";
    // Refused again: the new refusal is delivered and the connection freed after it.
    refuse(s, 1, 10);
    s.run(100);
    EXPECT_EQ(s.host.connection_count(), 0u);
    std::vector<const client_transport_event*> messages;
    for (const client_transport_event& e : player.events)
        if (e.kind == e_client_event::message)
            messages.push_back(&e);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(same_bytes(messages[1]->data, test_block(40, 10)));

    // A third try, this time admitted: the connection stays.
    test_client& again = s.add_client();
    s.run(100);
    const std::uint16_t id = s.host_events_of(e_host_event::connected).back()->peer_id;
    refuse(s, id, 11);
    send_from(again, 2);
    s.run(100);
    s.host.admit_peer(id);
    s.run(3000);
    ASSERT_NE(s.host.find_connection(id), nullptr);
    EXPECT_TRUE(s.host.find_connection(id)->admitted);
}

// One address opens handshake-less connections at a steady rate while a player behind the same
// address tries to join, handshaking as soon as it is connected; the session's part (admit on
// the handshake) is played here.
struct shared_address_race
{
    std::uint32_t flood_per_second;
    std::uint32_t least_joins; // of 6 attempts
};

class SharedAddressRace : public UnadmittedConnection,
                          public ::testing::WithParamInterface<shared_address_race>
{
};

TEST_P(SharedAddressRace, PlayerWhoHandshakesInItsFirstSecondGetsIn)
{
    const shared_address_race& race = GetParam();
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    constexpr std::uint64_t shared = 0x7C00;
    // Requests at the rate on average, spaced unevenly as a real flood's are; a flood connection
    // asks once (a connect request that is not answered is not repeated) and, once proven, says
    // nothing more.
    std::mt19937 random(race.flood_per_second);
    std::uniform_int_distribution<std::uint32_t> spacing(500 / race.flood_per_second,
                                                         1500 / race.flood_per_second);
    std::uniform_int_distribution<std::uint32_t> pass(5, 15);
    std::uint32_t next_flood = 0;
    std::uint32_t now = 0;
    std::size_t events_seen = 0;
    std::vector<std::pair<test_client*, std::uint32_t>> flood;
    const auto flood_step = [&]
    {
        for (; next_flood <= now; next_flood += spacing(random))
            flood.emplace_back(&s.add_client(shared), now);
        // Passes of uneven length, as a loaded machine runs them.
        const std::uint32_t pass_ms = pass(random);
        s.step(pass_ms);
        now += pass_ms;
        for (auto& [c, since] : flood)
            if (c->alive && (c->proven || now - since >= 900))
                c->alive = false;
    };
    // The flood fills the address's share first.
    for (int i = 0; i < 200; ++i)
        flood_step();

    std::uint32_t joins = 0;
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        test_client& player = s.add_client(shared);
        player.prove = false;
        std::uint16_t player_id = 0;
        bool handshaken = false;
        bool admitted = false;
        for (int i = 0; i < 800 && !admitted; ++i)
        {
            flood_step();
            if (!handshaken && player.object.state() == vx_network_object_client::e_state::connected)
            {
                // The handshake proves the address and asks to be admitted.
                handshaken = true;
                send_from(player, 3);
            }
            for (; events_seen < s.host_events.size(); ++events_seen)
            {
                const host_transport_event& e = s.host_events[events_seen];
                if (e.kind == e_host_event::connected && e.remote_id == player.endpoint.id())
                    player_id = e.peer_id;
                if (e.kind == e_host_event::message && e.peer_id == player_id && player_id != 0)
                {
                    s.host.admit_peer(player_id);
                    admitted = true;
                }
            }
        }
        for (int i = 0; i < 100; ++i)
            flood_step();
        const auto* c = player_id != 0 ? s.host.find_connection(player_id) : nullptr;
        joins += c != nullptr && c->admitted ? 1 : 0;
        player.alive = false;
    }
    EXPECT_GE(joins, race.least_joins);
    // The flood never held more than its share.
    EXPECT_LE(unadmitted(s), host_settings{}.max_unadmitted_per_address);
}

INSTANTIATE_TEST_SUITE_P(Rates, SharedAddressRace,
                         ::testing::Values(shared_address_race{3, 6}, shared_address_race{20, 3}),
                         [](const auto& info)
                         { return std::to_string(info.param.flood_per_second) + "PerSecond"; });

TEST_F(UnadmittedConnection, OneAddressHoldsAShareButItsAdmittedPlayersAreNotLimited)
{
    lossy_session s(with_log({.max_unadmitted_per_address = 4}));
    s.admit_on_connect = false;
    add_clients(s, 6, 1, 0x7800);
    s.run(300);
    EXPECT_EQ(s.host.connection_count(), 4u);
    EXPECT_EQ(s.host.unproven_count(), 0u) << "a proof over the share takes the oldest one's place";
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 2u);
    EXPECT_NE(sink.all.find("Proof from endpoint 4100 over its share of connections not yet admitted: peer 1 "
                            "(endpoint 4096), without a handshake, was closed"),
              std::string::npos)
        << sink.all;
    // Another address is not held back.
    s.add_client(0x7801);
    s.run(100);
    EXPECT_EQ(s.host.connection_count(), 5u);

    // Admitted, the address's connections no longer count: more of its players get in.
    for (const host_transport_event* e : s.host_events_of(e_host_event::connected))
        s.host.admit_peer(e->peer_id);
    s.admit_on_connect = true;
    for (int i = 0; i < 8; ++i)
    {
        s.add_client(0x7800);
        s.run(50);
    }
    EXPECT_EQ(s.host.connection_count(), 13u);
}

TEST_F(UnadmittedConnection, ReservedSlotsLetAnAdmittedPlayerBackInWhileAFloodWaits)
{
    // 256 slots, 36 of them kept; 16 addresses prove 16 connections each that never handshake.
    lossy_session s(with_log({}));
    s.admit_on_connect = false;
    test_client& player = s.add_client(0x7A00);
    s.run(100);
    s.host.admit_peer(1);
    s.step();
    add_clients(s, 256, 16, 0x7B00);
    s.run(200);
    EXPECT_LE(s.host.connection_count(), 256u - 36u + 1u);
    EXPECT_LE(unadmitted(s), 220u);
    EXPECT_NE(sink.all.find("Connections not yet admitted fill the table"), std::string::npos) << sink.all;

    // The player's game crashed; it comes back on a new connection while the flood goes on. Its
    // proof finds a slot (the oldest unadmitted connection gives way) and it is admitted.
    player.endpoint.set_muted(true);
    test_client& back = s.add_client(0x7A01);
    add_clients(s, 32, 16, 0x7B00);
    std::uint16_t back_id = 0;
    for (int i = 0; i < 50 && back_id == 0; ++i)
    {
        s.step();
        for (const host_transport_event* e : s.host_events_of(e_host_event::connected))
            if (e->remote_id == back.endpoint.id())
                back_id = e->peer_id;
    }
    ASSERT_NE(back_id, 0) << "proven while the table is full of unadmitted connections";
    s.host.admit_peer(back_id);
    add_clients(s, 64, 16, 0x7B00);
    s.run(500);
    ASSERT_NE(s.host.find_connection(back_id), nullptr);
    EXPECT_TRUE(s.host.find_connection(back_id)->admitted);
    EXPECT_NE(s.host.find_connection(1), nullptr) << "admitted connections are never pushed out";
    EXPECT_LE(unadmitted(s), 220u);
}

TEST(ClosingConnection, PeerGoneWithoutAWordIsFreedAfterItsDisconnectResends)
{
    lossy_session s;
    test_client& gone = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 1u);
    // Admitted, then kicked while its game is gone: nothing acknowledges the disconnect.
    gone.endpoint.set_muted(true);
    s.host.disconnect_peer(1, false);
    s.run(3900);
    ASSERT_NE(s.host.find_connection(1), nullptr);
    EXPECT_EQ(s.host.find_connection(1)->closing, 1);
    s.run(300);
    EXPECT_EQ(s.host.connection_count(), 0u) << "its slot is not held until the time-out";
    EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 1u);
}

TEST(EvictedNewcomer, AsksAgainAndConnectsWithinItsResendIntervalAndARoundTrip)
{
    // 20 ms each way; a table of 4 unproven connections.
    lossy_session s({.max_unproven = 4}, {.delay_ms = 20});
    test_client& newcomer = s.add_client(0x7C00);
    // It proves itself as a game client does: with its handshake, sent once it is accepted.
    newcomer.prove = false;
    newcomer.object.queue_send(test_block(300, 5), 0);
    while (s.host.unproven_count() == 0)
        s.step(1);
    // Accepted; before its handshake comes, four requests from elsewhere push its entry out.
    for (std::uint64_t k = 0; k < 4; ++k)
        counted_spoofer{s.net.add_endpoint(0x9100 + k)}.request(k + 1);
    std::uint32_t first_send = 0;
    std::uint32_t proven = 0;
    for (int i = 0; i < 3000 && proven == 0; ++i)
    {
        s.step(1);
        if (first_send == 0 && newcomer.object.state() == vx_network_object_client::e_state::connected)
            first_send = s.net.now();
        if (!s.host_events_of(e_host_event::connected).empty())
            proven = s.net.now();
    }
    ASSERT_NE(proven, 0u) << "connected before its own time-out";
    // Its handshake's way out, the resend interval it waits for an answer, one round trip for
    // the request and its accept, and the way of the proof that follows at once.
    EXPECT_LE(proven - first_send, transport_connect_repeat_ms + 4 * 20);
    s.run(500);
    ASSERT_EQ(s.host_events_of(e_host_event::message).size(), 1u) << "its handshake gets through";
    EXPECT_TRUE(same_bytes(s.host_events_of(e_host_event::message)[0]->data, test_block(300, 5)));
    EXPECT_FALSE(newcomer.has(e_client_event::disconnected));
}

TEST(ConnectionCaps, HandshakeLessConnectionCannotGrowReassemblyPastItsCap)
{
    collected_log sink;
    rate_limited_log log(sink);
    lossy_session s({.pending_receive_bytes = 16u << 10, .log = &log});
    s.admit_on_connect = false;
    test_client& a = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 1u);
    // A message far over the pre-admission cap, of which the host keeps no more than the cap.
    a.object.queue_send(test_block(1u << 20, 3), 1);
    std::uint64_t most = 0;
    for (int i = 0; i < 300 && s.host.find_connection(1) != nullptr; ++i)
    {
        s.step(10);
        if (const auto* c = s.host.find_connection(1))
            most = std::max<std::uint64_t>(most, c->link.received_bytes());
    }
    EXPECT_LE(most, (16u << 10) + transport_max_packet_size * 8u);
    EXPECT_TRUE(s.host_events_of(e_host_event::message).empty());
    EXPECT_NE(sink.all.find("Disconnected peer 1 (endpoint 4096): message over 16384 bytes before admission"),
              std::string::npos)
        << sink.all;
}

TEST(ConnectionCaps, AdmittedPeerMaySendMoreThanThePendingCap)
{
    lossy_session s({.pending_receive_bytes = 16u << 10});
    test_client& a = s.add_client();
    s.run(300);
    a.object.queue_send(test_block(200u << 10, 3), 1);
    s.run(3000);
    ASSERT_EQ(s.host_events_of(e_host_event::message).size(), 1u);
    EXPECT_EQ(s.host.connection_count(), 1u);
}

TEST(ConnectionCaps, NonAcknowledgingPeerIsDisconnectedAtTheBacklogCap)
{
    collected_log sink;
    rate_limited_log log(sink);
    lossy_session s({.send_backlog_bytes = 1u << 20, .log = &log});
    test_client& a = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 1u);
    // It still answers... nothing: every datagram it sends from now on is lost.
    a.endpoint.set_muted(true);
    for (int tick = 0;
         tick < 200 && s.host.find_connection(1) != nullptr && s.host.find_connection(1)->closing == 0;
         ++tick)
    {
        s.host.send_to_peer(1, test_block(64u << 10, 1), 1);
        s.step(16);
        if (const auto* c = s.host.find_connection(1))
        {
            EXPECT_LE(c->link.queued_bytes(), (1u << 20) + (64u << 10) * 2);
        }
    }
    const auto* c = s.host.find_connection(1);
    EXPECT_TRUE(c == nullptr || c->closing != 0);
    EXPECT_NE(sink.all.find("bytes waiting to be sent"), std::string::npos) << sink.all;
}

TEST(ConnectionCaps, DataUnacknowledgedTooLongEndsTheConnection)
{
    lossy_session s({.send_backlog_ms = 5000});
    test_client& a = s.add_client();
    s.run(300);
    a.endpoint.set_muted(true);
    s.host.send_to_peer(1, test_block(1000, 1), 1);
    s.run(4000);
    ASSERT_NE(s.host.find_connection(1), nullptr);
    EXPECT_EQ(s.host.find_connection(1)->closing, 0);
    s.run(1500);
    const auto* c = s.host.find_connection(1);
    EXPECT_TRUE(c == nullptr || c->closing != 0);
}

TEST(ConnectionCaps, GameSideThatStopsTakingHoldsAtMostTheUntakenCapOfAPeersMessages)
{
    constexpr std::uint32_t cap = 32u << 10;
    constexpr std::uint32_t message_bytes = 1024;
    constexpr int ticks = 320;
    struct take_case
    {
        bool game_side_takes;
        bool stays_connected;
    };
    for (const take_case& c : {take_case{true, true}, take_case{false, false}})
    {
        SCOPED_TRACE(c.game_side_takes ? "taking" : "stalled");
        collected_log sink;
        rate_limited_log log(sink);
        lossy_session s({.untaken_event_bytes = cap, .log = &log});
        test_client& a = s.add_client();
        s.run(300);
        ASSERT_EQ(s.host.connection_count(), 1u);
        const std::size_t before = s.host_events_of(e_host_event::message).size();
        // The player sends a request message every tick, ten times the cap in all.
        s.take_host_events = c.game_side_takes;
        std::uint64_t most_held = 0;
        for (int tick = 0; tick < ticks; ++tick)
        {
            a.object.queue_send(test_block(message_bytes, static_cast<std::uint8_t>(tick)), 0);
            s.step(16);
            most_held = std::max(most_held, s.host.untaken_event_bytes(1));
        }
        s.take_host_events = true;
        s.run(3000);
        const std::size_t delivered = s.host_events_of(e_host_event::message).size() - before;
        const auto* connection = s.host.find_connection(1);
        const bool connected = connection != nullptr && connection->closing == 0;
        EXPECT_EQ(connected, c.stays_connected);
        // Over the cap by at most the message that passed it and a few small events before it.
        EXPECT_LE(most_held, cap + 2 * (message_bytes + host_event_overhead));
        EXPECT_EQ(s.host.untaken_event_bytes(1), 0u) << "every event taken is counted off";
        if (c.stays_connected)
        {
            EXPECT_EQ(delivered, static_cast<std::size_t>(ticks));
            EXPECT_EQ(sink.all.find("not taken"), std::string::npos) << sink.all;
        }
        else
        {
            EXPECT_LE(delivered * (message_bytes + host_event_overhead),
                      cap + message_bytes + host_event_overhead);
            EXPECT_EQ(s.host_events_of(e_host_event::disconnected).size(), 1u);
            EXPECT_NE(
                sink.all.find(
                    "Disconnected peer 1 (endpoint 4096): messages not taken by the game over 32768 bytes"),
                std::string::npos)
                << sink.all;
        }
    }
}

TEST(ConnectionCaps, VerifiedPeerClosesOtherClaimsOnItsId)
{
    lossy_session s;
    test_client& a = s.add_client();
    test_client& b = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 2u);
    // Both claim one id: make the second connection claim the first's.
    auto* second = const_cast<vx_network_object_host::host_connection*>(s.host.find_connection(2));
    second->remote.id = a.endpoint.id();
    s.host.verify_peer(1);
    s.step();
    EXPECT_TRUE(s.server.verified(a.endpoint.id()));
    EXPECT_EQ(s.host.find_connection(1)->closing, 0);
    EXPECT_EQ(s.host.find_connection(2)->closing, 1);
    (void)b;
}

} // namespace
