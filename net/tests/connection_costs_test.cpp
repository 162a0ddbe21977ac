// What a peer can make the host hold and do: the memory its fragments pin, counted as the
// slots they take, and the passes a connection with a full send window costs while its peer is
// silent.
#include "connection_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class cost_log_sink final : public vx_log_output
{
public:
    void write(const char* text) override { all += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string all;
};

// Sends fragments of messages that never complete (the first fragment never comes) round the
// sub-channels 1 to 7, three to a datagram (as many full ones as a datagram takes), straight from
// the client's endpoint, and pumps the host every other datagram until it closes the connection. Gives the
// most memory the connection's receive lists were seen to hold in slots, whatever their payloads.
std::uint64_t slot_bytes_held_until_refused(lossy_session& s, test_client& client, std::uint32_t payload,
                                            std::uint32_t most_packets)
{
    client.alive = false;
    std::vector<std::uint8_t> bytes(payload, 0x5A);
    std::uint64_t held = 0;
    transport_datagram datagram(transport_datagram_size);
    for (std::uint32_t k = 0; k < most_packets;)
    {
        const std::uint64_t token = client.object.remote_token();
        std::memcpy(datagram.data(), &token, sizeof token);
        std::uint32_t position = transport_token_size;
        for (std::uint32_t n = 0; n < 3; ++n, ++k)
        {
            const std::uint32_t on_channel = k / 7;
            transport_packet fragment;
            fragment.kind = static_cast<std::uint8_t>(e_transport_packet_kind::data_fragment);
            fragment.channel = static_cast<std::uint8_t>(1 + k % 7);
            fragment.id = static_cast<std::uint16_t>(on_channel);
            fragment.fragment_index = 1 + on_channel % (transport_max_fragment_count - 1);
            fragment.fragment_count = transport_max_fragment_count;
            fragment.payload.assign(bytes.data(), payload);
            EXPECT_TRUE(fragment.write(std::span(datagram), position));
        }
        client.endpoint.send(client.object.send_channel() + 2u,
                             std::span<const std::uint8_t>(datagram.data(), position),
                             {test_server_id, test_server_id});
        if (k % 6 != 0)
            continue;
        s.step(1);
        const auto* c = s.host.find_connection(1);
        if (c == nullptr || c->closing != 0)
            return held;
        std::uint64_t slots = 0;
        for (std::uint32_t sub = 1; sub < transport_sub_channel_count; ++sub)
            slots += c->link.channel(static_cast<std::uint8_t>(sub))->receive_count();
        held = std::max<std::uint64_t>(held, slots * sizeof(transport_packet));
    }
    ADD_FAILURE() << "not refused after " << most_packets << " packets";
    return held;
}

// Empty, 1-byte and full fragments are refused at the same memory, before and after admission,
// and never pin more than the cap says.
TEST(HeldMemoryCaps, FragmentsOfNeverCompletedMessagesAreRefusedAtTheSameMemory)
{
    constexpr std::uint32_t pending_cap = 64u << 10;
    constexpr std::uint32_t admitted_cap = 1u << 20;
    for (const bool admitted : {false, true})
    {
        std::vector<std::uint64_t> held;
        for (const std::uint32_t payload : {0u, 1u, transport_fragment_size})
        {
            SCOPED_TRACE(testing::Message()
                         << (admitted ? "admitted" : "not admitted") << ", payload " << payload);
            cost_log_sink sink;
            rate_limited_log log(sink);
            lossy_session s(
                {.pending_receive_bytes = pending_cap, .admitted_receive_bytes = admitted_cap, .log = &log});
            s.admit_on_connect = admitted;
            test_client& a = s.add_client();
            s.run(300);
            ASSERT_NE(s.host.find_connection(1), nullptr);
            const std::uint32_t cap = admitted ? admitted_cap : pending_cap;
            held.push_back(slot_bytes_held_until_refused(s, a, payload, 4 * cap / sizeof(transport_packet)));
            EXPECT_LE(held.back(), cap);
            // Rings grow by doubling, then by blocks: what they allocate may be twice what they hold.
            EXPECT_GE(held.back(), cap / 3);
            EXPECT_NE(sink.all.find("message over " + std::to_string(cap) + " bytes"), std::string::npos)
                << sink.all;
        }
        const auto [least, most] = std::minmax_element(held.begin(), held.end());
        EXPECT_LE(*most, *least + *least / 10) << (admitted ? "admitted" : "not admitted");
    }
}

// A peer that stops acknowledging while more than a window waits: the host wakes for its
// resends and pings, not every millisecond, and so does a client whose host is silent; once
// acknowledgements come again, the rest leaves at once.
TEST(FullSendWindow, WaitsForTheNextResendNotTheNextMillisecond)
{
    lossy_session s;
    test_client& a = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 1u);
    const auto* c = s.host.find_connection(1);
    ASSERT_NE(c, nullptr);

    a.endpoint.set_muted(true);
    s.host.send_to_peer(1, test_block(300 * transport_fragment_size, 1), 1);
    const std::uint32_t data_before = s.server.sent_on(c->send_channel + 2u);
    std::uint32_t passes = 0;
    const std::uint32_t start = s.net.now();
    while (s.net.now() - start < 10000)
    {
        s.host.update();
        ++passes;
        s.net.advance(s.host.wait_ms(s.net.now(), 100000));
    }
    // Resends at 0.5, 1.5, 3.5 and 7.5 s and a ping a second: a few dozen passes at most.
    EXPECT_LE(passes, 40u);
    EXPECT_GT(s.server.sent_on(c->send_channel + 2u), data_before);

    // The client's side of the same: its host hears it but says nothing back.
    a.endpoint.set_muted(false);
    s.server.set_muted(true);
    a.object.queue_send(test_block(300 * transport_fragment_size, 2), 1);
    const std::uint32_t client_start = s.net.now();
    std::uint32_t client_passes = 0;
    while (s.net.now() - client_start < 10000)
    {
        (void)a.object.update();
        ++client_passes;
        s.net.advance(a.object.wait_ms(s.net.now(), 100000));
    }
    EXPECT_LE(client_passes, 40u);
}

TEST(FullSendWindow, AcknowledgementsLetTheRestLeaveAtOnce)
{
    lossy_session s;
    test_client& a = s.add_client();
    s.run(300);
    ASSERT_EQ(s.host.connection_count(), 1u);
    // Eight windows: waiting for a resend between them would take seconds.
    s.host.send_to_peer(1, test_block(8 * transport_window * transport_fragment_size, 3), 1);
    s.run(300);
    std::uint32_t messages = 0;
    for (const client_transport_event& e : a.events)
        messages += e.kind == e_client_event::message ? 1 : 0;
    EXPECT_EQ(messages, 1u);
}

} // namespace
