// Two peers send request messages back to back while two honest peers play on: what waits
// undecoded stays under its cap, each tick decodes a bounded share, the honest peers lose nothing
// and stay, and the flooders are let go.

#include "net/messages/client_to_server_requests.h"
#include "server/session/tests/intake_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

// One request message of `count` voice-state requests, as a client would send it.
vx_array<std::uint8_t> voice_state_block(std::uint32_t count)
{
    c_network_message_list list;
    c_network_message_client_to_server_request& message = network_message_list_add_request(list, 0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto request = vx_make_owned<c_client_to_server_request_update_voice_state>();
        request->is_talking = (i & 1u) != 0;
        message.requests.push(std::move(request));
    }
    vx_array<std::uint8_t> block;
    std::vector<std::uint8_t> scratch;
    EXPECT_TRUE(network_message_list_serialise(block, list, scratch));
    return block;
}

host_transport_event message_event(std::uint16_t peer_id, const vx_array<std::uint8_t>& block)
{
    host_transport_event event;
    event.kind = e_host_event::message;
    event.peer_id = peer_id;
    event.data.assign_bytes(block);
    return event;
}

using IntakeFlood = IntakeSession;

TEST_F(IntakeFlood, TwoFloodersAreHeldToTheirBudgetAndLetGoWhileHonestPeersLoseNothing)
{
    constexpr std::array<std::uint16_t, 2> honest{1, 2};
    constexpr std::array<std::uint16_t, 2> flooders{3, 4};
    for (std::uint16_t id = 1; id <= 4; ++id)
    {
        session.add_joined(connect_player(id));
        session.find_connection(id)->address = "10.0.0." + std::to_string(id) + ":4000";
    }
    const vx_array<std::uint8_t> flood = voice_state_block(1024);
    const vx_array<std::uint8_t> play = voice_state_block(3);
    const peer_intake_limits& limits = session.intake_limits;
    // A flooder's decoded requests in one tick: its messages within the budget (the first whatever
    // its size).
    const std::uint32_t most_per_tick =
        1024u * std::max(1u, std::min(limits.messages_per_tick, limits.bytes_per_tick / flood.size()));

    constexpr std::uint32_t tick_ms = 16;
    constexpr std::uint32_t ticks = 320; // about 5 s
    std::array<std::uint64_t, 5> decoded{};
    std::array<std::uint32_t, 5> removed_at{};
    for (std::uint32_t tick = 1; tick <= ticks; ++tick)
    {
        const std::uint32_t now = tick * tick_ms;
        for (const std::uint16_t id : flooders)
        {
            // Far more than a tick takes: 64 messages of 1,024 requests each tick.
            for (int k = 0; k < 64; ++k)
            {
                host_transport_event event = message_event(id, flood);
                session.handle_host_event(event);
            }
        }
        for (const std::uint16_t id : honest)
        {
            host_transport_event event = message_event(id, play);
            session.handle_host_event(event);
        }
        session.take_host_events();
        process(now);

        std::array<std::uint32_t, 5> this_tick{};
        for (const auto& message : rings.pending_requests)
        {
            this_tick[message->peer_id] += message->requests.size();
        }
        rings.pending_requests.destroy();
        for (const std::uint16_t id : flooders)
        {
            decoded[id] += this_tick[id];
            EXPECT_LE(this_tick[id], most_per_tick) << "tick " << tick;
            if (const c_network_peer* peer = session.find_connection(id))
            {
                EXPECT_LE(peer->intake.held_bytes(), limits.waiting_bytes);
                EXPECT_LE(peer->intake.waiting(), limits.waiting_messages);
            }
        }
        for (const std::uint16_t id : honest)
        {
            decoded[id] += this_tick[id];
            ASSERT_EQ(this_tick[id], 3u) << "peer " << id << ", tick " << tick;
        }
        session.remove_departed({}, addons);
        for (const std::uint16_t id : flooders)
        {
            if (removed_at[id] == 0 && session.find_connection(id) == nullptr)
            {
                removed_at[id] = now;
            }
        }
    }

    for (const std::uint16_t id : honest)
    {
        EXPECT_NE(session.find_peer(id), nullptr) << "honest peer " << id << " stays";
        EXPECT_EQ(decoded[id], 3u * ticks);
    }
    for (const std::uint16_t id : flooders)
    {
        SCOPED_TRACE(id);
        // Its queue full within a few ticks, then dropped until let go once that has lasted
        // over_cap_ms.
        EXPECT_GE(removed_at[id], limits.over_cap_ms);
        EXPECT_LE(removed_at[id], limits.over_cap_ms + 10 * tick_ms);
        EXPECT_NE(log.text().find("Disconnected peer " + std::to_string(id) + " (10.0.0." +
                                  std::to_string(id) + ":4000): it sent more than it may for 3 s"),
                  std::string::npos)
            << log.text();
    }
    EXPECT_NE(log.text().find("Messages of peer 3 (10.0.0.3:4000) dropped: "), std::string::npos)
        << log.text();
}

TEST_F(IntakeFlood, ABurstDrainsOverAFewTicksAndALargestMessagePassesAlone)
{
    c_network_peer& peer = connect_player(1);
    session.add_joined(peer);
    const vx_array<std::uint8_t> play = voice_state_block(3);
    // A stall sent 30 lists at once: taken a few a tick, in order, none lost, nobody let go.
    for (int k = 0; k < 30; ++k)
    {
        host_transport_event event = message_event(1, play);
        session.handle_host_event(event);
    }
    std::uint32_t ticks = 0;
    std::uint64_t requests = 0;
    while (peer.intake.waiting() != 0 && ticks < 100)
    {
        session.take_host_events();
        process(++ticks * 16);
        for (const auto& message : rings.pending_requests)
            requests += message->requests.size();
        rings.pending_requests.destroy();
    }
    EXPECT_EQ(requests, 90u);
    EXPECT_EQ(ticks,
              (30 + session.intake_limits.messages_per_tick - 1) / session.intake_limits.messages_per_tick);
    EXPECT_TRUE(session.removal_queue().empty());

    // A message over the tick's bytes is decoded alone in its tick.
    const vx_array<std::uint8_t> large = voice_state_block(20000);
    ASSERT_GT(large.size(), session.intake_limits.bytes_per_tick);
    for (int k = 0; k < 2; ++k)
    {
        host_transport_event event = message_event(1, large);
        session.handle_host_event(event);
    }
    session.take_host_events();
    EXPECT_EQ(peer.intake.waiting(), 1u);
    session.take_host_events();
    EXPECT_EQ(peer.intake.waiting(), 0u);
}

} // namespace
