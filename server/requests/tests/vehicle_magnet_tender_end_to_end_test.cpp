// The real server program with its default settings: an admin spawns the magnet tender on the
// water, with a second player joined. The magnet grabs the second float and every remote player
// hears of it by event 131; the save shows its holding output on. From beside the deck, a handle
// request naming the rail piece is dropped with one console line and no player receives event 17;
// one naming the grab handle, and a release, reach every player.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{

constexpr std::chrono::milliseconds tender_answer_limit{20000};
const vx_vec3i tender_magnet{4, 1, 2};
const vx_vec3i tender_rail{0, 1, 4};
const vx_vec3i tender_handle{2, 1, 4};
const vx_vec3d tender_spawn{250.0, 0.5, 40.0};

// The first event 131 the client received for the tender's magnet; null when none came.
const c_server_to_client_event_update_magall_state* tender_magnet_event(c_server_test_client& client,
                                                                        std::uint32_t tender_id)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_update_magall_state::kind_id)
                continue;
            const auto& magnet = static_cast<const c_server_to_client_event_update_magall_state&>(*event);
            if (magnet.vehicle_id == tender_id && magnet.voxel == tender_magnet)
                return &magnet;
        }
    }
    return nullptr;
}

std::size_t tender_handle_events(c_server_test_client& client)
{
    std::size_t count = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            count += event->type_id == c_server_to_client_event_attach_to_handle::kind_id ? 1 : 0;
    }
    return count;
}

std::size_t tender_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ServerMagnetTender : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t tender_id() const { return spawned_id(0); }
    ServerMagnetTender() : boat_pair_server("mv_server_magnet_", tender_answer_limit) {}

    // Pumps the admin, standing, and the deck hand until `done` holds.
    template <typename Done>
    bool pump_both_until(Done&& done)
    {
        return pump_standing_until(
            [&]
            {
                deck_hand.pump();
                return done();
            },
            tender_answer_limit);
    }
    void pump_both_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_both_until([&] { return std::chrono::steady_clock::now() >= end; });
    }

    c_server_test_client deck_hand;

    void handle_request(const vx_vec3i& voxel, bool grab)
    {
        admin.queue_requests(
            [voxel, grab, tender = tender_id()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_attach_to_handle>();
                request->vehicle_id = tender;
                request->voxel = voxel;
                request->flag_a = grab;
                requests.push(std::move(request));
            });
    }
};

