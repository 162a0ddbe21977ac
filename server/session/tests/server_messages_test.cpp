// The client side of the server's messages, as a client and as the authority's own client.

#include "net/messages/network_roles.h"
#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

namespace
{

// Stands in for the game world and stores the arguments of each hook call in order. Tests compare
// whole vectors, so an extra or repeated call fails as surely as a missing one.
class recording_world final : public c_client_world_hooks
{
public:
    void apply_handshake(std::int32_t seed) override { seeds.push_back(seed); }
    void set_clock_counter(std::uint32_t counter) override { counters.push_back(counter); }
    // The name and the flag are dropped; tests can check only who left and in what order.
    void player_left(std::uint16_t peer_id, const vx_string&, bool) override { left.push_back(peer_id); }

    std::vector<std::int32_t> seeds;
    std::vector<std::uint32_t> counters;
    std::vector<std::uint16_t> left;
};

// A client session that never exchanges real traffic: tests put messages straight into the local
// client's incoming list, call process(), then look at the session, the rings and the recording
// world.
class ServerMessages : public ::testing::Test
{
protected:
    // Roles are process-wide, so they are reset before the session exists. The connected event is
    // handed over directly instead of coming through the transport. Whatever connecting queued is
    // then thrown away, because a later test compares the outgoing kinds exactly.
    void SetUp() override
    {
        network_roles_reset_for_tests();
        session.connect_to_server(api, session_test_server_id);
        client_transport_event event;
        event.kind = e_client_event::connected;
        session.handle_client_event(event);
        session.local_client()->outgoing.destroy();
    }
    // One test changes the roles and another has already ended its session by this point, so
    // closing must also work on a session that failed.
    void TearDown() override
    {
        session.close_session();
        network_roles_reset_for_tests();
    }

    // Dereferences the local client, so it must not be called once the session has ended and
    // local_client() is null.
    c_network_message_list& incoming() { return session.local_client()->incoming; }
    void process(std::uint32_t now_ms = 0) { session.process_server_messages(rings, world, now_ms); }
    void add_update(std::uint32_t tick) { network_message_list_add_update(incoming(), tick, 16); }

    // Declaration order matters: the endpoint comes from net, api uses both, and session is built
    // from config and log. Destruction runs in reverse, so session goes before the objects it was
    // given.
    lossy_p2p_network net{3, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(0x2001);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    captured_log log;
    c_network_session session{config, log};
    c_game_message_rings rings;
    recording_world world;
};

TEST_F(ServerMessages, UpdatesAreKeptInTickOrder)
{
    // Ticks arrive as 7, 5, 6, 6 and must come out as 5, 6, 6, 7: a late update moves ahead of
    // newer ones, and a repeated tick is kept, not merged.
    add_update(7);
    add_update(5);
    add_update(6);
    add_update(6);
    process();
    std::vector<std::uint32_t> ticks;
    for (const auto& update : rings.server_updates)
    {
        ticks.push_back(update->tick);
    }
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{5, 6, 6, 7}));
    EXPECT_TRUE(incoming().empty());
}

TEST(UpdateArrivals, TickLengthDropsAQuarterAtEachEnd)
{
    struct arrival_case
    {
        const char* name;
        std::vector<std::uint32_t> intervals;
        float length;
    };
    // Eight intervals sort to 1, 15, 16, 16, 16, 16, 17, 100; two go from each end and the rest
    // average 16, so the stall and the burst do not count. Three intervals give 3 / 4 = 0 to drop,
    // and 70 / 3 is cut to 23.
    const arrival_case cases[] = {
        {"eight_intervals", {16, 16, 17, 15, 100, 1, 16, 16}, 16.0f},
        {"one_interval", {23}, 23.0f},
        {"three_intervals_keep_all", {10, 20, 40}, 23.0f},
    };
    for (const arrival_case& c : cases)
    {
        c_game_message_rings rings;
        std::uint32_t now = 5000;
        // A single arrival has no interval yet, so the length must still be zero.
        record_update_arrival(rings, now, 1);
        EXPECT_EQ(rings.server_tick_length, 0.0f) << c.name;
        for (const std::uint32_t interval : c.intervals)
        {
            now += interval;
            record_update_arrival(rings, now, 1);
        }
        EXPECT_EQ(rings.server_tick_length, c.length) << c.name;
    }
}

