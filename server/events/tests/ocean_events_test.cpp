// Rogue waves and whirlpools asked for by players: only an admin (or the server's own peer 0)
// starts or ends one; every joined peer hears the record in event 107, and the add-ons hear of it.

#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/player_requests_test_support.h"
#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Each test sends a request through the session, then reads four places: the ocean event in the
// scene, the events queued for each peer, the log text and the add-on notices. next_tick() comes
// between steps because the event counts cover just the current tick.
class OceanEventRequests : public PlayerRequestSession
{
protected:
    void SetUp() override
    {
        PlayerRequestSession::SetUp();
        // Peer 0 and player A are admins; player B is not, whatever the creative settings say.
        session.find_connection(host_peer)->admin_flag = 1;
        session.find_connection(player_a)->admin_flag = 1;
        game_settings_get().creative_menu = true;
        game_settings_get().host_lock = false;
        // A started event takes this clock as its base_time, which the first test reads back as
        // 6000.
        scene.ocean.ocean_time = 6000;
    }

    // Rebuilds a full record from each message, starting from a default event, so it can be
    // compared with the scene's record as a whole. A whirlpool travels in the same message type
    // and is counted here too.
    std::vector<ocean_event> waves_to(std::uint16_t peer_id)
    {
        std::vector<ocean_event> found;
        for (const auto* e : sent<c_server_to_client_event_spawn_rogue_wave>(peer_id))
            found.push_back(ocean_event_from_message(ocean_event{}, *e));
        return found;
    }
    // Counts occurrences rather than lines, because the search resumes one character after each
    // hit.
    std::size_t lines_containing(const std::string& text) const
    {
        std::size_t count = 0;
        for (std::size_t at = log.text().find(text); at != std::string::npos;
             at = log.text().find(text, at + 1))
            ++count;
        return count;
    }
};

template <typename Request>
vx_owned_ptr<Request> at_position(vx_vec3d position, float magnitude)
{
    auto request = vx_make_owned<Request>();
    request->position = position;
    request->magnitude = magnitude;
    return request;
}

TEST_F(OceanEventRequests, AnAdminsWaveReachesEveryJoinedPeerAndTheAddons)
{
    // The height 3 is dropped: the origin is flat and takes x and z, so its y reads -20.
    send(player_a, at_position<c_client_to_server_request_spawn_rogue_wave>({600.0, 3.0, -20.0}, 3.0f));
    const ocean_event& wave = scene.ocean.event;
    EXPECT_EQ(wave.origin.x, 600.0f);
    EXPECT_EQ(wave.origin.y, -20.0f);
    // The requested 3 becomes the target scale, clamped to 1, while the current magnitude starts
    // at 0 and has yet to rise.
    EXPECT_EQ(wave.magnitude, 0.0f);
    EXPECT_EQ(wave.scale, 1.0f) << "clamped";
    EXPECT_EQ(wave.lifetime, 18000u);
    EXPECT_TRUE(wave.in_state(e_ocean_event_state::rising));
    EXPECT_EQ(wave.base_time, 6000u);
    EXPECT_TRUE(wave.is_type(e_ocean_event_type::rogue_wave));
    for (const std::uint16_t peer : {host_peer, player_a, player_b})
        EXPECT_EQ(waves_to(peer), std::vector<ocean_event>{wave}) << peer;
    EXPECT_TRUE(events_of(loading_peer).empty());
    EXPECT_EQ(addons.notices, (std::vector<std::string>{"tsunami 600.000000 1.000000"}));

    // A request of 3 restarts a wave of scale 1 (the unclamped request is compared); one of 0.5
    // does not.
    next_tick();
    // Set by hand so that a restart shows: the whirlpool accepted below puts it back to 0.
    scene.ocean.event.magnitude = 0.7f;
    send(host_peer, at_position<c_client_to_server_request_spawn_rogue_wave>({10.0, 0.0, 10.0}, 0.5f));
    EXPECT_EQ(total_events(), 0u);
    EXPECT_EQ(scene.ocean.event.origin.x, 600.0f);
    send(host_peer, at_position<c_client_to_server_request_spawn_whirlpool>({10.0, 0.0, 10.0}, 3.0f));
    EXPECT_EQ(scene.ocean.event.magnitude, 0.0f);
    EXPECT_TRUE(scene.ocean.event.is_type(e_ocean_event_type::whirlpool));
    EXPECT_EQ(waves_to(player_b).size(), 1u);
    EXPECT_EQ(addons.notices.back(), "whirlpool 10.000000 1.000000");
}