TEST_F(ServerMagnetTender, TheMagnetHoldsEveryPlayerHearsItAndRailsCannotBeGrabbed)
{
    join(deck_hand, "Deckhand");
    spawn("data/debris/magnet_tender.xml", tender_spawn);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    ASSERT_TRUE(pump_both_until(
        [&]
        {
            return tender_magnet_event(admin, tender_id()) != nullptr &&
                   tender_magnet_event(deck_hand, tender_id()) != nullptr;
        }))
        << m_server->output();
    EXPECT_TRUE(tender_magnet_event(admin, tender_id())->flag) << "the first change is the grab";
    EXPECT_TRUE(tender_magnet_event(deck_hand, tender_id())->flag);
    pump_both_for(std::chrono::seconds(2));
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string state = state_file(tender_id());
    const std::string magnet = server_test::component_record(state, "is_attracting=\"true\"");
    ASSERT_FALSE(magnet.empty()) << state;
    const std::size_t output = magnet.find("<output_bool");
    ASSERT_NE(output, std::string::npos) << magnet;
    EXPECT_NE(magnet.find("value=\"true\"", output), std::string::npos) << magnet;
    EXPECT_FALSE(server_test::holds_nan(state)) << state;

    // The admin stands in the water 2 m off the deck's edge, beside the rail piece and the grab
    // handle (a quarter metre a voxel from the spawn point; the tender barely moves meanwhile).
    const vx_vec3d rail_at = tender_spawn + vx_vec3d(tender_rail.x, tender_rail.y, tender_rail.z) * 0.25;
    stand_at(rail_at - vx_vec3d(2.0, 0.0, 0.0));
    pump_both_for(std::chrono::seconds(1));

    // The rail piece: dropped on the server as a rail, one line, no event for anyone.
    const std::size_t admin_before = tender_handle_events(admin);
    const std::size_t hand_before = tender_handle_events(deck_hand);
    const std::string rail_line = "Dropped handle grab of peer";
    const std::size_t lines_before = tender_count(m_server->output(), rail_line);
    handle_request(tender_rail, true);
    ASSERT_TRUE(pump_both_until(
        [&]
        {
            // Reads what the server wrote so far (the text never comes).
            (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
            return tender_count(m_server->output(), rail_line) > lines_before;
        }))
        << m_server->output();
    pump_both_for(std::chrono::seconds(1));
    (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
    EXPECT_EQ(tender_handle_events(admin), admin_before);
    EXPECT_EQ(tender_handle_events(deck_hand), hand_before);
    EXPECT_EQ(tender_count(m_server->output(), rail_line), lines_before + 1);
    EXPECT_EQ(tender_count(m_server->output(), "a rail or carriage piece cannot be held"), 1u)
        << m_server->output();

    // The grab handle beside it: every player hears of the grab.
    handle_request(tender_handle, true);
    EXPECT_TRUE(pump_both_until(
        [&] {
            return tender_handle_events(admin) > admin_before &&
                   tender_handle_events(deck_hand) > hand_before;
        }))
        << m_server->output();
    EXPECT_EQ(tender_count(m_server->output(), rail_line), lines_before + 1) << m_server->output();

    // A release always passes and reaches every player.
    handle_request(tender_rail, false);
    EXPECT_TRUE(pump_both_until(
        [&]
        {
            return tender_handle_events(admin) > admin_before + 1 &&
                   tender_handle_events(deck_hand) > hand_before + 1;
        }))
        << m_server->output();
}

} // namespace

namespace
{

double crate_height(const std::string& state)
{
    return server_test::attribute_after(state, state.find("<b_0>"), "pos", "y");
}

class ServerParachuteCrates : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t crate_id() const { return spawned_id(0); }
    std::uint32_t idle_crate_id() const { return spawned_id(1); }
    ServerParachuteCrates() : boat_pair_server("mv_server_parachute_", tender_answer_limit) {}
};

TEST_F(ServerParachuteCrates, TheArmedCrateOpensOnceAndFallsSlowerThanTheIdleOne)
{
    // The chute has slowed the armed crate to under half the idle one's fall some 5 s into the
    // drop, when a crate dropped from 150 m is nearly in the sea: from 250 m both are well in the air
    // over the stretches, which are the server's ticks (the same on a loaded machine).
    spawn("data/debris/parachute_crate.xml", {300.0, 250.0, 40.0});
    spawn("data/debris/parachute_crate_idle.xml", {320.0, 250.0, 40.0});
    ASSERT_TRUE(both_added(admin)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string armed_a = state_file(crate_id());
    const std::string idle_a = state_file(idle_crate_id());
    ASSERT_TRUE(pump_server_ticks(admin, 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string armed_b = state_file(crate_id());
    const std::string idle_b = state_file(idle_crate_id());

    const std::string chute = server_test::component_record(armed_b, "is_used=\"true\"");
    ASSERT_FALSE(chute.empty()) << armed_b;
    EXPECT_NE(chute.find("is_open=\"true\""), std::string::npos) << chute;
    EXPECT_TRUE(server_test::component_record(idle_b, "is_used=\"true\"").empty()) << idle_b;
    const double armed_fall = crate_height(armed_a) - crate_height(armed_b);
    const double idle_fall = crate_height(idle_a) - crate_height(idle_b);
    EXPECT_GT(idle_fall, 0.0) << idle_a << idle_b;
    EXPECT_LT(armed_fall, idle_fall / 2.0) << armed_fall << " against " << idle_fall;
    for (const std::string* state : {&armed_a, &armed_b, &idle_a, &idle_b})
        EXPECT_FALSE(server_test::holds_nan(*state)) << *state;
}

} // namespace