// The length from every kept arrival sorted afresh: the middle half of the differences, averaged.
float tick_length_from_scratch(const std::vector<std::uint32_t>& arrivals)
{
    // The size is compared first because the unsigned subtraction would wrap with fewer arrivals
    // than the limit.
    const std::size_t first = arrivals.size() > c_game_message_rings::tick_times_limit
                                  ? arrivals.size() - c_game_message_rings::tick_times_limit
                                  : 0;
    std::vector<std::uint32_t> intervals;
    // Starting at first + 1 leaves out the gap between the last discarded arrival and the oldest
    // kept one. Unsigned subtraction stays right across the clock's wrap: from 0xFFFFFFF0 to 0x10
    // is 32.
    for (std::size_t i = first + 1; i < arrivals.size(); ++i)
        intervals.push_back(arrivals[i] - arrivals[i - 1]);
    std::sort(intervals.begin(), intervals.end());
    // Rounds down, so fewer than four intervals lose nothing and five lose one at each end. At
    // least one interval is needed, or the division below is by zero.
    const std::size_t dropped = intervals.size() / 4;
    std::uint64_t sum = 0;
    for (std::size_t i = dropped; i < intervals.size() - dropped; ++i)
        sum += intervals[i];
    // The division is done in integers, before the cast, so the result is a whole number and can
    // be compared exactly.
    return static_cast<float>(static_cast<std::uint32_t>(sum / (intervals.size() - 2 * dropped)));
}

// Arrivals well past the kept number, with repeated intervals, late bursts and a clock that wraps:
// after each, the length is the one found by sorting the kept arrivals' differences afresh.
TEST(UpdateArrivals, TheLengthFollowsTheKeptArrivalsAsOldOnesLeave)
{
    c_game_message_rings rings;
    std::vector<std::uint32_t> arrivals;
    // Only 4096 below the wrap, so the clock passes zero during the loop.
    std::uint32_t now = 0xFFFFF000u;
    std::uint32_t seed = 99;
    for (int i = 0; i < 700; ++i)
    {
        // The fixed seed makes every run the same, so a failure at a given arrival can be
        // repeated. The top byte is taken because the low bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t r = seed >> 24;
        // r below 200 gives the steady 16; 200 to 239 gives 0 to 39, including two arrivals at the
        // same moment; 240 and up gives a long gap, such as 500 for r = 250.
        now += r < 200 ? 16u : (r < 240 ? r % 40 : 250u + r);
        arrivals.push_back(now);
        record_update_arrival(rings, now, static_cast<std::uint64_t>(i));
        if (arrivals.size() < 2)
            continue;
        ASSERT_EQ(rings.server_tick_length, tick_length_from_scratch(arrivals)) << "arrival " << i;
    }
    // The interval list must shrink along with the arrivals: n kept times bound n - 1 intervals.
    EXPECT_EQ(rings.tick_times.size(), c_game_message_rings::tick_times_limit);
    EXPECT_EQ(rings.sorted_intervals.size(), c_game_message_rings::tick_times_limit - 1);
}

TEST_F(ServerMessages, HandshakeReplyAdmitsTheLocalClient)
{
    auto reply = vx_make_owned<c_network_message_server_to_client_handshake>();
    reply->seed = 99;
    // Wider than sixteen bits on purpose: the low half of 0x70005 is 5, and that is the id the
    // session must take.
    reply->peer_id = 0x70005;
    incoming().push_back(std::move(reply));
    process();
    EXPECT_EQ(session.local_peer_id(), 5);
    EXPECT_EQ(session.local_client()->state, e_peer_state::joined);
    EXPECT_EQ(world.seeds, (std::vector<std::int32_t>{99}));
}

TEST_F(ServerMessages, RefusalsKeepTheLastReasonAndItsText)
{
    const struct
    {
        std::int32_t reason;
        const char* text;
    } cases[] = {
        {0, "Invalid password"},
        {1, "Invalid password"},
        {2, "Incompatible game version"},
        {3, "Server is full"},
        {4, "Server is not open to multiplayer"},
        {5, "You are not whitelisted on this server"},
        {6, "You are banned from this server"},
        {8, "Server already has your account connected - please retry"},
        {7, "An unknown error occured"},
        {9, "An unknown error occured"},
    };
    // Reason 0 is a real refusal, so "none yet" has to be an empty optional and not a zero.
    EXPECT_FALSE(session.last_refusal().has_value());
    for (const auto& c : cases)
    {
        // One session takes all the refusals in turn, so a refusal must replace the previous one
        // and leave the local client in place for the next.
        network_message_list_add_fail_handshake(incoming(), c.reason);
        process();
        EXPECT_EQ(session.last_refusal(), c.reason);
        EXPECT_EQ(session.last_refusal_text(), c.text);
    }
}

