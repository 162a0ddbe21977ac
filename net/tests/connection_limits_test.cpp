// What a host gives a peer before and after it proves itself, and the caps on what one
// connection may make it hold.
#include "connection_test_support.h"

#include <gtest/gtest.h>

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