TEST_F(OceanEventRequests, CancelSendsOnlyWhenSomethingEnded)
{
    send(player_a, make<c_client_to_server_request_cancel_rogue_wave>());
    EXPECT_EQ(total_events(), 0u) << "nothing runs";
    // Started directly in the scene, without a request, so the cancel is the one thing that can
    // put an event in the peers' lists.
    start_event(scene.ocean.event, {1.0f, 2.0f}, e_ocean_event_type::rogue_wave, 0.8f, 0.4f, 100);
    next_tick();
    send(player_a, make<c_client_to_server_request_cancel_rogue_wave>());
    EXPECT_TRUE(scene.ocean.event.in_state(e_ocean_event_state::fading));
    EXPECT_EQ(scene.ocean.event.lifetime, 0u);
    // A cancel sends the whole record again; the peers learn of the end from its fading state and
    // zero lifetime.
    for (const std::uint16_t peer : {host_peer, player_a, player_b})
        EXPECT_EQ(waves_to(peer), std::vector<ocean_event>{scene.ocean.event}) << peer;
    next_tick();
    send(player_a, make<c_client_to_server_request_cancel_rogue_wave>());
    EXPECT_EQ(total_events(), 0u) << "already fading";
}

TEST_F(OceanEventRequests, OthersAndBadValuesChangeNothingAndLeaveOneLineEach)
{
    // NaN compares false with both bounds, so a test for "below 0 or above 10" would let it pass.
    // The check has to refuse it explicitly.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An event is already running so that a cancel from player B would have something to change;
    // with an idle ocean that case would prove nothing.
    start_event(scene.ocean.event, {1.0f, 2.0f}, e_ocean_event_type::rogue_wave, 0.3f, 0.2f, 100);
    const ocean_event before = scene.ocean.event;
    struct refused_case
    {
        const char* what;
        std::function<void()> send;
        const char* line;
    };
    const refused_case cases[] = {
        {"56 from a player",
         [&] { send(player_b, at_position<c_client_to_server_request_spawn_rogue_wave>({}, 1.0f)); },
         "only an admin"},
        {"58 from a player",
         [&] { send(player_b, at_position<c_client_to_server_request_spawn_whirlpool>({}, 1.0f)); },
         "only an admin"},
        {"57 from a player", [&] { send(player_b, make<c_client_to_server_request_cancel_rogue_wave>()); },
         "only an admin"},
        {"56 with a magnitude not a number",
         [&] { send(player_a, at_position<c_client_to_server_request_spawn_rogue_wave>({}, nan)); },
         "a magnitude outside 0 to 10"},
        {"58 at an infinite position",
         [&]
         {
             // Just z is infinite here, so a check of x alone would not catch it.
             send(player_a, at_position<c_client_to_server_request_spawn_whirlpool>(
                                {0.0, 0.0, -std::numeric_limits<double>::infinity()}, 1.0f));
         },
         "a position outside the map"},
    };
    for (const refused_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        next_tick();
        // Three cases share one log text, so each is judged by an increase of one and not by a
        // total.
        const std::size_t lines = lines_containing(c.line);
        c.send();
        EXPECT_EQ(total_events(), 0u);
        EXPECT_EQ(scene.ocean.event, before);
        EXPECT_EQ(lines_containing(c.line), lines + 1);
    }
    EXPECT_TRUE(addons.notices.empty());
}

} // namespace