TEST_F(ServerMessages, NetworkTickIsTakenOnlyOffTheAuthority)
{
    auto set = vx_make_owned<c_network_message_server_to_client_set_network_tick>();
    set->network_tick = 500;
    set->logic_tick = 77;
    incoming().push_back(std::move(set));
    process();
    EXPECT_EQ(session.network_tick, 500u);
    EXPECT_EQ(world.counters, (std::vector<std::uint32_t>{77}));

    set_network_roles(true, true);
    // A value unlike both 500 and 900 shows whether the looped message was taken.
    session.network_tick = 3;
    auto looped = vx_make_owned<c_network_message_server_to_client_set_network_tick>();
    looped->network_tick = 900;
    incoming().push_back(std::move(looped));
    process();
    EXPECT_EQ(session.network_tick, 3u);
    // The skipped message must not reach the world's clock either.
    EXPECT_EQ(world.counters.size(), 1u);
}

TEST_F(ServerMessages, PlayerListNamesNobodyTwiceAndMarksTheLocalPlayer)
{
    // Set before the lists are processed, since the local player is recognised by this id.
    session.set_local_peer_id(2);
    auto list = vx_make_owned<c_network_message_server_to_client_connected_players>();
    list->players.push_back({1, vx_string("Ann"), true, true, true});
    list->players.push_back({2, vx_string("Bo"), false, false, false});
    incoming().push_back(std::move(list));
    // Queued behind the first list and handled in the same pass. It reuses id 1 with another name
    // and cleared flags, and the entry made first must win.
    auto renamed = vx_make_owned<c_network_message_server_to_client_connected_players>();
    renamed->players.push_back({1, vx_string("Mallory"), false, false, false});
    incoming().push_back(std::move(renamed));
    process();
    ASSERT_NE(session.find_player(1), nullptr);
    EXPECT_EQ(session.find_player(1)->name(), "Ann");
    EXPECT_EQ(session.find_player(1)->admin_flag, 1);
    EXPECT_EQ(session.local_peer(), session.find_player(2));
    EXPECT_EQ(session.find_player(2)->local_flag, 1);
}

TEST_F(ServerMessages, DeparturesOfOthersAndOfThisClient)
{
    session.set_local_peer_id(2);
    session.add_player(1, "Ann", false, false, false);
    auto other = vx_make_owned<c_network_message_server_to_client_player_disconnected>();
    other->peer_id = 1;
    incoming().push_back(std::move(other));
    // Vehicle data is not applied during processing; it waits in the rings.
    auto vehicle = vx_make_owned<c_network_message_server_to_client_set_vehicle_data>();
    incoming().push_back(std::move(vehicle));
    process();
    EXPECT_EQ(session.find_player(1), nullptr);
    EXPECT_EQ(world.left, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(rings.pending_vehicle_messages.size(), 1u);

    auto self = vx_make_owned<c_network_message_server_to_client_player_disconnected>();
    self->peer_id = 2;
    self->reason = 3;
    incoming().push_back(std::move(self));
    // Queued behind the client's own departure notice, so it shows that processing stops at the
    // notice.
    add_update(9);
    process();
    EXPECT_EQ(session.state(), e_session_state::failed);
    EXPECT_EQ(session.connect_error(), "You were disconnected due to adverse network conditions.");
    EXPECT_EQ(session.local_client(), nullptr) << "the session ended";
    EXPECT_TRUE(rings.server_updates.empty()) << "nothing after the notice is taken";
}

TEST_F(ServerMessages, ClientSendsSetLoadedOnceAndARequestMessageEveryTick)
{
    session.set_local_peer_id(6);
    // The caller keeps this flag between ticks; the first call sets it, which is why kind 2 is
    // missing from the second.
    bool set_loaded_sent = false;
    session.queue_client_requests(set_loaded_sent, {});
    c_network_message_list& outgoing = session.local_client()->outgoing;
    EXPECT_EQ(kinds_of(outgoing), (std::vector<std::uint32_t>{2, 3}));
    const auto first = messages_of<c_network_message_client_to_server_request>(outgoing);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->peer_id, 6);
    EXPECT_EQ(first[0]->requests.size(), 0u) << "an empty request message goes all the same";
    // Emptied so that the next check sees the second tick's messages alone.
    outgoing.destroy();

    // Large messages travel in a list of their own: kind 14 must turn up in large_outgoing and not
    // beside the ordinary request.
    session.pending_large_messages.push(
        vx_make_owned<c_network_message_client_to_server_request_spawn_vehicle>());
    session.queue_client_requests(set_loaded_sent, {});
    EXPECT_EQ(kinds_of(outgoing), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(kinds_of(session.local_client()->large_outgoing), (std::vector<std::uint32_t>{14}));
}

} // namespace
